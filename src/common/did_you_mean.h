// "Did you mean ...?": the known name a mistyped word most likely stands
// for, for the messages of the command line, the tools and the compiler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The entry of `names` that `word` most likely mistypes (compared without
// regard to case, a slip in every four characters at most, two neighbours
// swapped counting as one slip), or empty. The first of equally close
// entries wins.
std::string DidYouMean(std::string_view word, const std::vector<std::string_view>& names);
