#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Primality certificates against PARI/GP: brovanten-factor --certify (the
whole process, on a prime it only has to test, then certify) beside
primecert() timed inside gp, three random primes a size, median; then the
checkers: brovanten-check-certificate --prime (a process) beside
primecertisvalid() timed inside gp, on our certificates. Prints a Markdown
table for docs/performance.md.

    python3 bench/certificate_run.py --tool build/brovanten-factor [--digits 100 200 300 500]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "..", "scripts", "check-certificate")


def gp(script):
    out = subprocess.run(["gp", "-q", "-f", "--default", "parisizemax=2000000000"],
                         input=script, capture_output=True, text=True, check=True)
    return out.stdout.split()


def primes(digits, count):
    """Random primes of the size, from seeds 1, 2, 3 (PARI/GP's random)."""
    script = "".join(f"setrand({s}); print(nextprime(10^{digits - 1} + random(9*10^{digits - 1})));\n"
                     for s in range(1, count + 1))
    return gp(script)


def ours(tool, p, folder):
    start = time.perf_counter()
    run = subprocess.run([tool, "--certify=" + folder, p], capture_output=True, text=True)
    took = time.perf_counter() - start
    if run.returncode != 0:
        sys.exit(f"brovanten-factor failed on {p}: {run.stderr}")
    name = [f for f in os.listdir(folder) if f.endswith(".gp")]
    return took, os.path.join(folder, name[0])


def pari_time(p):
    t, = gp(f"t = getabstime(); c = primecert({p}); print(getabstime() - t);")
    return int(t) / 1000


def check_times(path):
    start = time.perf_counter()
    run = subprocess.run(["python3", CHECKER, "--prime", path], capture_output=True, text=True)
    took = time.perf_counter() - start
    if run.returncode != 0:
        sys.exit(f"our checker refused {path}: {run.stdout}")
    t, valid = gp(f'c = read("{path}"); t = getabstime(); v = primecertisvalid(c); '
                  f'print(getabstime() - t); print(v);')
    if valid != "1":
        sys.exit(f"primecertisvalid refused {path}")
    return took, int(t) / 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--digits", type=int, nargs="+", default=[100, 200, 300, 500])
    parser.add_argument("--count", type=int, default=3)
    parser.add_argument("--no-pari", type=int, nargs="*", default=[],
                        help="sizes at which PARI/GP's primecert is not run (hours)")
    args = parser.parse_args()
    print("| digits | ours s | PARI/GP primecert s | ratio | our checker s | primecertisvalid s |")
    print("|---:|---:|---:|---:|---:|---:|")
    for digits in args.digits:
        rows = []
        for p in primes(digits, args.count):
            with tempfile.TemporaryDirectory() as folder:
                took, path = ours(args.tool, p, folder)
                checker, pari_check = check_times(path)
            pari = None if digits in args.no_pari else pari_time(p)
            rows.append((took, pari, checker, pari_check))
            print(f"  {digits} digits: ours {took:.2f} s, PARI "
                  f"{'-' if pari is None else f'{pari:.2f} s'}", file=sys.stderr, flush=True)
        med = [statistics.median(r[i] for r in rows) if rows[0][i] is not None else None
               for i in range(4)]
        ratio = "-" if med[1] is None else f"{med[0] / med[1]:.2f}"
        pari = "not run" if med[1] is None else f"{med[1]:.2f}"
        print(f"| {digits} | {med[0]:.2f} | {pari} | {ratio} | {med[2]:.2f} | {med[3]:.3f} |",
              flush=True)


if __name__ == "__main__":
    main()
