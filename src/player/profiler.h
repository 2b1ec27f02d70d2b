// The frame profiler (--profile FILE): every timed call the timeline runs is
// measured, in CPU time of the process until its GL work is done and, where
// the driver has a timer query, in GL time; one CSV row per call goes to FILE and a table per
// procedure to standard error at the end. Without --profile nothing here
// runs and the timeline calls its handlers directly.
#pragma once

#include "common/file_replacement.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct ProcCall;
struct ProcContext;

// The CSV's first line; a row per call follows, in the order the calls ran.
constexpr const char* kProfileHeader = "frame,show_time,part,procedure,order,cpu_ns,gl_ns";

// One call as measured; glNs is -1 when there is no GL time.
struct ProfileSample {
    const char* name = nullptr;
    int part = 0;
    int order = 0;
    std::int64_t cpuNs = 0;
    std::int64_t glNs = -1;
    unsigned int query = 0;  // the timer query around the call, 0 = none
};

// What the summary prints for one procedure.
struct ProfileTotals {
    std::int64_t calls = 0;
    std::int64_t cpuTotal = 0, cpuWorst = 0;
    std::int64_t glTotal = 0, glWorst = 0;
};

struct ProfilerState {
    bool active = false;
    FileReplacement output;
    std::FILE* csv = nullptr;
    bool glChecked = false;       // the context has been looked at (the window's, at the first frame)
    bool glContext = false;       // a GL context is current: calls end with their GL work done
    bool glTimer = false;         // GL time is measured
    int frame = 0;                // the frame being measured
    int framesMeasured = 0;
    std::vector<ProfileSample> samples;  // the calls of the frame being measured
    std::map<std::string, ProfileTotals> totals;
};

// Drops a profile under way unwritten (its file stays as it was) and
// forgets the GL timer's entry points.
void ProfilerAbandon();

// Starts a profile into `path`: the file is replaced only when the run ends
// and the profile is complete. False with `error` set when it cannot be
// created. The player then runs the timeline through ProfileCall.
bool ProfilerStart(const std::string& path, std::string& error);

// The timeline's runner under --profile (TimelineCallRunner): the call,
// measured.
void ProfileCall(ProcContext& ctx, ProcCall& call);

// Around one pass of the timeline: `frame` is the frame's number (the
// capture's, or the count of frames played in real time); `time` is the
// show time the pass ran at (hundredths).
void ProfileFrameBegin(int frame);
void ProfileFrameEnd(double time);

// Writes the summary to standard error, completes the CSV and replaces the
// file. False with `error` set when it could not be written.
bool ProfilerFinish(std::string& error);
