// SPDX-License-Identifier: BSD-2-Clause
#include "factor/mpi/messages.h"

// The order of these eight fields is the format on the wire: token_read reads the same fields in
// the same order, so a field added to one must go in at the same place in the other.
void token_write(byte_writer &w, const input_token &t)
{
    w.text(t.shown);
    w.u64(t.length);
    w.text(t.digits);
    w.u64(t.digit_count);
    w.u8(t.has_digit);
    w.u8(t.well_formed);
    w.text(t.text);
    w.u8(t.has_operator);
}

void token_read(byte_reader &r, input_token &t)
{
    t.shown = r.text();
    t.length = static_cast<std::size_t>(r.u64());
    t.digits = r.text();
    t.digit_count = static_cast<std::size_t>(r.u64());
    t.has_digit = r.u8() != 0;
    t.well_formed = r.u8() != 0;
    t.text = r.text();
    t.has_operator = r.u8() != 0;
}
