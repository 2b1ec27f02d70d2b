// The one-pass script compiler. It reads script.txt line by line: `.init`
// statements run at once, `.code` statements become timed calls. Every error
// stops compilation at its line; the report names the place of the check in
// this file and the script line, and also goes to standard error in the usual
// compiler form. A line that compiles but looks wrong when held against the
// procedure list (its parameter counts and types) gets a warning on standard
// error; stored scripts rely on the lenient compiler, so nothing is refused.
#include "script/compiler.h"

#include "common/did_you_mean.h"
#include "common/log.h"
#include "datalib/datalib.h"
#include "script/procedures.h"
#include "script/show.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Names and strings are at most 127 characters because the whole statement is.
constexpr std::size_t kMaxLine = 127;
const char* const kPartNames[] = {"init", "code", "end"};
constexpr int kPartInit = 0, kPartCode = 1, kPartEnd = 2, kPartUnknown = -1;

// Bytes are compared as signed values: everything below 0x21 and from 0x80 up
// counts as whitespace.
bool IsBlank(char c) { return static_cast<signed char>(c) < 0x21; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Sends one report: to the log in the engine's form, to standard error in the
// usual compiler form, and into the compiler's state for callers.
void Report(Show& show, int sourceLine, const std::string& message)
{
    Log() << "ERROR : script:" << sourceLine << " at line " << show.compiler.lineNumber << message;
    std::string plain = message;
    std::size_t from = plain.find_first_not_of(" :");
    plain = from == std::string::npos ? std::string() : plain.substr(from);
    while (!plain.empty() && (plain.back() == '\n' || plain.back() == ' ')) plain.pop_back();
    show.compiler.lastError = plain;
    show.compiler.lastErrorLine = show.compiler.lineNumber;
    std::fprintf(stderr, "script.txt:%d: %s\n", show.compiler.lineNumber, plain.c_str());
}
#define REPORT(message) Report(show, __LINE__, message)

// A name that is no procedure: the report, then on the next line of standard
// error the procedure it most likely mistypes, if one is close (names are
// case-sensitive, so "clear" is a slip of "Clear").
void ReportUnknownProcedure(Show& show, int sourceLine, const std::string& message, const std::string& name)
{
    Report(show, sourceLine, message);
    std::vector<std::string_view> names;
    for (const Procedure& proc : show.script.procedures) names.push_back(proc.name);
    std::string guess = DidYouMean(name, names);
    if (!guess.empty()) std::fprintf(stderr, "script.txt:%d: did you mean %s?\n", show.compiler.lineNumber, guess.c_str());
}
#define REPORT_UNKNOWN_PROCEDURE(message, name) ReportUnknownProcedure(show, __LINE__, message, name)

// Sends one warning to standard error and into the compiler's state, never
// to the log: the log carries only the engine's own texts.
void Warn(Show& show, const std::string& message)
{
    show.compiler.warnings.push_back(CompilerWarning{show.compiler.lineNumber, message});
    if (show.compiler.parseOnly) return;
    std::fprintf(stderr, "script.txt:%d: warning: %s\n", show.compiler.lineNumber, message.c_str());
}

// What the script wrote for one parameter, for the warnings.
struct GivenParam {
    enum class Kind { Integer, Float, Text, Variable } kind = Kind::Integer;
    std::int32_t variableKind = 0;  // for a variable: the index of its declaring procedure
    std::string text;               // as written
};

// Where a parameter's cell lives: `.init` cells are released after the call,
// `.code` cells are kept with the call for the whole show.
struct CellStore {
    explicit CellStore(ScriptTables& tables) : script(tables) {}
    ScriptTables& script;
    bool keep = false;
    std::vector<std::unique_ptr<std::byte[]>> temporary;

    void* Temporary(const void* bytes, std::size_t size)
    {
        temporary.push_back(std::make_unique<std::byte[]>(kCellSize));
        std::memcpy(temporary.back().get(), bytes, size);
        return temporary.back().get();
    }
    void* Int(std::int32_t v) { return keep ? NewIntCell(script, v) : Temporary(&v, sizeof v); }
    void* Float(float v) { return keep ? NewFloatCell(script, v) : Temporary(&v, sizeof v); }
    void* String(const std::string& text)
    {
        return keep ? NewStringCell(script, text) : Temporary(text.c_str(), text.size() + 1);
    }
};

// One statement line and the parsers that walk it.
struct LineParser {
    explicit LineParser(Show& compiled) : show(compiled) {}
    Show& show;
    std::string text;
    std::size_t pos = 0;
    std::string echo;

    char Peek() const { return pos < text.size() ? text[pos] : '\0'; }
    bool AtEnd() const { return pos >= text.size(); }
    std::string Rest() const { return pos < text.size() ? text.substr(pos) : std::string(); }
    std::size_t Remaining() const { return text.size() - std::min(pos, text.size()); }
    void SkipBlanks()
    {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
    }
    // The character as the error messages quote it (nothing at the line end).
    std::string Quoted() const { return AtEnd() ? std::string() : std::string(1, text[pos]); }

    // Reads a run of letters (names and strings fit the 127-character line).
    std::string ReadName()
    {
        std::size_t start = pos;
        while (pos < text.size() && IsLetter(text[pos])) ++pos;
        return text.substr(start, pos - start);
    }

    // A term of a time expression: an unsigned integer, BEGIN, END or an int variable.
    bool Term(std::int32_t& value)
    {
        SkipBlanks();
        if (IsDigit(Peek())) {
            std::uint32_t v = 0;
            while (IsDigit(Peek())) v = v * 10u + static_cast<std::uint32_t>(text[pos++] - '0');
            value = static_cast<std::int32_t>(v);
            return true;
        }
        std::string name = ReadName();
        if (name.empty()) {
            REPORT(" : Expecting Variable or Integer value but found '" + Rest() + "'\n");
            return false;
        }
        if (name == "BEGIN") {
            value = show.compiler.lastBegin;
            return true;
        }
        if (name == "END") {
            value = show.compiler.lastEnd;
            return true;
        }
        int index = FindVariable(show.script, name);
        if (index < 0) {
            REPORT(": Unknow variable '" + name + "'\n");
            return false;
        }
        const ScriptVar& var = *show.script.variables[index];
        if (var.kind != 0) {
            REPORT(": Wrong variable type : " + std::to_string(var.kind) + "\n");
            return false;
        }
        value = *static_cast<const std::int32_t*>(var.storage);
        return true;
    }

    // Further terms after a first value, each after '+' or '-', left to right
    // in wrapping 32-bit arithmetic.
    bool MoreTerms(std::int32_t& value)
    {
        for (;;) {
            SkipBlanks();
            char op = Peek();
            if (op != '+' && op != '-') return true;
            ++pos;
            std::int32_t term;
            if (!Term(term)) return false;
            auto a = static_cast<std::uint32_t>(value), b = static_cast<std::uint32_t>(term);
            value = static_cast<std::int32_t>(op == '+' ? a + b : a - b);
        }
    }

    bool TimeExpression(std::int32_t& value) { return Term(value) && MoreTerms(value); }

    enum class Param { Read, NotRecognised, Failed };

    // One parameter, classified by its first characters.
    Param OneParam(void*& slot, CellStore& cells, GivenParam& given)
    {
        char c = Peek();
        if (c == '-' || IsDigit(c)) {
            std::size_t j = pos + (c == '-' ? 1 : 0);
            std::size_t digits = 0;
            while (j + digits < text.size() && IsDigit(text[j + digits])) ++digits;
            if (digits == 0) return Param::NotRecognised;
            std::size_t after = j + digits;
            if (after < text.size() && text[after] == '.') {
                if (after + 1 >= text.size() || !IsDigit(text[after + 1])) return Param::NotRecognised;
                std::size_t end = after + 1;
                while (end < text.size() && IsDigit(text[end])) ++end;
                std::string literal = text.substr(pos, end - pos);
                float v = std::strtof(literal.c_str(), nullptr);
                slot = cells.Float(v);
                given.kind = GivenParam::Kind::Float;
                echo += literal;
                pos = end;
                return Param::Read;
            }
            std::string literal = text.substr(pos, after - pos);
            long long v = std::strtoll(literal.c_str(), nullptr, 10);
            if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
            if (v < std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
            slot = cells.Int(static_cast<std::int32_t>(v));
            given.kind = GivenParam::Kind::Integer;
            echo += literal;
            pos = after;
            return Param::Read;
        }
        if (c == '"') {
            std::size_t close = text.find('"', pos + 1);
            if (close == std::string::npos) {
                REPORT(" : Unexpected end of line \n");
                return Param::Failed;
            }
            std::string value = text.substr(pos + 1, close - pos - 1);
            slot = cells.String(value);
            given.kind = GivenParam::Kind::Text;
            echo += "\"" + value + "\"";
            pos = close + 1;
            return Param::Read;
        }
        if (IsLetter(c)) {
            std::string name = ReadName();
            if (name == "BEGIN" || name == "END") {
                std::int32_t value = name == "BEGIN" ? show.compiler.lastBegin : show.compiler.lastEnd;
                if (!MoreTerms(value)) return Param::Failed;
                slot = cells.Int(value);
                given.kind = GivenParam::Kind::Integer;
                echo += std::to_string(value);
                return Param::Read;
            }
            int index = FindVariable(show.script, name);
            if (index < 0) {
                REPORT(" : unknow variable '" + name + "'\n");
                return Param::Failed;
            }
            slot = show.script.variables[index]->storage;
            given.kind = GivenParam::Kind::Variable;
            given.variableKind = show.script.variables[index]->kind;
            echo += name;
            return Param::Read;
        }
        return Param::NotRecognised;
    }

    // '(' parameters ')': the ')' is left in the line for a call's order.
    // `given` receives what was written for each parameter.
    bool ParamList(ParamBlock& block, std::int32_t& count, CellStore& cells, std::vector<GivenParam>& given)
    {
        SkipBlanks();
        if (Peek() != '(') {
            REPORT(" : Expecting ( but found '" + Quoted() + "'\n");
            return false;
        }
        ++pos;
        echo += "(";
        std::size_t before = std::numeric_limits<std::size_t>::max();
        for (;;) {
            SkipBlanks();
            if (AtEnd() || Peek() == ')' || Remaining() >= before) break;
            before = Remaining();
            if (count > 0) echo += ",";
            void* slot = nullptr;
            GivenParam param;
            std::size_t from = pos;
            Param result = OneParam(slot, cells, param);
            if (result == Param::Failed) return false;
            if (result == Param::Read) {
                if (count >= kMaxParams) {
                    REPORT(" : Too many parameters (at most 24)\n");
                    return false;
                }
                block[count++] = slot;
                std::size_t to = pos;
                while (to > from && IsBlank(text[to - 1])) --to;
                param.text = text.substr(from, to - from);
                given.push_back(std::move(param));
            }
            SkipBlanks();
            if (Peek() == ',') {
                ++pos;
                SkipBlanks();
                if (result != Param::Read || Peek() == ')') {
                    REPORT(" : Missing parameter \n");
                    return false;
                }
            }
        }
        if (Peek() == ')') {
            echo += ")";
            return true;
        }
        if (AtEnd()) {
            REPORT(" : Unexpected end of line \n");
            return false;
        }
        REPORT(" : Syntax error '" + Rest() + "'\n");
        return false;
    }
};

// A call with fewer parameters than its procedure needs would read a null
// slot; so would a needed parameter naming a variable that holds nothing
// (declared with a procedure that returns no cell).
bool EnoughParams(Show& show, const Procedure& proc, const ParamBlock& block, std::int32_t count)
{
    if (count < proc.minParams) {
        REPORT(std::string(" : Procedure '") + proc.name + "' needs " + std::to_string(proc.minParams) +
               " parameters but got " + std::to_string(count) + "\n");
        return false;
    }
    for (int i = 0; i < proc.minParams; ++i) {
        if (!block[i]) {
            REPORT(std::string(" : Parameter ") + std::to_string(i + 1) + " of '" + proc.name +
                   "' is a variable without a value\n");
            return false;
        }
    }
    return true;
}

// The list entry of a registered procedure, or null for one the list does not
// hold (tests register procedures of their own after the listed ones). Only
// the list decides the warnings, bound or not.
const ProcedureInfo* ListedInfo(Show& show, std::int32_t index)
{
    const std::vector<ProcedureInfo>& list = ProcedureList();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    const ProcedureInfo& info = list[static_cast<std::size_t>(index)];
    return std::string_view(info.name) == show.script.procedures[static_cast<std::size_t>(index)].name ? &info : nullptr;
}

// What a given parameter holds, as the procedures read cells.
enum class Holds { Integer, Float, Text, NoValue, Unknown };

Holds WhatItHolds(Show& show, const GivenParam& given)
{
    switch (given.kind) {
    case GivenParam::Kind::Integer: return Holds::Integer;
    case GivenParam::Kind::Float: return Holds::Float;
    case GivenParam::Kind::Text: return Holds::Text;
    case GivenParam::Kind::Variable: break;
    }
    if (given.variableKind == 1) return Holds::Float;  // declared with float
    const ProcedureInfo* declaredBy = ListedInfo(show, given.variableKind);
    if (!declaredBy) return Holds::Unknown;
    return *declaredBy->result ? Holds::Integer : Holds::NoValue;  // int and every handle are integers
}

const char* Wanted(ParamType type)
{
    switch (type) {
    case ParamType::Integer: return "an integer";
    case ParamType::Float: return "a float";
    case ParamType::Text: return "a string";
    case ParamType::IntTarget: return "an integer variable to write to";
    case ParamType::FloatTarget: return "a float variable to write to";
    }
    return "";
}

bool Suits(ParamType type, const GivenParam& given, Holds holds)
{
    bool variable = given.kind == GivenParam::Kind::Variable;
    switch (type) {
    case ParamType::Integer: return holds == Holds::Integer;
    case ParamType::Float: return holds == Holds::Float;
    case ParamType::Text: return holds == Holds::Text;
    case ParamType::IntTarget: return variable && holds == Holds::Integer;
    case ParamType::FloatTarget: return variable && holds == Holds::Float;
    }
    return true;
}

// Holds the parameters a statement was given against its procedure's entry
// in the procedure list: more than it reads, or one of a type it does not
// read, compiles as it always did and is warned about.
void WarnAboutParams(Show& show, std::int32_t index, const std::vector<GivenParam>& given)
{
    const ProcedureInfo* info = ListedInfo(show, index);
    if (!info) return;
    const std::string name = std::string("'") + info->name + "'";
    const std::size_t takes = info->params.size();
    if (given.size() > takes) {
        Warn(show, name + " takes " + std::to_string(takes) + (takes == 1 ? " parameter, " : " parameters, ") +
             std::to_string(given.size()) + " given (the rest are ignored)");
    }
    for (std::size_t i = 0; i < given.size() && i < takes; ++i) {
        const ParamInfo& param = info->params[i];
        Holds holds = WhatItHolds(show, given[i]);
        if (holds == Holds::Unknown || Suits(param.type, given[i], holds)) continue;
        std::string message = name + " parameter " + std::to_string(i + 1) + " (" + param.name + ") takes " +
                              Wanted(param.type) + ", " + given[i].text + " is given";
        if (holds == Holds::NoValue) {
            message += " (a variable without a value)";
        } else if (given[i].kind == GivenParam::Kind::Variable) {
            message += holds == Holds::Float ? " (a float variable)" : " (an integer variable)";
        } else if (param.type == ParamType::IntTarget || param.type == ParamType::FloatTarget) {
            message += " (what it writes is lost)";
        }
        Warn(show, message);
    }
}

// A timed call whose end is not after its start belongs to no part of the
// timeline.
void WarnAboutInterval(Show& show, const char* name, std::int32_t start, std::int32_t end)
{
    if (end > start) return;
    Warn(show, std::string("'") + name + "' at " + std::to_string(start) + ";" + std::to_string(end) +
         (end < start ? " ends before it starts" : " ends where it starts") + " (it never runs)");
}

// The order after a call's parameter list is meant to be one integer, bare or
// in brackets. The compiler takes the first number anywhere in the rest of
// the line (or 32767), so anything else is probably not what was meant.
bool PlainOrder(std::string_view rest)
{
    std::size_t i = 0;
    auto blanks = [&] {
        while (i < rest.size() && IsBlank(rest[i])) ++i;
    };
    blanks();
    if (i == rest.size()) return true;
    bool bracket = rest[i] == '[';
    if (bracket) {
        ++i;
        blanks();
    }
    if (i < rest.size() && rest[i] == '-') ++i;
    std::size_t digits = i;
    while (i < rest.size() && IsDigit(rest[i])) ++i;
    if (i == digits) return false;
    blanks();
    if (bracket) {
        if (i == rest.size() || rest[i] != ']') return false;
        ++i;
        blanks();
    }
    return i == rest.size();
}

// What a declaration holds in a parse-only pass, where its procedure does
// not run: a zeroed cell when the procedure returns a value, null when it
// returns none, so that later lines meet the same checks.
void* PlaceholderValue(Show& show, std::int32_t index)
{
    const ProcedureInfo* info = ListedInfo(show, index);
    if (info && !*info->result) return nullptr;
    return NewIntCell(show.script, 0);
}

bool CompileInit(Show& show, LineParser& line)
{
    ParamBlock block{};
    std::int32_t count = 0;
    CellStore cells{show.script};

    while (!line.AtEnd() && !IsLetter(line.Peek())) ++line.pos;
    std::string first = line.ReadName();
    line.SkipBlanks();
    char c = line.Peek();
    if (c == '(') {
        int index = FindProcedure(show.script, first);
        if (index < 0) {
            REPORT_UNKNOWN_PROCEDURE(" : Unknow procedure - " + first + "\n", first);
            return false;
        }
        line.echo = first;
        std::vector<GivenParam> given;
        if (!line.ParamList(block, count, cells, given)) return false;
        const Procedure& proc = show.script.procedures[index];
        if (!EnoughParams(show, proc, block, count)) return false;
        WarnAboutParams(show, index, given);
        Log() << line.echo << "\n";
        ProcContext ctx{show};
        if (!show.compiler.parseOnly) proc.handler(ctx, &block);
        return true;
    }
    if (c == '=') {
        while (!line.AtEnd() && !IsLetter(line.Peek())) ++line.pos;
        std::string procName = line.ReadName();
        if (procName.empty()) {
            REPORT(" : Expecting function call but found '" + line.Rest() + "'\n");
            return false;
        }
        int index = FindProcedure(show.script, procName);
        if (index < 0) {
            REPORT_UNKNOWN_PROCEDURE(" : Unknow procedure - " + procName + "\n", procName);
            return false;
        }
        if (show.script.variables.size() >= static_cast<std::size_t>(kMaxVariables)) {
            REPORT(" : Too many variables (at most 1024)\n");
            return false;
        }
        auto var = std::make_unique<ScriptVar>();
        var->name = first;
        var->kind = index;
        line.echo = first + " = " + procName;
        std::vector<GivenParam> given;
        if (!line.ParamList(block, count, cells, given)) return false;
        const Procedure& proc = show.script.procedures[index];
        if (!EnoughParams(show, proc, block, count)) return false;
        WarnAboutParams(show, index, given);
        Log() << line.echo << "\n";
        ProcContext ctx{show};
        var->storage = show.compiler.parseOnly ? PlaceholderValue(show, index) : proc.handler(ctx, &block);
        show.script.variables.push_back(std::move(var));
        return true;
    }
    REPORT(" : Expecting '=' or '(' but found '" + line.Quoted() + "'\n");
    return false;
}

bool CompileCode(Show& show, LineParser& line)
{
    std::int32_t start, end;
    if (!line.TimeExpression(start)) return false;
    show.compiler.lastBegin = start;
    line.SkipBlanks();
    if (line.Peek() != ';') {
        REPORT(" : Expecting ; but found '" + line.Quoted() + "'\n");
        return false;
    }
    ++line.pos;
    if (!line.TimeExpression(end)) return false;
    show.compiler.lastEnd = end;
    line.SkipBlanks();
    if (line.Peek() != ';') {
        REPORT(" : Expecting ; but found '" + line.Quoted() + "'\n");
        return false;
    }
    ++line.pos;
    line.SkipBlanks();
    std::string name = line.ReadName();
    if (name.empty()) {
        REPORT(" : Not a valid procname '" + line.Rest() + "'\n");
        return false;
    }
    int index = FindProcedure(show.script, name);
    if (index < 0) {
        REPORT_UNKNOWN_PROCEDURE(" : Unknow procedure '" + name + "'\n", name);
        return false;
    }
    if (show.script.calls.size() >= static_cast<std::size_t>(kMaxTimedCalls)) {
        REPORT(" : Too many timed calls (at most 1023)\n");
        return false;
    }
    auto call = std::make_unique<ProcCall>();
    CellStore cells{show.script};
    cells.keep = true;
    line.echo = std::to_string(start) + ";" + std::to_string(end) + "; _" + name;
    std::vector<GivenParam> given;
    if (!line.ParamList(call->params, call->paramCount, cells, given)) return false;
    const Procedure& proc = show.script.procedures[index];
    if (!EnoughParams(show, proc, call->params, call->paramCount)) return false;
    WarnAboutInterval(show, proc.name, start, end);
    WarnAboutParams(show, index, given);

    // The order: the first number after the parameter list, if any.
    const std::string afterList = line.text.substr(line.pos + 1);
    while (!line.AtEnd() && !IsDigit(line.Peek()) && line.Peek() != '-') ++line.pos;
    call->order = 32767;
    if (!line.AtEnd()) {
        std::size_t from = line.pos;
        if (line.Peek() == '-') ++line.pos;
        while (IsDigit(line.Peek())) ++line.pos;
        long long v = std::strtoll(line.text.substr(from, line.pos - from).c_str(), nullptr, 10);
        v = std::max<long long>(std::min<long long>(v, std::numeric_limits<std::int32_t>::max()),
                                std::numeric_limits<std::int32_t>::min());
        call->order = static_cast<std::int32_t>(v);
    }
    if (!PlainOrder(afterList)) {
        std::size_t from = 0, to = afterList.size();
        while (from < to && IsBlank(afterList[from])) ++from;
        while (to > from && IsBlank(afterList[to - 1])) --to;
        Warn(show, std::string("'") + proc.name + "' order '" + afterList.substr(from, to - from) +
             "' is not a number (the call runs with order " + std::to_string(call->order) + ")");
    }
    call->start = show.compiler.lastBegin;
    call->end = show.compiler.lastEnd;
    call->handler = proc.handler;
    call->name = proc.name;
    call->line = show.compiler.lineNumber;
    Log() << line.echo << " [" << call->order << "]\n";
    show.script.calls.push_back(std::move(call));
    return true;
}

// Reads the next non-empty line (after leading whitespace, before any
// comment) into `line`. Returns false at the end of the file.
bool ReadLine(Show& show, const std::vector<std::uint8_t>& file, std::size_t& pos, std::string& line, bool& tooLong)
{
    for (;;) {
        while (pos < file.size() && IsBlank(static_cast<char>(file[pos]))) {
            if (file[pos] == '\n') ++show.compiler.lineNumber;
            ++pos;
        }
        if (pos >= file.size()) return false;
        std::size_t start = pos;
        while (pos < file.size() && file[pos] != '\r' && file[pos] != '\n') ++pos;
        line.assign(reinterpret_cast<const char*>(file.data()) + start, pos - start);
        if (pos < file.size() && file[pos] == '\r') ++pos;
        if (pos < file.size() && file[pos] == '\n') ++pos;
        ++show.compiler.lineNumber;
        std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        if (line.empty()) continue;
        tooLong = line.size() > kMaxLine;
        return true;
    }
}

bool OnlyBlanks(const LineParser& line)
{
    for (std::size_t i = line.pos; i < line.text.size(); ++i)
        if (!IsBlank(line.text[i])) return false;
    return true;
}

}  // namespace

bool CompileScript(Show& show, std::string_view fileName)
{
    Log() << "============== Compiling script ===============\n";
    std::vector<std::uint8_t> file;
    if (!LibLoadFile(fileName, file)) {
        REPORT(" Cannot open input file.\n");
        return false;
    }
    show.compiler.currentPart = kPartUnknown;
    show.compiler.stopRequested = false;
    std::size_t pos = 0;
    bool ok = true;
    bool ended = false;
    LineParser line{show};
    bool tooLong = false;
    while (ok && !ended && ReadLine(show, file, pos, line.text, tooLong)) {
        line.pos = 0;
        line.echo.clear();
        if (tooLong) {
            REPORT(" : Line too long (more than 127 characters)\n");
            ok = false;
            break;
        }
        if (line.Peek() == '.') {
            ++line.pos;
            line.SkipBlanks();
            std::string name = line.ReadName();
            if (name.empty()) {
                REPORT(" : Empty part name\n");
                ok = false;
                break;
            }
            show.compiler.currentPart = kPartUnknown;
            for (int i = 0; i < 3; ++i)
                if (name == kPartNames[i]) show.compiler.currentPart = i;
            if (show.compiler.currentPart == kPartUnknown) REPORT(" Unknown part '" + name + "'\n");
            Log() << "." << name << "\n";
        }
        if (show.compiler.currentPart == kPartUnknown) {
            REPORT(" : Couldn't find Script part\n");
            ok = false;
            break;
        }
        if (show.compiler.currentPart == kPartEnd) {
            ended = true;
            break;
        }
        if (OnlyBlanks(line)) continue;
        ok = show.compiler.currentPart == kPartInit ? CompileInit(show, line) : CompileCode(show, line);
        if (show.compiler.stopRequested) return false;
    }
    if (!ok) return false;
    Log() << "compilation DONE!\n";
    return true;
}

void StopCompiling(Show& show)
{
    show.compiler.stopRequested = true;
}

bool CheckScript(const Show& running, std::string_view fileName, std::string& error)
{
    // A show of its own: the running one's timeline points into its tables,
    // and the pass must not add to them.
    Show checked;
    checked.script.procedures = running.script.procedures;
    checked.compiler.parseOnly = true;
    bool compiled = CompileScript(checked, fileName);
    if (!compiled)
        error = std::string(fileName) + ":" + std::to_string(checked.compiler.lastErrorLine) + ": " +
                checked.compiler.lastError;
    return compiled;
}
