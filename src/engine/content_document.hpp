#pragma once
// A parsed content file: JSON with // and /* */ comments, plus where each value stood in the
// text, so faults found later can name a line.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content_errors.hpp"

namespace eng {

struct Document {
  std::string file;  // shown name, e.g. "content/Prefabs/Chest.jsonc"
  nlohmann::json root;

  // Line (1-based) of the value at a JSON pointer ("/roots/0/name"); 0 when unknown.
  int line(const std::string& pointer) const;
  // 1-based line and column of a byte offset into the text.
  std::pair<int, int> lineColumn(size_t offset) const;

  std::unordered_map<std::string, size_t> offsets;  // JSON pointer -> byte offset of its value
  std::vector<size_t> lineStarts;                   // byte offset where each line begins
};

// Parses text; on a syntax fault adds "file:line:column: what" and returns null. Duplicate keys
// in one object are faults too: which one would win is not what the author meant to decide.
std::shared_ptr<Document> parseDocument(std::string file, const std::string& text,
                                        ContentErrors& errors);

// Appends one escaped token to a JSON pointer.
std::string pointerAppend(const std::string& pointer, const std::string& token);
std::string pointerAppend(const std::string& pointer, size_t index);

}  // namespace eng
