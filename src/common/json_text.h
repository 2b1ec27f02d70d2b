// JSON text, as `miraveld scene` prints scenes: documents are built with
// nlohmann-json (keys keep their insertion order) and printed here, so that
// every float is written as the shortest decimal that reads back as the same
// single-precision value (the library prints doubles, and its shortest form
// is not always the shortest). Numbers stored as floating point must hold a float's value.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Indented by two spaces per level, a list of plain values on one line, no
// final line end. A number that is not finite is written as null.
std::string JsonText(const nlohmann::ordered_json& value);
