// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/polynomial_root.h"

#include "factor/certificate/class_polynomial.h"

#include "report/number_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// PARI/GP: polrootsmod(polclass(-23), 10^30 + 231) has three roots; every
// seed finds one of them.
TEST(polynomial_root, a_root_of_a_class_polynomial_that_splits)
{
    const std::set<std::string> roots = {"474912472854856191721788048628",
                                         "742248673228240710122061317141",
                                         "782838853916903098156147142943"};
    std::vector<__mpz_struct> h;
    ASSERT_TRUE(hilbert_class_polynomial(h, -23));
    mpz_t n, root;
    mpz_init_set_str(n, "1000000000000000000000000000231", 10);
    mpz_init(root);
    std::set<std::string> seen;
    for (unsigned long seed = 1; seed <= 12; ++seed) {
        gmp_randstate_t state;
        gmp_randinit_default(state);
        gmp_randseed_ui(state, seed);
        ASSERT_TRUE(polynomial_root(root, h, n, state)) << seed;
        EXPECT_EQ(roots.count(decimal_text(root)), 1u) << decimal_text(root);
        seen.insert(decimal_text(root));
        gmp_randclear(state);
    }
    EXPECT_GT(seen.size(), 1u); // the shift decides which
    class_polynomial_clear(h);
    mpz_clears(n, root, nullptr);
}

// H_-1799 (degree 50) modulo a prime of 127 bits: twice 127 bits is just
// under four limbs, so the products' coefficients need the room for their
// carries (a sum of 50 products) in the slots of the Kronecker substitution.
// n = (t^2 + 1799 v^2) / 4, t = 2^64, for the least v that makes it
// prime, where H_-1799 splits.
TEST(polynomial_root, degree_fifty_modulo_a_prime_near_a_limb_boundary)
{
    std::vector<__mpz_struct> h;
    ASSERT_TRUE(hilbert_class_polynomial(h, -1799));
    mpz_t n, t, root;
    mpz_inits(n, t, root, nullptr);
    mpz_set_ui(t, 1);
    mpz_mul_2exp(t, t, 64);
    // -1799 = 1 mod 8: an odd n needs t and v even.
    for (unsigned long v = 2; v < 100000; v += 2) {
        mpz_set(n, t);
        mpz_mul(n, n, n);
        mpz_add_ui(n, n, 1799 * v * v);
        mpz_tdiv_q_2exp(n, n, 2);
        if (mpz_probab_prime_p(n, 25))
            break;
    }
    ASSERT_EQ(mpz_sizeinbase(n, 2), 127u);
    gmp_randstate_t state;
    gmp_randinit_default(state);
    EXPECT_TRUE(polynomial_root(root, h, n, state));
    gmp_randclear(state);
    class_polynomial_clear(h);
    mpz_clears(n, t, root, nullptr);
}

// x^2 + 1 has no root modulo 10^30 + 231 (= 3 mod 4): no root, and no hang.
TEST(polynomial_root, none_when_there_is_none)
{
    std::vector<__mpz_struct> f(3);
    for (auto &z : f)
        mpz_init_set_ui(&z, 0);
    mpz_set_ui(&f[0], 1);
    mpz_set_ui(&f[2], 1);
    mpz_t n, root;
    mpz_init_set_str(n, "1000000000000000000000000000231", 10);
    mpz_init(root);
    gmp_randstate_t state;
    gmp_randinit_default(state);
    EXPECT_FALSE(polynomial_root(root, f, n, state));
    gmp_randclear(state);
    for (auto &z : f)
        mpz_clear(&z);
    mpz_clears(n, root, nullptr);
}

} // namespace
