// Loadable modules: the parts of the program that need large libraries
// (recording with FFmpeg, the GTK dialogs, music with SDL2_mixer, the font
// with FreeType) are shared libraries in the folder of the executable,
// opened the first time their feature is used, so that a start maps only
// what it uses. A module exports one extern "C" function returning its table
// of functions, declared in a header that both sides include. A module links
// none of the engine's libraries: it would get copies of their globals of
// its own, so everything it needs comes in as parameters.
#pragma once

#include <string>

// Where a module is: its file beside the executable and its entry function.
struct ModuleName {
    const char* file;   // such as "libmiraveld_record.so"
    const char* entry;  // the extern "C" function returning the table
};

// The entry function of `module`, opening the module on the first call; it
// stays open until the process ends. Later calls give the same answer, a
// failure too. Null with `error` set to the dynamic linker's reason when the
// module cannot be opened or lacks the function.
void* FindModuleEntry(const ModuleName& module, std::string& error);

// The table the entry function of `module` returns; null as above.
template <typename Table>
const Table* LoadModuleTable(const ModuleName& module, std::string& error)
{
    void* entry = FindModuleEntry(module, error);
    return entry ? reinterpret_cast<const Table* (*)()>(entry)() : nullptr;
}
