#!/usr/bin/env python3
"""Reads the records the lock-trace library wrote (one file a process) and
lists every wait met with processBlock on the stack: the lock or the call,
how often, the audio thread's stacks, and every other stack that takes the
same lock in the same process. A lock the audio thread takes and no other
stack does cannot make it wait; one that another stack takes is listed with
that stack.

    lock_report.py TRACE_FOLDER [--frames N] [--marker processBlock]
"""
import argparse
import collections
import os
import subprocess
import sys

# Frames that only say how a wait was reached, not who reached it.
PLUMBING = ("LockTrace", "kgrt-lock-trace", "juce::CriticalSection::enter", "juce::SpinLock::enter",
            "juce::Thread::yield", "std::mutex::lock", "__gthread", "juce::WaitableEvent::wait")


def read_trace(path):
    calls, maps, program = [], [], "?"
    in_maps = False
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if in_maps:
                maps.append(line)
            elif line.startswith("program "):
                program = line[8:]
            elif line == "maps":
                in_maps = True
            elif line.startswith("call "):
                parts = line.split()
                calls.append({"kind": parts[1], "object": parts[2], "count": int(parts[3]),
                              "thread": parts[4], "frames": [int(a, 16) for a in parts[5:]]})
    return program, calls, parse_maps(maps)


def parse_maps(lines):
    regions = []
    for line in lines:
        parts = line.split(None, 5)
        if len(parts) < 6 or "x" not in parts[1] or not parts[5].startswith("/"):
            continue
        start, end = (int(v, 16) for v in parts[0].split("-"))
        regions.append((start, end, int(parts[2], 16), parts[5]))
    return regions


def symbolize(addresses, regions):
    """Function names for return addresses, with addr2line on each mapped file."""
    by_file = collections.defaultdict(set)
    where = {}
    for address in addresses:
        for start, end, offset, path in regions:
            if start <= address < end:
                # A return address points past its call: look up the call.
                where[address] = (path, address - 1 - start + offset)
                by_file[path].add(address - 1 - start + offset)
                break
    names = {}
    for path, offsets in by_file.items():
        offsets = sorted(offsets)
        try:
            out = subprocess.run(["addr2line", "-f", "-C", "-e", path] + [hex(o) for o in offsets],
                                 capture_output=True, text=True, check=False).stdout.splitlines()
        except OSError:
            out = []
        for i, o in enumerate(offsets):
            name = out[2 * i] if 2 * i < len(out) else "??"
            names[(path, o)] = name if name != "??" else os.path.basename(path) + "+" + hex(o)
    return {a: names.get(where[a], "??") if a in where else hex(a) for a in addresses}


def shown(stack, frames):
    kept = [f for f in stack if not any(p in f for p in PLUMBING) and not f.startswith("libc.so")]
    return kept[:frames]


def report(folder, frames, marker):
    found = False
    for name in sorted(os.listdir(folder)):
        program, calls, regions = read_trace(os.path.join(folder, name))
        names = symbolize({a for c in calls for a in c["frames"]}, regions)
        for c in calls:
            c["stack"] = [names[a] for a in c["frames"]]
            c["audio"] = any(marker in f for f in c["stack"])
        audio = [c for c in calls if c["audio"]]
        if not audio:
            continue
        by_object = collections.defaultdict(list)
        for c in calls:
            by_object[(c["kind"], c["object"])].append(c)
        print(f"== {program} ({name})")
        for key in sorted({(c["kind"], c["object"]) for c in audio}):
            group = by_object[key]
            mine = [c for c in group if c["audio"]]
            others = [c for c in group if not c["audio"]]
            kind, obj = key
            shared = "taken elsewhere too" if others else "no other stack"
            print(f"-- {kind} {obj}: {sum(c['count'] for c in mine)} calls under {marker}, "
                  f"{sum(c['count'] for c in others)} elsewhere ({shared})")
            for c in sorted(mine, key=lambda c: -c["count"])[:4]:
                print(f"   audio x{c['count']}: " + " <- ".join(shown(c["stack"], frames)))
            for c in sorted(others, key=lambda c: -c["count"])[:6]:
                print(f"   other x{c['count']} (thread {c['thread']}): " + " <- ".join(shown(c["stack"], frames)))
            found = True
    if not found:
        print(f"No wait was met with {marker} on the stack.")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--frames", type=int, default=8)
    parser.add_argument("--marker", default="processBlock")
    args = parser.parse_args()
    report(args.folder, args.frames, args.marker)


if __name__ == "__main__":
    sys.exit(main())
