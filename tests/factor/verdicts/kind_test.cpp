// SPDX-License-Identifier: BSD-2-Clause
// What kind of number N is, against PARI/GP: Korselt's and the
// Lucas-Carmichael criteria (issquarefree, factor), the liars (counted one
// base at a time below 10^6, by prod gcd(p - 1, N - 1) and by Monier's
// formula written out in gp above), and the prime bases below 100 to which
// N is a Fermat (Mod(b, N)^(N-1) == 1) and a strong pseudoprime.
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/steps/factorize.h"
#include "factor/verdicts/kind.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

using bases = std::vector<unsigned long>;

struct kind_case {
    const char *name;
    const char *n;
    criterion_verdict carmichael, lucas_carmichael;
    const char *fermat_liars, *strong_liars, *phi;
    bases fermat, strong;
    unsigned long fermat_run, strong_run;
    bool screening;
};

const criterion_verdict yes = criterion_verdict::yes, no = criterion_verdict::no;

const kind_case kind_cases[] = {
    {"Carmichael 561", "561", yes, no, "320", "10", "320",
     {2, 5, 7, 13, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97}, {}, 2, 0,
     false},
    {"Carmichael 1105", "1105", yes, no, "768", "30", "768",
     {2, 3, 7, 11, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97}, {47}, 3,
     0, false},
    {"Carmichael 8911", "8911", yes, no, "7128", "1782", "7128",
     {2, 3, 5, 11, 13, 17, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 71, 73, 79, 83, 89, 97},
     {3, 13, 23, 31, 41, 97}, 5, 0, false},
    {"Carmichael and strong pseudoprime to 2", "9585921133193329", yes, no, "9585783382988736",
     "299555730718398", "9585783382988736",
     {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97},
     {2, 5, 53}, 97, 2, true},
    {"Carmichael and strong pseudoprime to 2..31", "3825123056546413051", yes, no,
     "3825092239639605000", "956273059909901250", "3825092239639605000",
     {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97},
     {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 53, 59, 79}, 97, 31, true},
    {"base-2 pseudoprime, not Carmichael", "341", no, no, "100", "50", "300",
     {2, 23, 29, 47, 61, 89, 97}, {29, 47, 61, 97}, 2, 0, false},
    {"base-3 pseudoprime, not Carmichael", "91", no, no, "36", "18", "72",
     {3, 17, 23, 29, 43, 53, 61, 79}, {17, 29, 53, 79}, 0, 0, false},
    {"strong pseudoprime to the first 13 primes", "3317044064679887385961981", no, no,
     "1658522032338011938707600", "621945762126754477015350", "3317044064676023877415200",
     {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 59, 67, 71, 73, 79, 83, 89},
     {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 59, 71, 73, 79, 89}, 41, 41, true},
    {"square of a base-3 Wieferich prime", "1012042036009", no, no, "1006002", "1006002",
     "1012041030006", {3}, {3}, 0, 0, true},
    {"Lucas-Carmichael 399", "399", no, yes, "8", "2", "216", {}, {}, 0, 0, false},
    {"Lucas-Carmichael 935", "935", no, yes, "8", "2", "640", {}, {}, 0, 0, false},
};

void PrintTo(const kind_case &c, std::ostream *os)
{
    *os << c.name;
}

class kind : public ::testing::TestWithParam<kind_case> {};

struct classified {
    std::vector<factor_part> parts;
    kind_scratch scratch;
    number_kind k;
    big n;
    bool complete;
    explicit classified(const char *decimal) : n(std::string(decimal))
    {
        kind_scratch_init(scratch);
        factor_budget no_general = default_budget;
        no_general.ecm_digits = no_general.sieve_digits = 0;
        complete = factorize(parts, n, 1, no_general);
        classify(k, n, parts, complete, default_kind_base_bound, scratch);
    }
    ~classified()
    {
        kind_scratch_clear(scratch);
        parts_clear(parts);
    }
};

TEST_P(kind, verdicts_as_pari_gp_gives_them)
{
    const kind_case &c = GetParam();
    classified x(c.n);
    ASSERT_TRUE(x.complete);
    EXPECT_FALSE(x.k.prime);
    EXPECT_TRUE(x.k.composite);
    EXPECT_EQ(x.k.carmichael, c.carmichael) << x.k.carmichael_why;
    EXPECT_EQ(x.k.lucas_carmichael, c.lucas_carmichael) << x.k.lucas_why;
    EXPECT_EQ(x.k.fermat_liars, c.fermat_liars);
    EXPECT_EQ(x.k.strong_liars, c.strong_liars);
    EXPECT_EQ(x.k.phi, c.phi);
    EXPECT_EQ(x.k.fermat_bases, c.fermat);
    EXPECT_EQ(x.k.strong_bases, c.strong);
    EXPECT_EQ(x.k.fermat_run, c.fermat_run);
    EXPECT_EQ(x.k.strong_run, c.strong_run);
    EXPECT_EQ(x.k.passes_screening, c.screening) << x.k.screening_why;
}

INSTANTIATE_TEST_SUITE_P(factor, kind, ::testing::ValuesIn(kind_cases),
                         [](const auto &info) { return test_name(info.param.name); });

// A prime is a prime: no criteria, no bases.
TEST(kind, primes)
{
    for (const char *p : {"2", "7", "99991", "100003", "2305843009213693951"}) {
        classified x(p);
        EXPECT_TRUE(x.k.prime) << p;
        EXPECT_FALSE(x.k.composite) << p;
        EXPECT_TRUE(x.k.fermat_bases.empty()) << p;
    }
    classified above("100003");
    EXPECT_TRUE(above.k.passes_screening);
    classified below("99991");
    EXPECT_FALSE(below.k.passes_screening);
    EXPECT_EQ(below.k.screening_why, "divisible by 99991");
}

// Left in brackets: composite, the criteria and the liars unknown, the
// bases (none, as gp says) still worked out.
TEST(kind, incomplete_factorisation)
{
    classified x("665650228604324862376848104624370599");
    ASSERT_FALSE(x.complete);
    EXPECT_TRUE(x.k.composite);
    EXPECT_EQ(x.k.squarefree, criterion_verdict::unknown);
    EXPECT_EQ(x.k.carmichael, criterion_verdict::unknown);
    EXPECT_EQ(x.k.lucas_carmichael, criterion_verdict::unknown);
    EXPECT_EQ(x.k.fermat_liars, "");
    EXPECT_TRUE(x.k.fermat_bases.empty());
    EXPECT_FALSE(x.k.passes_screening);
    // A known prime part that breaks a criterion decides it all the same:
    // 7 - 1 does not divide 7 N - 1 for this N.
    classified y("4659551600230274036637936732370594193");
    ASSERT_FALSE(y.complete);
    EXPECT_EQ(y.k.carmichael, criterion_verdict::no);
    EXPECT_EQ(y.k.carmichael_why, "7 - 1 does not divide N - 1");
}

// Shares of phi(N) where the counts pass a double (above 2^1024 they used
// to come out as NaN, and null in JSON), against PARI/GP: the counts by
// the formulas above and 100 liars / phi(N) to four digits. The Chernick
// numbers of 1024 and 2048 bits (bench/numbers) through the command, line
// and JSON: their Fermat liars are all of phi(N), their strong liars an
// eighth.
TEST(kind, shares_of_counts_beyond_a_double)
{
    for (int bits : {1024, 2048}) {
        std::ifstream in(std::string(BROVANTEN_BENCH_NUMBERS_DIR) + "/carmichael-" +
                         std::to_string(bits) + ".txt");
        std::string n;
        std::getline(in, n);
        cli_result line = run_factor({"--kind", n});
        EXPECT_NE(line.out.find(" (100%); strong liars "), std::string::npos) << bits << " bits";
        EXPECT_NE(line.out.find(" (12.5%); Fermat pseudoprime"), std::string::npos) << bits << " bits";
        cli_result json_line = run_factor({"--json", "--kind", n});
        nlohmann::json k = nlohmann::json::parse(json_line.out)["kind"];
        EXPECT_EQ(k["fermat_share"], 1.0) << bits << " bits";
        EXPECT_EQ(k["strong_share"], 0.125) << bits << " bits";
    }
}

// Numbers of 16384 bits from their known factorisations, the base tests
// left out (a bound of 2), against PARI/GP. The square of the Chernick
// number of 8192 bits (bench/numbers): its Fermat liars are phi of the
// Chernick number, 8190 bits, and its strong liars an eighth of them,
// shares of phi(N) around 10^-2465. And 3^10337, whose two liars of each
// kind are a share of 3^-10336. Both shares are far below the least double
// (the double is 0); the line gives them as gp does.
TEST(kind, shares_at_16384_bits)
{
    std::ifstream in(std::string(BROVANTEN_BENCH_NUMBERS_DIR) + "/carmichael-8192.txt");
    std::string chernick;
    std::getline(in, chernick);
    std::vector<std::string> primes;
    for (std::string p; in >> p;)
        primes.push_back(p);
    ASSERT_EQ(primes.size(), 3u);

    kind_scratch ks;
    kind_scratch_init(ks);
    big scratch;
    {
        big c(chernick), n, phi_c(1);
        mpz_mul(n, c, c);
        ASSERT_EQ(mpz_sizeinbase(n, 2), 16384u);
        std::vector<factor_part> parts;
        for (const auto &text : primes) {
            big p(text);
            parts_add(parts, p, 2, part_state::prime, scratch);
            mpz_sub_ui(p, p, 1);
            mpz_mul(phi_c, phi_c, p);
        }
        number_kind k;
        classify(k, n, parts, true, 2, ks);
        EXPECT_EQ(k.fermat_liars, big_text(phi_c));
        EXPECT_EQ(k.fermat_share_text, "9.709e-2465%");
        EXPECT_EQ(k.strong_share_text, "1.214e-2465%");
        EXPECT_EQ(k.fermat_share, 0.0);
        parts_clear(parts);
    }
    {
        big n, three(3);
        mpz_ui_pow_ui(n, 3, 10337);
        ASSERT_EQ(mpz_sizeinbase(n, 2), 16384u);
        std::vector<factor_part> parts;
        parts_add(parts, three, 10337, part_state::prime, scratch);
        number_kind k;
        classify(k, n, parts, true, 2, ks);
        EXPECT_EQ(k.fermat_liars, "2");
        EXPECT_EQ(k.strong_liars, "2");
        EXPECT_EQ(k.fermat_share_text, "2.983e-4930%");
        EXPECT_EQ(k.strong_share_text, "2.983e-4930%");
        EXPECT_EQ(k.fermat_share, 0.0);
        parts_clear(parts);
    }
    kind_scratch_clear(ks);
}

// The whole line, for one number, as the command prints it.
TEST(kind, line_of_561)
{
    cli_result r = run_factor({"--kind", "561", "1"});
    EXPECT_EQ(r.out,
              "561: 3 11 17\n"
              "kind of 561: composite; squarefree; Carmichael; not Lucas-Carmichael (3 + 1 does "
              "not divide N + 1); Fermat liars 320 of phi(N) = 320 (100%); strong liars 10 "
              "(3.125%); Fermat pseudoprime to the prime bases 2 and 5 7 13 19 23 29 31 37 41 43 "
              "47 53 59 61 67 71 73 79 83 89 97 of those below 100; strong pseudoprime to none of "
              "the prime bases below 100; fails the screening (divisible by 3)\n"
              "1:\n"
              "kind of 1: one, neither prime nor composite\n");
    // Zero has its own word; a factorisation left in brackets: squarefree
    // unknown, while its known prime 7 breaks both criteria
    // (y + 1 = 2 mod 8, y - 1 = 4 mod 6; gp), the liars unknown.
    r = run_factor({"--kind", "--effort=0", "0", "4659551600230274036637936732370594193"});
    EXPECT_EQ(r.out,
              "0:\n"
              "kind of 0: zero, neither prime nor composite\n"
              "4659551600230274036637936732370594193: 7 [665650228604324862376848104624370599]\n"
              "kind of 4659551600230274036637936732370594193: composite; squarefree: unknown; "
              "not Carmichael (7 - 1 does not divide N - 1); not Lucas-Carmichael (7 + 1 does not "
              "divide N + 1); liars: unknown; Fermat pseudoprime to none of the prime bases below "
              "100; strong pseudoprime to none of the prime bases below 100; fails the screening "
              "(divisible by 7)\n");
    // The square of that unsplit part: its power alone decides squarefree
    // and both criteria, though the part is not known prime (gp:
    // issquarefree 0, no prime base below 100 a Fermat liar, 3^N != 3).
    r = run_factor({"--kind", "--effort=0", "665650228604324862376848104624370599^2"});
    EXPECT_EQ(r.out,
              "443090226840989949219643664815956688947876286114045245242827236895618801: "
              "[665650228604324862376848104624370599] [665650228604324862376848104624370599]\n"
              "kind of 443090226840989949219643664815956688947876286114045245242827236895618801: "
              "composite; not squarefree; not Carmichael (665650228604324862376848104624370599^2 "
              "divides N); not Lucas-Carmichael (665650228604324862376848104624370599^2 divides "
              "N); liars: unknown; Fermat pseudoprime to none of the prime bases below 100; "
              "strong pseudoprime to none of the prime bases below 100; fails the screening (3^N "
              "mod N is not 3)\n");
    r = run_factor({"--bases=12", "341"});
    EXPECT_NE(r.out.find("Fermat pseudoprime to the prime bases 2 of those below 12;"),
              std::string::npos)
        << r.out;
    r = run_factor({"--bases=2", "341"});
    EXPECT_EQ(r.status, 2);
}

// The pseudoprime bases in words that cannot be read against each other:
// the run of first prime bases, then the others, or none; and for an even
// N no strong figures at all, since the strong test is for odd N (gp:
// Mod(b, N)^(N-1) == 1 and the strong test written out).
TEST(kind, bases_in_words)
{
    const struct {
        const char *n;
        std::vector<std::string> has, lacks;
    } rows[] = {
        // 12: a Fermat pseudoprime to 13 37 61 73 97, not to 2.
        {"12",
         {"; Fermat liars 1 of phi(N) = 4 (25%); Fermat pseudoprime to the prime bases 13 37 61 73 "
          "97 of those below 100; no strong test (N is even); "},
         {"strong liars", "strong pseudoprime", "none ("}},
        // 1105: Fermat to 2..3 and more; strong to 47 alone.
        {"1105",
         {"; Fermat pseudoprime to the prime bases 2..3 and 7 11 19 23 29 31 37 41 43 47 53 59 61 "
          "67 71 73 79 83 89 97 of those below 100; strong pseudoprime to the prime bases 47 of "
          "those below 100; "},
         {"no strong test"}},
        // 3825123056546413051: Fermat to every prime base below 100, strong
        // to 2..31 and 53 59 79.
        {"3825123056546413051",
         {"; Fermat pseudoprime to the prime bases 2..97 of those below 100; strong pseudoprime "
          "to the prime bases 2..31 and 53 59 79 of those below 100; "},
         {}},
    };
    for (const auto &row : rows) {
        cli_result r = run_factor({"--kind", row.n});
        for (const std::string &piece : row.has)
            EXPECT_NE(r.out.find(piece), std::string::npos) << piece << "\n" << r.out;
        for (const std::string &piece : row.lacks)
            EXPECT_EQ(r.out.find(piece), std::string::npos) << piece << "\n" << r.out;
    }
}

} // namespace
