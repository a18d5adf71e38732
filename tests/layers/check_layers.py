#!/usr/bin/env python3
"""Checks every quoted include of the product's sources against the folder
graph in layers.txt, and the system headers of the folders that may use
only the C++ and POSIX libraries. Prints one line per offence; exit 1 when
there is any."""
import argparse
import os
import re
import sys

SOURCE_TOPS = ["sdk", "platform", "module", "editor"]
# Include roots the build gives, in the order a lookup tries them after the
# including file's own folder.
INCLUDE_ROOTS = ["sdk", "platform", "module", "module/include", "editor"]
# Headers the build makes, and the folder they count as.
GENERATED = {"annotix/version.h": "sdk"}
SUFFIXES = (".h", ".hh", ".hpp", ".cpp", ".cc", ".c", ".inc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# C and POSIX headers a standard-only folder may include besides the C++
# library's (which have no extension).
POSIX = re.compile(
    r"^(sys/[a-z_]+\.h|unistd|fcntl|dlfcn|link|dirent|cxxabi|signal|errno|stdio|stdlib|string|time|"
    r"poll|termios|pwd|limits|stdint|pthread|spawn|sched|locale|wchar|langinfo)(\.h)?$")


def folder_of(path):
    folder = os.path.dirname(path)
    return "sdk" if folder == "sdk" or folder.startswith("sdk/") else folder


def read_rules(path):
    arrows, standard_only, groups = [], [], []
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("standard-only:"):
            standard_only += line.split(":", 1)[1].split()
        elif line.startswith("together:"):
            group = line.split(":", 1)[1].split()
            groups.append(set(group))
            arrows += [(folder, group) for folder in group]
        elif "->" in line:
            left, right = line.split("->", 1)
            arrows.append((left.strip(), right.split()))
        else:
            sys.exit(f"{path}:{number}: neither 'folder -> folders', 'together:' nor 'standard-only:'")
    return arrows, standard_only, groups


def matches(pattern, folder):
    if pattern.endswith("/*"):
        return folder.startswith(pattern[:-1])
    return folder == pattern


def named(pattern, folders):
    return [f for f in folders if matches(pattern, f)]


def cycle(graph):
    """A circle of the graph as a list of folders, or None."""
    state = {}

    def visit(node, trail):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        state[node] = 2
        return None

    for start in sorted(graph):
        if start not in state:
            found = visit(start, [start])
            if found:
                return found
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--rules", default=os.path.join(os.path.dirname(__file__), "layers.txt"))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    arrows, standard_only, groups = read_rules(args.rules)

    sources = []
    for top in SOURCE_TOPS:
        for directory, subdirs, files in os.walk(os.path.join(root, top)):
            subdirs.sort()
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    sources.append(os.path.relpath(os.path.join(directory, name), root))
    folders = sorted({folder_of(s) for s in sources})

    problems = []
    allowed = {f: set() for f in folders}
    placed = set()
    for pattern, targets in arrows:
        for folder in named(pattern, folders):
            placed.add(folder)
            allowed[folder].update(targets)
    for folder in folders:
        if folder not in placed:
            problems.append(f"{folder}: a folder of sources that layers.txt does not place")

    def may_include(a, b):
        return a == b or any(matches(t, b) for t in allowed.get(a, ()))

    strict = {f for p in standard_only for f in named(p, folders)}
    for source in sources:
        here = folder_of(source)
        for number, line in enumerate(open(os.path.join(root, source), encoding="utf-8", errors="replace"), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, header = m.groups()
            if kind == "<":
                if here in strict and "." in header and not POSIX.match(header):
                    problems.append(f"{source}:{number}: <{header}> is no C++ or POSIX header")
                continue
            candidates = [os.path.join(os.path.dirname(source), header)] + [os.path.join(r, header) for r in INCLUDE_ROOTS]
            target = next((os.path.normpath(c) for c in candidates if os.path.isfile(os.path.join(root, c))), None)
            there = folder_of(target) if target else GENERATED.get(header)
            if there is None:
                problems.append(f'{source}:{number}: "{header}" is no header of the tree')
            elif not may_include(here, there):
                problems.append(f'{source}:{number}: {here} may not include {there} ("{header}")')

    # The rules themselves must stay a one-way graph (the folders of one library aside).
    graph = {}
    for folder in folders:
        for target in allowed[folder]:
            for other in named(target, folders) if target.endswith("/*") else [target]:
                if other != folder and not any(folder in g and other in g for g in groups):
                    graph.setdefault(folder, set()).add(other)
    found = cycle(graph)
    if found:
        problems.append("layers.txt allows a circle: " + " -> ".join(found))

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the folder graph (tests/layers/layers.txt)")
        return 1
    print(f"{len(sources)} files of {len(folders)} folders keep the folder graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
