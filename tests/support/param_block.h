// Parameter blocks for calling a procedure directly, as the compiler builds
// them: every slot points to a cell of its own (an integer, a float or a
// 128-byte string), and the slots after the last value are null.
#pragma once

#include "script/procedures.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <variant>

struct TestParams {
    ParamBlock block{};
    std::int32_t ints[kMaxParams]{};
    float floats[kMaxParams]{};
    char texts[kMaxParams][128]{};

    TestParams(std::initializer_list<std::variant<std::int32_t, float, const char*>> values)
    {
        int i = 0;
        for (const auto& value : values) {
            if (const auto* n = std::get_if<std::int32_t>(&value)) {
                ints[i] = *n;
                block[i] = &ints[i];
            } else if (const auto* f = std::get_if<float>(&value)) {
                floats[i] = *f;
                block[i] = &floats[i];
            } else {
                std::strncpy(texts[i], std::get<const char*>(value), 127);
                block[i] = texts[i];
            }
            ++i;
        }
    }
    // Integer cells only, for tables of cases.
    explicit TestParams(std::span<const std::int32_t> values)
    {
        for (std::size_t i = 0; i < values.size() && i < kMaxParams; ++i) {
            ints[i] = values[i];
            block[i] = &ints[i];
        }
    }
    TestParams(const TestParams&) = delete;
    TestParams& operator=(const TestParams&) = delete;
};
