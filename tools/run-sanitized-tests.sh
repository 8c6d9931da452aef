#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs every test there
# (arguments go to ctest, e.g. -R Ocean). A report of either fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# JOBS bounds the build's and the tests' parallel jobs (default: every core).
jobs=${JOBS:-$(nproc)}
source tools/configure-build.sh
halvane_configure build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVANE_SANITIZE=ON \
  -DHALVANE_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
# clFFT frees its plans through a pointer to their base class, which the
# address sanitizer's new/delete type check reports and cannot suppress for
# one library alone. Tests that must allocate beyond memory get null. The
# system libraries' own leaks are listed, with the reasons, in lsan.supp.
# The leak check's tracer does not follow the thread-local blocks of modules
# loaded at run time: on a busy machine it crashed at the exit of ocean tests
# reading such a record of a module already unloaded (GCC 12's run time).
export ASAN_OPTIONS="detect_leaks=1:new_delete_type_mismatch=0:allocator_may_return_null=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-sanitize
ctest --output-on-failure -j "$jobs" --timeout 1800 "$@"
