// Printing JSON with shortest single-precision floats.
#include "common/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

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
        auto number = static_cast<float>(value.get<double>());
        if (!std::isfinite(number)) {
            out += "null";
            return;
        }
        char text[32];
        auto result = std::to_chars(text, text + sizeof text, number);
        out.append(text, result.ptr);
        return;
    }
    default:
        out += value.dump();  // strings (escaped), integers, booleans, null
        return;
    }
}

}  // namespace

std::string JsonText(const nlohmann::ordered_json& value)
{
    std::string out;
    Append(out, value, 0);
    return out;
}
