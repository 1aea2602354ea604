// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/polynomial_root.h"

#include "factor/certificate/modular_roots.h"

#include <algorithm>
#include <utility>

namespace {

// A polynomial modulo n, coefficients from degree 0 up; empty is zero.
class mod_poly {
public:
    mod_poly() = default;
    mod_poly(const mod_poly &) = delete;
    mod_poly &operator=(const mod_poly &) = delete;
    ~mod_poly()
    {
        for (auto &z : c_)
            mpz_clear(&z);
    }
    int degree() const { return static_cast<int>(size_) - 1; }
    std::size_t size() const { return size_; }
    mpz_ptr at(std::size_t i) { return &c_[i]; }
    mpz_srcptr at(std::size_t i) const { return &c_[i]; }
    // Room for n coefficients, the new ones zero.
    void resize(std::size_t n)
    {
        while (c_.size() < n) {
            c_.emplace_back();
            mpz_init(&c_.back());
        }
        for (std::size_t i = size_; i < n; ++i)
            mpz_set_ui(&c_[i], 0);
        size_ = n;
    }
    // n coefficients, all zero.
    void zero(std::size_t n)
    {
        resize(n);
        for (std::size_t i = 0; i < n; ++i)
            mpz_set_ui(&c_[i], 0);
    }
    // Drops zero leading coefficients.
    void trim()
    {
        while (size_ > 0 && mpz_sgn(&c_[size_ - 1]) == 0)
            --size_;
    }
    void set(const mod_poly &o)
    {
        resize(o.size_);
        for (std::size_t i = 0; i < size_; ++i)
            mpz_set(&c_[i], &o.c_[i]);
    }
    void swap(mod_poly &o)
    {
        std::swap(c_, o.c_);
        std::swap(size_, o.size_);
    }

private:
    std::vector<__mpz_struct> c_;
    std::size_t size_ = 0;
};

// r = r mod f, f monic.
void reduce(mod_poly &r, const mod_poly &f, const mpz_t n, mpz_t t)
{
    int df = f.degree();
    for (int i = r.degree(); i >= df; --i) {
        mpz_mod(t, r.at(i), n);
        if (mpz_sgn(t) == 0)
            continue;
        for (int k = 0; k < df; ++k)
            mpz_submul(r.at(i - df + k), t, f.at(k));
        mpz_set_ui(r.at(i), 0);
    }
    if (r.degree() >= df)
        r.resize(df);
    for (std::size_t i = 0; i < r.size(); ++i)
        mpz_mod(r.at(i), r.at(i), n);
    r.trim();
}

std::size_t bit_length(std::size_t x)
{
    std::size_t bits = 0;
    for (; x != 0; x >>= 1)
        ++bits;
    return bits;
}

// x = the coefficients of a (each in [0, n)), one every `slot` limbs.
void pack(mpz_t x, const mod_poly &a, std::size_t slot)
{
    std::size_t limbs = a.size() * slot;
    mp_limb_t *p = mpz_limbs_write(x, static_cast<mp_size_t>(limbs));
    for (std::size_t i = 0; i < limbs; ++i)
        p[i] = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const mp_limb_t *c = mpz_limbs_read(a.at(i));
        for (std::size_t k = 0; k < mpz_size(a.at(i)); ++k)
            p[i * slot + k] = c[k];
    }
    mpz_limbs_finish(x, static_cast<mp_size_t>(limbs));
}

// Above this many coefficients a product goes through one big integer
// (Kronecker substitution), where GMP's Toom and FFT products pay.
constexpr std::size_t kronecker_from = 4;

struct poly_scratch {
    mpz_t t, x, y;
};

// r = a * b, coefficients unreduced; a and b reduced into [0, n); r is
// neither.
void multiply(mod_poly &r, const mod_poly &a, const mod_poly &b, const mpz_t n, poly_scratch &s)
{
    std::size_t size = a.size() + b.size() - 1;
    if (a.size() < kronecker_from || b.size() < kronecker_from) {
        r.zero(size);
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t k = 0; k < b.size(); ++k)
                mpz_addmul(r.at(i + k), a.at(i), b.at(k));
        return;
    }
    // A coefficient of the product is below min(size) n^2.
    std::size_t bits = 2 * mpz_sizeinbase(n, 2) + bit_length(size);
    std::size_t slot = bits / GMP_NUMB_BITS + 1;
    pack(s.x, a, slot);
    if (&a == &b) {
        mpz_mul(s.x, s.x, s.x);
    } else {
        pack(s.y, b, slot);
        mpz_mul(s.x, s.x, s.y);
    }
    r.resize(size);
    const mp_limb_t *p = mpz_limbs_read(s.x);
    std::size_t have = mpz_size(s.x);
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t from = i * slot, limbs = from >= have ? 0 : std::min(slot, have - from);
        mp_limb_t *c = mpz_limbs_write(r.at(i), static_cast<mp_size_t>(slot));
        for (std::size_t k = 0; k < limbs; ++k)
            c[k] = p[from + k];
        mpz_limbs_finish(r.at(i), static_cast<mp_size_t>(limbs));
    }
}

// Division by a monic f of degree d with products only (Barrett): the
// quotient's reverse is the top of r's reverse times inverse, the
// reverse of f inverted modulo x^(d-1), worked out once for each f.
struct divisor_inverse {
    const mod_poly *of = nullptr;
    int degree = -1;
    mod_poly inverse;
    mod_poly top, quotient, product; // scratch
};

void prepare(divisor_inverse &v, const mod_poly &f, const mpz_t n, mpz_t t)
{
    if (v.of == &f && v.degree == f.degree())
        return;
    v.of = &f;
    v.degree = f.degree();
    std::size_t m = static_cast<std::size_t>(std::max(v.degree - 1, 1));
    v.inverse.zero(m);
    mpz_set_ui(v.inverse.at(0), 1);
    for (std::size_t k = 1; k < m; ++k) {
        mpz_set_ui(t, 0);
        for (std::size_t j = 1; j <= k && j <= static_cast<std::size_t>(v.degree); ++j)
            mpz_submul(t, f.at(static_cast<std::size_t>(v.degree) - j), v.inverse.at(k - j));
        mpz_mod(v.inverse.at(k), t, n);
    }
}

// r = r mod f, f monic, by products once f is large.
void reduce_by_products(mod_poly &r, const mod_poly &f, divisor_inverse &v, const mpz_t n,
                        poly_scratch &s)
{
    int df = f.degree();
    for (std::size_t i = 0; i < r.size(); ++i)
        mpz_mod(r.at(i), r.at(i), n);
    r.trim();
    if (df < static_cast<int>(kronecker_from) || r.degree() < df) {
        reduce(r, f, n, s.t);
        return;
    }
    prepare(v, f, n, s.t);
    std::size_t k = static_cast<std::size_t>(r.degree() - df + 1); // quotient's length
    if (k > v.inverse.size()) {
        reduce(r, f, n, s.t);
        return;
    }
    v.top.resize(k);
    for (std::size_t i = 0; i < k; ++i)
        mpz_set(v.top.at(i), r.at(r.size() - 1 - i));
    multiply(v.product, v.top, v.inverse, n, s); // reversed quotient, modulo x^k
    v.quotient.resize(k);
    for (std::size_t i = 0; i < k; ++i)
        mpz_mod(v.quotient.at(k - 1 - i), v.product.at(i), n);
    multiply(v.product, v.quotient, f, n, s);
    r.resize(static_cast<std::size_t>(df));
    for (std::size_t i = 0; i < r.size(); ++i) {
        mpz_sub(r.at(i), r.at(i), v.product.at(i));
        mpz_mod(r.at(i), r.at(i), n);
    }
    r.trim();
}

// r = a * b mod f; r is neither a nor b.
void mul_mod(mod_poly &r, const mod_poly &a, const mod_poly &b, const mod_poly &f, const mpz_t n,
             divisor_inverse &v, poly_scratch &s)
{
    if (a.size() == 0 || b.size() == 0) {
        r.resize(0);
        return;
    }
    multiply(r, a, b, n, s);
    reduce_by_products(r, f, v, n, s);
}

// Makes a monic; false when its leading coefficient has no inverse.
bool make_monic(mod_poly &a, const mpz_t n, mpz_t t)
{
    if (!mpz_invert(t, a.at(a.size() - 1), n))
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        mpz_mul(a.at(i), a.at(i), t);
        mpz_mod(a.at(i), a.at(i), n);
    }
    return true;
}

// a = gcd(a, b), monic; b is spent. False on a non-invertible leading
// coefficient (n composite).
bool gcd(mod_poly &a, mod_poly &b, const mpz_t n, mpz_t t)
{
    while (b.size() > 0) {
        if (!make_monic(b, n, t))
            return false;
        reduce(a, b, n, t);
        a.swap(b);
    }
    return a.size() == 0 || make_monic(a, n, t);
}

// q = a / f for monic f dividing a; a is spent.
void divide(mod_poly &q, mod_poly &a, const mod_poly &f, const mpz_t n, mpz_t t)
{
    int df = f.degree();
    int dq = a.degree() - df;
    q.resize(static_cast<std::size_t>(dq + 1));
    for (int i = a.degree(); i >= df; --i) {
        mpz_mod(t, a.at(i), n);
        mpz_set(q.at(i - df), t);
        for (int k = 0; k <= df; ++k)
            mpz_submul(a.at(i - df + k), t, f.at(k));
    }
}

} // namespace

bool polynomial_root(mpz_t root, const std::vector<__mpz_struct> &monic, const mpz_t n,
                     gmp_randstate_t state)
{
    mod_poly f, power, base, scratch, g;
    mpz_t t, e;
    mpz_inits(t, e, nullptr);
    poly_scratch ps;
    mpz_inits(ps.t, ps.x, ps.y, nullptr);
    divisor_inverse inverse;
    f.resize(monic.size());
    for (std::size_t i = 0; i < monic.size(); ++i)
        mpz_mod(f.at(i), &monic[i], n);
    f.trim();
    mpz_sub_ui(e, n, 1);
    mpz_tdiv_q_2exp(e, e, 1);
    bool found = f.degree() >= 1;
    // Each try splits f with probability about 1 - 2^(1 - degree), at
    // least a half: 64 failures in a row say it has no distinct roots.
    // A quadratic is solved at once, with one square root.
    for (int tries = 0; found && f.degree() > 2; ++tries) {
        if (tries == 64) {
            found = false;
            break;
        }
        // power = (x + delta)^((n-1)/2) mod f
        base.resize(2);
        mpz_urandomm(base.at(0), state, n);
        mpz_set_ui(base.at(1), 1);
        reduce(base, f, n, t);
        power.resize(1);
        mpz_set_ui(power.at(0), 1);
        for (mp_bitcnt_t bit = mpz_sizeinbase(e, 2); bit-- > 0;) {
            mul_mod(scratch, power, power, f, n, inverse, ps);
            power.swap(scratch);
            if (mpz_tstbit(e, bit)) {
                mul_mod(scratch, power, base, f, n, inverse, ps);
                power.swap(scratch);
            }
        }
        if (power.size() == 0)
            power.resize(1);
        mpz_sub_ui(power.at(0), power.at(0), 1);
        mpz_mod(power.at(0), power.at(0), n);
        power.trim();
        g.set(f);
        if (!gcd(g, power, n, t)) {
            found = false;
            break;
        }
        if (g.degree() < 1 || g.degree() == f.degree())
            continue;
        // Keep the smaller factor.
        if (2 * g.degree() <= f.degree()) {
            f.swap(g);
        } else {
            divide(scratch, f, g, n, t);
            f.swap(scratch);
        }
    }
    if (found && f.degree() == 2) { // (-f1 + sqrt(f1^2 - 4 f0)) / 2
        mpz_mul(e, f.at(1), f.at(1));
        mpz_submul_ui(e, f.at(0), 4);
        found = sqrt_mod(t, e, n);
        mpz_sub(t, t, f.at(1));
        if (mpz_odd_p(t))
            mpz_add(t, t, n);
        mpz_tdiv_q_2exp(t, t, 1);
        f.resize(2);
        mpz_neg(f.at(0), t);
        mpz_set_ui(f.at(1), 1);
    }
    if (found) { // the root of x + f0, checked against the whole polynomial
        mpz_neg(root, f.at(0));
        mpz_mod(root, root, n);
        mpz_set_ui(t, 0);
        for (std::size_t i = monic.size(); i-- > 0;) {
            mpz_mul(t, t, root);
            mpz_add(t, t, &monic[i]);
            mpz_mod(t, t, n);
        }
        found = mpz_sgn(t) == 0;
    }
    mpz_clears(ps.t, ps.x, ps.y, nullptr);
    mpz_clears(t, e, nullptr);
    return found;
}
