// SPDX-License-Identifier: BSD-2-Clause
// The certificate files of one number's primes: each prime, in decimal,
// with the path of its file.
#pragma once

#include <string>
#include <utility>
#include <vector>

using certificate_files = std::vector<std::pair<std::string, std::string>>;
