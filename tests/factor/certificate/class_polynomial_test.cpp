// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/class_polynomial.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<std::string> coefficients(long d)
{
    std::vector<__mpz_struct> h;
    std::vector<std::string> text;
    if (!hilbert_class_polynomial(h, d))
        return text;
    for (auto &z : h) {
        char *s = mpz_get_str(nullptr, 10, &z);
        text.emplace_back(s);
        free(s);
    }
    class_polynomial_clear(h);
    return text;
}

// From degree 0 up, as PARI/GP's Vecrev(polclass(d)) gives them; -3, -4
// and -7 by hand (j = 0, 1728, -3375).
TEST(class_polynomial, hilbert_polynomials_as_pari_gp_gives_them)
{
    struct row {
        long d;
        std::vector<std::string> h;
    };
    const row rows[] = {
        {-3, {"0", "1"}},
        {-4, {"-1728", "1"}},
        {-7, {"3375", "1"}},
        {-163, {"262537412640768000", "1"}},
        {-15, {"-121287375", "191025", "1"}},
        {-23, {"12771880859375", "-5151296875", "3491750", "1"}},
        {-56,
         {"10064086044321563803648", "2257767342088912896", "2059647197077504", "-16220384512",
          "1"}},
        {-71,
         {"737707086760731113357714241006081263", "-425319473946139603274605151187659",
          "5138800366453976780323726329446", "-823534263439730779968091389",
          "98394038810047812049302", "-3091990138604570", "313645809715", "1"}},
    };
    for (const row &r : rows)
        EXPECT_EQ(coefficients(r.d), r.h) << r.d;
}

// A large one: the precision must follow the sizes of the j values.
// PARI/GP: -1799 is the first fundamental discriminant of class number 50;
// polclass(-1799) has the constant 68536 and the value 486260 at 1 modulo
// 1000003, and the coefficient of x^49 below.
TEST(class_polynomial, class_number_fifty_as_pari_gp_gives_it)
{
    std::vector<std::string> h = coefficients(-1799);
    ASSERT_EQ(h.size(), 51u);
    EXPECT_EQ(h[49], "7404653663153367688557915610747603266644673467443500019149");
    mpz_t x, sum;
    mpz_init(x);
    mpz_init_set_ui(sum, 0);
    for (const auto &c : h) {
        mpz_set_str(x, c.c_str(), 10);
        mpz_add(sum, sum, x);
    }
    mpz_set_str(x, h[0].c_str(), 10);
    EXPECT_EQ(mpz_fdiv_ui(x, 1000003), 68536u);
    EXPECT_EQ(mpz_fdiv_ui(sum, 1000003), 486260u);
    mpz_clears(x, sum, nullptr);
}

} // namespace
