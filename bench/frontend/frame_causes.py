#!/usr/bin/env python3
"""Names what the main thread did in each long frame of BM_RaceFrameTimes.

Run the benchmark under perf with the monotonic clock, then this on both outputs:

    perf record -k mono -F 997 -o perf.data -- build/release/bench/frontend/bench_frontend \
        --benchmark_filter=RaceFrameTimes 2> frames.txt
    perf script -i perf.data -F pid,tid,time,ip,sym,dso --ns > samples.txt
    python3 bench/frontend/frame_causes.py frames.txt samples.txt

For every "long frame" line of the benchmark it prints the frame and where the game's main thread
(the thread with most samples in the game's process) spent its samples during the frame's busy
time, by library and by function: the software rasteriser and its shader compiler (Mesa's
gallium, LLVM), the game's own code, the C library, the kernel.
"""
import bisect
import collections
import re
import sys

FRAME = re.compile(r"long frame at (\d+) ms \(monotonic ([\d.]+) s\): busy ([\d.]+) (.*)")
SAMPLE = re.compile(r"^\s*(\d+)/(\d+)\s+([\d.]+):\s+[0-9a-f]+\s+(.*?)\s*\((.*)\)\s*$")


def main(frames_file, samples_file):
    frames = []
    for line in open(frames_file):
        m = FRAME.search(line)
        if m:
            frames.append((float(m.group(2)), float(m.group(3)), line.strip()))
    per_thread = collections.Counter()
    samples = []
    for line in open(samples_file, errors="replace"):
        m = SAMPLE.match(line)
        if not m:
            continue
        pid, tid, at, sym, dso = int(m.group(1)), int(m.group(2)), float(m.group(3)), m.group(4), m.group(5)
        samples.append((at, pid, tid, sym, dso))
        per_thread[(pid, tid)] += 1
    # The game's main thread: of the threads whose id is their process's id, the busiest one that
    # is not the benchmark's own (which only waits for the game).
    mains = [(n, key) for key, n in per_thread.items() if key[0] == key[1]]
    mains.sort(reverse=True)
    if not mains:
        sys.exit("no samples")
    main_tid = mains[0][1][1]
    samples = sorted(s for s in samples if s[2] == main_tid)
    times = [s[0] for s in samples]
    for start, busy, text in frames:
        lo = bisect.bisect_left(times, start)
        hi = bisect.bisect_right(times, start + busy / 1000)
        window = samples[lo:hi]
        by_dso = collections.Counter(short(s[4]) for s in window)
        by_sym = collections.Counter(f"{s[3]} [{short(s[4])}]" for s in window)
        print(text)
        print("    %d samples: %s" % (len(window), ", ".join(f"{d} {n}" for d, n in by_dso.most_common(5))))
        for sym, n in by_sym.most_common(4):
            print(f"      {n:4d} {sym}")


def short(dso):
    name = dso.rsplit("/", 1)[-1]
    return re.sub(r"\.so(\.[\d.]+)?$", "", name)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
