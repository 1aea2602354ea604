// SPDX-License-Identifier: BSD-2-Clause
#include "factor/command/options.h"

#include "factor/steps/budget.h"
#include "factor/verdicts/kind.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <getopt.h>

namespace {

// Values from 256 up cannot collide with a short option's letter, which getopt_long also returns.
enum { version_option = 256, kind_option, bases_option, json_option, effort_option,
       prove_option, trial_option, journal_option, shard_option, merge_option,
       certify_option, primo_option };

// The all-null entry ends the table, both for getopt_long and for named_option's walk.
const option long_options[] = {
    {"seed", required_argument, nullptr, 's'},
    {"threads", required_argument, nullptr, 'j'},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, version_option},
    {"kind", no_argument, nullptr, kind_option},
    {"json", no_argument, nullptr, json_option},
    {"bases", required_argument, nullptr, bases_option},
    {"effort", required_argument, nullptr, effort_option},
    {"prove", no_argument, nullptr, prove_option},
    {"trial", required_argument, nullptr, trial_option},
    {"journal", required_argument, nullptr, journal_option},
    {"shard", required_argument, nullptr, shard_option},
    {"merge", no_argument, nullptr, merge_option},
    {"certify", required_argument, nullptr, certify_option},
    {"primo", no_argument, nullptr, primo_option},
    {nullptr, 0, nullptr, 0},
};

// Decimal digits only, within an unsigned long.
bool parse_decimal(const char *text, unsigned long &value)
{
    // An empty value is refused outright.
    if (*text == '\0')
        return false;
    // Checking the digits first refuses signs and spaces that strtoul would accept. For example,
    // "-1" would otherwise wrap around to ULONG_MAX.
    for (const char *p = text; *p != '\0'; ++p)
        if (*p < '0' || *p > '9')
            return false;
    // strtoul reports overflow only through errno (ERANGE), so errno is cleared first. A value
    // past ULONG_MAX therefore fails instead of being clamped.
    errno = 0;
    value = std::strtoul(text, nullptr, 10);
    return errno == 0;
}

// The long option that argument ("--name" or "--name=value") names, in
// full: the one of that name, or the only one it is a prefix of; nullptr
// when there is none, and then matches says how many it is a prefix of.
const option *named_option(const char *argument, int &matches, std::string &possibilities)
{
    const char *name = argument + 2;
    // Only the part before '=' is compared. For "--seed=5", length is 4.
    std::size_t length = std::strcspn(name, "=");
    const option *found = nullptr;
    matches = 0;
    for (const option *o = long_options; o->name != nullptr; ++o) {
        if (std::strncmp(o->name, name, length) != 0)
            continue;
        // An exact name wins at once, even when it is also a prefix of other names.
        if (std::strlen(o->name) == length) {
            matches = 1;
            return o;
        }
        // Each prefix match is counted and recorded. For example, "--pr" matches prove and primo,
        // giving matches 2 and possibilities " '--prove' '--primo'".
        ++matches;
        found = o;
        possibilities += std::string(" '--") + o->name + "'";
    }
    return matches == 1 ? found : nullptr;
}

// What was wrong with a long option that getopt_long refused, in coreutils'
// words: getopt tells an unknown option, an ambiguous prefix and a value
// given to an option that takes none apart only in its own messages, so the
// argument is looked at again here.
std::string long_option_mistake(const char *argument)
{
    int matches = 0;
    std::string possibilities;
    const option *o = named_option(argument, matches, possibilities);
    // An option that takes no value was given one, as in "--json=1".
    if (o != nullptr && o->has_arg == no_argument && std::strchr(argument, '=') != nullptr)
        return std::string("option '--") + o->name + "' doesn't allow an argument";
    // This branch covers a prefix of two or more names, such as "--pr".
    if (o == nullptr && matches > 1)
        return std::string("option '") + argument + "' is ambiguous; possibilities:" +
               possibilities;
    return std::string("unrecognized option '") + argument + "'";
}

// An option given without the value it needs, in coreutils' words.
std::string missing_value(const char *argument, int letter)
{
    int matches = 0;
    std::string possibilities;
    // Only the "--" form is looked up by name. For the short form, the message names the letter
    // instead, as in "option requires an argument -- 's'" for a trailing "-s".
    const option *o = std::strncmp(argument, "--", 2) == 0
                          ? named_option(argument, matches, possibilities)
                          : nullptr;
    if (o != nullptr)
        return std::string("option '--") + o->name + "' requires an argument";
    return std::string("option requires an argument -- '") + static_cast<char>(letter) + "'";
}

// "K/M" with 0 <= K < M <= max_shards.
bool parse_shard(const char *text, unsigned long &index, unsigned long &count)
{
    const char *slash = std::strchr(text, '/');
    if (slash == nullptr)
        return false;
    std::string first(text, slash);
    // "2/4" passes. "4/4" fails because index must be below count, "/4" fails on its empty index,
    // and "0/0" fails because count must be at least 1.
    return parse_decimal(first.c_str(), index) && parse_decimal(slash + 1, count) &&
           count >= 1 && count <= max_shards && index < count;
}

// --merge reads journals, which carry their numbers' output: an option
// that would change the output has nothing to change.
bool merge_alone(const factor_options &o)
{
    // Each field is compared with the default that parse_factor_options sets first. verbose is
    // left out, so it alone may accompany --merge.
    return !o.seed_given && !o.json && !o.kind && o.threads == 1 && o.effort == default_effort &&
           !o.prove && o.trial == 0 && o.journal == nullptr && o.shard_count == 1 &&
           o.certificate_dir == nullptr && !o.certificate_format_given;
}

} // namespace

options_verdict parse_factor_options(factor_options &options, int argc, char **argv,
                                     std::string &message)
{
    // Every field is reset, so nothing carries over from an earlier call on the same options.
    options.verbose = false;
    options.kind = false;
    options.json = false;
    options.threads = 1;
    options.kind_bases = default_kind_base_bound;
    options.effort = default_effort;
    options.prove = false;
    options.trial = 0;
    options.seed_given = false;
    options.journal = nullptr;
    options.shard_index = 0;
    options.shard_count = 1;
    options.merge = false;
    options.certificate_dir = nullptr;
    options.cert_format = certificate_format::pari;
    options.certificate_format_given = false;
    // getopt keeps its place in globals: 0 starts afresh, so that every call
    // parses its own argv. Its own messages are off; ours go where the
    // caller's standard error is.
    optind = 0;
    opterr = 0;
    for (;;) {
        // Recording optind before the call lets the default case tell whether getopt stepped past
        // the refused argument.
        int before = optind;
        // The leading ':' makes a missing value return ':' rather than '?', so it gets its own
        // message.
        int c = getopt_long(argc, argv, ":s:j:vh", long_options, nullptr);
        switch (c) {
        case -1:
            // optind is where the arguments after the options begin, and the numbers start there.
            options.first_number = optind;
            // --kind works from the whole factorisation, and its tests of
            // N cost what factoring a large N costs.
            if (options.trial != 0 && options.kind) {
                message = "--trial cannot be used with --kind or --bases";
                return options_verdict::error;
            }
            // These combinations are checked only after every option has been read, so the order
            // of options on the command line does not matter.
            if (options.certificate_format_given && options.certificate_dir == nullptr) {
                message = "--primo needs --certify";
                return options_verdict::error;
            }
            if (options.trial != 0 && options.certificate_dir != nullptr) {
                message = "--trial cannot be used with --certify";
                return options_verdict::error;
            }
            if (options.merge && !merge_alone(options)) {
                message = "--merge takes no other option but --verbose";
                return options_verdict::error;
            }
            return options_verdict::run;
        case 's':
            if (!parse_decimal(optarg, options.seed)) {
                message = std::string("invalid seed '") + optarg + "'";
                return options_verdict::error;
            }
            options.seed_given = true;
            break;
        case 'j': {
            unsigned long threads = 0;
            // 0 is accepted here, since the range given in the message starts at 0.
            if (!parse_decimal(optarg, threads) || threads > max_threads) {
                message = std::string("invalid number of threads '") + optarg + "' (0 to " +
                          std::to_string(max_threads) + ")";
                return options_verdict::error;
            }
            options.threads = static_cast<unsigned>(threads);
            break;
        }
        case 'v':
            options.verbose = true;
            break;
        case 'h':
            return options_verdict::help;
        case version_option:
            return options_verdict::version;
        case kind_option:
            options.kind = true;
            break;
        case json_option:
            options.json = true;
            break;
        case bases_option:
            if (!parse_decimal(optarg, options.kind_bases) || options.kind_bases < 3 ||
                options.kind_bases > max_kind_bases) {
                message = std::string("invalid bound of bases '") + optarg + "' (3 to " +
                          std::to_string(max_kind_bases) + ")";
                return options_verdict::error;
            }
            // --bases implies --kind, which is why the --trial check's message names both options.
            options.kind = true;
            break;
        case effort_option: {
            unsigned long digits = 0;
            if (!parse_decimal(optarg, digits) || digits > max_effort) {
                message = std::string("invalid effort '") + optarg + "' (0 to " +
                          std::to_string(max_effort) + " digits)";
                return options_verdict::error;
            }
            options.effort = static_cast<int>(digits);
            break;
        }
        case prove_option:
            options.prove = true;
            break;
        case trial_option:
            if (!parse_decimal(optarg, options.trial) || options.trial < min_trial_bound ||
                options.trial > max_trial_bound) {
                message = std::string("invalid bound of trial division '") + optarg + "' (" +
                          std::to_string(min_trial_bound) + " to " +
                          std::to_string(max_trial_bound) + ")";
                return options_verdict::error;
            }
            break;
        case journal_option:
            // An empty path is refused, while any other text is kept as given.
            if (*optarg == '\0') {
                message = "invalid journal ''";
                return options_verdict::error;
            }
            options.journal = optarg;
            break;
        case shard_option:
            // parse_shard may already have written the index before it fails. The run stops with
            // an error either way.
            if (!parse_shard(optarg, options.shard_index, options.shard_count)) {
                message = std::string("invalid share '") + optarg + "' (K/M, 0 <= K < M <= " +
                          std::to_string(max_shards) + ")";
                return options_verdict::error;
            }
            break;
        case merge_option:
            options.merge = true;
            break;
        case certify_option:
            if (*optarg == '\0') {
                message = "invalid folder of certificates ''";
                return options_verdict::error;
            }
            options.certificate_dir = optarg;
            break;
        case primo_option:
            // Only the format is recorded here. Whether --certify was also given is checked once
            // all options are read.
            options.cert_format = certificate_format::primo;
            options.certificate_format_given = true;
            break;
        case ':':
            // argv[optind - 1] is the option that lacked its value. optopt supplies its letter for
            // the short form.
            message = missing_value(argv[optind - 1], optopt);
            return options_verdict::error;
        default: {
            // A long option: getopt has stepped over its argument. A short
            // one: optopt is its letter.
            const char *argument = argv[optind - 1];
            // Both conditions are needed, because a refused short option that ends its argument
            // also advances optind, and only a "--" argument is treated as a long one.
            bool long_one = optind > before && std::strncmp(argument, "--", 2) == 0;
            if (long_one)
                message = long_option_mistake(argument);
            else
                message = std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
            return options_verdict::error;
        }
        }
    }
}
