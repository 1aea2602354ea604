// SPDX-License-Identifier: BSD-2-Clause
#include "factor/steps/budget.h"

factor_budget budget_for_effort(int effort)
{
    // Starts from the defaults, so effort 25 (default_effort) gives exactly default_budget.
    factor_budget budget = default_budget;
    budget.ecm_digits = effort;
    // At zero, p - 1, p + 1 and the sieve also turn off, beside the curves.
    if (effort == 0) {
        budget.pm1_b1 = 0;
        budget.pp1_b1 = 0;
        budget.sieve_digits = 0;
    }
    return budget;
}
