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
