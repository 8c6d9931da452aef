#!/usr/bin/env bash
# Installs what is missing, builds the program and the FFT modules it loads
# with a sanitizer and runs it; without a display under a virtual X server.
#
#   tools/run-sanitized-demo.sh [address|thread|malloc] [program arguments...]
#
# address (the default): AddressSanitizer and UndefinedBehaviorSanitizer, in
#   build-sanitize/ (the folder tools/run-sanitized-tests.sh builds);
# thread: ThreadSanitizer, in build-tsan/;
# malloc: the plain build (build/, as tools/run-demo.sh makes it) at its own
#   speed on glibc's checking allocator, which aborts as it frees a block
#   written past its end, whoever wrote it: also the code no sanitizer
#   instruments (Mesa's driver, FFTW). Freed blocks are filled, so that a
#   read after the free goes wrong at once.
# The program's arguments follow (for example W:1280 H:720 N:600), and its
# environment applies as usual (HALVANE_INTERACTIVE, HALVANE_FRAME_CLOCK,
# HALVANE_POST_COMMAND ...). JOBS bounds the build's jobs (default: every
# core). SANITIZER_LOG=<path> writes the reports to <path>.<pid> instead of
# the standard error. The exit status is the program's: 66 after a
# ThreadSanitizer report, 1 after an AddressSanitizer one, 134 (SIGABRT)
# after glibc found a damaged block.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=address
case "${1:-}" in
address | thread | malloc) kind=$1; shift ;;
esac
bash tools/install-deps.sh
jobs=${JOBS:-$(nproc)}
source tools/configure-build.sh
if [ "$kind" = malloc ]; then
  build=build
  halvane_configure build
else
  halvane_configure_sanitized "$kind"
  build=$halvane_sanitized_build
fi
# The ocean chooses among its FFT modules at run time; each one this build
# can make is built with the program.
modules=$(ninja -C "$build" -t targets all | sed -n 's/^\(marova_plugin_\(ipp\|opencl\|cuda\|computeshader\)\): .*/\1/p')
cmake --build "$build" -j "$jobs" --target halvane $modules

root=$PWD
log=${SANITIZER_LOG:+log_path=$SANITIZER_LOG}
run=()
if [ "$kind" = malloc ]; then
  # Since glibc 2.34 the checks live in a library of their own, which the
  # tunable switches on once it is loaded.
  debug=$(PATH=$PATH:/sbin:/usr/sbin ldconfig -p | sed -n 's/^[[:space:]]*libc_malloc_debug\.so\.0 .*=> //p' | head -n 1)
  if [ -z "$debug" ]; then
    echo "run-sanitized-demo.sh: glibc's libc_malloc_debug.so.0 is not installed" >&2
    exit 1
  fi
  run=(env "LD_PRELOAD=$debug${LD_PRELOAD:+:$LD_PRELOAD}" "GLIBC_TUNABLES=glibc.malloc.check=3${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"
    "MALLOC_PERTURB_=${MALLOC_PERTURB_:-165}")
elif [ "$kind" = thread ]; then
  # Reports that lie inside system libraries are listed, with the reasons,
  # in tsan.supp; the run goes on after a report.
  export TSAN_OPTIONS="suppressions=$root/tools/sanitizers/tsan.supp second_deadlock_stack=1 $log ${TSAN_OPTIONS:-}"
else
  # As for the tests (tools/run-sanitized-tests.sh), without the leak check:
  # Mesa's driver is unloaded as the program ends, and its leaks then come
  # from an unknown module.
  export ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0:allocator_may_return_null=1:intercept_tls_get_addr=0${log:+:$log}${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${log:+:$log}${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi
# The program finds its resource folders in its working folder.
cd "$build/demo"
if [ -n "${DISPLAY:-}" ]; then
  exec "${run[@]}" ./halvane "$@"
else
  exec xvfb-run -a -s "-screen 0 1400x900x24" "${run[@]}" ./halvane "$@"
fi
