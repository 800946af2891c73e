# Sourced by the set-up scripts: install_missing PACKAGE... installs, with
# apt-get (as root, or through sudo), those of the named Debian packages that
# are not installed yet, and does nothing when all of them are.
#
# Every change to the installed packages goes through with_package_lock:
# scripts/test.sh runs some stages side by side, and apt-get ends at once,
# with an error, when another apt-get or dpkg holds dpkg's lock.
package_lock="${TMPDIR:-/tmp}/mavu32-packages-$(id -u).lock"

# with_package_lock COMMAND...: runs COMMAND once no other holds the lock.
with_package_lock() { flock "$package_lock" "$@"; }

install_missing() {
  local missing=() p sudo=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  with_package_lock $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive with_package_lock $sudo apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
}
