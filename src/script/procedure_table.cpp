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

ScriptTables gScript;

void ResetScriptTables()
{
    gScript = ScriptTables{};
}

void RegisterProcedure(const char* name, ProcHandler handler, int minParams)
{
    gScript.procedures.push_back(Procedure{name, handler, minParams});
}

int FindProcedure(std::string_view name)
{
    for (std::size_t i = 0; i < gScript.procedures.size(); ++i)
        if (name == gScript.procedures[i].name) return static_cast<int>(i);
    return -1;
}

int FindVariable(std::string_view name)
{
    for (std::size_t i = 0; i < gScript.variables.size(); ++i)
        if (name == gScript.variables[i]->name) return static_cast<int>(i);
    return -1;
}

namespace {

void* NewCell()
{
    gScript.cells.push_back(std::make_unique<std::byte[]>(kCellSize));
    return gScript.cells.back().get();
}

// The handler of a listed procedure that nothing has bound: it says so in
// the log. One instance per list position, so that it knows its name.
template <std::size_t I>
void* NotAvailable(ParamBlock*)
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

std::int32_t* NewIntCell(std::int32_t value)
{
    auto* cell = static_cast<std::int32_t*>(NewCell());
    *cell = value;
    return cell;
}

float* NewFloatCell(float value)
{
    auto* cell = static_cast<float*>(NewCell());
    *cell = value;
    return cell;
}

char* NewStringCell(std::string_view text)
{
    auto* cell = static_cast<char*>(NewCell());
    std::size_t n = std::min<std::size_t>(text.size(), 127);
    std::memcpy(cell, text.data(), n);
    cell[n] = '\0';
    return cell;
}

void RegisterAllProcedures()
{
    Log() << "============ Initializing procedures ============ \n";
    const std::vector<ProcedureInfo>& list = ProcedureList();
    gScript.procedures.clear();
    for (std::size_t i = 0; i < list.size() && i < kListedProcedures; ++i)
        gScript.procedures.push_back(Procedure{list[i].name, kNotAvailable[i], list[i].neededParams});
    BindBuiltinProcedures();
    Log() << "procedures initialized : " << static_cast<int>(gScript.procedures.size()) << "\n";
}

std::vector<std::string_view> UnboundProcedures()
{
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < gScript.procedures.size() && i < kListedProcedures; ++i)
        if (gScript.procedures[i].handler == kNotAvailable[i]) names.push_back(gScript.procedures[i].name);
    return names;
}

bool BindProcedure(std::string_view name, ProcHandler handler)
{
    int index = FindProcedure(name);
    if (index < 0) return false;
    gScript.procedures[static_cast<std::size_t>(index)].handler = handler;
    return true;
}
