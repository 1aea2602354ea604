// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/discriminants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

bool reduced(long a, long b, long c)
{
    if (std::labs(b) > a || a > c)
        return false;
    return b >= 0 || (-b != a && a != c);
}

// The smallest prime factor of every n below bound.
std::vector<long> least_factors(long bound)
{
    std::vector<long> least(static_cast<std::size_t>(bound), 0);
    for (long p = 2; p < bound; ++p)
        if (least[p] == 0)
            for (long k = p; k < bound; k += p)
                if (least[k] == 0)
                    least[k] = p;
    return least;
}

// The odd part of n as prime discriminants, or false when a square divides
// it.
bool odd_prime_factors(std::vector<long> &factors, long n, const std::vector<long> &least)
{
    while (n % 2 == 0)
        n /= 2;
    while (n > 1) {
        long p = least[n];
        n /= p;
        if (n % p == 0)
            return false;
        factors.push_back(p % 4 == 1 ? p : -p);
    }
    return true;
}

// Whether -n is a fundamental discriminant: -n = 1 mod 4 and square-free,
// or -n = 4m with m = 2 or 3 mod 4 and square-free.
bool fundamental(std::vector<long> &factors, long n, const std::vector<long> &least)
{
    factors.clear();
    long m = n;
    if (n % 4 == 3) {
        m = n;
    } else if (n % 4 == 0 && (n / 4 % 4 == 1 || n / 4 % 4 == 2)) {
        m = n / 4;
        if (m % 2 == 0 && m / 2 % 2 == 0)
            return false;
    } else {
        return false;
    }
    if (!odd_prime_factors(factors, m, least))
        return false;
    long odd = std::accumulate(factors.begin(), factors.end(), 1L, std::multiplies<long>());
    if (odd != -n)
        factors.push_back(-n / odd);
    return true;
}

} // namespace

std::vector<cm_discriminant> cm_discriminants(long bound, unsigned max_h)
{
    // Every reduced form (a, b, c) with 4ac - b^2 < bound counted once:
    // -a < b <= a <= c, and b >= 0 when a = c. Imprimitive forms are
    // counted too, but only at discriminants that are not fundamental,
    // which are dropped below.
    std::vector<unsigned> count(static_cast<std::size_t>(bound), 0);
    for (long a = 1; 3 * a * a < bound; ++a)
        for (long b = -a + 1; b <= a; ++b) {
            long first = b < 0 ? a + 1 : a;
            for (long d = 4 * a * first - b * b; d < bound; d += 4 * a)
                ++count[static_cast<std::size_t>(d)];
        }
    std::vector<long> least = least_factors(bound);
    std::vector<cm_discriminant> list;
    std::vector<long> factors;
    for (long n = 3; n < bound; ++n)
        if (count[n] != 0 && count[n] <= max_h && fundamental(factors, n, least))
            list.push_back({-n, count[n], factors});
    std::stable_sort(list.begin(), list.end(),
                     [](const cm_discriminant &x, const cm_discriminant &y) { return x.h < y.h; });
    return list;
}

std::vector<binary_form> reduced_forms(long d)
{
    std::vector<binary_form> forms;
    long n = -d;
    for (long a = 1; 3 * a * a <= n; ++a)
        for (long b = -a + 1; b <= a; ++b) {
            if ((b * b + n) % (4 * a) != 0)
                continue;
            long c = (b * b + n) / (4 * a);
            if (reduced(a, b, c) && std::gcd(std::gcd(a, std::labs(b)), c) == 1)
                forms.push_back({a, b, c});
        }
    return forms;
}
