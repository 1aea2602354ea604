#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The arithmetic of brovanten-check-certificate --prime at its edges, where
a certificate made by hand could slip through: the bound on q against a
brute-force reading of the theorem, and the N - 1 cases F^2 > N, F^3 > N
on numbers small enough to check by hand."""
import decimal
import sys
import types

# The checker is one script without a .py name: load it as a module.
path = sys.argv[1]
checker = types.ModuleType("check_certificate")
checker.__file__ = path
with open(path) as source:
    exec(compile(source.read(), path, "exec"), checker.__dict__)

failures = 0


def expect(what, got, want):
    global failures
    if got != want:
        print(f"FAIL {what}: got {got!r}, want {want!r}")
        failures += 1


# q > (n^(1/4) + 1)^2, read with 60 decimal digits, on either side of
# fourth powers, against the exact integer test.
decimal.getcontext().prec = 60
for base in (3, 10, 97, 1000, 65537):
    for n in (base ** 4 - 1, base ** 4, base ** 4 + 1):
        root = decimal.Decimal(n).sqrt().sqrt()
        least = int(((root + 1) ** 2).to_integral_value(decimal.ROUND_FLOOR))
        for q in range(max(least - 2, 1), least + 3):
            want = decimal.Decimal(q) > (root + 1) ** 2
            expect(f"above_quartic_bound({q}, {n})", checker.above_quartic_bound(q, n), want)


def verdict(cert):
    try:
        return checker.check_nminus1(cert)
    except checker.NotPrime as why:
        return str(why)


# 1009: 1008 = 2^4 3^2 7. F = 2^4 3^2 = 144, F^2 > 1009: Pocklington.
expect("F^2 > N", verdict([1009, [2, 3]]), 1009)
# F = 2^4 = 16: F^3 = 4096 > 1009 > F^2; 1009 = 3 F^2 + 15 F + 1, and
# 15^2 - 4 * 3 = 213 is no square: Brillhart, Lehmer and Selfridge.
expect("F^3 > N, no square", verdict([1009, [2]]), 1009)
# F = 9: F^3 = 729 < 1009.
expect("F^3 < N", verdict([1009, [3]]).endswith("is not above N^(1/3)"), True)
# 1000003: 1000002 = 2 * 3 * 166667. F = 6 is far too small; with 166667
# (prime, below 2^64) F = 1000002.
expect("all of N - 1", verdict([1000003, [2, 3, 166667]]), 1000003)
expect("a prime twice", "given twice" in verdict([1009, [2, 2, 3]]), True)
expect("not a divisor", verdict([1009, [5, 2, 3]]).endswith("5 does not divide N - 1"), True)
expect("composite entry", "is not a prime" in verdict([1009, [2, 9]]), True)
# 561 = 3 * 11 * 17, a Carmichael number: 560 = 2^4 5 7. No base shows
# every prime factor 1 mod 16 (3 is not): refused.
expect("Carmichael 561", isinstance(verdict([561, [2, 5, 7]]), str), True)

def step_verdict(n, t, s, a, b, point):
    try:
        return checker.check_curve_step(n, t, s, a, b, point)
    except checker.NotPrime as why:
        return str(why)


# A curve singular modulo one prime of a composite N = 5 * 7 only: 4a^3 +
# 27b^2 has a factor in common with N without N dividing it. Refused as
# singular before any point is multiplied.
found = None
for a in range(35):
    for x in range(35):
        for y in range(35):
            b = (y * y - x ** 3 - a * x) % 35
            disc = 4 * a ** 3 + 27 * b * b
            if disc % 5 == 0 and disc % 7 != 0:
                found = (a, b, (x, y))
                break
        if found:
            break
    if found:
        break
a, b, point = found
expect("singular modulo a factor", step_verdict(35, 0, 1, a, b, point), "the curve is singular modulo N")

print(f"{failures} failures")
sys.exit(1 if failures else 0)
