#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run; does nothing when all are present.
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libepoxy-dev libstb-dev libopenal-dev libbullet-dev librecast-dev fonts-dejavu-core
  nlohmann-json3-dev libglm-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  libtinygltf-dev clang-format)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "error: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
