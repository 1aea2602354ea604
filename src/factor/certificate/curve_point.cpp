// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/curve_point.h"

void curve_point_init(curve_point &p)
{
    mpz_inits(p.x, p.y, nullptr);
    p.infinite = true;
}

void curve_point_clear(curve_point &p)
{
    mpz_clears(p.x, p.y, nullptr);
}

namespace {

struct scratch {
    mpz_t slope, t, x;
};

// r = r + p (r = 2r when they are one point); false on a missing inverse.
bool add_into(curve_point &r, const curve_point &p, const mpz_t a, const mpz_t n, scratch &s)
{
    if (p.infinite)
        return true;
    if (r.infinite) {
        mpz_set(r.x, p.x);
        mpz_set(r.y, p.y);
        r.infinite = false;
        return true;
    }
    if (mpz_cmp(r.x, p.x) == 0) {
        mpz_add(s.t, r.y, p.y);
        mpz_mod(s.t, s.t, n);
        if (mpz_sgn(s.t) == 0) { // p = -r
            r.infinite = true;
            return true;
        }
        // slope = (3x^2 + a) / 2y
        mpz_mul(s.slope, r.x, r.x);
        mpz_mul_ui(s.slope, s.slope, 3);
        mpz_add(s.slope, s.slope, a);
        mpz_mul_2exp(s.t, r.y, 1);
    } else {
        mpz_sub(s.slope, p.y, r.y);
        mpz_sub(s.t, p.x, r.x);
    }
    if (!mpz_invert(s.t, s.t, n))
        return false;
    mpz_mul(s.slope, s.slope, s.t);
    mpz_mod(s.slope, s.slope, n);
    mpz_mul(s.x, s.slope, s.slope);
    mpz_sub(s.x, s.x, r.x);
    mpz_sub(s.x, s.x, p.x);
    mpz_mod(s.x, s.x, n);
    mpz_sub(s.t, r.x, s.x);
    mpz_mul(s.t, s.t, s.slope);
    mpz_sub(r.y, s.t, r.y);
    mpz_mod(r.y, r.y, n);
    mpz_swap(r.x, s.x);
    return true;
}

} // namespace

bool curve_multiply(curve_point &r, const curve_point &p, const mpz_t k, const mpz_t a,
                    const mpz_t n)
{
    scratch s;
    mpz_inits(s.slope, s.t, s.x, nullptr);
    curve_point base, sum;
    curve_point_init(base);
    curve_point_init(sum);
    mpz_set(base.x, p.x);
    mpz_set(base.y, p.y);
    base.infinite = p.infinite;
    curve_point copy; // sum + sum adds a copy, so that add_into sees two points
    curve_point_init(copy);
    bool ok = true;
    for (mp_bitcnt_t bit = mpz_sizeinbase(k, 2); ok && mpz_sgn(k) > 0 && bit-- > 0;) {
        mpz_set(copy.x, sum.x);
        mpz_set(copy.y, sum.y);
        copy.infinite = sum.infinite;
        ok = add_into(sum, copy, a, n, s);
        if (ok && mpz_tstbit(k, bit))
            ok = add_into(sum, base, a, n, s);
    }
    mpz_set(r.x, sum.x);
    mpz_set(r.y, sum.y);
    r.infinite = sum.infinite;
    curve_point_clear(copy);
    curve_point_clear(sum);
    curve_point_clear(base);
    mpz_clears(s.slope, s.t, s.x, nullptr);
    return ok;
}

bool curve_holds(const curve_point &p, const mpz_t a, const mpz_t b, const mpz_t n)
{
    if (p.infinite)
        return true;
    mpz_t l, r;
    mpz_inits(l, r, nullptr);
    mpz_mul(l, p.y, p.y);
    mpz_mul(r, p.x, p.x);
    mpz_add(r, r, a);
    mpz_mul(r, r, p.x);
    mpz_add(r, r, b);
    mpz_sub(l, l, r);
    bool holds = mpz_divisible_p(l, n);
    mpz_clears(l, r, nullptr);
    return holds;
}
