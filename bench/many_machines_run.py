#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""brovanten-factor beyond one process, each as whole processes, medians:

- shares: 10,000 Chernick numbers (6k+1)(12k+1)(18k+1) with k from 10^12
  (PARI/GP finds them), one run against two --shard runs at once and their
  --merge; the merged output must equal the one run's;
- the journal: the same batch with and without --journal;
- MPI (when --mpi names brovanten-factor-mpi): a 70-digit semiprime with
  -np 1, 2 and 4 (4 oversubscribed on a 2-core machine), and a 100-digit
  number with a 25-digit factor over five seeds, -np 1 against -np 2.

Prints Markdown tables.

    bench/many_machines_run.py --tool build/brovanten-factor [--mpi build/brovanten-factor-mpi]
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

CHERNICK = ("c=0; k=10^12; while(c<10000, k++; if(ispseudoprime(6*k+1) && "
            "ispseudoprime(12*k+1) && ispseudoprime(18*k+1), c++; "
            "print((6*k+1)*(12*k+1)*(18*k+1))))")
# PARI/GP: setrand(70), two randomprime([10^34, 10^35]).
N70 = "806343008195934548505592531965931673742396666919084176700757411327219"
# PARI/GP: setrand(9), randomprime([10^24, 10^25]) * randomprime([10^74, 10^75]).
N100 = ("828923351817591469687428259691118922209472440442488085072386409751719458"
        "497184057689539737014506583")
# Every rank on this machine, even inside a Slurm job, whose variables
# would make mpirun start its daemons with srun.
MPIRUN = ["mpirun", "--allow-run-as-root", "--oversubscribe", "--mca", "plm", "isolated"]
for name in [v for v in os.environ if v.startswith("SLURM_")]:
    del os.environ[name]


def timed(command, **kw):
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, **kw)
    return time.perf_counter() - start, done


def shares(tool, runs):
    with tempfile.TemporaryDirectory() as work:
        numbers = os.path.join(work, "numbers")
        with open(numbers, "w") as f:
            subprocess.run(["gp", "-q"], input=CHERNICK, text=True, stdout=f, check=True)
        one, two, journaled = [], [], []
        for _ in range(runs):
            with open(numbers) as f:
                t, whole = timed([tool], stdin=f)
            one.append(t)
            journal = os.path.join(work, "journal")
            if os.path.exists(journal):
                os.remove(journal)
            with open(numbers) as f:
                t, with_journal = timed([tool, f"--journal={journal}"], stdin=f)
            journaled.append(t)
            assert with_journal.stdout == whole.stdout
            start = time.perf_counter()
            procs = []
            for k in range(2):
                path = os.path.join(work, f"share{k}")
                if os.path.exists(path):
                    os.remove(path)
                procs.append(subprocess.Popen([tool, f"--shard={k}/2", f"--journal={path}"],
                                              stdin=open(numbers), stdout=subprocess.DEVNULL))
            for p in procs:
                p.wait()
            merged = subprocess.run([tool, "--merge", os.path.join(work, "share0"),
                                     os.path.join(work, "share1")], capture_output=True)
            two.append(time.perf_counter() - start)
            assert merged.stdout == whole.stdout
        m1, m2, mj = (statistics.median(x) for x in (one, two, journaled))
        print("| 10,000 Chernick numbers | seconds | against one run |")
        print("|---|---:|---:|")
        print(f"| one run | {m1:.2f} | 1 |")
        print(f"| one run, --journal | {mj:.2f} | {mj / m1:.2f} |")
        print(f"| two shares at once, then --merge | {m2:.2f} | {m2 / m1:.2f} |")
        print()


def mpi(binary, runs):
    rows = []
    times = {}
    for ranks in (1, 2, 4):
        ts = []
        for _ in range(runs):
            t, done = timed(MPIRUN + ["-np", str(ranks), binary, "-s", "5", N70])
            assert done.returncode == 0, done.stderr
            ts.append(t)
        times[ranks] = statistics.median(ts)
        rows.append((f"70 digits, -np {ranks}", times[ranks], times[ranks] / times[1]))
    curves = {1: [], 2: []}
    for seed in range(1, 6):
        for ranks in (1, 2):
            t, _ = timed(MPIRUN + ["-np", str(ranks), binary, "-s", str(seed), N100])
            curves[ranks].append(t)
    c1, c2 = statistics.median(curves[1]), statistics.median(curves[2])
    rows.append(("100 digits, 25-digit factor, -np 1 (median of 5 seeds)", c1, 1.0))
    rows.append(("100 digits, 25-digit factor, -np 2 (median of 5 seeds)", c2, c2 / c1))
    print("| MPI run | seconds | against -np 1 |")
    print("|---|---:|---:|")
    for name, t, ratio in rows:
        print(f"| {name} | {t:.2f} | {ratio:.2f} |")
    print()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--mpi")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    shares(args.tool, args.runs)
    if args.mpi:
        mpi(args.mpi, args.runs)


if __name__ == "__main__":
    main()
