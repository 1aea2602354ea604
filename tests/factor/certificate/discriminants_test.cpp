// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/discriminants.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Built on first use and kept as a function-local static, so every test here reads the same table
// and cm_discriminants runs once per process.
const std::vector<cm_discriminant> &table()
{
    static const std::vector<cm_discriminant> t = cm_discriminants(100000, 100);
    return t;
}

const cm_discriminant *find(long d)
{
    // A linear scan; the returned pointer stays valid because the static table is never changed
    // afterwards. nullptr means d is absent, which none_that_is_not_fundamental relies on.
    for (const auto &x : table())
        if (x.d == d)
            return &x;
    return nullptr;
}

// The fundamental discriminants of class number 1 (Heegner, Baker, Stark)
// and 2 (Baker, Stark): the lists are complete.
TEST(discriminants, class_numbers_one_and_two_are_the_known_lists)
{
    // Stored negated so the expected lists read as positive numbers, and sorted so the check does
    // not rest on the table's own order.
    std::vector<long> one, two;
    for (const auto &x : table()) {
        if (x.h == 1)
            one.push_back(-x.d);
        if (x.h == 2)
            two.push_back(-x.d);
    }
    std::sort(one.begin(), one.end());
    std::sort(two.begin(), two.end());
    EXPECT_EQ(one, (std::vector<long>{3, 4, 7, 8, 11, 19, 43, 67, 163}));
    EXPECT_EQ(two, (std::vector<long>{15, 20, 24, 35, 40, 51, 52, 88, 91, 115, 123, 148, 187,
                                       232, 235, 267, 403, 427}));
}

TEST(discriminants, come_by_class_number_then_size)
{
    for (std::size_t i = 1; i < table().size(); ++i) {
        const auto &a = table()[i - 1], &b = table()[i];
        // Within one class number d must fall, so |d| grows: for h = 1 the order is -3, -4, -7 and
        // so on.
        ASSERT_TRUE(a.h < b.h || (a.h == b.h && a.d > b.d)) << a.d << " before " << b.d;
    }
    EXPECT_EQ(table().back().h, 100u);
}

// Class numbers from tables (Buell), and the prime discriminants by hand.
TEST(discriminants, class_numbers_and_prime_discriminants)
{
    struct row {
        long d;
        unsigned h;
        std::vector<long> factors;
    };
    const row rows[] = {
        {-3, 1, {-3}},           {-4, 1, {-4}},          {-8, 1, {-8}},
        {-15, 2, {-3, 5}},       {-20, 2, {5, -4}},      {-23, 3, {-23}},
        {-56, 4, {-7, 8}},       {-84, 4, {-3, -7, -4}}, {-71, 7, {-71}},
        {-199, 9, {-199}},       {-120, 4, {-3, 5, 8}},  {-420, 8, {-3, 5, -7, -4}},
    };
    for (const row &r : rows) {
        const cm_discriminant *x = find(r.d);
        ASSERT_NE(x, nullptr) << r.d;
        EXPECT_EQ(x->h, r.h) << r.d;
        std::vector<long> got = x->prime_factors, want = r.factors;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << r.d;
        // Each prime discriminant carries its own sign, so the product gives back d with its sign:
        // for -420, -3 * 5 * -7 * -4 = -420.
        long product = 1;
        for (long f : got)
            product *= f;
        EXPECT_EQ(product, r.d);
    }
}

// Besides discriminants of non-maximal orders such as -75 = -3 * 25 and -100 = -4 * 25, the list
// holds -1, -2, -5 and -6, which are 2 or 3 mod 4 and so are no discriminants at all.
TEST(discriminants, none_that_is_not_fundamental)
{
    // -12 = -3 * 4, -16, -27, -28 = -7 * 4 and -63 are discriminants of orders.
    for (long d : {-12L, -16L, -27L, -28L, -63L, -75L, -100L, -1L, -2L, -5L, -6L})
        EXPECT_EQ(find(d), nullptr) << d;
}

TEST(discriminants, reduced_forms_count_the_class_number)
{
    EXPECT_EQ(reduced_forms(-23).size(), 3u);
    EXPECT_EQ(reduced_forms(-199).size(), 9u);
    // -15: x^2 + xy + 4y^2 and 2x^2 + xy + 2y^2.
    std::vector<binary_form> f = reduced_forms(-15);
    ASSERT_EQ(f.size(), 2u);
    // Each form is packed as a * 1000 + b * 10 + c, which works while b and c are single digits:
    // (1, 1, 4) gives 1014 and (2, 1, 2) gives 2012. This also fixes their order, with a = 1
    // first.
    EXPECT_EQ(f[0].a * 1000 + f[0].b * 10 + f[0].c, 1014);
    EXPECT_EQ(f[1].a * 1000 + f[1].b * 10 + f[1].c, 2012);
    // Cross-checks two routines: for each table entry with |d| below 3000, the count of reduced
    // forms must equal the stored class number.
    for (const auto &x : table()) {
        if (-x.d < 3000) {
            ASSERT_EQ(reduced_forms(x.d).size(), x.h) << x.d;
        }
    }
}

} // namespace
