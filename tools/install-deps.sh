#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the demo need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev
  libegl-dev libgl-dev libgles-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0
  freeglut3-dev libsdl2-dev libassimp-dev libdevil-dev libimgui-dev libstb-dev
  ocl-icd-opencl-dev opencl-headers pocl-opencl-icd libclfft-dev
  xvfb xauth x11-utils imagemagick xdotool
  glslang-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
