// The command-line reader on a small command of its own: words reach the
// reader in order, the first mistake is the one reported, values are taken
// whatever they look like, and the texts are laid out from the description.
// (The binary's own texts, word for word, are held by tests/e2e.)
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLine TestCommand()
{
    return CommandLine{
        .name = "demo",
        .synopsis = {"-o FILE [--fast]", "INPUT..."},
        .summary = {"a command for the tests"},
        .about = "Does nothing.\n",
        .options = {{"-o, --output", "FILE", "where it goes\nsecond line"},
                    {"--fast", "", "quickly"},
                    {"--level", "N", "", "--level wants a number"},
                    {"--port", "PORT", "listen", {}, false,
                     [](std::string_view word) { return !word.empty() && word.front() >= '0' && word.front() <= '9'; }},
                    {"--help", "", "this text", {}, true}},
        .helpColumn = 20,
        .looksLikeOption = [](std::string_view word, std::size_t) { return word.size() > 1 && word[0] == '-'; },
        .doubleDashEndsOptions = true,
        .maxOperands = 2,
    };
}

// Reads `args`; what the reader saw, as "key=value" words, and the mistake.
std::pair<std::string, std::string> Read(const CommandLine& command, const std::vector<std::string>& args)
{
    std::string seen;
    std::string problem = ReadCommandLine(command, args, [&](std::string_view option, const std::string& value) {
        seen += (seen.empty() ? "" : " ") + std::string(option) + "=" + value;
        return value == "bad" ? std::string(option) + " refuses bad" : std::string();
    });
    return {seen, problem};
}

TEST(CommandLine, HandsWordsInOrderAndStopsAtTheFirstMistake)
{
    const CommandLine command = TestCommand();
    struct Case {
        std::vector<std::string> args;
        const char* seen;
        const char* problem;
    } cases[] = {
        {{"a", "--output", "x", "--fast", "b"}, "=a -o=x --fast= =b", ""},
        {{"-o", "--fast"}, "-o=--fast", ""},                           // a value is taken as it stands
        {{"-o"}, "", "-o needs a value"},
        {{"--level"}, "", "--level wants a number"},                   // the option's own wording
        {{"--bogus", "-o", "bad"}, "", "unknown option --bogus"},      // the first mistake wins
        {{"-o", "bad", "--bogus"}, "-o=bad", "-o refuses bad"},
        {{"-", "a", "b"}, "=- =a", "unexpected argument b"},           // "-" is an operand; at most two
        {{"--", "--fast", "-o"}, "=--fast =-o", ""},                   // "--" ends the options
        {{"--help", "--bogus"}, "--help=", ""},                        // nothing after --help is read
        {{"--port", "80", "a"}, "--port=80 =a", ""},                  // an optional value, given
        {{"--port", "a", "--port"}, "--port= =a --port=", ""},        // and left out
    };
    for (const Case& c : cases) {
        auto [seen, problem] = Read(command, c.args);
        EXPECT_EQ(seen, c.seen) << c.args.front();
        EXPECT_EQ(problem, c.problem) << c.args.front();
    }

    CommandLine valued = command;
    valued.unknownOptionsTakeAValue = true;
    EXPECT_EQ(Read(valued, {"--bogus"}).second, "--bogus needs a value");
    EXPECT_EQ(Read(valued, {"--bogus", "1"}).second, "unknown option --bogus");
}

TEST(CommandLine, LaysOutItsTextsFromTheDescription)
{
    CommandLine command = TestCommand();
    // The summary goes beside the synopsis's last line where it has room,
    // else below it.
    EXPECT_EQ(SummaryText(command, false),
              "       miraveld demo -o FILE [--fast]\n"
              "                     INPUT...                 a command for the tests\n");
    command.synopsis[1] = "INPUT... [A LONG TAIL OF WORDS]";
    EXPECT_EQ(SummaryText(command, false),
              "       miraveld demo -o FILE [--fast]\n"
              "                     INPUT... [A LONG TAIL OF WORDS]\n"
              "                                              a command for the tests\n");
    command.synopsis = {"[NAME]"};
    EXPECT_EQ(SummaryText(command, true),
              "usage: miraveld demo [NAME]                   a command for the tests\n");
    EXPECT_EQ(CommandHelpText(command),
              "usage: miraveld demo [NAME]\n"
              "Does nothing.\n"
              "\n"
              "  -o, --output FILE where it goes\n"
              "                    second line\n"
              "  --fast            quickly\n"
              "  --port [PORT]     listen\n"
              "  --help            this text\n");
    EXPECT_EQ(UsageErrorText(command, "oops"), "miraveld demo: oops\nusage: miraveld demo [NAME]\n");
    command.hint = UsageHint::OwnHelp;
    EXPECT_EQ(UsageErrorText(command, "oops"), "miraveld demo: oops (see miraveld demo --help)\n");
    command.name = "";
    command.hint = UsageHint::GlobalHelp;
    EXPECT_EQ(UsageErrorText(command, "oops"), "miraveld: oops (see miraveld --help)\n");
}

TEST(CommandLine, ParseNumberTakesTheWholeTextOrNothing)
{
    int whole = 7;
    for (const char* text : {"", "+5", " 5", "5 ", "5x", "1e3", "0x10", "99999999999"}) {
        EXPECT_FALSE(ParseNumber(text, whole)) << text;
        EXPECT_EQ(whole, 7) << text;
    }
    EXPECT_TRUE(ParseNumber("-12", whole));
    EXPECT_EQ(whole, -12);
    double real = 0.0;
    EXPECT_TRUE(ParseNumber("12.5", real));
    EXPECT_EQ(real, 12.5);
    EXPECT_TRUE(ParseNumber("1e3", real));
    EXPECT_EQ(real, 1000.0);
    EXPECT_FALSE(ParseNumber("12,5", real));
    float frame = 0.0f;
    EXPECT_TRUE(ParseNumber(".5", frame));
    EXPECT_EQ(frame, 0.5f);
}

}  // namespace
