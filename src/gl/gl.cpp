// Choosing the backend, and what both answer about the context: the
// multitexture and timer-query entry points.
#include "gl/gl.h"

#include "gl/es_state.h"

#include <cstdio>
#include <cstring>

namespace gl {

namespace detail {
// Set by Init just before InitEs and put back to false if InitEs fails or on Shutdown; the backend
// queries and LookUpProc all branch on it.
bool gEs = false;
DesktopProcs gDesktop;
}  // namespace detail

namespace {

// The lookup given to Init; LookUp calls it with no null check, so Init stores it before either
// backend is set up.
ProcLookup gLookup = nullptr;
bool gTimerQuery = false;

// Tries `name` first and then `otherName`, giving null when neither resolves, so callers test
// every pointer.
template <typename Proc>
Proc LookUp(const char* name, const char* otherName = nullptr)
{
    void* entry = gLookup(name);
    if (!entry && otherName) entry = gLookup(otherName);
    return reinterpret_cast<Proc>(entry);
}

// Only a whole entry of the space-separated list counts: "GL_X" found inside "GL_X_more" is passed
// over, because the next character is '_', and the search goes on from one character later.
bool HasExtension(const char* name)
{
    const char* all = reinterpret_cast<const char*>(::glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(all, name); at; at = std::strstr(at + 1, name))
        if ((at == all || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

// The timer queries of a desktop context: the extension, its entry points
// and a counter of more than 0 bits (0 means no timer).
bool FindTimerQuery()
{
    // Either extension is accepted, and each entry point is tried under its core name before the
    // suffixed one.
    if (!HasExtension("GL_ARB_timer_query") && !HasExtension("GL_EXT_timer_query")) return false;
    detail::DesktopProcs& d = detail::gDesktop;
    d.genQueries = LookUp<PFNGLGENQUERIESPROC>("glGenQueries", "glGenQueriesARB");
    d.deleteQueries = LookUp<PFNGLDELETEQUERIESPROC>("glDeleteQueries", "glDeleteQueriesARB");
    d.beginQuery = LookUp<PFNGLBEGINQUERYPROC>("glBeginQuery", "glBeginQueryARB");
    d.endQuery = LookUp<PFNGLENDQUERYPROC>("glEndQuery", "glEndQueryARB");
    d.getQueryiv = LookUp<PFNGLGETQUERYIVPROC>("glGetQueryiv", "glGetQueryivARB");
    d.getQueryObjectui64v = LookUp<PFNGLGETQUERYOBJECTUI64VPROC>("glGetQueryObjectui64v", "glGetQueryObjectui64vEXT");
    if (!d.genQueries || !d.deleteQueries || !d.beginQuery || !d.endQuery || !d.getQueryiv || !d.getQueryObjectui64v)
        return false;
    // Starting at 0 means a query that writes nothing reports no timer.
    GLint bits = 0;
    d.getQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
    return bits > 0;
}

bool InitDesktop(std::string& error)
{
    detail::DesktopProcs& d = detail::gDesktop;
    // Without the extension the pointers stay null, as the engine expects
    // of a desktop GL without multitexture.
    if (HasExtension("GL_ARB_multitexture")) {
        d.activeTexture = LookUp<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
        d.clientActiveTexture = LookUp<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB");
        d.multiTexCoord2f = LookUp<PFNGLMULTITEXCOORD2FARBPROC>("glMultiTexCoord2fARB");
    }
    // With no context, HasExtension sees a null string and returns false, so the timer search ends
    // early before the version check below reports the error.
    gTimerQuery = FindTimerQuery();
    if (!::glGetString(GL_VERSION)) {
        error = "no current GL context";
        return false;
    }
    return true;
}

bool InitEs(std::string& error)
{
    std::string missing;
    if (!es::ResolveEntryPoints(gLookup, missing)) {
        error = "the OpenGL ES entry point gl" + missing + " is missing";
        return false;
    }
    const char* version = reinterpret_cast<const char*>(es::gES.GetString(GL_VERSION));
    int major = 0;
    // "OpenGL ES 3.2 ..." scans major 3 and passes; "OpenGL ES 2.0" scans 2 and is refused; any
    // other prefix fails to scan.
    if (!version || std::sscanf(version, "OpenGL ES %d", &major) != 1 || major < 3) {
        error = std::string("not an OpenGL ES 3 context: ") + (version ? version : "no version");
        return false;
    }
    // The state is cleared before the framebuffer and pipeline are built, and `&&` skips the
    // pipeline when the framebuffer fails.
    es::gState = es::EsState{};
    return es::MakeOwnFramebuffer(error) && es::MakePipeline(error);
}

}  // namespace

bool Init(Backend backend, ProcLookup lookup, std::string& error)
{
    // Shutting down first means a second Init frees the ES objects of the first and clears every
    // desktop pointer before anything new is looked up.
    Shutdown();
    gLookup = lookup;
    if (backend == Backend::Desktop) return InitDesktop(error);
    detail::gEs = true;
    if (InitEs(error)) return true;
    detail::gEs = false;
    return false;
}

void Shutdown()
{
    // ES objects are freed only when ES was the live backend.
    if (detail::gEs) {
        es::FreePrograms();
        es::FreePipeline();
        es::FreeOwnFramebuffer();
        es::gState = es::EsState{};
    }
    detail::gEs = false;
    detail::gDesktop = detail::DesktopProcs{};
    gTimerQuery = false;
}

Backend CurrentBackend()
{
    return detail::gEs ? Backend::Es : Backend::Desktop;
}

// Counts Refuse calls since gState was last reset by Init or Shutdown.
int Faults()
{
    return es::gState.faults;
}

int ShaderBuilds()
{
    return es::gState.shaderBuilds;
}

std::vector<std::string> EsEntryPointNames()
{
    // Each entry of the list expands to its name with "gl" in front, matching what
    // ResolveEntryPoints asks the lookup for.
    return {
#define MIRAVELD_ES_NAME(type, name) "gl" #name,
        MIRAVELD_ES_ENTRY_POINTS(MIRAVELD_ES_NAME)
#undef MIRAVELD_ES_NAME
    };
}

void* LookUpProc(const char* name)
{
    // On ES only the three multitexture names are answered, with the emulated functions; any other
    // name gives null.
    if (!detail::gEs) return gLookup ? gLookup(name) : nullptr;
    if (std::strcmp(name, "glActiveTextureARB") == 0) return reinterpret_cast<void*>(&es::ActiveTextureARB);
    if (std::strcmp(name, "glClientActiveTextureARB") == 0)
        return reinterpret_cast<void*>(&es::ClientActiveTextureARB);
    if (std::strcmp(name, "glMultiTexCoord2fARB") == 0) return reinterpret_cast<void*>(&es::MultiTexCoord2fARB);
    return nullptr;
}

bool HasTimerQuery()
{
    return !detail::gEs && gTimerQuery;
}

bool HasMultitexture()
{
    const detail::DesktopProcs& d = detail::gDesktop;
    // ES always reports multitexture, because it is emulated there.
    return detail::gEs || (d.activeTexture && d.clientActiveTexture && d.multiTexCoord2f);
}

}  // namespace gl

namespace gl::es {

EntryPoints gES;
EsState gState;

bool ResolveEntryPoints(ProcLookup lookup, std::string& missing)
{
    // Cleared first; on failure the entries resolved before the missing one stay set.
    gES = EntryPoints{};
#define MIRAVELD_ES_RESOLVE(type, name)                                 \
    gES.name = reinterpret_cast<type>(lookup("gl" #name));              \
    if (!gES.name) {                                                    \
        missing = #name;                                                \
        return false;                                                   \
    }
    MIRAVELD_ES_ENTRY_POINTS(MIRAVELD_ES_RESOLVE)
#undef MIRAVELD_ES_RESOLVE
    return true;
}

void Refuse(const char* what)
{
    ++gState.faults;
    std::fprintf(stderr, "miraveld: GL layer: %s is not emulated on OpenGL ES\n", what);
}

void RaiseError(GLenum error)
{
    // Keeps the first error until it is read, so later errors do not overwrite it.
    if (gState.error == GL_NO_ERROR) gState.error = error;
}

// False tells the caller to return: inside a display list it counts a fault, and inside Begin/End
// it raises GL_INVALID_OPERATION.
bool Drawing(const char* call)
{
    if (gState.compiling != 0) {
        Refuse((std::string(call) + " inside a display list").c_str());
        return false;
    }
    if (gState.inBegin) {
        RaiseError(GL_INVALID_OPERATION);
        return false;
    }
    return true;
}

bool Server(const char* call)
{
    if (!Drawing(call)) return false;
    // Flushing here draws the waiting triangles under the state they were made with, before the
    // caller changes it.
    Flush();
    return true;
}

}  // namespace gl::es
