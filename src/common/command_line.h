// The command line of the miraveld binary: each command (the player, check,
// pack, ...) describes its words once, in a CommandLine record, and that
// description both reads its arguments and makes its usage texts (its
// synopsis in `miraveld --help`, its options list, the usage shown with a
// mistake). Reading hands every option and operand, in the order given, to
// the command's own reader, which checks the value and fills the command's
// options record; the first mistake met is the one reported. The texts of
// the mistakes are the commands' own and stay as users know them, so each
// command says how it tells options from operands and words its mistakes.
#pragma once

#include <charconv>
#include <cstdlib>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

struct OptionDescription {
    std::string_view names = {};  // every spelling, ", " between ("-o, --output"); the first is the option's key
    std::string_view value = {};  // the value's placeholder ("FILE"); empty for an option that takes none
    std::string help = {};        // its lines in the options list, '\n' between; empty: not listed
    std::string missingValue = {};  // the mistake without a value, where not the command's own wording
    bool endsReading = false;       // nothing after it is read (a command's own --help)
    // A value that may be left out: the next word is the value when this
    // says so, otherwise the option is read with an empty value. `value`
    // is shown in brackets.
    bool (*optionalValue)(std::string_view word) = nullptr;
};

// What follows a mistake's line.
enum class UsageHint {
    GlobalHelp,  // " (see miraveld --help)" on the same line
    OwnHelp,     // " (see miraveld NAME --help)"
    Synopsis,    // the command's usage lines
};

struct CommandLine {
    std::string_view name = {};                   // "pack"; empty for the player
    std::vector<std::string_view> synopsis = {};  // the argument lines after "miraveld NAME"
    std::vector<std::string_view> summary = {};   // what it does, in `miraveld --help`
    std::string_view about = {};                  // the paragraph of its own --help
    std::vector<OptionDescription> options = {};
    int helpColumn = 25;  // where the help of an option starts in the options list
    // A word that is no option of the list but is taken for one (and
    // refused), given how many operands came before it.
    bool (*looksLikeOption)(std::string_view word, std::size_t operandsBefore) = nullptr;
    bool doubleDashEndsOptions = false;     // "--": every later word is an operand
    bool unknownOptionsTakeAValue = false;  // an unknown option is refused after its value
    std::size_t maxOperands = std::numeric_limits<std::size_t>::max();
    // The mistakes' wording; "{}" stands for the word.
    std::string_view missingValue = "{} needs a value";
    std::string_view unknownOption = "unknown option {}";
    std::string_view extraOperand = "unexpected argument {}";
    UsageHint hint = UsageHint::Synopsis;
};

// Takes one option (its first spelling and its value, empty for an option
// without one) or, with an empty `option`, one operand. Returns the
// mistake, or empty.
using CommandLineReader = std::function<std::string(std::string_view option, const std::string& value)>;

// Reads `args` by `command`, handing each word to `read`; the first mistake,
// or empty.
std::string ReadCommandLine(const CommandLine& command, const std::vector<std::string>& args,
                            const CommandLineReader& read);

// The command's synopsis: `lead` ("usage: " or indentation), "miraveld NAME"
// and its lines, later lines under the first argument.
std::string SynopsisText(const CommandLine& command, std::string_view lead);

// The synopsis as `miraveld --help` lists it, with the summary beside it.
std::string SummaryText(const CommandLine& command, bool first);

// The options that have help, one per line, their help at the help column.
std::string OptionsText(const CommandLine& command);

// The command's own --help: synopsis, about paragraph, options.
std::string CommandHelpText(const CommandLine& command);

// What a mistake prints on standard error (exit code 2): "miraveld NAME:
// PROBLEM" and the command's hint.
std::string UsageErrorText(const CommandLine& command, std::string_view problem);

// The one number reader of the command line: the whole of `text` as a
// number of type T (decimal, '-' allowed, no '+' or spaces). False, with
// `value` unchanged, for anything else.
template <typename T>
bool ParseNumber(std::string_view text, T& value)
{
    if (text.empty()) return false;
    T parsed{};
#ifndef __cpp_lib_to_chars
    // The browser build's C++ library reads only integers with from_chars;
    // there strtod reads a number written as from_chars would take it (no
    // sign '+', spaces or hexadecimal). Its locale is always "C".
    if constexpr (std::is_floating_point_v<T>) {
        if (text.find_first_of("+xX \t\n") != std::string_view::npos) return false;
        const std::string copy(text);
        char* end = nullptr;
        parsed = static_cast<T>(std::strtod(copy.c_str(), &end));
        if (end != copy.c_str() + copy.size()) return false;
    } else
#endif
    {
        const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    }
    value = parsed;
    return true;
}
