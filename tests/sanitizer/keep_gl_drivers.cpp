// Linked into every program of a sanitizer build (CMakeLists.txt): keeps
// Mesa's GL drivers loaded until the process ends. Mesa unloads them with
// the last GL context, before the leak check runs at exit, and what they
// still hold is then reported from code that is no longer mapped: no stack
// frame names a library that lsan.supp could suppress. Loaded for good, that
// memory stays reachable from the drivers' globals.
#include <dlfcn.h>
#include <link.h>

#include <string>

namespace {

// Loads `file` (a name or a path) so that it is never unloaded; its path,
// or empty when it is not installed.
std::string KeepLoaded(const std::string& file)
{
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NODELETE);
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    return map->l_name;
}

const bool gDriversKept = [] {
    KeepLoaded("libGLX_mesa.so.0");
    const std::string egl = KeepLoaded("libEGL_mesa.so.0");
    // The software driver lies in dri/ beside Mesa's libraries.
    if (!egl.empty()) KeepLoaded(egl.substr(0, egl.rfind('/')) + "/dri/swrast_dri.so");
    return true;
}();

}  // namespace
