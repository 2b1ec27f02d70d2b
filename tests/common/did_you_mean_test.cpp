// The nearest known name to a mistyped word: case ignored, one slip in every
// four characters at most, a swap of neighbours one slip.
#include "common/did_you_mean.h"

#include <gtest/gtest.h>

namespace {

TEST(DidYouMean, FindsTheNearestNameWithinItsSlips)
{
    const std::vector<std::string_view> names = {"check", "pack", "park", "Clear", "SceneLoad", "SceneRender",
                                                 "PSystemRender"};
    struct Case {
        const char* word;
        const char* guess;  // "" for none
    } cases[] = {
        {"clear", "Clear"},                  // case alone
        {"chekc", "check"},                  // neighbours swapped: one slip
        {"SceneLod", "SceneLoad"},           // a letter left out
        {"psystemrendr", "PSystemRender"},   // 12 letters: up to 3 slips
        {"pak", "pack"},                     // as near to park: the first wins
        {"ScenRendr", "SceneRender"},        // 9 letters, 2 slips
        {"ScnRndr", ""},                     // 7 letters, 4 slips
        {"xyz", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DidYouMean(c.word, names), c.guess) << c.word;
    EXPECT_EQ(DidYouMean("clear", {}), "");
}

}  // namespace
