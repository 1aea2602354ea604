// SPDX-License-Identifier: BSD-2-Clause
// The relations the candidates give: every smooth value is found, both
// builds keep the same relations, the large primes lie above the base, and
// the check of a relation.
#include "support/harness.h"

#include "sieve_fixture.h"

#include "factor/siqs/candidates.h"
#include "factor/siqs/factor_base.h"
#include "factor/siqs/params.h"
#include "factor/siqs/polynomials.h"
#include "factor/siqs/relation_batch.h"
#include "factor/siqs/sieve.h"
#include "factor/word/cpu_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

__extension__ typedef __int128 i128;

void expect_every_smooth_value_found(unsigned base_size, std::uint32_t half)
{
    SCOPED_TRACE("base " + std::to_string(base_size) + ", M " + std::to_string(half));
    quick_base base(quick[1], base_size);
    ASSERT_TRUE(base.built);
    big &n = base.n;
    siqs_factor_base &fb = base.fb;
    big y;
    ASSERT_GT(fb.prime.back(), 2 * half);
    big base_product(1ul);
    for (std::size_t i = 1; i < fb.prime.size(); ++i)
        mpz_mul_ui(base_product.v, base_product.v, fb.prime[i]);
    for (bool avx2 : {true, false}) {
        cpu_avx2_allow(avx2);
        sieve_fixture sieve(fb, n.v, half, 30, false, 1.0, 3);
        ASSERT_TRUE(sieve.chooser_ready);
        std::vector<std::uint32_t> factors;
        ASSERT_TRUE(siqs_choose_a(factors, sieve.chooser, fb));
        siqs_relation_batch batch;
        siqs_sieve_a(batch, sieve.space, sieve.setup, factors, nullptr, nullptr);
        std::set<std::string> found;
        for (const auto &e : batch.relations) {
            if (e.large2 != 1)
                continue;
            mpz_import(y.v, e.limb_count, -1, sizeof(mp_limb_t), 0, 0, &batch.limbs[e.limb_start]);
            found.insert(y.str());
        }
        siqs_poly poly;
        siqs_poly_init(poly);
        siqs_poly_start(poly, fb, factors, half);
        int smooth = 0, missing = 0;
        for (unsigned long k = 0; k < siqs_polys_per_a(poly.s); ++k) {
            if (k > 0) {
                unsigned l;
                bool up;
                siqs_poly_next(poly, fb, l, up);
            }
            long long a = mpz_get_si(poly.a), b = mpz_get_si(poly.b), c = mpz_get_si(poly.c);
            for (long long x = -static_cast<long long>(half); x < static_cast<long long>(half); ++x) {
                i128 g = (static_cast<i128>(a) * x + 2 * b) * x + c;
                if (g == 0)
                    continue;
                unsigned long long u = static_cast<unsigned long long>(g < 0 ? -g : g);
                // Smooth over the base when gcds with the base's product
                // take all of it; only those are divided out prime by prime.
                unsigned long long rest = u;
                for (unsigned long long common; rest > 1 &&
                                                (common = std::gcd(mpz_fdiv_ui(base_product.v, rest), rest)) > 1;)
                    while (rest % common == 0)
                        rest /= common;
                if (rest != 1)
                    continue;
                unsigned long long unsieved = 1;
                for (std::uint32_t i = 1; i < fb.prime.size() && u > 1; ++i) {
                    std::uint32_t p = fb.prime[i];
                    bool skipped = i < fb.first_sieved ||
                                   std::find(factors.begin(), factors.end(), i) != factors.end();
                    while (u % p == 0) {
                        u /= p;
                        if (skipped)
                            unsieved *= p;
                    }
                }
                if (u != 1 || unsieved >= 256)
                    continue;
                ++smooth;
                mpz_set_si(y.v, x);
                mpz_mul(y.v, y.v, poly.a);
                mpz_add(y.v, y.v, poly.b);
                mpz_mod(y.v, y.v, n.v);
                missing += found.count(y.str()) == 0;
            }
        }
        EXPECT_GT(smooth, 20) << (avx2 ? "AVX2" : "plain");
        EXPECT_EQ(missing, 0) << "of " << smooth << ", " << (avx2 ? "AVX2" : "plain") << ", candidates " << batch.candidates << " polys " << batch.polynomials << " relations " << batch.relations.size();
        siqs_poly_clear(poly);
    }
    cpu_avx2_allow(true);
}

// Every x of the interval whose g(x) is smooth over the base, worked out
// here by trial division, is among the full relations the sieve keeps:
// wrong roots, a root not moved to the next polynomial, a hit left out of
// a bucket or a threshold too high would each lose some. Only values with
// much of themselves in primes the sieve skips (those below 48 and the
// factors of A) may be missed. The base reaches past 2M, so that the
// primes through buckets, with several hits and with at most one, all
// count; both builds of the loops run.
TEST(siqs_sieve, finds_every_value_smooth_over_the_base)
{
    // One block, and two: a medium prime's root may then fall on the first
    // block's last byte and must go on into the second.
    const struct {
        unsigned base;
        std::uint32_t half;
    } rows[] = {{1200, 8192}, {3500, siqs_block_size}};
    for (const auto &row : rows)
        expect_every_smooth_value_found(row.base, row.half);
}

// At the table's settings for 60 digits most blocks hold a few candidates,
// whose large-prime hits the AVX2 build finds by comparing positions: both
// builds must keep the same relations, in the same order, over several A.
TEST(siqs_sieve, both_builds_keep_the_same_relations)
{
    // 397315791106790783154305526373 * 551326625399109057252623042117 (PARI/GP)
    big n("219050774328684307877781499665600927303114199359812233251641"), d;
    siqs_params p = siqs_params_for(mpz_sizeinbase(n.v, 2));
    siqs_factor_base fb;
    siqs_factor_base_init(fb);
    ASSERT_TRUE(siqs_factor_base_build(fb, d.v, n.v, p.fb_size));
    siqs_relation_batch batches[2];
    for (bool avx2 : {true, false}) {
        cpu_avx2_allow(avx2);
        sieve_fixture sieve(fb, n.v, p.half_interval, p.large_mult, p.double_large, p.threshold_bits, 7);
        ASSERT_TRUE(sieve.chooser_ready);
        std::vector<std::uint32_t> factors;
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(siqs_choose_a(factors, sieve.chooser, fb));
            siqs_sieve_a(batches[avx2], sieve.space, sieve.setup, factors, nullptr, nullptr);
        }
    }
    cpu_avx2_allow(true);
    const siqs_relation_batch &vector = batches[1], &plain = batches[0];
    EXPECT_GT(plain.relations.size(), 50u);
    EXPECT_EQ(vector.candidates, plain.candidates);
    ASSERT_EQ(vector.relations.size(), plain.relations.size());
    EXPECT_EQ(vector.factors, plain.factors);
    EXPECT_EQ(vector.limbs, plain.limbs);
    for (std::size_t k = 0; k < plain.relations.size(); ++k) {
        EXPECT_EQ(vector.relations[k].large1, plain.relations[k].large1) << k;
        EXPECT_EQ(vector.relations[k].large2, plain.relations[k].large2) << k;
    }
    siqs_factor_base_clear(fb);
}

// Relations with one and two large primes, on a small base where there are
// many of them: each large prime is a prime above the base and below the
// bound, and Y^2 is the relation's product modulo N (worked out here).
TEST(siqs_sieve, large_primes_are_primes_above_the_base)
{
    quick_base base(quick[3], 200);
    ASSERT_TRUE(base.built);
    big &n = base.n;
    siqs_factor_base &fb = base.fb;
    big y, product, square;
    sieve_fixture sieve(fb, n.v, 32768, 50, true, 2.0, 5);
    ASSERT_TRUE(sieve.chooser_ready);
    std::vector<std::uint32_t> factors;
    siqs_relation_batch batch;
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(siqs_choose_a(factors, sieve.chooser, fb));
        siqs_sieve_a(batch, sieve.space, sieve.setup, factors, nullptr, nullptr);
    }
    int singles = 0, doubles = 0;
    for (const auto &e : batch.relations) {
        mpz_import(y.v, e.limb_count, -1, sizeof(mp_limb_t), 0, 0, &batch.limbs[e.limb_start]);
        mpz_set_ui(product.v, 1);
        for (std::uint32_t k = 0; k < e.factor_count; ++k) {
            std::uint32_t i = batch.factors[e.factor_start + k];
            ASSERT_LT(i, fb.prime.size());
            if (i == 0)
                mpz_neg(product.v, product.v);
            else
                mpz_mul_ui(product.v, product.v, fb.prime[i]);
        }
        mpz_mul_ui(product.v, product.v, e.large1);
        mpz_mul_ui(product.v, product.v, e.large2);
        mpz_mod(product.v, product.v, n.v);
        mpz_mul(square.v, y.v, y.v);
        mpz_mod(square.v, square.v, n.v);
        EXPECT_EQ(mpz_cmp(square.v, product.v), 0);
        EXPECT_LE(e.large1, e.large2);
        for (std::uint32_t q : {e.large1, e.large2}) {
            if (q == 1)
                continue;
            big qq(q);
            EXPECT_GT(mpz_probab_prime_p(qq.v, 25), 0) << q;
            EXPECT_GT(q, fb.prime.back());
            EXPECT_LT(q, sieve.setup.large_bound);
        }
        singles += e.large1 == 1 && e.large2 != 1;
        doubles += e.large1 != 1;
    }
    EXPECT_GT(singles, 0);
    EXPECT_GT(doubles, 0);
}

TEST(siqs_sieve, relation_check_refuses_a_changed_relation)
{
    // 90^2 = 8100 = 8051 + 7^2, and 8051 = 83 * 97.
    siqs_factor_base fb;
    siqs_factor_base_init(fb);
    fb.prime = {1, 2, 3, 5, 7, 11};
    big n("8051"), y("90"), s1, s2;
    const std::uint32_t sevens[] = {4, 4}, seven_eleven[] = {4, 5}, negative[] = {0, 4, 4};
    EXPECT_TRUE(siqs_relation_holds(fb, n.v, y.v, sevens, 2, 1, 1, s1.v, s2.v));
    EXPECT_FALSE(siqs_relation_holds(fb, n.v, y.v, seven_eleven, 2, 1, 1, s1.v, s2.v));
    EXPECT_FALSE(siqs_relation_holds(fb, n.v, y.v, negative, 3, 1, 1, s1.v, s2.v));
    // 7 as a large prime, twice, is the same relation.
    EXPECT_TRUE(siqs_relation_holds(fb, n.v, y.v, sevens, 0, 7, 7, s1.v, s2.v));
    EXPECT_FALSE(siqs_relation_holds(fb, n.v, y.v, sevens, 0, 7, 11, s1.v, s2.v));
    siqs_factor_base_clear(fb);
}

} // namespace
