#!/usr/bin/env bash
# Installs what is missing, builds everything with a sanitizer and runs every
# test there (the other arguments go to ctest, e.g. -R Ocean). A report of
# the sanitizer fails its test.
#
#   tools/run-sanitized-tests.sh [address|thread] [ctest arguments...]
#
# address (the default): AddressSanitizer and UndefinedBehaviorSanitizer, in
#   build-sanitize/;
# thread: ThreadSanitizer, in build-tsan/ (the folder
#   tools/run-sanitized-demo.sh thread builds).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=address
case "${1:-}" in
address | thread) kind=$1; shift ;;
esac
bash tools/install-deps.sh
# JOBS bounds the build's and the tests' parallel jobs (default: every core).
jobs=${JOBS:-$(nproc)}
source tools/configure-build.sh
halvane_configure_sanitized "$kind"
build=$halvane_sanitized_build
cmake --build "$build" -j "$jobs"
if [ "$kind" = thread ]; then
  # Reports that lie inside system libraries are listed, with the reasons,
  # in tsan.supp.
  export TSAN_OPTIONS="suppressions=$PWD/tools/sanitizers/tsan.supp second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
else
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
fi
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 1800 "$@"
