#!/usr/bin/env bash
# Installs the Debian packages SkyBench needs to build, run and test.
# Idempotent: only missing packages are installed.
set -euo pipefail

# locales: the sources from which a test compiles a comma-decimal locale.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libzip-dev libssl-dev
  libgsf-1-dev libgtest-dev xvfb xauth gpsbabel libxml2-utils
  python3 python3-xlrd openssl clang libclang-rt-14-dev locales)

# The window tests run under a German locale too (decimal comma), and a unit
# test under Turkish (where the C library's toupper('i') is "i"): both are
# compiled from the sources of the package "locales" when the system lacks them.
generate_locales() {
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  local name
  for name in de_DE tr_TR; do
    if ! locale -a 2>/dev/null | grep -qix -e "${name}.utf8" -e "${name}.utf-8"; then
      echo "Generating the locale ${name}.UTF-8"
      # Status 1 means warnings only; the locale is written all the same.
      "${sudo[@]}" localedef -i "$name" -f UTF-8 "${name}.UTF-8" || [ $? -eq 1 ]
    fi
  done
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  generate_locales
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
generate_locales
