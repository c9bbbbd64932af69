#!/usr/bin/env python3
"""A soak of kz on mutated inputs: every reader of kz (design files of the
legacy grid, the 2013 grid and the arrester; data files, CSV lists and case
files of both fault methods; printer files) is given mutations of a seed
file, and each run is checked from outside: it must end within its time
limit with exit code 0, 1 or 2 (a failure with a Spanish sentence), without
a sanitizer report, under 2 GB of memory, and show no "nan" or "inf".

Not part of `make test`. Run it on the sanitizer build (kz-completo holds
every command; the static kz cannot carry AddressSanitizer), e.g.
  make fuzz-build && cmake --build build-fuzz --target kz-completo
  soak/kz_mutated.py --kz build-fuzz/bin/kz-completo --runs 3000
It prints the counts and keeps each failing input under --keep.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Tokens a hostile user types: beyond double or float range, signs,
# zero, huge counts, words JSON does not have, escapes for the terminal.
TOKENS = [b"1e309", b"-1e309", b"1e308", b"-1e308", b"1e38", b"3.5e38", b"1e-320", b"0",
          b"-0", b"-1", b"-0.01", b"100000000", b"2147483648", b"999999999999", b"NaN",
          b"Infinity", b"-Inf", b"null", b"true", b"\"x\"", b"[]", b"{}", b"\x1b[2J",
          b"\x00", b"\xff", b",", b";", b"\n", b"\r", b"\"", b"]", b"[", b"..."]


def mutate(seed, rng):
    data = bytearray(seed)
    for _ in range(rng.randint(1, 6)):
        op = rng.randrange(7)
        at = rng.randrange(len(data) + 1)
        if op == 0 and data:  # flip a byte
            data[min(at, len(data) - 1)] = rng.randrange(256)
        elif op == 1:  # a hostile token, replacing a number where one stands
            tok = rng.choice(TOKENS)
            m = re.compile(rb"-?\d+(\.\d+)?([eE][-+]?\d+)?").search(bytes(data), at)
            if m and rng.random() < 0.7:
                data[m.start():m.end()] = tok
            else:
                data[at:at] = tok
        elif op == 2 and data:  # delete a range
            end = min(len(data), at + rng.randint(1, 40))
            del data[at:end]
        elif op == 3:  # repeat a line many times
            lines = bytes(data).split(b"\n")
            line = rng.choice(lines)
            data[at:at] = (line + b"\n") * rng.choice([2, 10, 1000])
        elif op == 4:  # cut the file
            del data[at:]
        elif op == 5:  # a number made huge or tiny
            data[at:at] = rng.choice([b"9" * rng.randint(10, 400), b"0." + b"0" * 400 + b"1"])
        else:  # many fields or many rows
            data[at:at] = rng.choice([b"\"f\": 1, " * 2000, b"1,0,0.1,0.1\n" * 2000])
    return bytes(data)


def seeds(kz):
    def out(args):
        return subprocess.run([kz] + args, capture_output=True, check=True).stdout
    data = os.path.join(ROOT, "kz", "tests", "data")
    net = os.path.join(ROOT, "network", "tests", "data")
    read = lambda p: open(p, "rb").read()
    csv = b"desde,hasta,r,x,r0,x0\n1,0,0,0.1,0,0.3\n1,2,0.01,0.2,0.02,0.5\n2,3,0.01,0.2,,\n"
    return [
        (".json", ["malla", "FILE"], out(["malla", "--plantilla"])),
        (".json", ["malla", "FILE", "--formato", "json"], out(["malla", "--plantilla"])),
        (".json", ["malla", "FILE", "--metodo", "2013"],
         out(["malla", "--plantilla", "--metodo", "2013"])),
        (".json", ["malla", "FILE", "--metodo", "2013", "--formato", "csv"],
         out(["malla", "--plantilla", "--metodo", "2013"])),
        (".json", ["apartarrayos", "FILE", "--formato", "json"], out(["apartarrayos", "--plantilla"])),
        (".dat", ["trifasica", "FILE", "--todas", "--kva", "100000", "--kv", "115"],
         read(os.path.join(data, "red15.dat"))),
        (".dat", ["monofasica", "FILE", "--todas", "--formato", "json"],
         read(os.path.join(data, "sec10.dat"))),
        (".dat", ["trifasica", "FILE", "--metodo", "complejo", "--todas", "--formato", "json"],
         read(os.path.join(data, "red15.dat"))),
        (".csv", ["monofasica", "FILE", "--metodo", "complejo", "--todas", "--kva", "1000",
                  "--kv", "13.8"], csv),
        (".m", ["trifasica", "FILE", "--metodo", "complejo", "--todas", "--formato", "csv"],
         read(os.path.join(net, "case14.m"))),
        (".prn", ["informe", "FILE"], read(os.path.join(ROOT, "examples", "informe", "impresora.prn"))),
    ]


NON_FINITE = re.compile(rb"(?<![A-Za-z])(nan|inf)(?![A-Za-z])", re.IGNORECASE)


def run_one(kz, job, keep):
    n, ext, args, data = job
    work = tempfile.mkdtemp(prefix="kz-soak-")
    try:
        path = os.path.join(work, "in" + ext)
        with open(path, "wb") as f:
            f.write(data)
        cmd = ["/usr/bin/time", "-f", "%M", "timeout", "-s", "KILL", "30", kz] + \
              [path if a == "FILE" else a for a in args]
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1",
                   UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
        p = subprocess.run(cmd, capture_output=True, cwd=work, env=env)
        err_lines = p.stderr.rstrip(b"\n").split(b"\n")
        try:
            rss_kb = int(err_lines[-1])
            err_lines = err_lines[:-1]
        except ValueError:
            rss_kb = 0
        # /usr/bin/time's own lines are not kz's.
        killed = any(l.startswith(b"Command terminated by signal") for l in err_lines)
        err = b"\n".join(l for l in err_lines if not l.startswith(b"Command "))
        code = p.returncode
        kinds = []
        if code == 137 or killed:
            kinds.append("hang")
        elif code not in (0, 1, 2) or b"Sanitizer" in err or b"runtime error:" in err:
            kinds.append("crash")
        elif code != 0 and not err.startswith(b"kz: "):
            kinds.append("crash")
        if rss_kb > 2 * 1024 * 1024:
            kinds.append("over2gb")
        # A "nan" or "inf" of kz's own, not the input's word echoed back.
        shown = {m.group(1).lower() for m in NON_FINITE.finditer(p.stdout + err)}
        given = {m.group(1).lower() for m in NON_FINITE.finditer(data)}
        if shown - given:
            kinds.append("nonfinite")
        if kinds and keep:
            os.makedirs(keep, exist_ok=True)
            base = os.path.join(keep, "%05d-%s%s" % (n, "-".join(kinds), ext))
            shutil.copy(path, base)
            with open(base + ".txt", "wb") as f:
                f.write(b" ".join(a.encode() for a in args) + b"\nexit %d\n" % code + err[:4000])
        return kinds
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kz", default=os.path.join(ROOT, "build-fuzz", "bin", "kz-completo"))
    ap.add_argument("--runs", type=int, default=2000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--keep", default=os.path.join(ROOT, "build-fuzz", "soak-kz"))
    o = ap.parse_args()
    o.kz = os.path.abspath(o.kz)
    rng = random.Random(o.seed)
    base = seeds(o.kz)
    jobs = []
    for n in range(o.runs):
        ext, args, seed = base[n % len(base)]
        jobs.append((n, ext, args, mutate(seed, rng)))
    counts = {"crash": 0, "hang": 0, "over2gb": 0, "nonfinite": 0}
    with ThreadPoolExecutor(o.jobs) as pool:
        for kinds in pool.map(lambda j: run_one(o.kz, j, o.keep), jobs):
            for k in kinds:
                counts[k] += 1
    print("inputs %d, crashes %d, hangs %d, runs over 2 GB %d, nan/inf shown %d" %
          (o.runs, counts["crash"], counts["hang"], counts["over2gb"], counts["nonfinite"]))
    return 1 if any(counts.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
