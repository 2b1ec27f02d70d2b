// `miraveld procedures [NAME]`: what each script procedure takes and returns,
// printed from the procedure list itself, so that what a script author reads
// here is what the compiler checks against.
#include "tools/tools.h"

#include "script/procedures.h"

#include <algorithm>
#include <cctype>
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

std::string DidYouMean(std::string_view word, const std::vector<std::string_view>& names)
{
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    // Edit distance without regard to case ("clear" is a typo of "Clear"),
    // two neighbours swapped counting as one slip ("chekc" of "check").
    auto distance = [](const std::string& a, const std::string& b) {
        std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
        for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
        for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            for (std::size_t j = 1; j <= b.size(); ++j) {
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
        return d[a.size()][b.size()];
    };
    const std::string typed = lower(word);
    // Up to one slip in four characters, at least one, is a likely typo.
    const std::size_t limit = std::max<std::size_t>(1, typed.size() / 4);
    std::string best;
    std::size_t bestDistance = limit + 1;
    for (std::string_view name : names) {
        std::size_t d = distance(typed, lower(name));
        if (d < bestDistance) {
            best = name;
            bestDistance = d;
        }
    }
    return best;
}

int RunProcedures(const std::vector<std::string>& args)
{
    if (args.size() > 1 || (!args.empty() && args[0].rfind("-", 0) == 0)) {
        std::fprintf(stderr, "miraveld procedures: takes at most one procedure name (see miraveld --help)\n");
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
        if (args[0] == info.name) {
            std::fputs(DescribeProcedure(info).c_str(), stdout);
            return 0;
        }
    }
    std::vector<std::string_view> names;
    for (const ProcedureInfo& info : list) names.push_back(info.name);
    std::string guess = DidYouMean(args[0], names);
    std::fprintf(stderr, "miraveld procedures: unknown procedure '%s'%s\n", args[0].c_str(),
                 guess.empty() ? "" : (" (did you mean " + guess + "?)").c_str());
    return 2;
}
