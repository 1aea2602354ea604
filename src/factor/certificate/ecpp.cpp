// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/ecpp.h"

#include "engine/small_primes.h"
#include "factor/certificate/class_polynomial.h"
#include "factor/certificate/curve_point.h"
#include "factor/certificate/discriminants.h"
#include "factor/certificate/modular_roots.h"
#include "factor/certificate/polynomial_root.h"
#include "factor/word/primality.h"
#include "report/number_text.h"

#include <map>
#include <mutex>

namespace {

// The discriminants tried, by class number: enough for a few thousand
// digits, and H_d of class number 100 takes a fraction of a second.
constexpr long discriminant_bound = 100000;
constexpr unsigned max_class_number = 100;

const std::vector<cm_discriminant> &discriminant_table()
{
    static std::once_flag once;
    static std::vector<cm_discriminant> table;
    std::call_once(once, [] { table = cm_discriminants(discriminant_bound, max_class_number); });
    return table;
}

// The product of the primes below 100000, whose gcd with an order takes
// out its small factors at once.
const __mpz_struct *small_prime_product()
{
    static std::once_flag once;
    static mpz_t product;
    std::call_once(once, [] {
        mpz_init_set_ui(product, 1);
        for (const small_prime &p : small_prime_table)
            mpz_mul_ui(product, product, p.p);
    });
    return product;
}

// Square roots modulo n of the prime discriminants, worked out when a
// discriminant whose every prime discriminant is a square first needs
// them: the Jacobi symbols come first, at a fraction of a root's cost.
class root_cache {
public:
    explicit root_cache(const mpz_t n) : n_(n) { mpz_init(x_); }
    root_cache(const root_cache &) = delete;
    root_cache &operator=(const root_cache &) = delete;
    ~root_cache()
    {
        for (auto &entry : roots_)
            mpz_clear(&entry.second.root);
        mpz_clear(x_);
    }
    bool square(long d)
    {
        entry &e = find(d);
        return e.square;
    }
    // The root of d, a square modulo n; null when the root cannot be
    // found (n composite).
    mpz_srcptr root(long d)
    {
        entry &e = find(d);
        if (!e.root_known) {
            mpz_set_si(x_, d);
            e.square = sqrt_mod(&e.root, x_, n_);
            e.root_known = true;
        }
        return e.square ? &e.root : nullptr;
    }

private:
    struct entry {
        __mpz_struct root;
        bool square;
        bool root_known;
    };
    entry &find(long d)
    {
        auto it = roots_.find(d);
        if (it == roots_.end()) {
            it = roots_.emplace(d, entry{}).first;
            mpz_init(&it->second.root);
            mpz_set_si(x_, d);
            it->second.square = mpz_jacobi(x_, n_) == 1;
            it->second.root_known = false;
        }
        return it->second;
    }
    const __mpz_struct *n_;
    mpz_t x_;
    std::map<long, entry> roots_;
};

// The class polynomials of one chain, kept for its later links.
class polynomial_cache {
public:
    polynomial_cache() = default;
    polynomial_cache(const polynomial_cache &) = delete;
    polynomial_cache &operator=(const polynomial_cache &) = delete;
    ~polynomial_cache()
    {
        for (auto &entry : polynomials_)
            class_polynomial_clear(entry.second);
    }
    const std::vector<__mpz_struct> *get(long d)
    {
        auto it = polynomials_.find(d);
        if (it == polynomials_.end()) {
            std::vector<__mpz_struct> h;
            if (!hilbert_class_polynomial(h, d))
                return nullptr;
            it = polynomials_.emplace(d, std::move(h)).first;
        }
        return &it->second;
    }

private:
    std::map<long, std::vector<__mpz_struct>> polynomials_;
};

// Everything one link works with.
struct link_work {
    mpz_t n, bound, m, s, q, g, t, v, root, a, b, c;
    curve_point p, sp, qp;
    gmp_randstate_t random;
    polynomial_cache polynomials;
};

enum class try_result { found, none, composite };

// The orders of the curves with complex multiplication by d: n + 1 - t'
// for t' = t, -t, and for d = -4 also +-2v, for d = -3 also +-(t +- 3v)/2.
std::vector<__mpz_struct> orders(link_work &w, long d)
{
    std::vector<__mpz_struct> list;
    auto add = [&](const mpz_t trace) {
        list.emplace_back();
        mpz_init(&list.back());
        mpz_add_ui(&list.back(), w.n, 1);
        mpz_sub(&list.back(), &list.back(), trace);
    };
    mpz_t x;
    mpz_init(x);
    add(w.t);
    mpz_neg(x, w.t);
    add(x);
    if (d == -4) {
        mpz_mul_2exp(x, w.v, 1);
        add(x);
        mpz_neg(x, x);
        add(x);
    } else if (d == -3) {
        for (int sign : {1, -1}) {
            mpz_mul_ui(x, w.v, 3);
            if (sign < 0)
                mpz_neg(x, x);
            mpz_add(x, x, w.t);
            mpz_tdiv_q_2exp(x, x, 1);
            add(x);
            mpz_neg(x, x);
            add(x);
        }
    }
    mpz_clear(x);
    return list;
}

// s = the part of m made of primes below 100000, q = m / s; whether q
// can be the next link: a probable prime above the bound and below n.
bool split_order(link_work &w, const mpz_t m)
{
    mpz_set(w.q, m);
    mpz_set_ui(w.s, 1);
    for (;;) {
        mpz_gcd(w.g, w.q, small_prime_product());
        if (mpz_cmp_ui(w.g, 1) == 0)
            break;
        mpz_divexact(w.q, w.q, w.g);
        mpz_mul(w.s, w.s, w.g);
    }
    return mpz_cmp(w.q, w.bound) > 0 && mpz_cmp(w.q, w.n) < 0 && mpz_probab_prime_p(w.q, 25) > 0;
}

// Whether the curve (w.a, w.b) has a point P with s P != O and q (s P) = O.
try_result point_of_order(link_work &w)
{
    // 4a^3 + 27b^2 must be invertible: the curve is no curve otherwise.
    mpz_powm_ui(w.g, w.a, 3, w.n);
    mpz_mul_ui(w.g, w.g, 4);
    mpz_mul(w.t, w.b, w.b);
    mpz_addmul_ui(w.g, w.t, 27);
    mpz_gcd(w.g, w.g, w.n);
    if (mpz_cmp_ui(w.g, 1) != 0)
        return try_result::none;
    for (int tries = 0; tries < 20; ++tries) {
        mpz_urandomm(w.p.x, w.random, w.n);
        mpz_mul(w.t, w.p.x, w.p.x);
        mpz_add(w.t, w.t, w.a);
        mpz_mul(w.t, w.t, w.p.x);
        mpz_add(w.t, w.t, w.b);
        if (!sqrt_mod(w.p.y, w.t, w.n))
            continue;
        w.p.infinite = false;
        if (!curve_multiply(w.sp, w.p, w.s, w.a, w.n))
            return try_result::composite;
        if (w.sp.infinite)
            continue;
        if (!curve_multiply(w.qp, w.sp, w.q, w.a, w.n))
            return try_result::composite;
        return w.qp.infinite ? try_result::found : try_result::none;
    }
    return try_result::none;
}

// A curve of order s q with complex multiplication by d, and its point.
try_result curve_of_order(link_work &w, long d)
{
    if (d == -3 || d == -4) {
        // j = 1728 (y^2 = x^3 + a x) has four twists, a in the classes of
        // the fourth powers; j = 0 (y^2 = x^3 + b) six, b in those of the
        // sixth powers. c^k runs through them all for c neither a square
        // nor, for j = 0, a cube.
        mpz_sub_ui(w.g, w.n, 1);
        mpz_divexact_ui(w.g, w.g, d == -3 ? 3 : 1);
        for (mpz_set_ui(w.c, 2);; mpz_add_ui(w.c, w.c, 1)) {
            if (mpz_jacobi(w.c, w.n) != -1)
                continue;
            if (d == -4)
                break;
            mpz_powm(w.t, w.c, w.g, w.n);
            if (mpz_cmp_ui(w.t, 1) != 0)
                break;
        }
        mpz_set(w.root, w.c);
        mpz_set_ui(w.c, 1);
        for (int k = 0; k < (d == -3 ? 6 : 4); ++k) {
            if (d == -4) {
                mpz_set(w.a, w.c);
                mpz_set_ui(w.b, 0);
            } else {
                mpz_set_ui(w.a, 0);
                mpz_set(w.b, w.c);
            }
            try_result r = point_of_order(w);
            if (r != try_result::none)
                return r;
            mpz_mul(w.c, w.c, w.root);
            mpz_mod(w.c, w.c, w.n);
        }
        return try_result::none;
    }
    const std::vector<__mpz_struct> *h = w.polynomials.get(d);
    if (h == nullptr || !polynomial_root(w.root, *h, w.n, w.random))
        return try_result::none;
    // j = root; k = j / (1728 - j); E: y^2 = x^3 + 3k x + 2k has j-invariant j.
    mpz_ui_sub(w.t, 1728, w.root);
    mpz_mod(w.t, w.t, w.n);
    if (mpz_sgn(w.root) == 0 || mpz_sgn(w.t) == 0 || !mpz_invert(w.t, w.t, w.n))
        return try_result::none;
    mpz_mul(w.c, w.root, w.t);
    mpz_mod(w.c, w.c, w.n);
    mpz_mul_ui(w.a, w.c, 3);
    mpz_mod(w.a, w.a, w.n);
    mpz_mul_ui(w.b, w.c, 2);
    mpz_mod(w.b, w.b, w.n);
    try_result r = point_of_order(w);
    if (r != try_result::none)
        return r;
    // The quadratic twist by a non-square c: a c^2, b c^3.
    mpz_set_ui(w.c, 2);
    while (mpz_jacobi(w.c, w.n) != -1)
        mpz_add_ui(w.c, w.c, 1);
    mpz_mul(w.t, w.c, w.c);
    mpz_mul(w.a, w.a, w.t);
    mpz_mod(w.a, w.a, w.n);
    mpz_mul(w.t, w.t, w.c);
    mpz_mul(w.b, w.b, w.t);
    mpz_mod(w.b, w.b, w.n);
    return point_of_order(w);
}

void record(ecpp_step &step, link_work &w)
{
    step.n = decimal_text(w.n);
    mpz_add_ui(w.t, w.n, 1);
    mpz_sub(w.t, w.t, w.m);
    step.t = decimal_text(w.t);
    step.s = decimal_text(w.s);
    step.a = decimal_text(w.a);
    step.b = decimal_text(w.b);
    step.x = decimal_text(w.p.x);
    step.y = decimal_text(w.p.y);
}

// One link for w.n: w.q is then the next.
ecpp_verdict find_link(ecpp_step &step, link_work &w, const std::atomic<bool> *stop,
                       long &used_d, unsigned &used_h)
{
    ecpp_q_bound(w.bound, w.n);
    root_cache roots(w.n);
    for (const cm_discriminant &d : discriminant_table()) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return ecpp_verdict::stopped;
        // sqrt(d) as the product of the roots of its prime discriminants,
        // once all of them are squares.
        bool square = true;
        for (long f : d.prime_factors)
            square = square && roots.square(f);
        mpz_set_ui(w.root, 1);
        for (long f : d.prime_factors) {
            mpz_srcptr r = square ? roots.root(f) : nullptr;
            if (r == nullptr) {
                square = false;
                break;
            }
            mpz_mul(w.root, w.root, r);
            mpz_mod(w.root, w.root, w.n);
        }
        if (!square || !cornacchia_4n(w.t, w.v, w.n, d.d, w.root))
            continue;
        std::vector<__mpz_struct> ms = orders(w, d.d);
        ecpp_verdict verdict = ecpp_verdict::out_of_reach;
        for (auto &m : ms) {
            if (verdict != ecpp_verdict::out_of_reach || !split_order(w, &m))
                continue;
            mpz_set(w.m, &m);
            try_result r = curve_of_order(w, d.d);
            if (r == try_result::composite) {
                verdict = ecpp_verdict::composite;
            } else if (r == try_result::found) {
                record(step, w);
                used_d = d.d;
                used_h = d.h;
                verdict = ecpp_verdict::proven;
            }
        }
        for (auto &m : ms)
            mpz_clear(&m);
        if (verdict != ecpp_verdict::out_of_reach)
            return verdict;
    }
    return ecpp_verdict::out_of_reach;
}

} // namespace

void ecpp_q_bound(mpz_t bound, const mpz_t n)
{
    // (floor(n^(1/4)) + 2)^2 is at least (n^(1/4) + 1)^2.
    mpz_root(bound, n, 4);
    mpz_add_ui(bound, bound, 2);
    mpz_mul(bound, bound, bound);
}

ecpp_verdict ecpp_prove(std::vector<ecpp_step> &chain, const mpz_t n, unsigned long seed,
                        const std::atomic<bool> *stop, const ecpp_note &note)
{
    chain.clear();
    if (mpz_probab_prime_p(n, 25) == 0)
        return ecpp_verdict::composite;
    link_work w;
    mpz_inits(w.n, w.bound, w.m, w.s, w.q, w.g, w.t, w.v, w.root, w.a, w.b, w.c, nullptr);
    curve_point_init(w.p);
    curve_point_init(w.sp);
    curve_point_init(w.qp);
    gmp_randinit_default(w.random);
    gmp_randseed_ui(w.random, seed);
    mpz_set(w.n, n);
    ecpp_verdict verdict = ecpp_verdict::proven;
    while (verdict == ecpp_verdict::proven && !mpz_fits_ulong_p(w.n)) {
        ecpp_step step;
        long d = 0;
        unsigned h = 0;
        verdict = find_link(step, w, stop, d, h);
        if (verdict != ecpp_verdict::proven)
            break;
        chain.push_back(std::move(step));
        if (note)
            note("link " + std::to_string(chain.size()) + ": " +
                 std::to_string(mpz_sizeinbase(w.n, 2)) + " bits, d = " + std::to_string(d) +
                 " (class number " + std::to_string(h) + "), q of " +
                 std::to_string(mpz_sizeinbase(w.q, 2)) + " bits");
        mpz_swap(w.n, w.q);
    }
    if (verdict == ecpp_verdict::proven && !word_is_prime(mpz_get_ui(w.n)))
        verdict = ecpp_verdict::composite;
    gmp_randclear(w.random);
    curve_point_clear(w.qp);
    curve_point_clear(w.sp);
    curve_point_clear(w.p);
    mpz_clears(w.n, w.bound, w.m, w.s, w.q, w.g, w.t, w.v, w.root, w.a, w.b, w.c, nullptr);
    return verdict;
}
