// The procedure table and the records the compiler makes of a script: every
// script procedure is a plain function that receives its block of 24
// parameter pointers and may return a new value cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Slot i points to the i-th parameter written in the script; the slots after
// the last parameter are null. An integer or float literal points to a 4-byte
// cell, a string to a 128-byte zero-terminated buffer, a variable to the
// variable's storage.
constexpr int kMaxParams = 24;
using ParamBlock = std::array<void*, kMaxParams>;

struct ProcContext;

// Returns a new cell of the show's (NewIntCell and its kin) or null.
using ProcHandler = void* (*)(ProcContext& ctx, ParamBlock* params);

struct Procedure {
    const char* name;
    ProcHandler handler;
    int minParams;  // calls with fewer parameters are rejected by the compiler
};

// What a parameter slot must hold for the procedure that reads it.
enum class ParamType : std::uint8_t {
    Integer,      // a 32-bit integer: a literal, BEGIN/END, an int variable or a handle
    Float,        // a 32-bit float: a float literal or a float variable
    Text,         // a string
    IntTarget,    // an integer variable that the procedure writes
    FloatTarget,  // a float variable that the procedure writes
};

struct ParamInfo {
    const char* name;  // one word, as the reference and the warnings name it
    ParamType type;
    const char* unit;  // "" for plain numbers and texts: "1/100 s", "1/1000 3DS unit", ...
};

// One entry of the procedure list: what a script author needs to call it.
struct ProcedureInfo {
    const char* name;
    const char* role;    // one line: what it does
    const char* result;  // what the returned cell holds ("scene number"), "" for none
    int neededParams;    // 1 + the last slot it always reads; parameters after it are optional
    std::vector<ParamInfo> params;  // every slot it reads, in order
};

// The 68 procedures in the show format's order; a name's position is the
// kind of a variable it declares.
const std::vector<ProcedureInfo>& ProcedureList();

struct ProcCall {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t order = 32767;
    ProcHandler handler = nullptr;
    ParamBlock params{};
    std::int32_t paramCount = 0;
    int line = 0;               // script line, for the timeline listing
    const char* name = nullptr; // procedure name, for the timeline listing
};

struct ScriptVar {
    std::int32_t kind = 0;  // index of the declaring procedure: 0 = int, 1 = float
    std::string name;
    void* storage = nullptr;
};

constexpr int kMaxProcedures = 1024;
constexpr int kMaxVariables = 1024;
constexpr int kMaxTimedCalls = 1023;

// The script engine's tables, part of the show. Records and cells are never
// freed while the show runs: they go with the show.
struct ScriptTables {
    std::vector<Procedure> procedures;
    std::vector<std::unique_ptr<ScriptVar>> variables;
    std::vector<std::unique_ptr<ProcCall>> calls;
    std::vector<std::unique_ptr<std::byte[]>> cells;  // every cell handed out by New*Cell
};
// Appends a procedure (no duplicate check): tests add procedures of their own.
void RegisterProcedure(ScriptTables& script, const char* name, ProcHandler handler, int minParams = 0);

// Fills the table with the procedures of ProcedureList, in its order, each
// with a handler that logs "NAME: not available yet", binds the script's own
// built-ins and logs "procedures initialized : 68". Subsystems then bind
// theirs with BindProcedure.
void RegisterAllProcedures(ScriptTables& script);

// The listed procedures that still have the handler RegisterAllProcedures
// gave them: nothing has bound them since.
std::vector<std::string_view> UnboundProcedures(const ScriptTables& script);

// Gives the registered procedure `name` its handler. False, changing nothing,
// when no entry has that name.
bool BindProcedure(ScriptTables& script, std::string_view name, ProcHandler handler);

// First entry with exactly this name, or -1.
int FindProcedure(const ScriptTables& script, std::string_view name);
int FindVariable(const ScriptTables& script, std::string_view name);

// Heap cells for parameters and results, kept as long as the show (the show
// format never frees them). Every cell is 128 zeroed bytes, the size of a
// string cell: a procedure that reads a string where the script passed a
// number or a variable then stays inside the cell and finds a terminator.
constexpr std::size_t kCellSize = 128;
std::int32_t* NewIntCell(ScriptTables& script, std::int32_t value);
float* NewFloatCell(ScriptTables& script, float value);
char* NewStringCell(ScriptTables& script, std::string_view text);

// The parameter readers every procedure uses: the cell of slot `i` taken as
// the type the procedure expects, without checks (the compiler guarantees
// the needed slots are given; optional ones are tested with ParamGiven).
inline std::int32_t& IntParam(ParamBlock* params, int i) { return *static_cast<std::int32_t*>((*params)[i]); }
inline float& FloatParam(ParamBlock* params, int i) { return *static_cast<float*>((*params)[i]); }
inline const char* TextParam(ParamBlock* params, int i) { return static_cast<const char*>((*params)[i]); }
inline bool ParamGiven(ParamBlock* params, int i) { return (*params)[i] != nullptr; }
