#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (no error allowed),
# installs it with apt, checks what it lays down, and purges it again:
# afterwards none of its files may be left.
#
#   scripts/test_package.sh [build-folder]      (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install_missing.sh
install_missing lintian desktop-file-utils
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

deb="$(scripts/package.sh "$@" | tail -n 1)"
# (lintian warns on standard error when it runs as root, as CI does)
lintian --fail-on error "$deb" 2> /dev/null || { echo "package: lintian reports errors" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive with_package_lock $sudo apt-get install -y -q "$deb" > /dev/null
mapfile -t files < <(dpkg -L mavu32)
fail() { echo "package: $*" >&2; with_package_lock $sudo apt-get remove --purge -y -q mavu32 > /dev/null; exit 1; }
for f in /usr/bin/mavu32 /usr/bin/mavu32-xscreensaver /usr/share/man/man6/mavu32.6.gz \
         /usr/share/applications/mavu32-settings.desktop /usr/share/xscreensaver/config/mavu32.xml \
         /usr/share/applications/screensavers/mavu32.desktop /usr/share/systemd/user/mavu32-watch.service \
         /etc/xdg/autostart/mavu32-watch.desktop; do
  [ -e "$f" ] || fail "$f is missing"
done
[ "$(/usr/bin/mavu32 --version)" = "Mavu32 $(dpkg-query -W -f='${Version}' mavu32)" ] || fail "wrong version"
desktop-file-validate /usr/share/applications/mavu32-settings.desktop || fail "bad desktop entry"
home="$(mktemp -d)"
HOME="$home" /usr/bin/mavu32-xscreensaver --select > /dev/null || fail "mavu32-xscreensaver failed"
grep -q '"Mavu32"  /usr/bin/mavu32 --root' "$home/.xscreensaver" || fail "not in ~/.xscreensaver"
rm -rf "$home"

DEBIAN_FRONTEND=noninteractive with_package_lock $sudo apt-get remove --purge -y -q mavu32 > /dev/null
for f in "${files[@]}"; do
  # Folders the package shares with others stay; its own go with their files.
  if [ -L "$f" ] || [ -f "$f" ] || [[ "$f" == */mavu32 && -d "$f" ]]; then
    echo "package: $f is left after purging" >&2
    exit 1
  fi
done
echo "package: $deb built, lint-free, installed and purged without a trace"
