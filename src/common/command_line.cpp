// Reading a command's words by its description, and its usage texts.
#include "common/command_line.h"

#include <algorithm>

namespace {

// Column of the summaries in `miraveld --help`.
constexpr std::size_t kSummaryColumn = 46;

// `wording` with its "{}" replaced by `word`.
std::string Worded(std::string_view wording, std::string_view word)
{
    // Only the first "{}" is replaced; a wording without one comes back unchanged, with the word
    // left out.
    std::string text(wording);
    if (std::size_t at = text.find("{}"); at != std::string::npos) text.replace(at, 2, word);
    return text;
}

// The option one of whose spellings is `word`, or null.
const OptionDescription* FindOption(const CommandLine& command, std::string_view word)
{
    // Options are tried in list order and the first match wins. Each spelling is cut at ", " and
    // compared exactly: "-o, --output" yields "-o", then "--output", and then `names` is empty.
    for (const OptionDescription& option : command.options) {
        std::string_view names = option.names;
        while (!names.empty()) {
            std::size_t comma = names.find(", ");
            if (names.substr(0, comma) == word) return &option;
            names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 2);
        }
    }
    return nullptr;
}

std::string_view Key(const OptionDescription& option)
{
    // With no ", " in `names`, find gives npos and the whole string is the key.
    return option.names.substr(0, option.names.find(", "));
}

}  // namespace

std::string ReadCommandLine(const CommandLine& command, const std::vector<std::string>& args,
                            const CommandLineReader& read)
{
    // Counts the operands handed to `read`. Once `maxOperands` have been read, a further operand
    // is refused with the extraOperand wording and never reaches `read`.
    std::size_t operands = 0;
    auto operand = [&](const std::string& word) -> std::string {
        if (operands == command.maxOperands) return Worded(command.extraOperand, word);
        ++operands;
        return read({}, word);
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        std::string problem;
        if (command.doubleDashEndsOptions && word == "--") {
            // After "--" every remaining word is an operand, even one spelled like an option. The
            // loop stops at the first mistake, and nothing after "--" is ever read as an option.
            for (++i; i < args.size() && problem.empty(); ++i) problem = operand(args[i]);
            return problem;
        }
        const OptionDescription* option = FindOption(command, word);
        // `looksLikeOption` is asked only about words that match no listed option, and it is told
        // how many operands came before the word.
        const bool unknown = !option && command.looksLikeOption && command.looksLikeOption(word, operands);
        if (!option && !unknown) {
            problem = operand(word);
        } else if (unknown && !command.unknownOptionsTakeAValue) {
            problem = Worded(command.unknownOption, word);
        } else if (option && option->optionalValue) {
            // The next word is taken as the value only when `optionalValue` accepts it. Otherwise
            // the option is read with an empty value and that word is read on the next turn.
            const bool valueGiven = i + 1 < args.size() && option->optionalValue(args[i + 1]);
            problem = read(Key(*option), valueGiven ? args[++i] : std::string());
        } else if (unknown || !option->value.empty()) {
            // A missing value is reported first: the option's own wording if it has one, else the
            // command's. An unknown option that takes a value still uses up that value before it
            // is refused.
            if (i + 1 == args.size())
                return option && !option->missingValue.empty() ? option->missingValue
                                                               : Worded(command.missingValue, word);
            const std::string& value = args[++i];
            problem = unknown ? Worded(command.unknownOption, word) : read(Key(*option), value);
        } else {
            problem = read(Key(*option), {});
            // A successful `endsReading` option stops reading with no mistake, so the words after
            // it are never checked.
            if (problem.empty() && option->endsReading) return {};
        }
        if (!problem.empty()) return problem;
    }
    return {};
}

std::string SynopsisText(const CommandLine& command, std::string_view lead)
{
    std::string head = std::string(lead) + "miraveld ";
    if (!command.name.empty()) head += std::string(command.name) + " ";
    std::string text;
    for (std::size_t i = 0; i < command.synopsis.size(); ++i) {
        // Later synopsis lines are indented by the width of the head. With lead "usage: " and name
        // "pack", that is 21 spaces, so they line up under the first argument.
        text += i == 0 ? head : std::string(head.size(), ' ');
        text += std::string(command.synopsis[i]) + "\n";
    }
    return text;
}

std::string SummaryText(const CommandLine& command, bool first)
{
    std::string text = SynopsisText(command, first ? "usage: " : "       ");
    std::size_t line = 0;
    // The first line of the summary goes beside a synopsis that leaves room.
    const std::size_t lastStart = text.find_last_of('\n', text.size() - 2) + 1;  // 0 when there is one line
    const std::size_t lastLength = text.size() - 1 - lastStart;
    // The summary's first line goes beside the synopsis only if the last synopsis line is shorter
    // than the column. A 30-character line gets its newline replaced by 16 spaces. Otherwise every
    // summary line starts on a line of its own.
    if (!command.summary.empty() && lastLength < kSummaryColumn) {
        text.pop_back();
        text.append(kSummaryColumn - lastLength, ' ');
        text += std::string(command.summary[line++]) + "\n";
    }
    for (; line < command.summary.size(); ++line)
        text += std::string(kSummaryColumn, ' ') + std::string(command.summary[line]) + "\n";
    return text;
}

std::string OptionsText(const CommandLine& command)
{
    const auto column = static_cast<std::size_t>(command.helpColumn);
    std::string text;
    for (const OptionDescription& option : command.options) {
        if (option.help.empty()) continue;
        std::string line = "  " + std::string(option.names);
        if (!option.value.empty())
            line += option.optionalValue ? " [" + std::string(option.value) + "]" : " " + std::string(option.value);
        // The option's words are padded to the help column but always keep at least one space
        // before the help. Long names therefore push only the first help line right; the lines
        // after it start at the column.
        line.resize(std::max(column, line.size() + 1), ' ');
        std::string_view help = option.help;
        // Each '\n' in the help starts a new line at the column. A trailing '\n' adds no empty
        // line.
        for (bool firstLine = true; !help.empty() || firstLine; firstLine = false) {
            std::size_t end = help.find('\n');
            text += (firstLine ? line : std::string(column, ' ')) + std::string(help.substr(0, end)) + "\n";
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        }
    }
    return text;
}

std::string CommandHelpText(const CommandLine& command)
{
    return SynopsisText(command, "usage: ") + std::string(command.about) + "\n" + OptionsText(command);
}

std::string UsageErrorText(const CommandLine& command, std::string_view problem)
{
    std::string text = "miraveld";
    if (!command.name.empty()) text += " " + std::string(command.name);
    text += ": " + std::string(problem);
    switch (command.hint) {
    case UsageHint::GlobalHelp: return text + " (see miraveld --help)\n";
    case UsageHint::OwnHelp: return text + " (see miraveld " + std::string(command.name) + " --help)\n";
    case UsageHint::Synopsis: return text + "\n" + SynopsisText(command, "usage: ");
    }
    // Reached only for a hint value outside the three enumerators.
    return text + "\n";
}
