// Printing JSON with shortest single-precision floats.
#include "common/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Appends `value` recursively. `depth` is the level of `value` itself: members are indented
// 2*(depth+1) spaces and the closing bracket 2*depth. For example, {"a":[1,2]} at depth 0 gives
// "{\n  \"a\": [1, 2]\n}".
void Append(std::string& out, const nlohmann::ordered_json& value, int depth)
{
    auto newline = [&](int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(2 * level), ' ');
    };
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            // The key goes through the library's own dump, so its quoting and escaping match those
            // of string values.
            out += nlohmann::ordered_json(key).dump();
            out += ": ";
            Append(out, item, depth + 1);
        }
        newline(depth);
        out += '}';
        return;
    }
    case nlohmann::ordered_json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        // Short lists of numbers (vectors, colours, boxes) stay on one line.
        bool flat = std::none_of(value.begin(), value.end(), [](const auto& item) { return item.is_structured(); });
        if (flat) {
            out += '[';
            for (auto item = value.begin(); item != value.end(); ++item) {
                if (item != value.begin()) out += ", ";
                Append(out, *item, depth + 1);
            }
            out += ']';
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            Append(out, item, depth + 1);
        }
        newline(depth);
        out += ']';
        return;
    }
    case nlohmann::ordered_json::value_t::number_float: {
        // The double is narrowed first, so the text is the shortest one for the float value. A
        // stored 0.1f (0.100000001490116... as a double) prints as "0.1".
        auto number = static_cast<float>(value.get<double>());
        // NaN and the infinities have no JSON form.
        if (!std::isfinite(number)) {
            out += "null";
            return;
        }
        char text[32];
#ifdef __cpp_lib_to_chars
        // to_chars without a precision writes the shortest text that reads back as the same float.
        auto result = std::to_chars(text, text + sizeof text, number);
        out.append(text, result.ptr);
#else
        // The browser build's C++ library writes only integers with
        // to_chars: nine digits read back as the same float there.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(number));
        out += text;
#endif
        return;
    }
    default:
        out += value.dump();  // strings (escaped), integers, booleans, null
        return;
    }
}

}  // namespace

// Starts at depth 0; nothing is added after the last bracket.
std::string JsonText(const nlohmann::ordered_json& value)
{
    std::string out;
    Append(out, value, 0);
    return out;
}
