// SPDX-License-Identifier: BSD-2-Clause
#include "factor/command/number_job.h"

#include "factor/certificate/certificate_file.h"
#include "factor/text/output_line.h"
#include "factor/text/json_output.h"
#include "factor/steps/trial_division.h"
#include "factor/word/primality.h"
#include "report/number_text.h"

#include <algorithm>
#include <chrono>

std::string job_stderr_text(const number_job &job)
{
    return job.steps + job.err;
}

void factor_worker_init(factor_worker &w)
{
    kind_scratch_init(w.kind_work);
    mpz_init(w.n);
    w.stop = false;
}

void factor_worker_clear(factor_worker &w)
{
    flint_thread_done();
    mpz_clear(w.n);
    kind_scratch_clear(w.kind_work);
    parts_clear(w.parts);
    checkpoint_forget(w.checkpoint);
}

namespace {

// Why the token is no number: a message for standard error and, with
// --json, an object on standard output.
void refuse(number_job &job, const job_settings &settings, const char *verb, const std::string &why)
{
    job.err = "brovanten-factor: " + quoted_token(job.token) + " " + verb + " " + why + "\n";
    job.status = 2;
    if (settings.json)
        job.out = json_error_line(job.token, why);
}

// A plain line for a number below 2^64, without building it as a big
// number: what a stream of millions of small numbers spends its time on.
bool plain_word_job(number_job &job, const job_settings &settings, const progress_view &view)
{
    u64 n;
    if (settings.json || settings.kind || view.verbose || !token_word_value(n, job.token))
        return false;
    word_factors f;
    f.count = 0;
    if (n > 1)
        word_factor(f, n);
    append_word_line(job.out, n, f);
    return true;
}

// Proves every prime part; one that fails is composite after all, and
// stays in brackets with a message. False when one failed.
bool prove_parts(number_job &job, std::vector<factor_part> &parts, const mpz_t n,
                 prime_prover prove, const progress_view &view)
{
    bool all_proven = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        factor_part &p = parts[i];
        if (p.state != part_state::prime)
            continue;
        prime_proof how = prove(p.value);
        if (how == prime_proof::failed) {
            p.state = part_state::unsplit;
            all_proven = false;
            job.err += "brovanten-factor: " + decimal_text(n) + ": " + decimal_text(p.value) +
                       " passed Baillie-PSW but failed its primality proof\n";
        } else if (view.verbose) {
            std::fprintf(view.err, "  part %zu of %zu (%zu bits) proven prime: %s\n", i + 1,
                         parts.size(), mpz_sizeinbase(p.value, 2), prime_proof_name(how));
        }
    }
    return all_proven;
}

// With --certify: a certificate file for every prime part above 2^64
// (below, the strong tests are the proof), in place of --prove's proofs.
// A part shown composite is put back in brackets; one left without a
// certificate (none found, a stop, a file not written) is said and makes
// the number's status 1. False when any is left without.
bool certify_parts(number_job &job, factor_worker &w, const job_settings &settings,
                   const progress_view &view)
{
    w.certificates.clear();
    bool all = true;
    std::vector<factor_part> &parts = w.parts;
    for (std::size_t i = 0; i < parts.size() && !job.interrupted; ++i) {
        factor_part &p = parts[i];
        if (p.state != part_state::prime || mpz_fits_ulong_p(p.value))
            continue;
        std::string prime = decimal_text(p.value);
        ecpp_note note;
        if (view.verbose)
            note = [&view](const std::string &line) {
                std::fprintf(view.err, "    %s\n", line.c_str());
            };
        prime_certificate certificate;
        certify_verdict verdict = certify_prime(certificate, p.value, settings.cert_format,
                                                settings.seed, &w.stop, note);
        std::string why;
        if (verdict == certify_verdict::certified) {
            std::string path;
            if (write_certificate_file(path, why, settings.certificate_dir, p.value, certificate,
                                       settings.cert_format,
                                       "brovanten-factor " BROVANTEN_VERSION)) {
                w.certificates.emplace_back(prime, path);
                if (view.verbose)
                    std::fprintf(view.err, "  part %zu of %zu (%zu bits) certified: %s\n", i + 1,
                                 parts.size(), mpz_sizeinbase(p.value, 2), path.c_str());
                continue;
            }
            why = "its certificate could not be written: " + why;
        } else if (verdict == certify_verdict::composite) {
            p.state = part_state::unsplit;
            why = "passed Baillie-PSW but is composite";
        } else if (verdict == certify_verdict::stopped) {
            job.interrupted = true;
            why = "got no certificate: stopped";
        } else {
            why = "got no certificate: no discriminant of the table served";
        }
        all = false;
        job.err += "brovanten-factor: " + decimal_text(w.n) + ": " + prime + " " + why + "\n";
    }
    return all;
}

// A stop leaves the parts found last untested. Below 2^64 a test takes
// microseconds and is a proof, so those are settled; larger ones stay
// untested. Returns whether every part is prime after all.
bool settle_word_parts(std::vector<factor_part> &parts)
{
    bool all_prime = true;
    for (auto &p : parts) {
        if (p.state == part_state::unknown && mpz_fits_ulong_p(p.value))
            p.state = word_is_prime(mpz_get_ui(p.value)) ? part_state::prime : part_state::unsplit;
        all_prime = all_prime && p.state == part_state::prime;
    }
    return all_prime;
}

// job.out and job.status from the parts, as far as they got.
void write_job(number_job &job, const mpz_t n, const std::vector<factor_part> &parts,
               bool complete, const job_settings &settings, const json_run &run,
               const number_kind *verdicts)
{
    if (settings.json) {
        job.out = json_number_line(n, parts, complete, run);
    } else {
        job.out = factor_line_text(n, parts);
        if (verdicts)
            job.out += kind_line(n, *verdicts);
    }
    job.status = complete ? 0 : 1;
}

json_run json_run_of(const number_job &job, const job_settings &settings, double seconds,
                     const number_kind *verdicts, bool proved)
{
    json_run run{settings.seed, seconds, verdicts, proved};
    run.expression = token_is_expression(job.token) ? &job.token.text : nullptr;
    run.trial = settings.trial;
    run.interrupted = job.interrupted;
    return run;
}

} // namespace

void run_number_job(number_job &job, factor_worker &w, const job_settings &settings,
                    progress_view &view)
{
    job.out.clear();
    job.steps.clear();
    job.err.clear();
    job.status = 0;
    job.interrupted = false;
    if (settings.trial == 0 && plain_word_job(job, settings, view))
        return;
    std::string why;
    switch (token_value(w.n, job.token, why)) {
    case token_verdict::not_a_number:
        refuse(job, settings, "is", "not a non-negative decimal integer");
        return;
    case token_verdict::too_long:
        refuse(job, settings, "has", "more than " + std::to_string(max_input_digits) + " digits");
        return;
    case token_verdict::bad_expression:
        refuse(job, settings, "is", why);
        return;
    case token_verdict::number:
        break;
    }
    run_settings run{settings.threads, settings.cores, &w.stop, &w.checkpoint, nullptr,
                     settings.remote};
    auto start = job.started = std::chrono::steady_clock::now();
    factor_observer observer = progress_for_number(view, w.n);
    if (settings.trial != 0)
        checkpoint_forget(w.checkpoint);
    bool complete = settings.trial != 0
                        ? trial_divide(w.parts, w.n, settings.trial, observer, &w.stop)
                        : factorize(w.parts, w.n, settings.seed, settings.budget, observer, run);
    progress_number_done(view);
    // --prove may hold a number long after its split: a stop then prints
    // the parts found.
    if (settings.trial == 0 && settings.prove != nullptr)
        checkpoint_keep(w.checkpoint, w.parts);
    job.interrupted = !complete && w.stop.load();
    if (job.interrupted)
        complete = settle_word_parts(w.parts);
    bool proved = settings.prove != nullptr && !job.interrupted;
    if (proved && !prove_parts(job, w.parts, w.n, settings.prove, view))
        complete = false;
    bool certified = true;
    if (settings.certificate_dir != nullptr && !job.interrupted)
        certified = certify_parts(job, w, settings, view);
    for (const auto &p : w.parts) // a part shown composite
        complete = complete && p.state != part_state::unsplit;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    bool kind = settings.kind && !job.interrupted;
    if (kind)
        classify(w.verdicts, w.n, w.parts, complete, settings.kind_bases, w.kind_work);
    const number_kind *verdicts = kind ? &w.verdicts : nullptr;
    json_run shown = json_run_of(job, settings, took.count(), verdicts, proved);
    if (settings.certificate_dir != nullptr)
        shown.certificates = &w.certificates;
    write_job(job, w.n, w.parts, complete, settings, shown, verdicts);
    if (!certified)
        job.status = std::max(job.status, 1);
}

bool cut_short_job(number_job &cut, const number_job &job, factor_worker &w,
                   const job_settings &settings)
{
    std::vector<factor_part> parts;
    if (!checkpoint_take(w.checkpoint, parts))
        return false;
    cut.token = job.token;
    cut.err.clear();
    cut.interrupted = true;
    bool complete = settle_word_parts(parts);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - job.started;
    write_job(cut, w.n, parts, complete, settings,
              json_run_of(cut, settings, took.count(), nullptr, false), nullptr);
    parts_clear(parts);
    return true;
}
