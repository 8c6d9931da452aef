#!/usr/bin/env bash
# Installs the Debian packages the build needs: with --libraries, those of the
# libraries alone (a build with -DHALVANE_BUILD_DEMO=OFF -DHALVANE_BUILD_TESTS=OFF
# -DHALVANE_BUILD_BENCHMARKS=OFF); without, every package the libraries, the
# tests, the benchmarks and the demo need. Safe to run again: apt-get skips
# what is already there.
set -euo pipefail

# The libraries, their renderer modules and FFT plug-ins, and the build's own
# generators (the CUDA plug-in is built when the CUDA toolkit is installed).
libraries=(
  build-essential cmake pkg-config ninja-build
  libfftw3-dev
  libegl-dev libgl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
  libdevil-dev libstb-dev
  ocl-icd-opencl-dev opencl-headers pocl-opencl-icd libclfft-dev
)
# The tests and benchmarks, and the whole-program tests' X server and tools.
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  glslang-tools
  xvfb xauth x11-utils imagemagick xdotool
)
# The demo program and its data.
demo=(
  libglu1-mesa-dev freeglut3-dev libsdl2-dev libassimp-dev libimgui-dev
)

case "${1:-}" in
  --libraries) packages=("${libraries[@]}") ;;
  "") packages=("${libraries[@]}" "${tests[@]}" "${demo[@]}") ;;
  *) echo "usage: $0 [--libraries]" >&2; exit 2 ;;
esac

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
