#!/usr/bin/env python3
"""Runs benchmarks of an earlier commit and of the current tree alternately.

    bench/side_by_side.py [--base REV] [--rounds N] [--bench-args ARGS] [--current-bench] [BENCH[:FILTER] ...]

Each BENCH is a benchmark program of bench/ (its CMake target name), FILTER a
--benchmark_filter regular expression (all of the program's benchmarks when
left out). Without any, the frame rate's figures are measured: the demo's
frame and its passes, the tour's slowest steps and the interactive flight
(demo_frame_bench), and the ocean alone as the demo shows it
(ocean_draw_bench:OceanDemoFrame). The earlier commit (default: where this
branch left main) is checked out as a detached git worktree under the
current build folder and built there in a build folder of its own, with the
current build's generator, build type and compiler launchers (ccache makes
that quick); the current tree is built in its build folder. Then every round runs each program once for
each side, the side that goes first alternating between rounds, and the end
prints each figure (real and processor time per iteration, and the
programs' own counters) for both sides, round by round, with the ratio of
the medians (current over earlier). A benchmark that one side lacks (an
earlier commit from before it was written) is reported as missing there.
With --current-bench the earlier commit is built with the current tree's
bench/ in place of its own (in a worktree of its own), so that both sides run
the same measuring code, e.g. a benchmark written since; the benchmarks
must then build against the earlier commit's libraries and demo.

Timings on a shared machine drift: more rounds, and a look at the spread of
the rounds, tell how far a ratio can be trusted.
"""

import argparse
import filecmp
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Fields of a benchmark run that are not figures to compare.
NOT_FIGURES = {
    "name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations", "time_unit",
    "family_index", "per_family_instance_index", "aggregate_name", "aggregate_unit", "label", "error_occurred",
    "error_message", "skipped", "skip_message",
}


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def git(*args):
    return run(["git", "-C", ROOT, *args], capture_output=True, text=True).stdout.strip()


def cache_values(build_dir, names):
    """Values of CMakeCache.txt entries of an existing build folder."""
    values = {}
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            match = re.match(r"([A-Za-z_]+):[A-Z]+=(.*)$", line.strip())
            if match and match.group(1) in names and match.group(2):
                values[match.group(1)] = match.group(2)
    return values


def build(source_dir, build_dir, targets, settings, jobs):
    """Builds the targets one by one; the ones that failed (or that the tree
    does not have)."""
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        command = ["cmake", "-S", source_dir, "-B", build_dir]
        if "CMAKE_GENERATOR" in settings:
            command += ["-G", settings["CMAKE_GENERATOR"]]
        command += ["-D%s=%s" % (name, value) for name, value in settings.items() if name != "CMAKE_GENERATOR"]
        run(command, stdout=subprocess.DEVNULL)
    failed = []
    for target in targets:
        result = subprocess.run(["nice", "cmake", "--build", build_dir, "-j", str(jobs), "--target", target],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
        if result.returncode != 0:
            print(result.stdout[-3000:], file=sys.stderr)
            failed.append(target)
    return failed


def prepare_base(revision, scratch, current_bench):
    """The earlier commit's worktree, made once and reused; with
    current_bench its bench/ is brought to the current tree's each time."""
    source = os.path.join(scratch, "src")
    if not os.path.isdir(source):
        os.makedirs(scratch, exist_ok=True)
        git("worktree", "add", "--detach", source, revision)
    if current_bench:
        mirror(os.path.join(ROOT, "bench"), os.path.join(source, "bench"))
    return source


def mirror(source, target):
    """Makes the folder target hold what source holds, writing only the files
    that differ, so that a build after it rebuilds only what changed."""
    wanted = set()
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = [name for name in subfolders if name != "__pycache__"]
        for name in files:
            relative = os.path.relpath(os.path.join(folder, name), source)
            wanted.add(relative)
            to = os.path.join(target, relative)
            if not os.path.isfile(to) or not filecmp.cmp(os.path.join(folder, name), to, shallow=False):
                os.makedirs(os.path.dirname(to), exist_ok=True)
                # A new time stamp: the build must see the file as changed.
                shutil.copyfile(os.path.join(folder, name), to)
    for folder, _, files in os.walk(target):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.relpath(path, target) not in wanted:
                os.unlink(path)


# The parts of a run's name that say how long it ran, not what it measured.
RUN_BOUND = re.compile(r"/(?:min_time:[^/]*|iterations:\d+)(?=/|$)")


def benchmark_name(run_name):
    """A run's name without its bound, so that a benchmark whose bound changed
    (a time become a count of frames) is set beside its earlier runs."""
    return RUN_BOUND.sub("", run_name)


def run_benchmark(program, bench_filter, extra_args, log):
    """The program's runs as {benchmark name: {figure: value}}."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    try:
        command = [program, "--benchmark_out=" + path, "--benchmark_out_format=json", *extra_args]
        if bench_filter:
            command.append("--benchmark_filter=" + bench_filter)
        subprocess.run(["nice", *command], stdout=log, stderr=subprocess.STDOUT, check=False,
                       cwd=os.path.dirname(program))
        with open(path, encoding="utf-8") as results:
            data = json.load(results)
    except (OSError, ValueError):
        return {}
    finally:
        if os.path.exists(path):
            os.unlink(path)
    runs = {}
    for entry in data.get("benchmarks", []):
        if entry.get("run_type") == "aggregate" or entry.get("error_occurred"):
            continue
        unit = entry.get("time_unit", "")
        figures = {}
        for key, value in entry.items():
            if key in NOT_FIGURES or isinstance(value, bool) or not isinstance(value, (int, float)):
                continue
            figures[key + " " + unit if key in ("real_time", "cpu_time") else key] = float(value)
        runs[benchmark_name(entry["name"])] = figures
    return runs


# What the script measures when no benchmark is named: the frame rate.
FRAME_RATE = ["demo_frame_bench", "ocean_draw_bench:OceanDemoFrame"]


def number(value):
    if value is None:
        return "-"
    return "%.4g" % value


def print_table(program, results):
    """results: {side: [round runs]}."""
    names = []
    for side in ("earlier", "current"):
        for runs in results[side]:
            names += [name for name in runs if name not in names]
    for name in names:
        print("\n%s  %s" % (program, name))
        for side in ("earlier", "current"):
            if not any(name in runs for runs in results[side]):
                print("  missing on the %s side" % side)
        figures = []
        for side in ("earlier", "current"):
            for runs in results[side]:
                figures += [figure for figure in runs.get(name, {}) if figure not in figures]
        width = max([len(f) for f in figures] + [6])
        rounds = len(results["earlier"])
        column = 10 * rounds
        print("  %-*s  %-*s %10s  %-*s %10s  %7s" % (width, "figure", column, "earlier", "median", column, "current",
                                                    "median", "ratio"))
        for figure in figures:
            medians = {}
            cells = {}
            for side in ("earlier", "current"):
                values = [runs.get(name, {}).get(figure) for runs in results[side]]
                present = [v for v in values if v is not None]
                medians[side] = statistics.median(present) if present else None
                cells[side] = "".join("%10s" % number(v) for v in values)
            ratio = (medians["current"] / medians["earlier"]
                     if medians["earlier"] and medians["current"] is not None else None)
            print("  %-*s  %-*s %10s  %-*s %10s  %7s" % (
                width, figure, column, cells["earlier"], number(medians["earlier"]), column, cells["current"],
                number(medians["current"]), "%.3f" % ratio if ratio is not None else "-"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("benchmarks", nargs="*", metavar="BENCH[:FILTER]",
                        help="default: %s" % " ".join(FRAME_RATE))
    parser.add_argument("--base", help="the earlier commit (default: git merge-base main HEAD)")
    parser.add_argument("--rounds", type=int, default=3, help="rounds of runs (default 3)")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"),
                        help="the current tree's build folder (default build/)")
    parser.add_argument("--scratch", help="where the earlier commit is checked out and built "
                        "(default: <build folder>/side-by-side/<commit>)")
    parser.add_argument("--jobs", type=int, default=6, help="parallel build jobs (default 6)")
    parser.add_argument("--bench-args", default="", help="more arguments for every program, e.g. "
                        "\"--benchmark_min_time=3\"")
    parser.add_argument("--current-bench", action="store_true",
                        help="build the earlier commit with the current tree's bench/ (its worktree is "
                        "<build folder>/side-by-side/<commit>-current-bench)")
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")

    revision = git("rev-parse", "--verify", (args.base or git("merge-base", "main", "HEAD")) + "^{commit}")
    build_dir = os.path.abspath(args.build_dir)
    scratch = os.path.abspath(args.scratch or os.path.join(
        build_dir, "side-by-side", revision[:12] + ("-current-bench" if args.current_bench else "")))
    specs = [spec.partition(":")[::2] for spec in args.benchmarks or FRAME_RATE]
    targets = sorted({program for program, _ in specs})
    # The modules the programs load at run time, built on both sides even where
    # a program does not depend on them (an earlier commit's may not).
    modules = ["welkara_backend_opengl", "marova_plugin_ipp", "marova_plugin_opencl", "marova_plugin_cuda"]
    settings = cache_values(build_dir, {"CMAKE_GENERATOR", "CMAKE_BUILD_TYPE", "CMAKE_C_COMPILER_LAUNCHER",
                                        "CMAKE_CXX_COMPILER_LAUNCHER"})
    base_settings = dict(settings)
    if args.current_bench:
        # The current bench/ draws the demo's scene only where the build says
        # so, which a tree older than that switch never does: it is handed
        # the current build's choice.
        base_settings.update(cache_values(build_dir, {"HALVANE_BUILD_DEMO"}))

    print("earlier: %s (%s)%s" % (revision[:12], git("log", "-1", "--format=%s", revision)[:72],
                                  ", with the current tree's bench/" if args.current_bench else ""))
    print("current: the working tree at %s%s" % (git("rev-parse", "--short=12", "HEAD"),
                                                  ", with changes" if git("status", "--porcelain", "-uno") else ""))
    base_source = prepare_base(revision, scratch, args.current_bench)
    base_build = os.path.join(scratch, "build")
    print("building the earlier commit in %s ..." % base_build, flush=True)
    for target in build(base_source, base_build, targets, base_settings, args.jobs):
        print("the earlier commit has no %s that builds: its side stays empty" % target, file=sys.stderr)
    for module in build(base_source, base_build, modules, base_settings, args.jobs):
        print("the earlier commit has no %s module that builds" % module, file=sys.stderr)
    print("building the current tree in %s ..." % build_dir, flush=True)
    if build(ROOT, build_dir, targets, settings, args.jobs):
        print("the current tree does not build", file=sys.stderr)
        return 1
    for module in build(ROOT, build_dir, modules, settings, args.jobs):
        print("the current tree has no %s module that builds" % module, file=sys.stderr)

    extra = args.bench_args.split()
    sides = {"earlier": base_build, "current": build_dir}
    results = {spec: {"earlier": [], "current": []} for spec in specs}
    log_path = os.path.join(scratch, "runs.log")
    with open(log_path, "w", encoding="utf-8") as log:
        for round_index in range(args.rounds):
            order = ("earlier", "current") if round_index % 2 == 0 else ("current", "earlier")
            for spec in specs:
                program, bench_filter = spec
                for side in order:
                    print("round %d/%d: %s %s (%s)" % (round_index + 1, args.rounds, program, bench_filter, side),
                          flush=True)
                    log.write("\n=== round %d, %s, %s %s\n" % (round_index + 1, side, program, bench_filter))
                    log.flush()
                    path = os.path.join(sides[side], "bench", program)
                    runs = run_benchmark(path, bench_filter, extra, log) if os.path.exists(path) else {}
                    results[spec][side].append(runs)
    print("\nprograms' output: %s" % log_path)
    print("ratio: current median over earlier median; '-' where a side has no figure")
    for spec in specs:
        print_table(spec[0] + (":" + spec[1] if spec[1] else ""), results[spec])
    return 0


if __name__ == "__main__":
    sys.exit(main())
