// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/certify.h"

#include "factor/certificate/nminus1_proof.h"

certify_verdict certify_prime(prime_certificate &certificate, const mpz_t p,
                              certificate_format format, unsigned long seed,
                              const std::atomic<bool> *stop, const ecpp_note &note)
{
    // Baillie-PSW first: no known composite passes it, and the searches
    // below would wander the whole table of discriminants on one.
    if (mpz_probab_prime_p(p, 25) == 0)
        return certify_verdict::composite;
    // Only the PARI/GP format can carry an N - 1 certificate; Primo's goes straight to the
    // elliptic-curve chain.
    if (format == certificate_format::pari) {
        certificate.kind = certificate_kind::nminus1;
        switch (nminus1_prove(certificate.nminus1, p)) {
        case nminus1_verdict::proven:
            if (note)
                note("p - 1 factors far enough: an N - 1 certificate");
            return certify_verdict::certified;
        case nminus1_verdict::composite:
            return certify_verdict::composite;
        // p - 1 did not factor far enough: fall through to the chain.
        case nminus1_verdict::out_of_reach:
            break;
        }
    }
    certificate.kind = certificate_kind::ecpp;
    // Drops whatever the N - 1 attempt left, so the certificate holds only the chain.
    certificate.nminus1 = {};
    switch (ecpp_prove(certificate.chain, p, seed, stop, note)) {
    case ecpp_verdict::proven:
        return certify_verdict::certified;
    case ecpp_verdict::composite:
        return certify_verdict::composite;
    case ecpp_verdict::stopped:
        return certify_verdict::stopped;
    case ecpp_verdict::out_of_reach:
        break;
    }
    // Reached only when ecpp_prove gives out_of_reach, after the N - 1 route, if tried, also gave
    // out.
    return certify_verdict::out_of_reach;
}
