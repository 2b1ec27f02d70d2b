// The procedure table: the 68 names a script can call, in the show format's
// order (a name's position is the kind of a variable it declares), filled
// from the procedure list with the number of parameters each needs, so that
// a call with fewer is a compile error instead of a null read. Subsystems
// bind their handlers by name; the script binds only its own built-ins.
#include "script/procedures.h"

#include "common/log.h"
#include "script/builtins.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

void RegisterProcedure(ScriptTables& script, const char* name, ProcHandler handler, int minParams)
{
    script.procedures.push_back(Procedure{name, handler, minParams});
}

int FindProcedure(const ScriptTables& script, std::string_view name)
{
    for (std::size_t i = 0; i < script.procedures.size(); ++i)
        if (name == script.procedures[i].name) return static_cast<int>(i);
    return -1;
}

int FindVariable(const ScriptTables& script, std::string_view name)
{
    for (std::size_t i = 0; i < script.variables.size(); ++i)
        if (name == script.variables[i]->name) return static_cast<int>(i);
    return -1;
}

namespace {

void* NewCell(ScriptTables& script)
{
    script.cells.push_back(std::make_unique<std::byte[]>(kCellSize));
    return script.cells.back().get();
}

// The handler of a listed procedure that nothing has bound: it says so in
// the log. One instance per list position, so that it knows its name.
template <std::size_t I>
void* NotAvailable(ProcContext&, ParamBlock*)
{
    Log() << ProcedureList()[I].name << ": not available yet\n";
    return nullptr;
}

constexpr std::size_t kListedProcedures = 68;

template <std::size_t... I>
constexpr std::array<ProcHandler, sizeof...(I)> NotAvailableHandlers(std::index_sequence<I...>)
{
    return {&NotAvailable<I>...};
}

constexpr auto kNotAvailable = NotAvailableHandlers(std::make_index_sequence<kListedProcedures>());

}  // namespace

std::int32_t* NewIntCell(ScriptTables& script, std::int32_t value)
{
    auto* cell = static_cast<std::int32_t*>(NewCell(script));
    *cell = value;
    return cell;
}

float* NewFloatCell(ScriptTables& script, float value)
{
    auto* cell = static_cast<float*>(NewCell(script));
    *cell = value;
    return cell;
}

char* NewStringCell(ScriptTables& script, std::string_view text)
{
    auto* cell = static_cast<char*>(NewCell(script));
    std::size_t n = std::min<std::size_t>(text.size(), 127);
    std::memcpy(cell, text.data(), n);
    cell[n] = '\0';
    return cell;
}

void RegisterAllProcedures(ScriptTables& script)
{
    Log() << "============ Initializing procedures ============ \n";
    const std::vector<ProcedureInfo>& list = ProcedureList();
    script.procedures.clear();
    for (std::size_t i = 0; i < list.size() && i < kListedProcedures; ++i)
        script.procedures.push_back(Procedure{list[i].name, kNotAvailable[i], list[i].neededParams});
    BindBuiltinProcedures(script);
    Log() << "procedures initialized : " << static_cast<int>(script.procedures.size()) << "\n";
}

std::vector<std::string_view> UnboundProcedures(const ScriptTables& script)
{
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < script.procedures.size() && i < kListedProcedures; ++i)
        if (script.procedures[i].handler == kNotAvailable[i]) names.push_back(script.procedures[i].name);
    return names;
}

bool BindProcedure(ScriptTables& script, std::string_view name, ProcHandler handler)
{
    int index = FindProcedure(script, name);
    if (index < 0) return false;
    script.procedures[static_cast<std::size_t>(index)].handler = handler;
    return true;
}
