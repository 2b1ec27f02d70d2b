// The frame profiler. A call's CPU time is that of the whole process from
// the call's start until its GL work is done (glFinish before and after):
// Mesa's llvmpipe draws in threads of its own, so the main thread's time
// alone would leave out most of what drawing costs, and a CPU clock rather
// than the wall clock keeps other processes of a shared machine out. The
// GL time is a GL_TIME_ELAPSED query around the call, where the driver has
// timer queries; the queries of a frame are read once its calls have run.
#include "player/profiler.h"

#include "gl/gl.h"
#include "platform/platform.h"
#include "player/run.h"
#include "script/procedures.h"
#include "script/show.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

std::int64_t ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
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
    std::vector<std::pair<std::string, ProfileTotals>> rows(gRun.profiler.totals.begin(), gRun.profiler.totals.end());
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
    const bool gl = gRun.profiler.glTimer;
    std::fprintf(stderr, "profile: %d frames, %lld calls; CPU time of the process%s, in microseconds\n",
                 gRun.profiler.framesMeasured, static_cast<long long>(all.calls),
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

void ProfileCall(ProcContext& ctx, ProcCall& call)
{
    ProfileSample sample;
    sample.name = call.name ? call.name : "?";
    sample.part = ctx.show.timeline.activePart;
    sample.order = call.order;
    if (gRun.profiler.glContext) gl::Finish();  // the work of earlier calls is not this one's
    if (gRun.profiler.glTimer) {
        gl::GenQueries(1, &sample.query);
        gl::BeginQuery(GL_TIME_ELAPSED, sample.query);
    }
    std::int64_t start = ProcessCpuNs();
    call.handler(ctx, &call.params);
    if (gRun.profiler.glContext) gl::Finish();
    sample.cpuNs = ProcessCpuNs() - start;
    if (sample.query) gl::EndQuery(GL_TIME_ELAPSED);
    gRun.profiler.samples.push_back(sample);
}

void ProfilerAbandon()
{
    if (gRun.profiler.csv) std::fclose(gRun.profiler.csv);
    gRun.profiler = ProfilerState{};
}

bool ProfilerStart(const std::string& path, std::string& error)
{
    ProfilerAbandon();
    if (!gRun.profiler.output.Begin(path, error)) return false;
    gRun.profiler.csv = std::fopen(gRun.profiler.output.TemporaryPath().c_str(), "w");
    if (!gRun.profiler.csv) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        gRun.profiler.output.Abandon();
        return false;
    }
    std::fprintf(gRun.profiler.csv, "%s\n", kProfileHeader);
    gRun.profiler.active = true;
    return true;
}

void ProfileFrameBegin(int frame)
{
    // The first frame runs in the window's context; start-up's .init calls
    // are not part of the profile.
    if (!gRun.profiler.glChecked) {
        gRun.profiler.glChecked = true;
        gRun.profiler.glContext = gPlatform->glContextCurrent();
        gRun.profiler.glTimer = gRun.profiler.glContext && gl::HasTimerQuery();
    }
    gRun.profiler.frame = frame;
    gRun.profiler.samples.clear();
}

void ProfileFrameEnd(double time)
{
    const double showSeconds = time / 100.0;
    for (ProfileSample& sample : gRun.profiler.samples) {
        if (sample.query) {
            GLuint64 ns = 0;
            gl::GetQueryObjectui64v(sample.query, GL_QUERY_RESULT, &ns);
            gl::DeleteQueries(1, &sample.query);
            sample.glNs = static_cast<std::int64_t>(ns);
        }
        ProfileTotals& t = gRun.profiler.totals[sample.name];
        ++t.calls;
        t.cpuTotal += sample.cpuNs;
        t.cpuWorst = std::max(t.cpuWorst, sample.cpuNs);
        std::fprintf(gRun.profiler.csv, "%d,%.4f,%d,%s,%d,%lld,", gRun.profiler.frame, showSeconds, sample.part, sample.name,
                     sample.order, static_cast<long long>(sample.cpuNs));
        if (sample.glNs >= 0) {
            t.glTotal += sample.glNs;
            t.glWorst = std::max(t.glWorst, sample.glNs);
            std::fprintf(gRun.profiler.csv, "%lld", static_cast<long long>(sample.glNs));
        }
        std::fputc('\n', gRun.profiler.csv);
    }
    gRun.profiler.samples.clear();
    ++gRun.profiler.framesMeasured;
}

bool ProfilerFinish(std::string& error)
{
    if (!gRun.profiler.active) return true;
    PrintSummary();
    std::FILE* csv = std::exchange(gRun.profiler.csv, nullptr);
    bool written = std::ferror(csv) == 0;
    written = std::fclose(csv) == 0 && written;
    gRun.profiler.active = false;
    if (!written) {
        error = "cannot write " + gRun.profiler.output.TargetPath().string() + ": " + std::strerror(errno);
        gRun.profiler.output.Abandon();
        return false;
    }
    return gRun.profiler.output.Commit(error);
}
