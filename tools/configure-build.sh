# Sourced by the run-*.sh scripts. halvane_configure <folder> [cmake options...]
# configures a build folder: a new one with Ninja (and ccache when installed),
# one that exists with the generator it was made with, so that every command
# of the README can share build/.
halvane_configure() {
  local folder=$1
  shift
  local options=()
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    options+=(-G Ninja)
    if command -v ccache >/dev/null; then
      options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
  fi
  cmake -S . -B "$folder" "${options[@]}" "$@"
}

# halvane_configure_sanitized <address|thread> configures the folder the
# sanitized tests and demo share for that sanitizer (address: AddressSanitizer
# and UndefinedBehaviorSanitizer in build-sanitize/; thread: ThreadSanitizer
# in build-tsan/) and names it in halvane_sanitized_build.
halvane_configure_sanitized() {
  local option=ON
  halvane_sanitized_build=build-sanitize
  if [ "$1" = thread ]; then
    option=thread
    halvane_sanitized_build=build-tsan
  fi
  halvane_configure "$halvane_sanitized_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVANE_SANITIZE=$option \
    -DHALVANE_BUILD_BENCHMARKS=OFF
}
