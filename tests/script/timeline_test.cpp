/*
 * Checks that BuildTimeline cuts the calls' start;end intervals into parts at every boundary, that
 * RunTimeline picks the part for a show time and runs its calls, and the limits of 64 calls in a
 * part and 1024 parts. The Rec procedure records each run, RunAt clears that record before one
 * frame and returns what ran, and Build compiles a code section and requires the build to succeed.
 * RunTimeline returns 0 when no part covers the time or there are no parts.
 */
#include "script_fixture.h"

#include <vector>

namespace {

// A procedure that records its first parameter and the show time it is
// given each time it runs.
std::vector<int> gRan;
double gRanAt = -1.0;
void* Record(ProcContext& ctx, ParamBlock* p)
{
    gRan.push_back(*static_cast<std::int32_t*>((*p)[0]));
    gRanAt = ctx.time;
    return nullptr;
}

class TimelineTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        RegisterProcedure(show->script, "Rec", Record, 1);
        gRan.clear();
    }
    // expectedResult is 0 for times at or past the last boundary, or when there are no parts.
    std::vector<int> RunAt(double t, int expectedResult = 1)
    {
        gRan.clear();
        EXPECT_EQ(RunTimeline(*show, t), expectedResult) << "at " << t;
        return gRan;
    }
    void Build(const std::string& code)
    {
        ASSERT_TRUE(Compile(".code\n" + code)) << LogText();
        ASSERT_EQ(BuildTimeline(*show), 1);
    }
};

using Calls = std::vector<int>;

TEST_F(TimelineTest, NoCallsMeansNoPart)
{
    Build("");
    EXPECT_TRUE(show->timeline.parts.empty());
    RunAt(0, 0);
    EXPECT_NE(LogText().find("Parts = 0\n"), std::string::npos);
}

TEST_F(TimelineTest, SingleCall)
{
    // Boundaries at 100 and 200 give two parts; the first, before 100, holds no call.
    Build("100;200;Rec(1)\n");
    ASSERT_EQ(show->timeline.parts.size(), 2u);
    EXPECT_EQ(show->timeline.parts[0]->callCount, 0);
    EXPECT_EQ(RunAt(50), Calls{});
    EXPECT_EQ(RunAt(150), Calls{1});
    EXPECT_EQ(RunAt(199.99), Calls{1});
    EXPECT_DOUBLE_EQ(gRanAt, 199.99);  // the frame's own time, not the part's start
    // End times are exclusive, and 200 is the last boundary, so no part covers it.
    EXPECT_EQ(RunAt(200, 0), Calls{});
}

TEST_F(TimelineTest, NestedCallsAndBackwardsTime)
{
    Build("0;300;Rec(1)\n100;200;Rec(2)\n");
    ASSERT_EQ(show->timeline.parts.size(), 3u);
    EXPECT_EQ(show->timeline.parts[0]->end, 100);
    EXPECT_EQ(show->timeline.parts[1]->end, 200);
    EXPECT_EQ(show->timeline.parts[2]->end, 300);
    EXPECT_EQ(RunAt(50), Calls{1});
    EXPECT_EQ(RunAt(250), Calls{1});
    EXPECT_EQ(RunAt(150), (Calls{1, 2}));
    EXPECT_EQ(show->timeline.activePart, 1);
    // A time before the first part still runs the first part, here 0;100.
    EXPECT_EQ(RunAt(-10), Calls{1});  // before the first part: the first part
    EXPECT_EQ(RunAt(1000, 0), Calls{});
    EXPECT_EQ(RunAt(120), (Calls{1, 2}));
}

TEST_F(TimelineTest, OrderTiesAreNotStable)
{
    // Rec(3), with order 1, runs first; the two calls with the default order run in reverse of
    // their script order, and the test pins that.
    Build("0;100;Rec(1)\n0;100;Rec(2)\n0;100;Rec(3) [1]\n");
    EXPECT_EQ(RunAt(10), (Calls{3, 2, 1}));
}

TEST_F(TimelineTest, CallsThatNeverRunAndNegativeStarts)
{
    // Rec(1) is empty and Rec(2) ends before it starts, so neither runs; their boundaries still
    // make parts up to 300, which is why times 50 to 250 return 1 with nothing run.
    Build("100;100;Rec(1)\n300;200;Rec(2)\n0-50;50;Rec(3)\n");
    EXPECT_EQ(show->timeline.firstStart, -50);
    for (double t : {-50.0, 0.0, 49.0}) EXPECT_EQ(RunAt(t), Calls{3});
    for (double t : {50.0, 100.0, 150.0, 250.0}) EXPECT_EQ(RunAt(t), Calls{});
    RunAt(300, 0);
}

TEST_F(TimelineTest, TooManyCallsInOnePartIsRefused)
{
    std::string code;
    // All 65 calls share the single part 0;10, one more than the 64 allowed.
    for (int i = 0; i < 65; ++i) code += "0;10;Rec(1)\n";
    ASSERT_TRUE(Compile(".code\n" + code));
    EXPECT_EQ(BuildTimeline(*show), 0);
    EXPECT_NE(LogText().find("ERROR : more than 64 calls run at show time 0\n"), std::string::npos);
}

TEST_F(TimelineTest, MoreThan1024PartsIsRefused)
{
    // n calls k*2;k*2+1 cut the time from 0 to 2n - 1 into 2n - 1 parts;
    // one more boundary at 2n makes the 2n-th.
    struct {
        int calls;
        bool extra;
        std::size_t parts;  // 0: refused
    } const cases[] = {{512, true, 1024}, {513, false, 0}};
    for (const auto& c : cases) {
        SetUp();
        std::string code;
        for (int k = 0; k < c.calls; ++k) code += std::to_string(2 * k) + ";" + std::to_string(2 * k + 1) + ";Rec(1)\n";
        if (c.extra) code += std::to_string(2 * c.calls - 1) + ";" + std::to_string(2 * c.calls) + ";Rec(2)\n";
        ASSERT_TRUE(Compile(".code\n" + code));
        EXPECT_EQ(BuildTimeline(*show), c.parts ? 1 : 0) << c.calls;
        EXPECT_EQ(show->timeline.parts.size(), c.parts) << c.calls;
    }
    // Searched after the loop, so the refusal's line comes from the 513-call case.
    EXPECT_NE(LogText().find("ERROR : the script needs more than 1024 timeline parts\n"), std::string::npos);
}

}  // namespace
