// The frame profiler. A call's CPU time is that of the whole process from
// the call's start until its GL work is done (glFinish before and after):
// Mesa's llvmpipe draws in threads of its own, so the main thread's time
// alone would leave out most of what drawing costs, and a CPU clock rather
// than the wall clock keeps other processes of a shared machine out. The
// GL time is a GL_TIME_ELAPSED query around the call, where the driver has
// timer queries; the queries of a frame are read once its calls have run.
#include "player/profiler.h"

#include "platform/platform.h"
#include "script/procedures.h"
#include "script/timeline.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

ProfilerState gProfiler;

namespace {

struct TimerQueryEntryPoints {
    PFNGLGENQUERIESPROC genQueries = nullptr;
    PFNGLDELETEQUERIESPROC deleteQueries = nullptr;
    PFNGLBEGINQUERYPROC beginQuery = nullptr;
    PFNGLENDQUERYPROC endQuery = nullptr;
    PFNGLGETQUERYIVPROC getQueryiv = nullptr;
    PFNGLGETQUERYOBJECTUI64VPROC getQueryObjectui64v = nullptr;
};
TimerQueryEntryPoints gTimerQuery;

std::int64_t ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

template <typename Proc>
Proc LookUp(const char* name, const char* extName)
{
    void* entry = gPlatform->glProcAddress(name);
    if (!entry) entry = gPlatform->glProcAddress(extName);
    return reinterpret_cast<Proc>(entry);
}

// True when the current context measures GL_TIME_ELAPSED: the extension, its
// entry points, and a counter of more than 0 bits (0 means no timer).
bool FindTimerQuery()
{
    if (!gPlatform->glExtensionSupported("GL_ARB_timer_query") &&
        !gPlatform->glExtensionSupported("GL_EXT_timer_query"))
        return false;
    TimerQueryEntryPoints& q = gTimerQuery;
    q.genQueries = LookUp<PFNGLGENQUERIESPROC>("glGenQueries", "glGenQueriesARB");
    q.deleteQueries = LookUp<PFNGLDELETEQUERIESPROC>("glDeleteQueries", "glDeleteQueriesARB");
    q.beginQuery = LookUp<PFNGLBEGINQUERYPROC>("glBeginQuery", "glBeginQueryARB");
    q.endQuery = LookUp<PFNGLENDQUERYPROC>("glEndQuery", "glEndQueryARB");
    q.getQueryiv = LookUp<PFNGLGETQUERYIVPROC>("glGetQueryiv", "glGetQueryivARB");
    q.getQueryObjectui64v =
        LookUp<PFNGLGETQUERYOBJECTUI64VPROC>("glGetQueryObjectui64v", "glGetQueryObjectui64vEXT");
    if (!q.genQueries || !q.deleteQueries || !q.beginQuery || !q.endQuery || !q.getQueryiv ||
        !q.getQueryObjectui64v)
        return false;
    GLint bits = 0;
    q.getQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
    return bits > 0;
}

// The timeline's runner under --profile: the call, timed.
void ProfileCall(ProcCall& call)
{
    ProfileSample sample;
    sample.name = call.name ? call.name : "?";
    sample.part = gTimeline.activePart;
    sample.order = call.order;
    if (gProfiler.glContext) glFinish();  // the work of earlier calls is not this one's
    if (gProfiler.glTimer) {
        gTimerQuery.genQueries(1, &sample.query);
        gTimerQuery.beginQuery(GL_TIME_ELAPSED, sample.query);
    }
    std::int64_t start = ProcessCpuNs();
    call.handler(&call.params);
    if (gProfiler.glContext) glFinish();
    sample.cpuNs = ProcessCpuNs() - start;
    if (sample.query) gTimerQuery.endQuery(GL_TIME_ELAPSED);
    gProfiler.samples.push_back(sample);
}

// A time in nanoseconds as microseconds with three decimals, exactly.
std::string Micros(std::int64_t ns)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ns / 1000),
                  static_cast<long long>(ns % 1000));
    return text;
}

void PrintSummary()
{
    std::vector<std::pair<std::string, ProfileTotals>> rows(gProfiler.totals.begin(), gProfiler.totals.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second.cpuTotal > b.second.cpuTotal; });
    ProfileTotals all;
    for (const auto& [name, t] : rows) {
        all.calls += t.calls;
        all.cpuTotal += t.cpuTotal;
        all.glTotal += t.glTotal;
        all.cpuWorst = std::max(all.cpuWorst, t.cpuWorst);
        all.glWorst = std::max(all.glWorst, t.glWorst);
    }
    const bool gl = gProfiler.glTimer;
    std::fprintf(stderr, "profile: %d frames, %lld calls; CPU time of the process%s, in microseconds\n",
                 gProfiler.framesMeasured, static_cast<long long>(all.calls),
                 gl ? " and GL time (timer queries)" : " (no GL timer query on this driver)");
    std::fprintf(stderr, "%-20s %8s %14s %12s %12s", "procedure", "calls", "cpu_total", "cpu_mean", "cpu_worst");
    if (gl) std::fprintf(stderr, " %14s %12s %12s", "gl_total", "gl_mean", "gl_worst");
    std::fprintf(stderr, "\n");
    auto line = [gl](const std::string& name, const ProfileTotals& t) {
        std::int64_t calls = std::max<std::int64_t>(t.calls, 1);
        std::fprintf(stderr, "%-20s %8lld %14s %12s %12s", name.c_str(), static_cast<long long>(t.calls),
                     Micros(t.cpuTotal).c_str(), Micros(t.cpuTotal / calls).c_str(), Micros(t.cpuWorst).c_str());
        if (gl)
            std::fprintf(stderr, " %14s %12s %12s", Micros(t.glTotal).c_str(), Micros(t.glTotal / calls).c_str(),
                         Micros(t.glWorst).c_str());
        std::fprintf(stderr, "\n");
    };
    for (const auto& [name, t] : rows) line(name, t);
    line("all", all);
}

}  // namespace

void ResetProfiler()
{
    if (gProfiler.csv) std::fclose(gProfiler.csv);
    if (gTimeline.callRunner == ProfileCall) gTimeline.callRunner = nullptr;
    gProfiler = ProfilerState{};
    gTimerQuery = TimerQueryEntryPoints{};
}

bool ProfilerStart(const std::string& path, std::string& error)
{
    ResetProfiler();
    if (!gProfiler.output.Begin(path, error)) return false;
    gProfiler.csv = std::fopen(gProfiler.output.TemporaryPath().c_str(), "w");
    if (!gProfiler.csv) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        gProfiler.output.Abandon();
        return false;
    }
    std::fprintf(gProfiler.csv, "%s\n", kProfileHeader);
    gProfiler.active = true;
    gTimeline.callRunner = ProfileCall;
    return true;
}

void ProfileFrameBegin(int frame)
{
    // The first frame runs in the window's context; start-up's .init calls
    // are not part of the profile.
    if (!gProfiler.glChecked) {
        gProfiler.glChecked = true;
        gProfiler.glContext = gPlatform->glContextCurrent();
        gProfiler.glTimer = gProfiler.glContext && FindTimerQuery();
    }
    gProfiler.frame = frame;
    gProfiler.samples.clear();
}

void ProfileFrameEnd()
{
    const double showSeconds = gTimeline.showTime / 100.0;
    for (ProfileSample& sample : gProfiler.samples) {
        if (sample.query) {
            GLuint64 ns = 0;
            gTimerQuery.getQueryObjectui64v(sample.query, GL_QUERY_RESULT, &ns);
            gTimerQuery.deleteQueries(1, &sample.query);
            sample.glNs = static_cast<std::int64_t>(ns);
        }
        ProfileTotals& t = gProfiler.totals[sample.name];
        ++t.calls;
        t.cpuTotal += sample.cpuNs;
        t.cpuWorst = std::max(t.cpuWorst, sample.cpuNs);
        std::fprintf(gProfiler.csv, "%d,%.4f,%d,%s,%d,%lld,", gProfiler.frame, showSeconds, sample.part, sample.name,
                     sample.order, static_cast<long long>(sample.cpuNs));
        if (sample.glNs >= 0) {
            t.glTotal += sample.glNs;
            t.glWorst = std::max(t.glWorst, sample.glNs);
            std::fprintf(gProfiler.csv, "%lld", static_cast<long long>(sample.glNs));
        }
        std::fputc('\n', gProfiler.csv);
    }
    gProfiler.samples.clear();
    ++gProfiler.framesMeasured;
}

bool ProfilerFinish(std::string& error)
{
    if (!gProfiler.active) return true;
    PrintSummary();
    gTimeline.callRunner = nullptr;
    std::FILE* csv = std::exchange(gProfiler.csv, nullptr);
    bool written = std::ferror(csv) == 0;
    written = std::fclose(csv) == 0 && written;
    gProfiler.active = false;
    if (!written) {
        error = "cannot write " + gProfiler.output.TargetPath().string() + ": " + std::strerror(errno);
        gProfiler.output.Abandon();
        return false;
    }
    return gProfiler.output.Commit(error);
}
