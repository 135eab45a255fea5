#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing VORD need,
# but only those that are missing. Safe to run again and again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libncurses-dev libchafa-dev libsdl2-dev libpng-dev libfreetype-dev
  nlohmann-json3-dev xfonts-terminus-dos xfonts-terminus
  tmux xvfb xdotool imagemagick x11-apps x11-utils
  dpkg-dev file python3 procps strace
  libngspice0-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
