#pragma once
// Records stored as CBOR bytes (authoring resources, name.bytes).
#include <string>
#include <string_view>

#include "engine/json_record.hpp"

namespace eng {

// The document in bytes. RecordError naming `file` when the bytes are not one whole CBOR value,
// hold a string that is not UTF-8, or nest arrays and maps deeper than kMaxJsonDepth (the parser
// recurses per level).
RecordJson parseCbor(std::string_view bytes, const std::string& file);

}  // namespace eng
