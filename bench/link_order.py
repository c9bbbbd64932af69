#!/usr/bin/env python3
"""Writes kz's link order (kz/link-order.txt, see kz_link_ordered in
CMakeLists.txt): the functions that typical kz runs execute, the busiest
first, from callgrind runs of the kz built in BUILD (make link-order).

Usage: link_order.py BUILD SOURCE OUTPUT
"""
import collections
import os
import re
import subprocess
import sys
import tempfile


def runs(build, source, work):
    kz = os.path.join(build, "bin", "kz")
    red = os.path.join(source, "kz", "tests", "data", "red15.dat")
    design = os.path.join(work, "malla.json")
    with open(design, "w") as f:
        subprocess.run([kz, "malla", "--plantilla"], stdout=f, check=True)
    yield [kz, "trifasica", red, "--todas"]
    yield [kz, "trifasica", red, "--todas", "--kva", "100000", "--kv", "115", "--formato", "json"]
    yield [kz, "trifasica", red, "--barra", "2", "--formato", "csv"]
    yield [kz, "malla", design]
    yield [kz, "malla", design, "--formato", "json"]


def executed(profile):
    """Instructions per function (mangled name) of one callgrind profile."""
    counts = collections.Counter()
    names, current = {}, None
    with open(profile) as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line)
            if m:
                kind, index, name = m.groups()
                if name:
                    names[index] = name
                if kind == "fn":
                    current = names.get(index)
                continue
            if current and re.match(r"^[0-9+\-*]", line):
                parts = line.split()
                if len(parts) >= 2 and parts[1].isdigit():
                    counts[current] += int(parts[1])
    return counts


def main():
    build, source, output = sys.argv[1:4]
    total = collections.Counter()
    with tempfile.TemporaryDirectory() as work:
        for i, argv in enumerate(runs(build, source, work)):
            profile = os.path.join(work, f"run{i}.cg")
            subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no",
                            f"--callgrind-out-file={profile}"] + argv,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            total.update(executed(profile))
    order = []
    for name, _ in total.most_common():
        name = re.sub(r"'\d+$", "", name)  # callgrind's recursion depth
        if name.startswith("0x") or name == "(below main)" or name in order:
            continue
        order.append(name)
    with open(output, "w") as f:
        f.write("\n".join(order) + "\n")
    print(f"{output}: {len(order)} functions")


if __name__ == "__main__":
    main()
