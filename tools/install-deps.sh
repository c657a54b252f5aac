#!/usr/bin/env bash
# Installs the Debian packages SkyBench needs. Idempotent: only missing
# packages are installed.
#   tools/install-deps.sh        what building and running the program need
#   tools/install-deps.sh test   that, and the tools the tests and fuzz targets use
# Without root it installs through sudo; where there is no sudo it names the
# missing packages and the command that installs them as root, and fails.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libzip-dev libssl-dev libgsf-1-dev)
if [ "${1:-}" = test ]; then
  # locales: the sources from which the tests' decimal-comma and Turkish locales are made.
  # The two font packages are on most desktops (ghostscript and LibreOffice bring them):
  # the window tests run with them.
  packages+=(libgtest-dev xvfb xauth gpsbabel libxml2-utils python3 python3-xlrd openssl
    clang libclang-rt-14-dev locales fonts-noto-mono fonts-urw-base35)
elif [ -n "${1:-}" ]; then
  echo "usage: $0 [test]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
# sudo drops the caller's environment, so the variable goes after it.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
