#!/usr/bin/env bash
# Installs the Debian packages SkyBench needs to build, run and test.
# Idempotent: only missing packages are installed.
set -euo pipefail

# locales: the sources from which a test compiles a comma-decimal locale.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libzip-dev libssl-dev
  libgsf-1-dev libgtest-dev xvfb xauth gpsbabel libxml2-utils
  python3 python3-xlrd openssl clang libclang-rt-14-dev locales)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
