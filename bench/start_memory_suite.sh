#!/usr/bin/env bash
# The demo's start, memory and test-suite times, each printed beside the
# figure measured before the tour's decks were grown lazily (the same
# machine, 8 cores, idle):
#
#   start   time from starting halvane to its first picture at 1280x720
#           (HALVANE_SCREENSHOT of frame 1), median of --runs runs
#   short   peak resident memory of a run of 3 frames at 1280x720
#   tour    peak resident memory over the tour, and the resident memory at
#           the end of each loop (a loop is about five minutes); with
#           --every S also every S seconds of the tour
#   suite   wall time of `ctest -j 8` in the build folder, and the peak of the
#           resident memory of its processes together (sampled twice a second)
#
# usage: bench/start_memory_suite.sh [--build DIR] [--runs N] [--loops N]
#                                    [--every S] [--size WxH]
#                                    [start] [short] [tour] [suite]
# Without names it measures start, short and tour (one loop); the suite takes
# minutes and is asked for by name. Runs under a virtual X server of its own.
# Timings on a loaded machine are noisy: compare a few runs. Memory is in GB
# and MB of 10^9 and 10^6 bytes (the figures before were read in GiB and MiB
# and are given here converted).
set -euo pipefail

build=build
runs=5
loops=1
every=0
size=1280x720
wanted=()
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --loops) loops=$2; shift 2 ;;
    --every) every=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    start | short | tour | suite) wanted+=("$1"); shift ;;
    *) echo "usage: $0 [--build DIR] [--runs N] [--loops N] [--every S] [--size WxH] [start] [short] [tour] [suite]" >&2; exit 2 ;;
    esac
done
[ ${#wanted[@]} -gt 0 ] || wanted=(start short tour)
width=${size%x*}
height=${size#*x}

build=$(cd "$build" && pwd)
demo="$build/demo"
if [ ! -x "$demo/halvane" ]; then
    echo "no $demo/halvane: build the project first" >&2
    exit 1
fi
scratch=$(mktemp -d)
xvfb=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# One X server for every run; -displayfd picks a free display.
Xvfb -displayfd 1 -screen 0 1400x900x24 -nolisten tcp > "$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.05
done
export DISPLAY=":$(head -n 1 "$scratch/display")"
export HALVANE_ALERTS_TO_STDERR=1

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts halvane in its working folder with extra environment assignments.
launch() {
    (cd "$demo" && exec env "$@" ./halvane "W:$width" "H:$height" > "$scratch/output.txt" 2>&1) &
    program=$!
}

finish() {
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    program=
}

kib() { awk "/^$2:/ {print \$2}" "/proc/$1/status" 2>/dev/null || echo 0; }
# KiB as GB of 10^9 bytes.
gb() { awk "BEGIN {printf \"%.2f GB\", $1 * 1024 / 1e9}"; }

measure_start() {
    local times=()
    for run in $(seq "$runs"); do
        local shot="$scratch/first-$run.png"
        local began
        began=$(now_ms)
        launch HALVANE_SCREENSHOT="$shot" HALVANE_SCREENSHOT_FRAME=1
        while [ ! -f "$shot" ]; do
            if ! kill -0 "$program" 2>/dev/null; then
                echo "halvane ended before its first picture:" >&2
                cat "$scratch/output.txt" >&2
                exit 1
            fi
            sleep 0.02
        done
        times+=($(($(now_ms) - began)))
        finish
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    local median
    median=$(echo "$sorted" | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
    printf 'first picture at %s:  %.1f s median of %d (%.1f to %.1f s)   before: 19.9 s (median 19.8 s, 17.9 to 28.1 s under load)\n' \
        "$size" "$(awk "BEGIN {print $median / 1000}")" "$runs" \
        "$(awk "BEGIN {print $(echo "$sorted" | head -n 1) / 1000}")" \
        "$(awk "BEGIN {print $(echo "$sorted" | tail -n 1) / 1000}")"
}

measure_short() {
    (cd "$demo" && /usr/bin/time -f '%M' -o "$scratch/short.kib" ./halvane "W:$width" "H:$height" N:3 \
        > "$scratch/output.txt" 2>&1)
    printf 'peak resident, 3 frames at %s:  %s   before: 3.27 GB\n' "$size" "$(gb "$(cat "$scratch/short.kib")")"
}

# The tour loops every 305 s or so after the first picture; resident memory
# is read at each loop's end, the peak throughout.
measure_tour() {
    local loop_seconds=305
    local shot="$scratch/tour.png"
    launch HALVANE_SCREENSHOT="$shot" HALVANE_SCREENSHOT_FRAME=1
    while [ ! -f "$shot" ]; do sleep 0.1; done
    local began
    began=$(now_ms)
    local ends=()
    local next_reading=$every
    for loop in $(seq "$loops"); do
        while [ $(($(now_ms) - began)) -lt $((loop * loop_seconds * 1000)) ]; do
            kill -0 "$program" 2>/dev/null || { echo "halvane ended during the tour:" >&2; cat "$scratch/output.txt" >&2; exit 1; }
            if [ "$every" -gt 0 ] && [ $(($(now_ms) - began)) -ge $((next_reading * 1000)) ]; then
                printf '  resident at %d s: %s\n' "$next_reading" "$(gb "$(kib "$program" VmRSS)")"
                next_reading=$((next_reading + every))
            fi
            sleep 1
        done
        ends+=("$(kib "$program" VmRSS)")
        printf '  resident after loop %d: %s\n' "$loop" "$(gb "${ends[-1]}")"
    done
    local peak
    peak=$(kib "$program" VmHWM)
    finish
    printf 'peak resident over %d tour loop(s) at %s:  %s   before: 3.27 GB at the start, 2.52 GB at 40 s growing to 3.50 GB at 933 s (640x360)\n' \
        "$loops" "$size" "$(gb "$peak")"
    if [ "$loops" -gt 1 ]; then
        printf 'growth per loop after the first:  %d MB   before: 73 to 94 MB\n' \
            $(((ends[-1] - ends[0]) * 1024 / 1000000 / (loops - 1)))
    fi
}

# Resident memory of a process and all its descendants, in KiB.
tree_kib() {
    ps -e -o pid=,ppid=,rss= | awk -v root="$1" '
        {parent[$1] = $2; rss[$1] = $3}
        END {
            for (p in parent) {
                q = p
                while (q != "" && q != root && q > 1) q = parent[q]
                if (q == root) sum += rss[p]
            }
            print sum + 0
        }'
}

measure_suite() {
    local began
    began=$(now_ms)
    (cd "$build" && exec ctest -j 8 --timeout 600 > "$scratch/suite.txt" 2>&1) &
    local suite=$! peak=0 now
    while kill -0 "$suite" 2>/dev/null; do
        now=$(tree_kib "$suite")
        [ "$now" -gt "$peak" ] && peak=$now
        sleep 0.5
    done
    wait "$suite" || {
        echo "the suite failed:" >&2
        tail -n 20 "$scratch/suite.txt" >&2
    }
    printf 'ctest -j 8:  %.0f s   before: 112 s idle (307 s under load)\n' "$(awk "BEGIN {print ($(now_ms) - $began) / 1000}")"
    printf 'peak resident of the suite'"'"'s processes together:  %s   goal: under 12.9 GB (12 GiB)\n' "$(gb "$peak")"
}

echo "load before: $(cut -d ' ' -f 1-3 /proc/loadavg)"
for name in "${wanted[@]}"; do
    "measure_$name"
done
echo "load after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
