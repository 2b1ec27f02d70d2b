// `miraveld procedures` and docs/procedures.md against the procedure list:
// what an author reads is what the compiler checks against.
#include "script/procedures.h"
#include "support/log_capture.h"
#include "support/run_binary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These are the type words that the tool's output and the reference table must both use. The "?"
// is reached only for a value outside the enum's five cases.
const char* TypeWords(ParamType type)
{
    switch (type) {
    case ParamType::Integer: return "integer";
    case ParamType::Float: return "float";
    case ParamType::Text: return "string";
    case ParamType::IntTarget: return "integer variable, written";
    case ParamType::FloatTarget: return "float variable, written";
    }
    return "?";
}

// Parameters from index `neededParams` on are optional. For example, with `neededParams` 1 and
// three parameters, indices 1 and 2 are optional.
bool Optional(const ProcedureInfo& info, std::size_t i) { return static_cast<int>(i) >= info.neededParams; }

// The call as the tool and the reference write it: optional parameters in brackets.
std::string Signature(const ProcedureInfo& info)
{
    // For example, `Foo` with parameters `a` and `b` and `neededParams` 1 gives "Foo(a, [b])".
    std::string text = std::string(info.name) + "(";
    for (std::size_t i = 0; i < info.params.size(); ++i) {
        if (i > 0) text += ", ";
        text += Optional(info, i) ? "[" + std::string(info.params[i].name) + "]" : info.params[i].name;
    }
    return text + ")";
}

// An empty result string is shown as "none".
std::string Result(const ProcedureInfo& info) { return *info.result ? info.result : "none"; }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // `getline` drops each '\n', so a final newline adds no empty line, while a '\r' would stay on
    // its line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Trimmed(const std::string& text)
{
    // Only spaces are trimmed. A string that is empty or all spaces gives an empty string.
    std::size_t from = text.find_first_not_of(' ');
    std::size_t to = text.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : text.substr(from, to + 1 - from);
}

// One entry's block of the tool's output, checked line by line.
void ExpectEntry(const ProcedureInfo& info, const std::vector<std::string>& lines)
{
    SCOPED_TRACE(info.name);
    // An entry's block is the signature, the role, one line per parameter, and the result. A
    // failed count returns from this helper only, and the caller goes on with the next entry.
    ASSERT_EQ(lines.size(), info.params.size() + 3);
    EXPECT_EQ(lines[0], Signature(info));
    EXPECT_EQ(lines[1], std::string("  ") + info.role);
    for (std::size_t i = 0; i < info.params.size(); ++i) {
        const ParamInfo& param = info.params[i];
        std::string facts = TypeWords(param.type);
        if (*param.unit) facts += std::string(", ") + param.unit;
        if (Optional(info, i)) facts += ", optional";
        std::string line = lines[2 + i];
        // `rfind(..., 0) == 0` is a starts-with test. The space after the name stops one
        // parameter's name from matching a longer one. The padding after the name may be of any
        // width, because the rest is trimmed before it is compared.
        EXPECT_EQ(line.rfind(std::string("  ") + param.name + " ", 0), 0u) << line;
        EXPECT_EQ(Trimmed(line.substr(2 + std::string(param.name).size())), facts) << line;
    }
    EXPECT_EQ(lines.back(), "  result: " + Result(info));
}

TEST(Procedures, ListsEveryEntryOfTheTableInOrder)
{
    const std::vector<ProcedureInfo>& list = ProcedureList();
    RunResult r = RunMiraveld("procedures");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Entries are separated by one empty line.
    std::vector<std::vector<std::string>> blocks(1);
    for (const std::string& line : Lines(r.out)) {
        if (line.empty()) {
            blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
    }
    ASSERT_EQ(blocks.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) ExpectEntry(list[i], blocks[i]);
}

TEST(Procedures, PrintsOneEntryByItsExactName)
{
    for (const ProcedureInfo& info : ProcedureList()) {
        // Each procedure name gets its own run of the tool.
        RunResult r = RunMiraveld(std::string("procedures ") + info.name);
        ASSERT_EQ(r.exitCode, 0) << info.name << r.err;
        ExpectEntry(info, Lines(r.out));
    }
}

TEST(Procedures, UnknownNamesExitTwoWithAGuess)
{
    // Names differing by case, by one letter or by several letters each get a guess, and a name
    // too far from any gets none. Two names and an option are refused with the same usage error.
    // Every case must exit 2 and print nothing on stdout.
    struct {
        const char* args;
        const char* err;
    } cases[] = {
        {"clear", "miraveld procedures: unknown procedure 'clear' (did you mean Clear?)\n"},
        {"SceneLod", "miraveld procedures: unknown procedure 'SceneLod' (did you mean SceneLoad?)\n"},
        {"psystemrendr", "miraveld procedures: unknown procedure 'psystemrendr' (did you mean PSystemRender?)\n"},
        {"Explode", "miraveld procedures: unknown procedure 'Explode'\n"},
        {"Clear Flush", "miraveld procedures: takes at most one procedure name (see miraveld --help)\n"},
        {"--all", "miraveld procedures: takes at most one procedure name (see miraveld --help)\n"},
    };
    for (const auto& c : cases) {
        RunResult r = RunMiraveld(std::string("procedures ") + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    RunResult r = RunMiraveld("--help");
    EXPECT_NE(r.out.find("miraveld procedures [NAME]"), std::string::npos);
    EXPECT_NE(r.out.find("check [--werror]"), std::string::npos);
}

// One entry of the reference: what follows its "### NAME" heading.
struct DocEntry {
    std::string name;
    std::vector<std::string> lines;
};

std::vector<DocEntry> ReferenceEntries()
{
    std::vector<DocEntry> entries;
    // A "### " heading starts an entry. A "## " heading starts a nameless one that takes up the
    // lines after it and is dropped at the end. Lines before the first heading are skipped.
    for (const std::string& line : Lines(ReadFileText(std::string(MIRAVELD_SOURCE_DIR) + "/docs/procedures.md"))) {
        if (line.rfind("### ", 0) == 0) {
            entries.push_back({line.substr(4), {}});
        } else if (line.rfind("## ", 0) == 0) {
            entries.push_back({"", {}});  // a section heading ends the entry before it
        } else if (!entries.empty()) {
            entries.back().lines.push_back(line);
        }
    }
    std::erase_if(entries, [](const DocEntry& e) { return e.name.empty(); });
    return entries;
}

// Every entry of the table is in the reference, in order, with its call,
// each parameter's name, type, unit and optionality, its result, a
// description and an example.
TEST(Procedures, TheReferenceDocumentsEveryEntry)
{
    const std::vector<ProcedureInfo>& list = ProcedureList();
    std::vector<DocEntry> entries = ReferenceEntries();
    // The counts are checked first, so the indexing below stays in range.
    ASSERT_EQ(entries.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ProcedureInfo& info = list[i];
        const DocEntry& entry = entries[i];
        SCOPED_TRACE(info.name);
        ASSERT_EQ(entry.name, info.name);
        std::vector<std::string> lines;
        for (const std::string& line : entry.lines)
            if (!line.empty()) lines.push_back(line);
        // After blank lines are removed, at least four lines must remain: the signature, and then
        // the result, a description and an example.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "`" + Signature(info) + "`");

        // The parameter table's rows, after its header and rule.
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : lines) {
            // Only lines starting with "| " count as rows. A rule line such as "|---|" lacks the
            // space and is skipped, so the rows are the header and one per parameter.
            if (line.rfind("| ", 0) != 0) continue;
            std::vector<std::string> cells;
            // `substr(1)` drops the first bar, and `getline` splits on the rest. For example, "| x
            // | integer | ms | optional |" gives the four cells "x", "integer", "ms" and
            // "optional", with no cell after the last bar.
            std::istringstream in(line.substr(1));
            for (std::string cell; std::getline(in, cell, '|');) cells.push_back(Trimmed(cell));
            rows.push_back(cells);
        }
        if (info.params.empty()) {
            EXPECT_EQ(lines[1], "No parameters.");
            EXPECT_TRUE(rows.empty());
        } else {
            ASSERT_EQ(rows.size(), info.params.size() + 1);
            EXPECT_EQ(rows[0], (std::vector<std::string>{"parameter", "type", "unit", ""}));
            for (std::size_t p = 0; p < info.params.size(); ++p) {
                const ParamInfo& param = info.params[p];
                EXPECT_EQ(rows[p + 1], (std::vector<std::string>{param.name, TypeWords(param.type), param.unit,
                                                                 Optional(info, p) ? "optional" : ""}));
            }
        }
        // The result line must appear exactly as written. From it to the end there must be at
        // least three lines: the result, a description and the example.
        auto result = std::find(lines.begin(), lines.end(), "Result: " + Result(info) + ".");
        ASSERT_NE(result, lines.end());
        ASSERT_GE(lines.end() - result, 3) << "a description and an example follow the result";
        // The last non-blank line must be the example, and it must call this procedure.
        EXPECT_EQ(lines.back().rfind("Example: `", 0), 0u) << lines.back();
        EXPECT_NE(lines.back().find(std::string(info.name) + "("), std::string::npos) << lines.back();
    }
}

}  // namespace
