// SPDX-License-Identifier: BSD-2-Clause
// Certificates of primes from 64 to 1000 bits, checked by two programs that
// share nothing with the prover: PARI/GP's primecertisvalid and
// brovanten-check-certificate --prime. Corruptions of one field at a time
// are refused by both; composites get no certificate at all.
#include "factor/certificate/certificate_text.h"
#include "factor/certificate/certify.h"
#include "factor/certificate/nminus1_proof.h"
#include "support/factor_harness.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Primes above 2^64 of several shapes: factors of published pseudoprimes,
// primes whose p - 1 is smooth enough for an N - 1 certificate (2^127 - 1:
// F^2 > p; one whose p - 1 has a prime factor above 2^64 that gets an N - 1
// certificate of its own), 10^60 + 7 (its p - 1 has two large factors: a
// chain), primes just above powers of two and random ones up to 1000 bits.
const char nested_nminus1[] = "12709771806104117444831";

std::vector<std::string> primes_to_certify()
{
    std::vector<std::string> primes = {
        "170141183460469231731687303715884105727", // 2^127 - 1
        "1000000000000000000000000000000000000000000000000000000000007",
        "10000000000000000000000000000000000000121",
        "5704689200685129054721", // of 2^128 + 1
        nested_nminus1,
    };
    for (const auto &row : published_numbers())
        for (const auto &f : row.factors)
            if (f.size() > 20 && primes.size() < 12)
                primes.push_back(f);
    for (unsigned long bits : {65ul, 80ul, 200ul, 400ul})
        primes.push_back(prime_above(bits));
    for (unsigned long bits : {300ul, 700ul, 1000ul})
        primes.push_back(random_prime(bits, 7 + bits));
    return primes;
}

std::string certify_text(const std::string &prime, certificate_format format,
                         certify_verdict &verdict, certificate_kind &kind)
{
    mpz_t p;
    mpz_init_set_str(p, prime.c_str(), 10);
    prime_certificate c;
    verdict = certify_prime(c, p, format, 1, nullptr, {});
    kind = c.kind;
    mpz_clear(p);
    if (verdict != certify_verdict::certified)
        return "";
    return format == certificate_format::pari ? pari_certificate_text(c)
                                              : primo_certificate_text(c.chain, "test");
}

class folder {
public:
    folder()
    {
        char name[] = "/tmp/brovanten-certificates-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string write(const std::string &name, const std::string &text) const
    {
        std::string path = path_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

private:
    std::string path_;
};

// primecertisvalid of each text, one per line of gp's output; empty when
// gp cannot be run.
std::vector<int> pari_verdicts(const std::vector<std::string> &texts)
{
    std::string script;
    for (const auto &t : texts)
        script += "print(iferr(primecertisvalid(" + t.substr(0, t.find_last_not_of('\n') + 1) +
                  "), E, 0));\n";
    cli_result gp = run_program({"gp", "-q", "-f", "--default", "parisizemax=1000000000"}, script);
    std::vector<int> verdicts;
    if (gp.status != 0) {
        std::fprintf(stderr, "gp: %s\n", gp.err.c_str());
        return verdicts;
    }
    std::istringstream lines(gp.out);
    for (std::string line; std::getline(lines, line);)
        verdicts.push_back(std::atoi(line.c_str()));
    return verdicts;
}

cli_result check(const std::vector<std::string> &paths)
{
    std::vector<std::string> argv = {"python3", BROVANTEN_SCRIPTS_DIR "/check-certificate",
                                     "--prime"};
    argv.insert(argv.end(), paths.begin(), paths.end());
    return run_program(argv, "");
}

TEST(certify, pari_gp_and_our_checker_accept_every_certificate)
{
    folder dir;
    std::vector<std::string> primes = primes_to_certify(), texts, paths;
    int nminus1 = 0;
    for (const auto &p : primes) {
        for (certificate_format format : {certificate_format::pari, certificate_format::primo}) {
            certify_verdict verdict;
            certificate_kind kind;
            std::string text = certify_text(p, format, verdict, kind);
            ASSERT_EQ(verdict, certify_verdict::certified) << p;
            bool pari = format == certificate_format::pari;
            if (pari)
                texts.push_back(text);
            nminus1 += pari && kind == certificate_kind::nminus1;
            paths.push_back(dir.write(std::to_string(paths.size()) + (pari ? ".gp" : ".primo"),
                                      text));
        }
    }
    EXPECT_GE(nminus1, 2); // 2^127 - 1 and the nested one below at least
    // The base given with each large prime P of N - 1 is a witness for it:
    // gcd(a^((N-1)/P) - 1, N) = 1 and a^(N-1) = 1. PARI/GP: N - 1 =
    // 2 * 5 * 13 * P with P = 97767475431570134191 > 2^64, and P - 1 =
    // k * 53# (53#, the primes up to 53): N - 1 nested in N - 1.
    mpz_t n, big, a, e, x;
    mpz_inits(n, big, a, e, x, nullptr);
    mpz_set_str(n, nested_nminus1, 10);
    prime_certificate c;
    ASSERT_EQ(certify_prime(c, n, certificate_format::pari, 1, nullptr, {}),
              certify_verdict::certified);
    int witnessed = 0;
    for (const auto &f : c.nminus1.factors) {
        if (f.proof.empty())
            continue;
        mpz_set_str(big, f.p.c_str(), 10);
        mpz_set_str(a, f.witness.c_str(), 10);
        mpz_sub_ui(e, n, 1);
        mpz_divexact(e, e, big);
        mpz_powm(x, a, e, n);
        mpz_sub_ui(x, x, 1);
        mpz_gcd(x, x, n);
        EXPECT_EQ(mpz_cmp_ui(x, 1), 0) << f.p << " " << f.witness;
        mpz_sub_ui(e, n, 1);
        mpz_powm(x, a, e, n);
        EXPECT_EQ(mpz_cmp_ui(x, 1), 0);
        ++witnessed;
    }
    EXPECT_EQ(witnessed, 1);
    mpz_clears(n, big, a, e, x, nullptr);
    cli_result ours = check(paths);
    EXPECT_EQ(ours.status, 0) << ours.out << ours.err;
    for (std::size_t i = 0; i < primes.size(); ++i)
        EXPECT_NE(ours.out.find(": " + primes[i] + " ("), std::string::npos) << primes[i];
    std::vector<int> gp = pari_verdicts(texts);
    if (gp.empty())
        GTEST_SKIP() << "gp cannot be run";
    EXPECT_EQ(gp, std::vector<int>(texts.size(), 1));
}

// PARI/GP's own certificates, and its export to Primo's format, pass our
// checker.
TEST(certify, our_checker_accepts_pari_gp_certificates)
{
    cli_result gp = run_program(
        {"gp", "-q", "-f", "--default", "parisizemax=1000000000"},
        "p = nextprime(10^60 + 7); print(primecert(p, 1));\n"
        "q = nextprime(2^200); c = primecert(q); print(c); print(primecertexport(c, 1));\n");
    if (gp.status != 0)
        GTEST_SKIP() << "gp cannot be run";
    std::size_t first = gp.out.find('\n'), second = gp.out.find('\n', first + 1);
    folder dir;
    std::vector<std::string> paths = {dir.write("n1.gp", gp.out.substr(0, first + 1)),
                                      dir.write("ec.gp", gp.out.substr(first + 1, second - first)),
                                      dir.write("ec.primo", gp.out.substr(second + 1))};
    cli_result ours = check(paths);
    EXPECT_EQ(ours.status, 0) << ours.out << ours.err;
    EXPECT_EQ(std::count(ours.out.begin(), ours.out.end(), '\n'), 3) << ours.out;
}

// Replaces the index-th integer of the text (counted from 0) by value.
std::string with_integer(const std::string &text, std::size_t index, const std::string &value)
{
    std::regex integer("-?[0-9]+");
    auto it = std::sregex_iterator(text.begin(), text.end(), integer);
    for (std::size_t i = 0; i < index; ++i)
        ++it;
    return text.substr(0, static_cast<std::size_t>(it->position())) + value +
           text.substr(static_cast<std::size_t>(it->position() + it->length()));
}

std::string plus_one(const std::string &text, std::size_t index)
{
    std::regex integer("-?[0-9]+");
    auto it = std::sregex_iterator(text.begin(), text.end(), integer);
    for (std::size_t i = 0; i < index; ++i)
        ++it;
    mpz_t x;
    mpz_init_set_str(x, it->str().c_str(), 10);
    mpz_add_ui(x, x, 1);
    char *s = mpz_get_str(nullptr, 10, x);
    std::string v(s);
    free(s);
    mpz_clear(x);
    return with_integer(text, index, v);
}

// One field changed at a time in an elliptic-curve chain ([[N, t, s, a,
// [x, y]], ...], seven integers a step) and in an N - 1 certificate; each
// is refused by our checker, which names the failing step, and by PARI/GP.
TEST(certify, corrupted_certificates_are_refused)
{
    certify_verdict verdict;
    certificate_kind kind;
    // 2^200 + 235 (the next prime) takes an elliptic-curve chain.
    std::string chain = certify_text(prime_above(200), certificate_format::pari, verdict, kind);
    ASSERT_EQ(kind, certificate_kind::ecpp);
    std::string n1 = certify_text("170141183460469231731687303715884105727",
                                  certificate_format::pari, verdict, kind);
    ASSERT_EQ(kind, certificate_kind::nminus1);
    // The steps of the chain, as texts, to drop or reorder.
    std::vector<std::string> steps;
    std::regex step_pattern("\\[-?[0-9]+, -?[0-9]+, [0-9]+, [0-9]+, \\[[0-9]+, [0-9]+\\]\\]");
    for (auto it = std::sregex_iterator(chain.begin(), chain.end(), step_pattern);
         it != std::sregex_iterator(); ++it)
        steps.push_back(it->str());
    ASSERT_GE(steps.size(), 3u);
    auto joined = [](const std::vector<std::string> &s) {
        std::string out = "[";
        for (std::size_t i = 0; i < s.size(); ++i)
            out += (i ? ", " : "") + s[i];
        return out + "]\n";
    };
    std::vector<std::string> without_second = steps, without_last = steps,
                             without_next_to_last = steps;
    without_second.erase(without_second.begin() + 1);
    without_last.pop_back();
    without_next_to_last.erase(without_next_to_last.end() - 2);
    struct row {
        const char *what;
        std::string text;
        const char *named; // in our checker's words
        bool pari_refuses = true;
    };
    const row rows[] = {
        {"N of the first step", plus_one(chain, 0), "step 1"},
        {"t", plus_one(chain, 1), "step 1"},
        {"s", plus_one(chain, 2), "step 1"},
        {"a", plus_one(chain, 3), "step 1"},
        {"x of the point", plus_one(chain, 4), "step 1"},
        {"y of the point", plus_one(chain, 5), "step 1"},
        {"t of the second step", plus_one(chain, 7), "step 2"},
        {"q: the second step's N", plus_one(chain, 6), "step 1"},
        {"a step left out", joined(without_second), "step 1"},
        {"the last step left out", joined(without_last), "the last q"},
        {"the next-to-last step left out", joined(without_next_to_last), "is not the next step's N"},
        {"a factor of N - 1 left out", with_integer(n1, 1, "1"), "N - 1 certificate"},
        {"a factor of N - 1 that does not divide it", with_integer(n1, 3, "11"),
         "does not divide N - 1"},
        // PARI/GP accepts this one: without the 7 the other primes still
        // make F^2 > N, so its proof stands; ours asks every entry to be prime.
        {"a composite factor of N - 1", with_integer(n1, 3, "49"), "is not a prime", false},
        {"N changed", plus_one(n1, 0), "N - 1 certificate"},
    };
    folder dir;
    std::vector<std::string> texts;
    std::vector<int> pari_expected;
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        cli_result ours = check({dir.write("bad.gp", r.text)});
        EXPECT_EQ(ours.status, 1) << ours.out;
        EXPECT_NE(ours.out.find("DOES NOT CHECK"), std::string::npos) << ours.out;
        EXPECT_NE(ours.out.find(r.named), std::string::npos) << ours.out;
        texts.push_back(r.text);
        pari_expected.push_back(r.pari_refuses ? 0 : 1);
    }
    std::vector<int> gp = pari_verdicts(texts);
    if (gp.empty())
        GTEST_SKIP() << "gp cannot be run";
    EXPECT_EQ(gp, pari_expected);
}

// The first number of a file of bench/numbers.
std::string bench_number(const char *file)
{
    std::ifstream in(std::string(BROVANTEN_BENCH_NUMBERS_DIR) + "/" + file);
    std::string n;
    in >> n;
    return n;
}

// Carmichael numbers and strong pseudoprimes above 2^64 handed over as if
// prime: neither format certifies them, nor does either prover alone.
TEST(certify, composites_get_no_certificate)
{
    std::vector<std::string> composites = {bench_number("carmichael-256.txt"),
                                           bench_number("carmichael-512.txt")};
    for (const auto &row : published_numbers())
        if (row.n.size() > 20)
            composites.push_back(row.n);
    ASSERT_GE(composites.size(), 5u);
    mpz_t n;
    mpz_init(n);
    for (const auto &c : composites) {
        SCOPED_TRACE(c);
        for (certificate_format format : {certificate_format::pari, certificate_format::primo}) {
            certify_verdict verdict;
            certificate_kind kind;
            certify_text(c, format, verdict, kind);
            EXPECT_EQ(verdict, certify_verdict::composite);
        }
        mpz_set_str(n, c.c_str(), 10);
        std::vector<ecpp_step> chain;
        EXPECT_NE(ecpp_prove(chain, n, 1, nullptr, {}), ecpp_verdict::proven);
        nminus1_certificate certificate;
        EXPECT_NE(nminus1_prove(certificate, n), nminus1_verdict::proven);
    }
    mpz_clear(n);
}

} // namespace
