// The example shows of examples/, for tests that play each of them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The folders of examples/ that hold a script, sorted.
std::vector<std::string> ExampleShows();

// A test name for an example ("empty-code" becomes empty_code).
std::string ExampleTestName(const testing::TestParamInfo<std::string>& info);
