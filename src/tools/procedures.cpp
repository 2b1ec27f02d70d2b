// `miraveld procedures [NAME]`: what each script procedure takes and returns,
// printed from the procedure list itself, so that what a script author reads
// here is what the compiler checks against.
#include "tools/tools.h"

#include "common/did_you_mean.h"
#include "script/procedures.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A parameter name column wide enough for the longest name in the list.
constexpr int kNameColumn = 16;

const char* ParamTypeWords(ParamType type)
{
    switch (type) {
    case ParamType::Integer: return "integer";
    case ParamType::Float: return "float";
    case ParamType::Text: return "string";
    case ParamType::IntTarget: return "integer variable, written";
    case ParamType::FloatTarget: return "float variable, written";
    }
    return "";
}

// The signature (optional parameters in brackets), the role, one line per
// parameter with its type, unit and whether it may be left out, and the result.
std::string DescribeProcedure(const ProcedureInfo& info)
{
    std::string text = std::string(info.name) + "(";
    for (std::size_t i = 0; i < info.params.size(); ++i) {
        if (i > 0) text += ", ";
        bool optional = static_cast<int>(i) >= info.neededParams;
        text += optional ? "[" + std::string(info.params[i].name) + "]" : info.params[i].name;
    }
    text += ")\n  " + std::string(info.role) + "\n";
    for (std::size_t i = 0; i < info.params.size(); ++i) {
        const ParamInfo& param = info.params[i];
        char name[64];
        std::snprintf(name, sizeof name, "  %-*s", kNameColumn, param.name);
        text += name;
        text += ParamTypeWords(param.type);
        if (*param.unit) text += std::string(", ") + param.unit;
        if (static_cast<int>(i) >= info.neededParams) text += ", optional";
        text += "\n";
    }
    text += "  result: " + std::string(*info.result ? info.result : "none") + "\n";
    return text;
}

}  // namespace

const CommandLine& ProceduresCommandLine()
{
    static const CommandLine command{
        .name = "procedures",
        .synopsis = {"[NAME]"},
        .summary = {"every script procedure (or the one named) with its parameters"},
        .looksLikeOption = [](std::string_view word, std::size_t) { return word.starts_with('-'); },
        .maxOperands = 1,
        .unknownOption = "takes at most one procedure name",
        .extraOperand = "takes at most one procedure name",
        .hint = UsageHint::GlobalHelp,
    };
    return command;
}

int RunProcedures(const std::vector<std::string>& args)
{
    std::string name;  // empty: all of them
    auto read = [&name](std::string_view, const std::string& value) {
        name = value;
        return std::string();
    };
    if (const std::string problem = ReadCommandLine(ProceduresCommandLine(), args, read); !problem.empty()) {
        std::fputs(UsageErrorText(ProceduresCommandLine(), problem).c_str(), stderr);
        return 2;
    }
    const std::vector<ProcedureInfo>& list = ProcedureList();
    if (args.empty()) {
        for (std::size_t i = 0; i < list.size(); ++i)
            std::printf("%s%s", i > 0 ? "\n" : "", DescribeProcedure(list[i]).c_str());
        return 0;
    }
    // Names are case-sensitive in scripts, so only the exact name is found.
    for (const ProcedureInfo& info : list) {
        if (name == info.name) {
            std::fputs(DescribeProcedure(info).c_str(), stdout);
            return 0;
        }
    }
    std::vector<std::string_view> names;
    for (const ProcedureInfo& info : list) names.push_back(info.name);
    std::string guess = DidYouMean(name, names);
    std::fprintf(stderr, "miraveld procedures: unknown procedure '%s'%s\n", name.c_str(),
                 guess.empty() ? "" : (" (did you mean " + guess + "?)").c_str());
    return 2;
}
