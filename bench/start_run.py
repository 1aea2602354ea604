#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The start of the process: `brovanten-factor 7` against coreutils'
`factor 7`, each as a whole process, by hyperfine. Prints a Markdown row
per command (wall time and CPU time, user plus system, means over the
runs) and the ratio of the CPU times, which the dynamic loader's work at
start decides for a number this small.

    bench/start_run.py --tool build/brovanten-factor [--runs 500]
"""
import argparse
import json
import subprocess
import tempfile


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--runs", type=int, default=500)
    args = ap.parse_args()
    commands = [f"{args.tool} 7", "factor 7"]
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(["hyperfine", "-N", "--warmup", "50", "--runs", str(args.runs),
                        "--export-json", out.name, *commands],
                       check=True, stdout=subprocess.DEVNULL)
        results = json.load(open(out.name))["results"]
    print("| command | wall (ms) | CPU, user + system (ms) |")
    print("|---|---:|---:|")
    cpu = []
    for r in results:
        cpu.append((r["user"] + r["system"]) * 1000)
        print(f"| `{r['command']}` | {r['mean'] * 1000:.2f} | {cpu[-1]:.2f} |")
    print(f"\nCPU time against coreutils': {cpu[0] / cpu[1]:.2f}")


if __name__ == "__main__":
    main()
