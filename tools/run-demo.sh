#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it. Arguments go to the
# program (for example: W:1024 H:768 N:600). Without a display it runs under a
# virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target halvane
# The program finds its resource folders in its working folder.
cd build/demo
if [ -n "${DISPLAY:-}" ]; then
  exec ./halvane "$@"
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./halvane "$@"
fi
