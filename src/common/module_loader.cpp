// Modules are found beside /proc/self/exe, not through the library search
// path: the build folder and an installed copy each use their own modules,
// whatever LD_LIBRARY_PATH says.
#include "common/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <system_error>

namespace {

struct OpenedModule {
    void* handle = nullptr;
    std::string error;  // why it did not open
};

// Every module asked for so far, by file name.
std::map<std::string, OpenedModule>& OpenedModules()
{
    static std::map<std::string, OpenedModule> modules;
    return modules;
}

OpenedModule OpenModule(const char* file)
{
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {nullptr, "cannot find the program's folder: " + ec.message()};
    std::string path = (program.parent_path() / file).string();
    // RTLD_NOW: a module whose libraries are incomplete fails here, with the
    // missing name, and not at some later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {nullptr, dlerror()};
    return {handle, ""};
}

}  // namespace

void* FindModuleEntry(const ModuleName& module, std::string& error)
{
    auto [at, added] = OpenedModules().try_emplace(module.file);
    if (added) at->second = OpenModule(module.file);
    const OpenedModule& opened = at->second;
    if (!opened.handle) {
        error = opened.error;
        return nullptr;
    }
    dlerror();
    void* entry = dlsym(opened.handle, module.entry);
    if (!entry) {
        const char* why = dlerror();
        error = why ? why : std::string(module.file) + ": no function " + module.entry;
    }
    return entry;
}
