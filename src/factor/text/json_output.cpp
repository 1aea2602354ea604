// SPDX-License-Identifier: BSD-2-Clause
#include "factor/text/json_output.h"

#include "report/number_text.h"

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Text as read, which may not be UTF-8: any byte outside printable ASCII
// becomes '?', as in the messages.
std::string shown_text(std::string text)
{
    // The loop works on a copy, so the caller's text stays as read. Whether char is signed or not,
    // every byte from 0x80 up fails one of the two tests and becomes '?', like control bytes.
    for (char &c : text)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return text;
}

// The token as read: its first bytes.
std::string shown_input(const input_token &token)
{
    return shown_text(token.shown);
}

json tri(criterion_verdict v)
{
    // A criterion the classification could not decide becomes JSON null; yes and no become true
    // and false.
    if (v == criterion_verdict::unknown)
        return nullptr;
    return v == criterion_verdict::yes;
}

json text_or_null(const std::string &text)
{
    // An empty string marks a value that was not worked out (phi and the liar counts exist only
    // for a complete factorisation), so the key is null rather than "".
    return text.empty() ? json(nullptr) : json(text);
}

json run_or_null(unsigned long last)
{
    // A run ending at 0 means base 2 itself failed. Otherwise base_run_text gives "2", or for
    // example "2..7" when last is 7.
    return last == 0 ? json(nullptr) : json(base_run_text(last));
}

json kind_object(const number_kind &k, const mpz_t n)
{
    json o;
    o["prime"] = k.prime;
    o["composite"] = k.composite;
    // For 0 and 1 only prime and composite are written, both false by classify, since screening
    // says nothing about them.
    if (mpz_cmp_ui(n, 1) <= 0)
        return o;
    o["passes_screening"] = k.passes_screening;
    o["screening_why"] = text_or_null(k.screening_why);
    // A prime stops after the screening; the criteria, liars and bases below are filled only for
    // composites.
    if (!k.composite)
        return o;
    o["squarefree"] = tri(k.squarefree);
    o["carmichael"] = tri(k.carmichael);
    o["carmichael_why"] = text_or_null(k.carmichael_why);
    o["lucas_carmichael"] = tri(k.lucas_carmichael);
    o["lucas_carmichael_why"] = text_or_null(k.lucas_why);
    o["phi"] = text_or_null(k.phi);
    o["fermat_liars"] = text_or_null(k.fermat_liars);
    o["strong_liars"] = text_or_null(k.strong_liars);
    // A share is written only where phi was computed. The strong share also needs an odd N, since
    // strong_test is false for an even one.
    o["fermat_share"] = k.phi.empty() ? json(nullptr) : json(k.fermat_share);
    o["strong_share"] = k.phi.empty() || !k.strong_test ? json(nullptr) : json(k.strong_share);
    o["base_bound"] = k.base_bound;
    o["fermat_bases"] = k.fermat_bases;
    o["strong_bases"] = k.strong_test ? json(k.strong_bases) : json(nullptr);
    o["fermat_run"] = run_or_null(k.fermat_run);
    o["strong_run"] = run_or_null(k.strong_run);
    return o;
}

// The path of the prime's certificate file, or null.
const std::string *certificate_of(const json_run &run, const std::string &prime)
{
    // Without --certify there is no list, so no prime has a file.
    if (run.certificates == nullptr)
        return nullptr;
    // A linear search by the prime's decimal text; the first matching entry wins.
    for (const auto &entry : *run.certificates)
        if (entry.first == prime)
            return &entry.second;
    return nullptr;
}

} // namespace

std::string json_number_line(const mpz_t n, const std::vector<factor_part> &parts, bool complete,
                             const json_run &run)
{
    json factors = json::array(), composite = json::array(), untested = json::array();
    for (const auto &p : parts) {
        std::string value = decimal_text(p.value);
        if (p.state == part_state::prime) {
            // Baillie-PSW has no counterexample below 2^64: there it is a proof.
            bool proven = run.proved || mpz_sizeinbase(p.value, 2) <= 64;
            const std::string *file = certificate_of(run, value);
            // proven || file turns the pointer into a bool, so a listed certificate alone marks
            // the prime proven.
            json factor = {{"prime", value}, {"exponent", p.power}, {"proven", proven || file}};
            if (file != nullptr)
                factor["certificate"] = *file;
            factors.push_back(factor);
        } else if (p.state == part_state::unknown) {
            // Unknown parts go to their own array, which is written only when it is not empty.
            untested.push_back({{"value", value}, {"exponent", p.power}});
        } else {
            // Any other state is a composite part that could not be split.
            composite.push_back({{"value", value}, {"exponent", p.power}});
        }
    }
    json o;
    // Only an expression token's text is kept, passed through shown_text so raw non-ASCII bytes
    // never reach the JSON.
    if (run.expression != nullptr)
        o["expression"] = shown_text(*run.expression);
    o["number"] = decimal_text(n);
    o["factors"] = factors;
    o["complete"] = complete;
    o["composite_parts"] = composite;
    if (!untested.empty())
        o["untested_parts"] = untested;
    o["seed"] = run.seed;
    o["seconds"] = run.seconds;
    // A trial bound of 0 means --trial was not given, so the key is left out.
    if (run.trial != 0)
        o["trial_bound"] = run.trial;
    if (run.interrupted)
        o["interrupted"] = true;
    if (run.kind != nullptr)
        o["kind"] = kind_object(*run.kind, n);
    // dump() with no indent writes the object on one line; the line feed ends it as one JSON Lines
    // record.
    return o.dump() + "\n";
}

std::string json_error_line(const input_token &token, const std::string &error)
{
    json o;
    o["input"] = shown_input(token);
    // length is the token's full byte length, while input holds only the first bytes kept in
    // shown.
    o["length"] = token.length;
    o["error"] = error;
    return o.dump() + "\n";
}
