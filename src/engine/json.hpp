#pragma once
// The JSON types: Json for content (keys sorted), OrderedJson where a file format fixes the order.
#include <nlohmann/json.hpp>

namespace eng {
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
}  // namespace eng
