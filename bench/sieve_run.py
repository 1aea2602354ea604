#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The quadratic sieve's rows of docs/performance.md, whole process.

1. Balanced semiprimes, three of each size from 40 to 80 digits (made with
   PARI/GP from fixed seeds): the median time of brovanten-factor with -j 1
   against the median of PARI/GP's factor() timed inside gp, peak RSS of
   each; a size whose run passes --cap is marked over the cap. The
   command's sieve takes parts of up to 85 digits: a larger size would be
   left whole, so 90 digits is timed with the sieve alone
   (build/bench/siqs_run).
2. One 70-digit semiprime with -j 2 against -j 1.
3. 10,000 random numbers from 2^64 to 2^80 on standard input against
   coreutils factor, outputs checked identical.

Prints the Markdown tables and writes OUT/sieve.dat and OUT/sieve.png (time
against digits, both tools, log scale). The sizes of a run replace theirs in
an OUT/sieve.dat already there and the others stay, so the 80- and 90-digit
rows can be run apart and join the picture.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from general_run import fmt, gp, run_timed, semiprime, write_stream  # noqa: E402


def pari_time(n, cap):
    """PARI/GP's factor(n) timed inside gp, peak RSS of gp, or None past cap."""
    script = f"default(factor_add_primes, 0); t = getabstime(); f = factor({n}); print((getabstime() - t) / 1000.);\nquit;\n"
    with tempfile.NamedTemporaryFile("w", suffix=".gp", delete=False) as f:
        f.write(script)
        path = f.name
    done = run_timed(["gp", "-q", "-f", "-D", "parisizemax=2G", path], cap=cap)
    os.unlink(path)
    if done is None:
        return None
    return float(done[2].split()[-1]), done[1]


def median_or_none(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def plot(rows, folder, cap, pari_up_to):
    # Every slot is drawn: a time, or a mark at the cap for a run that went
    # over it; PARI/GP's sizes past --pari-up-to are marked as not run.
    # The sizes of this run replace theirs in the data already there; the
    # others stay, so that the long rows can be run apart.
    data = os.path.join(folder, "sieve.dat")
    lines = {}
    if os.path.exists(data):
        with open(data) as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    lines[int(line.split()[0])] = line
    for r in rows:
        ours = r["ours"] if r["ours"] is not None else -1
        pari = r["pari"] if r["pari"] is not None else -1
        if r["digits"] > pari_up_to:
            pari = -2
        lines[r["digits"]] = f"{r['digits']} {ours:.4f} {pari:.4f}\n"
    with open(data, "w") as f:
        f.write("# digits brovanten-factor PARI/GP (median seconds; -1: over the cap, "
                "-2: not run)\n")
        for digits in sorted(lines):
            f.write(lines[digits])
    # gnuplot crashes on a plot of labels none of whose rows is drawn (seen
    # with a single size), so the labels are plotted only where some row
    # needs them.
    values = [[float(x) for x in line.split()[1:]] for line in lines.values()]
    over_cap = any(ours == -1 or pari == -1 for ours, pari in values)
    not_run = any(pari == -2 for _, pari in values)
    plots = [
        f"'{data}' using 1:($2 > 0 ? $2 : 1/0) with linespoints lw 2 pt 7 lc rgb '#3060a0' "
        "title 'brovanten-factor -j 1 (whole process)'",
        f"'{data}' using 1:($3 > 0 ? $3 : 1/0) with linespoints lw 2 pt 5 lc rgb '#c07020' "
        "title \"PARI/GP factor() (inside gp)\"",
        f"'{data}' using 1:($2 == -1 ? {cap:g} : 1/0) with points pt 8 ps 2 lc rgb '#3060a0' "
        f"title 'brovanten-factor over the cap of {cap:g} s'",
        f"'{data}' using 1:($3 == -1 ? {cap:g} : 1/0) with points pt 8 ps 2 lc rgb '#c07020' "
        f"title 'PARI/GP over the cap of {cap:g} s'",
    ]
    if over_cap:
        plots.append(f"'{data}' using 1:($2 == -1 || $3 == -1 ? {cap:g} : 1/0):(\"over the cap\") "
                     "with labels offset 0,1.5 font ',9' notitle")
    if not_run:
        plots.append(f"'{data}' using 1:($3 == -2 ? 0.02 : 1/0):(\"PARI/GP not run\") "
                     "with labels font ',9' notitle")
    subprocess.run(["gnuplot"], check=True, text=True, input=f"""
set terminal pngcairo size 900,600 noenhanced
set output '{os.path.join(folder, "sieve.png")}'
set title 'Balanced semiprimes (two primes of half the digits): median time of three, one core'
set xlabel 'digits of N'
set ylabel 'seconds (lower is faster)'
set logscale y
set yrange [0.01:{cap * 5:g}]
set xrange [{min(lines) - 5}:{max(lines) + 5}]
set grid
set key top left
plot {", ".join(plots)}
""")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--digits", type=int, nargs="+", default=[40, 50, 60, 70, 80])
    ap.add_argument("--count", type=int, default=3)
    ap.add_argument("--cap", type=float, default=900, help="seconds per run at most")
    ap.add_argument("--pari-up-to", type=int, default=80, help="PARI/GP only up to these digits")
    args = ap.parse_args()

    rows = []
    print("\nBalanced semiprimes, median of three (brovanten-factor -j 1, whole process; "
          "PARI/GP's factor() inside gp):\n")
    print("| digits | brovanten-factor | RSS | PARI/GP | RSS | ratio |")
    print("|---:|---:|---:|---:|---:|---:|")
    for digits in args.digits:
        numbers = [semiprime(digits, 1000 * digits + k) for k in range(args.count)]
        ours = [run_timed([args.tool, "-j", "1", "--seed=1", n], cap=args.cap) for n in numbers]
        for n, r in zip(numbers, ours):
            if r is not None and (":" not in r[2] or "[" in r[2] or len(r[2].split()) != 3):
                raise SystemExit(f"{n}: not split into two primes: {r[2].strip()}")
        pari = [pari_time(n, args.cap) for n in numbers] if digits <= args.pari_up_to else []
        row = {"digits": digits,
               "ours": median_or_none([r[0] if r else None for r in ours]) if all(ours) else None,
               "ours_mb": max((r[1] for r in ours if r), default=None),
               "pari": median_or_none([p[0] if p else None for p in pari]) if pari and all(pari) else None,
               "pari_mb": max((p[1] for p in pari if p), default=None)}
        rows.append(row)
        ratio = f"{row['ours'] / row['pari']:.2f}" if row["ours"] and row["pari"] else "–"
        pari_text = fmt(row["pari"]) if digits <= args.pari_up_to else "not run"
        ours_mb = f"{row['ours_mb']:.0f} MB" if row["ours_mb"] else "–"
        pari_mb = f"{row['pari_mb']:.0f} MB" if row["pari_mb"] else "–"
        print(f"| {digits} | {fmt(row['ours'])} | {ours_mb} | {pari_text} | {pari_mb} | {ratio} |",
              flush=True)

    n70 = semiprime(70, 70000)
    one = run_timed([args.tool, "-j", "1", "--seed=1", n70], cap=args.cap)
    two = run_timed([args.tool, "-j", "2", "--seed=1", n70], cap=args.cap)
    print("\nOne 70-digit semiprime, -j 2 against -j 1 (same output):\n")
    print("| -j 1 | -j 2 | ratio |")
    print("|---:|---:|---:|")
    if one and two:
        if one[2] != two[2]:
            raise SystemExit("-j 1 and -j 2 differ")
        print(f"| {fmt(one[0])} | {fmt(two[0])} | {two[0] / one[0]:.2f} |")

    rng = random.Random(6480)
    folder = tempfile.mkdtemp(prefix="brovanten-sieve-")
    path = write_stream(folder, "stream.txt", [rng.randrange(2**64, 2**80) for _ in range(10000)])
    ours = [run_timed([args.tool], path) for _ in range(3)]
    theirs = [run_timed(["factor"], path) for _ in range(3)]
    if ours[0][2] != theirs[0][2]:
        raise SystemExit("the 2^64 to 2^80 stream: outputs differ from coreutils factor's")
    o, t = statistics.median(r[0] for r in ours), statistics.median(r[0] for r in theirs)
    print("\n10,000 random numbers from 2^64 to 2^80 on standard input (median of 3, "
          "outputs identical):\n")
    print("| brovanten-factor | coreutils factor | ratio |")
    print("|---:|---:|---:|")
    print(f"| {fmt(o)} | {fmt(t)} | {o / t:.2f} |")
    plot(rows, args.out, args.cap, args.pari_up_to)


if __name__ == "__main__":
    main()
