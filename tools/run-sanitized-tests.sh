#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs every test there
# (arguments go to ctest, e.g. -R Ocean). A report of either fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVANE_SANITIZE=ON \
  -DHALVANE_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
# Leak reports stay off: the vendor run-times the ocean probes and unloads
# (CUDA's carry a C++ run time of their own whose pool is left behind) and
# the OpenCL and OpenGL drivers keep allocations for the process, which
# drown our own. clFFT frees its plans through a base pointer, hence no
# new/delete type check. Tests that must allocate beyond memory get null.
export ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0:allocator_may_return_null=1:detect_odr_violation=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-sanitize
ctest --output-on-failure -j "$jobs" --timeout 1800 "$@"
