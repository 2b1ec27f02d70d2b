// The one-pass script compiler. It reads script.txt line by line: `.init`
// statements run at once, `.code` statements become timed calls. Every error
// stops compilation at its line; the report names the place of the check in
// this file and the script line, and also goes to standard error in the usual
// compiler form.
#include "script/compiler.h"

#include "datalib/datalib.h"
#include "common/log.h"
#include "script/procedures.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

CompilerState gCompiler;

void ResetCompiler()
{
    gCompiler = CompilerState{};
}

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
// usual compiler form, and into gCompiler for callers.
void Report(int sourceLine, const std::string& message)
{
    Log() << "ERROR : script:" << sourceLine << " at line " << gCompiler.lineNumber << message;
    std::string plain = message;
    std::size_t from = plain.find_first_not_of(" :");
    plain = from == std::string::npos ? std::string() : plain.substr(from);
    while (!plain.empty() && (plain.back() == '\n' || plain.back() == ' ')) plain.pop_back();
    gCompiler.lastError = plain;
    gCompiler.lastErrorLine = gCompiler.lineNumber;
    std::fprintf(stderr, "script.txt:%d: %s\n", gCompiler.lineNumber, plain.c_str());
}
#define REPORT(message) Report(__LINE__, message)

// Where a parameter's cell lives: `.init` cells are released after the call,
// `.code` cells are kept with the call for the whole show.
struct CellStore {
    bool keep = false;
    std::vector<std::unique_ptr<std::byte[]>> temporary;

    void* Temporary(const void* bytes, std::size_t size)
    {
        temporary.push_back(std::make_unique<std::byte[]>(kCellSize));
        std::memcpy(temporary.back().get(), bytes, size);
        return temporary.back().get();
    }
    void* Int(std::int32_t v) { return keep ? NewIntCell(v) : Temporary(&v, sizeof v); }
    void* Float(float v) { return keep ? NewFloatCell(v) : Temporary(&v, sizeof v); }
    void* String(const std::string& text)
    {
        return keep ? NewStringCell(text) : Temporary(text.c_str(), text.size() + 1);
    }
};

// One statement line and the parsers that walk it.
struct LineParser {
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
            value = gCompiler.lastBegin;
            return true;
        }
        if (name == "END") {
            value = gCompiler.lastEnd;
            return true;
        }
        int index = FindVariable(name);
        if (index < 0) {
            REPORT(": Unknow variable '" + name + "'\n");
            return false;
        }
        const ScriptVar& var = *gScript.variables[index];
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
    Param OneParam(void*& slot, CellStore& cells)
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
                echo += literal;
                pos = end;
                return Param::Read;
            }
            std::string literal = text.substr(pos, after - pos);
            long long v = std::strtoll(literal.c_str(), nullptr, 10);
            if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
            if (v < std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
            slot = cells.Int(static_cast<std::int32_t>(v));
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
            echo += "\"" + value + "\"";
            pos = close + 1;
            return Param::Read;
        }
        if (IsLetter(c)) {
            std::string name = ReadName();
            if (name == "BEGIN" || name == "END") {
                std::int32_t value = name == "BEGIN" ? gCompiler.lastBegin : gCompiler.lastEnd;
                if (!MoreTerms(value)) return Param::Failed;
                slot = cells.Int(value);
                echo += std::to_string(value);
                return Param::Read;
            }
            int index = FindVariable(name);
            if (index < 0) {
                REPORT(" : unknow variable '" + name + "'\n");
                return Param::Failed;
            }
            slot = gScript.variables[index]->storage;
            echo += name;
            return Param::Read;
        }
        return Param::NotRecognised;
    }

    // '(' parameters ')': the ')' is left in the line for a call's order.
    bool ParamList(ParamBlock& block, std::int32_t& count, CellStore& cells)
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
            Param result = OneParam(slot, cells);
            if (result == Param::Failed) return false;
            if (result == Param::Read) {
                if (count >= kMaxParams) {
                    REPORT(" : Too many parameters (at most 24)\n");
                    return false;
                }
                block[count++] = slot;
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
bool EnoughParams(const Procedure& proc, const ParamBlock& block, std::int32_t count)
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

bool CompileInit(LineParser& line)
{
    ParamBlock block{};
    std::int32_t count = 0;
    CellStore cells;

    while (!line.AtEnd() && !IsLetter(line.Peek())) ++line.pos;
    std::string first = line.ReadName();
    line.SkipBlanks();
    char c = line.Peek();
    if (c == '(') {
        int index = FindProcedure(first);
        if (index < 0) {
            REPORT(" : Unknow procedure - " + first + "\n");
            return false;
        }
        line.echo = first;
        if (!line.ParamList(block, count, cells)) return false;
        const Procedure& proc = gScript.procedures[index];
        if (!EnoughParams(proc, block, count)) return false;
        Log() << line.echo << "\n";
        proc.handler(&block);
        return true;
    }
    if (c == '=') {
        while (!line.AtEnd() && !IsLetter(line.Peek())) ++line.pos;
        std::string procName = line.ReadName();
        if (procName.empty()) {
            REPORT(" : Expecting function call but found '" + line.Rest() + "'\n");
            return false;
        }
        int index = FindProcedure(procName);
        if (index < 0) {
            REPORT(" : Unknow procedure - " + procName + "\n");
            return false;
        }
        if (gScript.variables.size() >= static_cast<std::size_t>(kMaxVariables)) {
            REPORT(" : Too many variables (at most 1024)\n");
            return false;
        }
        auto var = std::make_unique<ScriptVar>();
        var->name = first;
        var->kind = index;
        line.echo = first + " = " + procName;
        if (!line.ParamList(block, count, cells)) return false;
        const Procedure& proc = gScript.procedures[index];
        if (!EnoughParams(proc, block, count)) return false;
        Log() << line.echo << "\n";
        var->storage = proc.handler(&block);
        gScript.variables.push_back(std::move(var));
        return true;
    }
    REPORT(" : Expecting '=' or '(' but found '" + line.Quoted() + "'\n");
    return false;
}

bool CompileCode(LineParser& line)
{
    std::int32_t start, end;
    if (!line.TimeExpression(start)) return false;
    gCompiler.lastBegin = start;
    line.SkipBlanks();
    if (line.Peek() != ';') {
        REPORT(" : Expecting ; but found '" + line.Quoted() + "'\n");
        return false;
    }
    ++line.pos;
    if (!line.TimeExpression(end)) return false;
    gCompiler.lastEnd = end;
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
    int index = FindProcedure(name);
    if (index < 0) {
        REPORT(" : Unknow procedure '" + name + "'\n");
        return false;
    }
    if (gScript.calls.size() >= static_cast<std::size_t>(kMaxTimedCalls)) {
        REPORT(" : Too many timed calls (at most 1023)\n");
        return false;
    }
    auto call = std::make_unique<ProcCall>();
    CellStore cells;
    cells.keep = true;
    line.echo = std::to_string(start) + ";" + std::to_string(end) + "; _" + name;
    if (!line.ParamList(call->params, call->paramCount, cells)) return false;
    const Procedure& proc = gScript.procedures[index];
    if (!EnoughParams(proc, call->params, call->paramCount)) return false;

    // The order: the first number after the parameter list, if any.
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
    call->start = gCompiler.lastBegin;
    call->end = gCompiler.lastEnd;
    call->handler = proc.handler;
    call->name = proc.name;
    call->line = gCompiler.lineNumber;
    Log() << line.echo << " [" << call->order << "]\n";
    gScript.calls.push_back(std::move(call));
    return true;
}

// Reads the next non-empty line (after leading whitespace, before any
// comment) into `line`. Returns false at the end of the file.
bool ReadLine(const std::vector<std::uint8_t>& file, std::size_t& pos, std::string& line, bool& tooLong)
{
    for (;;) {
        while (pos < file.size() && IsBlank(static_cast<char>(file[pos]))) {
            if (file[pos] == '\n') ++gCompiler.lineNumber;
            ++pos;
        }
        if (pos >= file.size()) return false;
        std::size_t start = pos;
        while (pos < file.size() && file[pos] != '\r' && file[pos] != '\n') ++pos;
        line.assign(reinterpret_cast<const char*>(file.data()) + start, pos - start);
        if (pos < file.size() && file[pos] == '\r') ++pos;
        if (pos < file.size() && file[pos] == '\n') ++pos;
        ++gCompiler.lineNumber;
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

int CompileScript(std::string_view fileName)
{
    Log() << "============== Compiling script ===============\n";
    std::vector<std::uint8_t> file;
    if (!LibLoadFile(fileName, file)) {
        REPORT(" Cannot open input file.\n");
        return -1;
    }
    gCompiler.currentPart = kPartUnknown;
    std::size_t pos = 0;
    bool ok = true;
    bool ended = false;
    LineParser line;
    bool tooLong = false;
    while (ok && !ended && ReadLine(file, pos, line.text, tooLong)) {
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
            gCompiler.currentPart = kPartUnknown;
            for (int i = 0; i < 3; ++i)
                if (name == kPartNames[i]) gCompiler.currentPart = i;
            if (gCompiler.currentPart == kPartUnknown) REPORT(" Unknown part '" + name + "'\n");
            Log() << "." << name << "\n";
        }
        if (gCompiler.currentPart == kPartUnknown) {
            REPORT(" : Couldn't find Script part\n");
            ok = false;
            break;
        }
        if (gCompiler.currentPart == kPartEnd) {
            ended = true;
            break;
        }
        if (OnlyBlanks(line)) continue;
        ok = gCompiler.currentPart == kPartInit ? CompileInit(line) : CompileCode(line);
    }
    if (!ok) return -1;
    Log() << "compilation DONE!\n";
    return 0;
}
