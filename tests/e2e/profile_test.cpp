// The frame profiler (--profile FILE) of the real player, headless: one CSV
// row per timed call run, totals that add up to the summary on standard
// error, frames unchanged by it, and a profile file that is only replaced by
// a complete one.
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Wraps the path in single quotes, so that a path containing spaces is kept together in the
// command strings built below.
std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// Clear over the whole show, order 5; the oscillator from 0.42 s to 1.18 s,
// order 2, so it runs first. The boundaries lie between capture frames
// (0.04 s apart), so the oscillator runs in frames 11 to 29 exactly.
constexpr const char* kScript = ".init\n"
                                "Dialog()\n"
                                "CreateWin(\"profile\")\n"
                                "level = float(0.5)\n"
                                ".code\n"
                                "0;1000;Clear() [5]\n"
                                "42;118;OsciFloat(level, 0.0, 1.0, BEGIN, END) [2]\n"
                                ".end\n";

// One data line of the profile CSV. Its fields are in the header's column order: frame, show_time,
// part, procedure, order, cpu_ns, gl_ns.
struct Row {
    int frame = 0;
    double showTime = 0.0;
    int part = 0;
    std::string procedure;
    int order = 0;
    long long cpuNs = 0;
    std::string glNs;  // empty without a GL timer
};

// std::getline yields no field after a final comma, so a line whose last column (gl_ns) is empty
// would come out one field short. The extra empty field restores the count:
// "3,0.12,0,Clear,5,1200," gives six fields from the loop and seven after the append.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

// The first line must be the header, and each later line must split into exactly seven fields. A
// line that does not is reported and skipped, so the conversions below never index past the end. A
// field that is not a number makes std::stoi, std::stod or std::stoll throw, which fails the test.
std::vector<Row> ReadRows(const std::string& text)
{
    std::vector<Row> rows;
    std::stringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frame,show_time,part,procedure,order,cpu_ns,gl_ns");
    while (std::getline(in, line)) {
        std::vector<std::string> f = SplitFields(line);
        EXPECT_EQ(f.size(), 7u) << line;
        if (f.size() != 7) continue;
        rows.push_back({std::stoi(f[0]), std::stod(f[1]), std::stoi(f[2]), f[3], std::stoi(f[4]), std::stoll(f[5]),
                        f[6]});
    }
    return rows;
}

// Nanoseconds as the summary prints them: microseconds with three decimals.
std::string Micros(long long ns)
{
    char text[32];
    // Prints whole microseconds, then the remainder padded to three digits: 1234567 ns gives
    // "1234.567" and 5 ns gives "0.005". Only non-negative values are meant, which the rows are
    // checked for.
    std::snprintf(text, sizeof text, "%lld.%03lld", ns / 1000, ns % 1000);
    return text;
}

// The summary's line of `procedure`, split into its columns.
std::vector<std::string> SummaryLine(const std::string& err, const std::string& procedure)
{
    std::stringstream in(err);
    std::string line;
    // Each line is split on whitespace, and the first line whose first word equals procedure is
    // returned, so "all" matches only a line that begins with that word. With no match the result
    // is an empty vector, which the size check in the test then reports.
    while (std::getline(in, line)) {
        std::stringstream words(line);
        std::vector<std::string> columns;
        std::string word;
        while (words >> word) columns.push_back(word);
        if (!columns.empty() && columns[0] == procedure) return columns;
    }
    return {};
}

}  // namespace

TEST(Profile, OneRowPerCallAndTotalsThatAddUpToTheSummary)
{
    TempDir work;
    work.Write("show/script.txt", kScript);
    fs::path csv = work.Path() / "profile.csv";
    // Frames 0 to 49 are rendered to PNG files, so the profiler sees 50 frames, 2 s of show time
    // at 0.04 s a frame.
    RunResult r = RunMiraveld("--headless --frames 0-49 --png-dir " + Quote(work.Path() / "frames") +
                              " --profile " + Quote(csv) + " " + Quote(work.Path() / "show"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<Row> rows = ReadRows(ReadFileText(csv));

    // 50 frames of Clear, 19 of them with the oscillator first.
    std::vector<std::string> expected;
    // Part numbers follow the oscillator's boundaries. Part 0 comes before it (frame 10 is at 0.40
    // s), part 1 while it runs (frames 11 to 29, 0.44 s to 1.16 s) and part 2 after it (frame 30
    // at 1.20 s). That gives 50 Clear rows and 19 OsciFloat rows, 69 in all, the count the summary
    // must print.
    for (int frame = 0; frame < 50; ++frame) {
        if (frame >= 11 && frame <= 29) expected.push_back(std::to_string(frame) + " 1 OsciFloat 2");
        int part = frame < 11 ? 0 : frame <= 29 ? 1 : 2;
        expected.push_back(std::to_string(frame) + " " + std::to_string(part) + " Clear 5");
    }
    std::vector<std::string> seen;
    // Whether the run had a GL timer is taken from the first row, and every later row is checked
    // against it.
    bool withGl = !rows.empty() && !rows[0].glNs.empty();
    std::map<std::string, long long> cpu, gl;
    std::map<std::string, int> calls;
    for (const Row& row : rows) {
        seen.push_back(std::to_string(row.frame) + " " + std::to_string(row.part) + " " + row.procedure + " " +
                       std::to_string(row.order));
        // Show time is frame × 0.04 s, e.g. frame 11 at 0.44 s, to within a millisecond.
        EXPECT_NEAR(row.showTime, row.frame * 0.04, 1e-3) << row.frame;
        EXPECT_GE(row.cpuNs, 0);
        EXPECT_EQ(row.glNs.empty(), !withGl) << "every row or none has a GL time";
        // The key "all" collects every row, matching the summary's total line.
        cpu[row.procedure] += row.cpuNs;
        cpu["all"] += row.cpuNs;
        if (withGl) {
            gl[row.procedure] += std::stoll(row.glNs);
            gl["all"] += std::stoll(row.glNs);
        }
        ++calls[row.procedure];
        ++calls["all"];
    }
    EXPECT_EQ(seen, expected);

    // procedure, calls, cpu total, mean, worst[, gl total, mean, worst]
    EXPECT_NE(r.err.find("profile: 50 frames, 69 calls"), std::string::npos) << r.err;
    // The summary columns are name, calls, CPU total, mean and worst, then, with a GL timer, GL
    // total, mean and worst: five or eight words. Only the totals are compared, in the
    // three-decimal microsecond form that Micros produces.
    for (const std::string name : {"Clear", "OsciFloat", "all"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> line = SummaryLine(r.err, name);
        ASSERT_EQ(line.size(), withGl ? 8u : 5u) << r.err;
        EXPECT_EQ(line[1], std::to_string(calls[name]));
        EXPECT_EQ(line[2], Micros(cpu[name]));
        if (withGl) EXPECT_EQ(line[5], Micros(gl[name]));
    }
}

TEST(Profile, FramesAreTheSameWithAndWithoutIt)
{
    TempDir work;
    // A show from the source tree's examples, played twice into separate folders: once plain and
    // once profiled.
    fs::path show = fs::path(MIRAVELD_SOURCE_DIR) / "examples" / "particles";
    std::string frames = " --headless --frames 20-22 --png-dir ";
    RunResult plain = RunMiraveld(frames + Quote(work.Path() / "plain") + " " + Quote(show));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err.find("profile:"), std::string::npos) << "no summary without --profile";
    RunResult profiled = RunMiraveld(frames + Quote(work.Path() / "profiled") + " --profile " +
                                     Quote(work.Path() / "p.csv") + " " + Quote(show));
    ASSERT_EQ(profiled.exitCode, 0) << profiled.err;
    for (const char* name : {"frame-00020.png", "frame-00021.png", "frame-00022.png"}) {
        std::string a = ReadFileText(work.Path() / "plain" / name);
        EXPECT_FALSE(a.empty()) << name;
        // The profiled PNG must equal the plain one byte for byte.
        EXPECT_TRUE(a == ReadFileText(work.Path() / "profiled" / name)) << name;
    }
}

TEST(Profile, RefusedOrFailedRunsLeaveAnEarlierProfileAlone)
{
    TempDir work;
    work.Write("good/script.txt", kScript);
    work.Write("broken/script.txt", ".init\nCreateWin(\"x\")\nNoSuchProcedure()\n.end\n");
    work.Write("old.csv", "an earlier profile\n");
    fs::path old = work.Path() / "old.csv";
    struct Case {
        std::string args;
        int exitCode;
        const char* message;
    };
    // Four runs, each refused or failed, with --profile aimed at old.csv or at a path it cannot
    // use. They are a compile error (exit 1), --preview with --profile (exit 2), a profile path
    // that is the show folder itself so no file can be created (exit 1), and --profile with no
    // value (exit 2).
    const Case cases[] = {
        {"--headless --profile " + Quote(old) + " " + Quote(work.Path() / "broken"), 1, "script.txt:3"},
        {"--preview --profile " + Quote(old) + " " + Quote(work.Path() / "good"), 2,
         "--profile measures play and recording: it does not go with --preview"},
        {"--headless --profile " + Quote(work.Path() / "good") + " " + Quote(work.Path() / "good"), 1,
         "cannot create"},
        {"--headless --profile", 2, "option --profile needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = RunMiraveld(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // After every case old.csv must still hold its earlier text, so no refused or failed run
        // replaces or truncates it.
        EXPECT_EQ(ReadFileText(old), "an earlier profile\n");
    }
    // The folder holds good, broken and old.csv, so a fourth entry would be a file left by one of
    // the runs.
    EXPECT_EQ(std::distance(fs::directory_iterator(work.Path()), fs::directory_iterator{}), 3)
        << "no temporary file is left behind";
}
