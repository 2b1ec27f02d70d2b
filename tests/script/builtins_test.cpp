/*
 * Runs built-in script procedures, both directly through their handlers and through compiled
 * scripts. It checks the values they leave in parameter cells, script variables, display settings
 * and the show's music data. Oscillator handlers take the show time from the ProcContext and write
 * their result into the first cell.
 */
#include "script_fixture.h"
#include "support/param_block.h"

#include <cstring>

namespace {

TEST_F(ScriptTest, OscillatorsFollowTheShowTime)
{
    // Line cases: at 250 of 0 to 1000 the value is a quarter of 100, 25. At 999 it is 99.9, cut
    // toward zero to 99, or -99 for a falling range. Past the end the line extrapolates, and equal
    // start and end times give the end value. Sine cases: the peak is 100 at a quarter period and
    // the trough is at three quarters. A second cell of 50 moves the peak to 125, and a phase of
    // 157 at time 0 expects 99, matching 100·sin(1.57) ≈ 99.9997 truncated.
    struct Case {
        const char* what;
        ProcHandler proc;
        std::vector<std::int32_t> params;  // target first
        double t;
        std::int32_t expected;
    } cases[] = {
        {"line truncates", ProcOsciLine, {0, 0, 100, 0, 1000}, 999, 99},
        {"line quarter", ProcOsciLine, {0, 0, 100, 0, 1000}, 250, 25},
        {"line toward zero", ProcOsciLine, {0, 0, -100, 0, 1000}, 999, -99},
        {"line extrapolates", ProcOsciLine, {0, 0, 100, 0, 1000}, 2000, 200},
        {"line S = E is the end", ProcOsciLine, {0, 10, 20, 500, 500}, 500, 20},
        {"sine peak", ProcOsciSin, {0, 100, 100, 0, 0, 1000}, 250, 100},
        {"sine trough", ProcOsciSin, {0, 100, 100, 0, 0, 1000}, 750, -100},
        {"sine zero", ProcOsciSin, {0, 100, 100, 0, 0, 1000}, 500, 0},
        {"sine two periods", ProcOsciSin, {0, 50, 100, 0, 0, 1000}, 125, 100},
        {"sine phase", ProcOsciSin, {0, 100, 100, 157, 0, 1000}, 0, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestParams cells(std::span<const std::int32_t>(c.params));
        // The context carries the time, so each case runs at its own instant without building a
        // timeline.
        ProcContext ctx{*show, c.t};
        c.proc(ctx, &cells.block);
        EXPECT_EQ(cells.ints[0], c.expected);
    }
}

TEST_F(ScriptTest, OsciFloatRampsDown)
{
    // The cells are the target, a value falling from 1.0 to 0.0, and times 0 to 1000, so the
    // expected value is 1 - t/1000.
    TestParams cells{0.0f, 1.0f, 0.0f, 0, 1000};
    float previous = 2.0f;
    for (double t : {0.0, 250.0, 500.0, 999.0}) {
        ProcContext ctx{*show, t};
        ProcOsciFloat(ctx, &cells.block);
        EXPECT_LT(cells.floats[0], previous);
        EXPECT_NEAR(cells.floats[0], 1.0 - t / 1000.0, 1e-6);
        previous = cells.floats[0];
    }
}

TEST_F(ScriptTest, ArithmeticAndCells)
{
    ASSERT_TRUE(Compile(".init\na = int(6)\nb = int(7)\nbits = int(2.5)\nf = float(2.5)\n"
                      "mul(a, a, b)\nadd(b, a, a)\nsub(a, a, b)\n"
                      "big = int(2147483647)\nadd(big, big, 1)\n"))
        << LogText();
    // Reads an int variable by its declaration index: a, b, bits, f, big.
    auto value = [this](int i) { return *static_cast<std::int32_t*>(show->script.variables[i]->storage); };
    EXPECT_EQ(value(0), 42 - 84);  // a = 6*7, b = 42+42, a = 42-84
    EXPECT_EQ(value(1), 84);
    float bits;
    // int(2.5) keeps the bit pattern of the float 2.5 instead of converting it, so the cell is
    // copied out as a float.
    std::memcpy(&bits, show->script.variables[2]->storage, 4);
    EXPECT_EQ(bits, 2.5f);
    EXPECT_EQ(*static_cast<float*>(show->script.variables[3]->storage), 2.5f);
    EXPECT_EQ(show->script.variables[3]->kind, 1);
    // 2147483647 + 1 wraps to the most negative int32 rather than being refused.
    EXPECT_EQ(value(4), -2147483647 - 1);
}

TEST_F(ScriptTest, ConfigurationProcedures)
{
    ASSERT_TRUE(Compile(".init\nInitScr(800, 600, 16, 0)\nMusic(\"tune.ogg\")\nWind(3000)\n"
                      "AnchorAdd(200)\nAnchorAdd(100, 5)\nAnchorAdd(100, 7)\n"));
    EXPECT_EQ(gDisplay.displayWidth, 800);
    EXPECT_EQ(gDisplay.displayHeight, 600);
    EXPECT_EQ(gDisplay.displayDepth, 16);
    EXPECT_EQ(gDisplay.fullScreen, 0);
    EXPECT_TRUE(show->music->enabled);
    EXPECT_EQ(show->music->fileName, "tune.ogg");
    EXPECT_EQ(show->music->volume, 50);
    // Both positions are the argument times 882: Wind(3000) gives 2646000 here, and AnchorAdd(200)
    // gives 176400 below.
    EXPECT_EQ(show->music->startPosition, 2646000);
    EXPECT_DOUBLE_EQ(show->music->startSeconds, 30.0);
    ASSERT_EQ(show->music->anchors.size(), 3u);
    // Anchors are ordered by time: the two at 100 come first, the later-added one ahead of the
    // other, then the one at 200.
    EXPECT_EQ(show->music->anchors[0].position, 7);  // equal times: the newer goes first
    EXPECT_EQ(show->music->anchors[1].position, 5);
    EXPECT_EQ(show->music->anchors[2].position, 176400);

    // SetUp starts a fresh show; the explicit volume and position then replace the default 50 and
    // the time-derived position.
    SetUp();
    ASSERT_TRUE(Compile(".init\nMusic(\"a.mp3\", 80)\nWind(100, 1234)\n"));
    EXPECT_EQ(show->music->volume, 80);
    EXPECT_EQ(show->music->startPosition, 1234);
}

TEST_F(ScriptTest, OscillatorFeedsLaterCallOfTheSameFrame)
{
    ASSERT_TRUE(Compile(".init\nx = int(0)\ny = int(0)\n.code\n"
                      "0;1000;add(y, x, 1)\n0;1000;OsciLine(x, 0, 100, BEGIN, END) [1]\n"));
    ASSERT_EQ(BuildTimeline(*show), 1);
    RunTimeline(*show, 500);
    // The OsciLine call has order 1 and add has the default 32767, so at time 500 x is set to 50
    // before y = x + 1 reads it.
    EXPECT_EQ(*static_cast<std::int32_t*>(show->script.variables[1]->storage), 51);
}

}  // namespace
