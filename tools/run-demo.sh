#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it. Arguments go to the
# program (for example: W:1024 H:768 N:600). Without a display it runs under a
# virtual X server. JOBS bounds the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
source tools/configure-build.sh
halvane_configure build
cmake --build build -j "${JOBS:-$(nproc)}" --target halvane
# The program finds its resource folders in its working folder.
cd build/demo
if [ -n "${DISPLAY:-}" ]; then
  exec ./halvane "$@"
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./halvane "$@"
fi
