#!/usr/bin/env bash
# Installs the Debian packages SkyBench needs. Idempotent: only missing
# packages are installed.
#   tools/install-deps.sh        what building and running the program need
#   tools/install-deps.sh test   that, and the tools, fonts and locales the tests use
# Without root it installs through sudo; where there is no sudo it names what
# is missing and the command that installs it as root, and fails.
set -euo pipefail

mode=${1:-}
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libzip-dev libssl-dev libgsf-1-dev)
locales=()
if [ "$mode" = test ]; then
  # The two font packages are on most desktops (ghostscript and LibreOffice bring them):
  # the window tests run with them.
  packages+=(libgtest-dev xvfb xauth gpsbabel libxml2-utils python3 python3-xlrd openssl
    clang libclang-rt-14-dev locales fonts-noto-mono fonts-urw-base35)
  # The window tests run under a German locale too (decimal comma), and a unit
  # test under Turkish (where the C library's toupper('i') is "i"): both are
  # compiled from the sources of the package "locales" when the system lacks them.
  locales=(de_DE tr_TR)
elif [ -n "$mode" ]; then
  echo "usage: $0 [test]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

missing_locales=()
for name in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix -e "${name}.utf8" -e "${name}.utf-8"; then
    missing_locales+=("$name")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing, and there is no sudo to install it:" >&2
    if [ ${#missing[@]} -gt 0 ]; then
      echo "  Debian packages: ${missing[*]}" >&2
    fi
    if [ ${#missing_locales[@]} -gt 0 ]; then
      echo "  locales: ${missing_locales[*]/%/.UTF-8}" >&2
    fi
    echo "Run as root, then run this again:" >&2
    if [ ${#missing[@]} -gt 0 ]; then
      echo "  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}" >&2
    fi
    for name in "${missing_locales[@]}"; do
      echo "  localedef -i $name -f UTF-8 $name.UTF-8" >&2
    done
    exit 1
  fi
  as_root=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  # sudo drops the caller's environment, so the variable goes after it.
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for name in "${missing_locales[@]}"; do
  echo "Generating the locale ${name}.UTF-8"
  # Status 1 means warnings only; the locale is written all the same.
  "${as_root[@]}" localedef -i "$name" -f UTF-8 "${name}.UTF-8" || [ $? -eq 1 ]
done
