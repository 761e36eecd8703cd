#!/usr/bin/env python3
"""Prints the rows of KVFactoryVersions: the length and 64-bit FNV-1a digest
of every version of each file that first start installs, read from the
repository's history (run from the repository, after a factory file changed,
and paste the output into src/presets/KVFactoryVersions.cpp)."""

import subprocess
import sys

# Embedded resource name -> path in the repository.
FACTORY_FILES = [
    ("Default_kgrtstate", "resources/factory/Default.kgrtstate"),
    ("Default_chords", "resources/factory/Default.chords"),
] + [
    ("Default_Pattern_%d_strumseq" % i, "resources/factory/Default_Pattern_%d.strumseq" % i) for i in range(1, 9)
] + [
    ("Default_griff", "resources/factory/Default.griff"),
    ("Welcome_gpx", "resources/factory/Welcome.gpx"),
    ("Translation_EN_txt", "resources/Translation_EN.txt"),
    ("Translation_CN_txt", "resources/Translation_CN.txt"),
]


def fnv1a64(data: bytes) -> int:
    h = 0xcbf29ce484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def git(*args) -> bytes:
    return subprocess.run(["git", *args], check=True, capture_output=True).stdout


def versions(path):
    """Every distinct content the file had, oldest first, then the working copy."""
    commits = git("log", "--format=%H", "--reverse", "--", path).decode().split()
    seen, found = set(), []
    for commit in commits:
        try:
            blob = git("show", "%s:%s" % (commit, path))
        except subprocess.CalledProcessError:
            continue   # the commit deleted it
        if blob not in seen:
            seen.add(blob)
            found.append(blob)
    with open(path, "rb") as f:
        current = f.read()
    if current not in seen:
        found.append(current)
    return found


def main():
    for name, path in FACTORY_FILES:
        for blob in versions(path):
            print('    { "%s", %d, 0x%016xull },' % (name, len(blob), fnv1a64(blob)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
