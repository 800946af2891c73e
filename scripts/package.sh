#!/usr/bin/env bash
# Builds the Debian package of Mavu32 and prints the .deb's path as its last
# line. Everything `cmake --install` lays down under /usr goes in; the
# dependencies are computed from the binaries (dpkg-shlibdeps).
#
#   scripts/package.sh [build-folder]      (default: build-package)
#
# Install it with `sudo apt install ./build-package/mavu32_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-package}"

. scripts/install_missing.sh
install_missing dpkg-dev binutils
# The program's own packages, and a Release build of the program, the demo
# pictures and the XScreenSaver command, for /usr with the program's folder
# in /usr/lib/mavu32.
# Debian's hardening flags, all of them (stack protector, fortified C calls,
# read-only relocations bound at start-up), without debug information.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed 's/-g //')"
scripts/setup.sh --program-only "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib \
  -DMAVU_WERROR=ON -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" > /dev/null
cmake --build "$build" -j "$(nproc)" --target mavu32-xscreensaver > /dev/null

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
arch="$(dpkg --print-architecture)"
root="$build/deb/root"
rm -rf "$build/deb"
mkdir -p "$root/DEBIAN"
DESTDIR="$root" cmake --install "$build" > /dev/null

# Debian's layout: stripped binaries, compressed manual pages, the copyright
# and changelog files in the package's documentation folder.
find "$root/usr" -type f -perm -u+x -exec strip --strip-unneeded --remove-section=.comment \
  --remove-section=.note {} +
gzip -9n "$root"/usr/share/man/man*/*
doc="$root/usr/share/doc/mavu32"
mkdir -p "$doc"
cp packaging/copyright "$doc/copyright"
sed "s/@VERSION@/$version/" packaging/changelog | gzip -9n > "$doc/changelog.gz"
find "$root" -type d -exec chmod 0755 {} +

# Dependencies from the libraries the binaries link, through a scratch
# source tree that dpkg-shlibdeps needs to run in.
shlibs="$build/deb/shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: mavu32\n\nPackage: mavu32\nArchitecture: any\n' > "$shlibs/debian/control"
depends="$(cd "$shlibs" && dpkg-shlibdeps -O \
  -e"$OLDPWD/$root/usr/lib/mavu32/Mavu32" -e"$OLDPWD/$root/usr/bin/mavu32-xscreensaver" \
  | sed -n 's/^shlibs:Depends=//p')"
# Sound output opens SDL2 when the first sound plays (dlopen), so no linked
# library names it: the package asks for it by name.
depends="$depends, libsdl2-2.0-0"

sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$depends/" \
  -e "s/@SIZE@/$(du -sk --exclude=DEBIAN "$root" | cut -f1)/" packaging/control > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k2 > DEBIAN/md5sums)
# Files under /etc (a system-wide autostart entry) are the administrator's to
# change: conffiles, which an upgrade keeps and a purge removes.
if [ -d "$root/etc" ]; then
  (cd "$root" && find etc -type f -printf '/%p\n' | sort > DEBIAN/conffiles)
fi

deb="$build/mavu32_${version}_${arch}.deb"
dpkg-deb --build --root-owner-group -Zxz "$root" "$deb" > /dev/null
echo "$(realpath "$deb")"
