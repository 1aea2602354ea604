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

// A point in Jacobian coordinates, (X : Y : Z) standing for (X/Z^2, Y/Z^3);
// Z = 0 is the point at infinity. No inverse until the end.
struct jacobian {
    mpz_t x, y, z;
};

struct scratch {
    mpz_t a, b, c, d, e;
};

void reduce(mpz_t x, const mpz_t n)
{
    mpz_mod(x, x, n);
}

// q = 2q.
void twice(jacobian &q, const mpz_t a, const mpz_t n, scratch &s)
{
    if (mpz_sgn(q.z) == 0)
        return;
    if (mpz_sgn(q.y) == 0) { // a point of order 2
        mpz_set_ui(q.z, 0);
        return;
    }
    mpz_mul(s.a, q.y, q.y); // YY
    reduce(s.a, n);
    mpz_mul(s.b, q.x, s.a); // S = 4 X YY
    mpz_mul_2exp(s.b, s.b, 2);
    reduce(s.b, n);
    mpz_mul(s.c, q.z, q.z); // ZZ
    reduce(s.c, n);
    mpz_mul(s.d, s.c, s.c); // M = 3 XX + a ZZ^2
    reduce(s.d, n);
    mpz_mul(s.d, s.d, a);
    mpz_mul(s.e, q.x, q.x);
    mpz_addmul_ui(s.d, s.e, 3);
    reduce(s.d, n);
    mpz_mul(q.z, q.y, q.z); // Z3 = 2 Y Z
    mpz_mul_2exp(q.z, q.z, 1);
    reduce(q.z, n);
    mpz_mul(q.x, s.d, s.d); // X3 = M^2 - 2S
    mpz_submul_ui(q.x, s.b, 2);
    reduce(q.x, n);
    mpz_sub(s.b, s.b, q.x); // Y3 = M (S - X3) - 8 YY^2
    mpz_mul(q.y, s.d, s.b);
    mpz_mul(s.a, s.a, s.a);
    mpz_submul_ui(q.y, s.a, 8);
    reduce(q.y, n);
}

// q = q + p for p affine and finite.
void add_affine(jacobian &q, const curve_point &p, const mpz_t a, const mpz_t n, scratch &s)
{
    if (mpz_sgn(q.z) == 0) {
        mpz_set(q.x, p.x);
        mpz_set(q.y, p.y);
        mpz_set_ui(q.z, 1);
        return;
    }
    mpz_mul(s.a, q.z, q.z); // Z1Z1
    reduce(s.a, n);
    mpz_mul(s.b, p.x, s.a); // H = x2 Z1Z1 - X1
    mpz_sub(s.b, s.b, q.x);
    reduce(s.b, n);
    mpz_mul(s.c, p.y, q.z); // r = y2 Z1 Z1Z1 - Y1
    reduce(s.c, n);
    mpz_mul(s.c, s.c, s.a);
    mpz_sub(s.c, s.c, q.y);
    reduce(s.c, n);
    if (mpz_sgn(s.b) == 0) {
        if (mpz_sgn(s.c) == 0)
            twice(q, a, n, s);
        else
            mpz_set_ui(q.z, 0); // p = -q
        return;
    }
    mpz_mul(q.z, q.z, s.b); // Z3 = Z1 H
    reduce(q.z, n);
    mpz_mul(s.d, s.b, s.b); // HH
    reduce(s.d, n);
    mpz_mul(s.e, s.d, s.b); // HHH
    reduce(s.e, n);
    mpz_mul(s.d, q.x, s.d); // V = X1 HH
    reduce(s.d, n);
    mpz_mul(q.x, s.c, s.c); // X3 = r^2 - HHH - 2V
    mpz_sub(q.x, q.x, s.e);
    mpz_submul_ui(q.x, s.d, 2);
    reduce(q.x, n);
    mpz_mul(s.e, s.e, q.y); // Y3 = r (V - X3) - Y1 HHH
    mpz_sub(s.d, s.d, q.x);
    mpz_mul(q.y, s.c, s.d);
    mpz_sub(q.y, q.y, s.e);
    reduce(q.y, n);
}

} // namespace

bool curve_multiply(curve_point &r, const curve_point &p, const mpz_t k, const mpz_t a,
                    const mpz_t n)
{
    scratch s;
    mpz_inits(s.a, s.b, s.c, s.d, s.e, nullptr);
    jacobian q;
    mpz_inits(q.x, q.y, q.z, nullptr); // z = 0: infinity
    curve_point base;
    curve_point_init(base);
    mpz_mod(base.x, p.x, n);
    mpz_mod(base.y, p.y, n);
    if (!p.infinite)
        for (mp_bitcnt_t bit = mpz_sizeinbase(k, 2); mpz_sgn(k) > 0 && bit-- > 0;) {
            twice(q, a, n, s);
            if (mpz_tstbit(k, bit))
                add_affine(q, base, a, n, s);
        }
    // Back to affine: one inverse, which a composite n may lack.
    bool ok = true;
    r.infinite = mpz_sgn(q.z) == 0;
    if (!r.infinite) {
        ok = mpz_invert(s.a, q.z, n) != 0;
        if (ok) {
            mpz_mul(s.b, s.a, s.a);
            reduce(s.b, n);
            mpz_mul(r.x, q.x, s.b);
            reduce(r.x, n);
            mpz_mul(s.b, s.b, s.a);
            reduce(s.b, n);
            mpz_mul(r.y, q.y, s.b);
            reduce(r.y, n);
        }
    }
    curve_point_clear(base);
    mpz_clears(q.x, q.y, q.z, nullptr);
    mpz_clears(s.a, s.b, s.c, s.d, s.e, nullptr);
    return ok;
}
