#!/usr/bin/env bash
# Installs, from Debian's packages, whatever of the build and test tools is missing.
set -euo pipefail

# Names that Debian 12 and 13 both have: libclang-rt-dev is the runtime of the default clang
# (14 on Debian 12, 19 on Debian 13), which the fuzz build links; clang-format-19 is the
# one version of the format check.
packages=(
  cmake make g++ googletest libgtest-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 mingw-w64-tools
  wine64 fonts-wine xvfb xdotool imagemagick
  clang libclang-rt-dev lld llvm python3 clang-format-19
  osslsigncode openssl git
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
