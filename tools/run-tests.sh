#!/usr/bin/env bash
# Installs what is missing, builds everything in build/ (from scratch in a fresh
# clone, only what changed otherwise) and runs the tests. Arguments go to ctest
# (e.g. -R Ocean); JOBS bounds the build's and the tests' parallel jobs
# (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
source tools/configure-build.sh
jobs=${JOBS:-$(nproc)}
halvane_configure build
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$jobs" --timeout 600 "$@"
