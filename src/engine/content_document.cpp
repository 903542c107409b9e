/*
 * Turns JSON text with comments into a value tree and, in the same pass, a table from JSON pointer
 * to byte offset. parseDocument indexes the line starts and checks the limits, then runs the
 * library's SAX parser over a TrackingIter, which shares its last-read position with Builder
 * through one pointer. Builder's callbacks put each value into the innermost open container and
 * record where the parser stood. The line index has to exist before the parse, since a fault turns
 * its offset into line and column the moment it is found.
 */
#include "engine/content_document.hpp"

#include <algorithm>
#include <iterator>

#include "engine/json_limits.hpp"

namespace eng {

using Json = nlohmann::json;

// JSON Pointer escaping: '~' becomes "~0" and '/' becomes "~1", so the key "a/b" appends "/a~1b"
// and cannot be read as two levels.
std::string pointerAppend(const std::string& pointer, const std::string& token) {
  std::string s = pointer + "/";
  for (char c : token) {
    if (c == '~')
      s += "~0";
    else if (c == '/')
      s += "~1";
    else
      s += c;
  }
  return s;
}

std::string pointerAppend(const std::string& pointer, size_t index) {
  return pointer + "/" + std::to_string(index);
}

std::pair<int, int> Document::lineColumn(size_t offset) const {
  if (lineStarts.empty()) return {1, static_cast<int>(offset) + 1};
  auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
  size_t lineIndex = static_cast<size_t>(it - lineStarts.begin()) - 1;
  return {static_cast<int>(lineIndex) + 1, static_cast<int>(offset - lineStarts[lineIndex]) + 1};
}

int Document::line(const std::string& pointer) const {
  auto it = offsets.find(pointer);
  return it == offsets.end() ? 0 : lineColumn(it->second).first;
}

namespace {

// Walks the text for the parser and remembers the last character it handed out: when the
// parser reports a value, that is the value's last character (or the one just after it).
class TrackingIter {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIter(const char* p, const char** last) : p_(p), last_(last) {}
  // Reading records the position, advancing does not, so the shared pointer stays on the last
  // character looked at even when the iterator has moved on.
  reference operator*() const {
    *last_ = p_;
    return *p_;
  }
  TrackingIter& operator++() {
    ++p_;
    return *this;
  }
  TrackingIter operator++(int) {
    TrackingIter t = *this;
    ++p_;
    return t;
  }
  bool operator==(const TrackingIter& o) const { return p_ == o.p_; }
  bool operator!=(const TrackingIter& o) const { return p_ != o.p_; }

 private:
  const char* p_;
  const char** last_;
};

// Builds the value tree and the pointer-to-offset table as the parser goes.
class Builder {
 public:
  Builder(Document& doc, const char* begin, const char** last, ContentErrors& errors)
      : doc_(doc), begin_(begin), last_(last), errors_(errors) {}

  bool null() { return value(Json()); }
  bool boolean(bool v) { return value(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return value(Json(v)); }
  bool string(std::string& v) { return value(Json(std::move(v))); }
  // JSON text has no binary values, but the SAX interface demands this callback.
  bool binary(Json::binary_t&) { return value(Json()); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& k) {
    Frame& f = stack_.back();
    // Earlier members are already in the object by the time the next key arrives, so this sees
    // every repeat before its value could overwrite the first. Returning false stops the parse.
    if (f.value->contains(k)) {
      fault(here(), "duplicate key '" + k + "'");
      return false;
    }
    f.key = k;
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    // The parser counts characters read; the one at fault is the last of them.
    std::string what = ex.what();
    auto colon = what.find(": ", what.find("column"));
    if (what.find("parse error") != std::string::npos && colon != std::string::npos)
      what = what.substr(colon + 2);
    fault(position > 0 ? position - 1 : 0, what);
    return false;
  }

  bool failed() const { return failed_; }

 private:
  struct Frame {
    // Points into the parent container's own storage. It stays valid because only the top of the
    // stack receives values, so no parent grows while a child is open.
    Json* value;
    std::string pointer;
    // The key read last, waiting for its value; arrays leave it empty.
    std::string key;
  };

  // Null until the first character is read, which counts as offset 0.
  size_t here() const { return *last_ ? static_cast<size_t>(*last_ - begin_) : 0; }

  void fault(size_t offset, const std::string& message) {
    auto [l, c] = doc_.lineColumn(offset);
    errors_.add(ContentError{doc_.file, l, c, message});
    failed_ = true;
  }

  // Places v in the current container; returns where it went and records its pointer.
  Json* place(Json v, std::string& pointer) {
    // No open container means this is the top-level value, whose JSON pointer is the empty string.
    if (stack_.empty()) {
      doc_.root = std::move(v);
      pointer.clear();
      doc_.offsets[pointer] = here();
      return &doc_.root;
    }
    Frame& f = stack_.back();
    Json* slot;
    if (f.value->is_object()) {
      pointer = pointerAppend(f.pointer, f.key);
      slot = &(*f.value)[f.key];
      *slot = std::move(v);
    } else {
      // The size before the push is the new element's index, so the pointer must be made first:
      // the third element of "/roots" gets "/roots/2".
      pointer = pointerAppend(f.pointer, f.value->size());
      f.value->push_back(std::move(v));
      slot = &f.value->back();
    }
    doc_.offsets[pointer] = here();
    return slot;
  }

  bool value(Json v) {
    std::string p;
    place(std::move(v), p);
    return true;
  }
  bool open(Json container) {
    std::string p;
    // The container is placed while still empty and then filled where it stands, so its recorded
    // offset is that of its opening bracket.
    Json* slot = place(std::move(container), p);
    stack_.push_back(Frame{slot, std::move(p), {}});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  Document& doc_;
  const char* begin_;
  const char** last_;
  ContentErrors& errors_;
  std::vector<Frame> stack_;
  bool failed_ = false;
};

}  // namespace

std::shared_ptr<Document> parseDocument(std::string file, const std::string& text,
                                        ContentErrors& errors) {
  auto doc = std::make_shared<Document>();
  doc->file = std::move(file);
  doc->lineStarts.push_back(0);
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') doc->lineStarts.push_back(i + 1);
  // Checked first: the parser would stop at a NUL as at the end, and a value's pointer grows
  // with its depth, so deep nesting costs memory as the square of the depth.
  if (auto fault = checkJsonLimits(text, true)) {
    errors.add(ContentError{doc->file, fault->line, fault->column, fault->what});
    return nullptr;
  }
  const char* begin = text.data();
  const char* last = nullptr;
  Builder b(*doc, begin, &last, errors);
  TrackingIter first(begin, &last), end(begin + text.size(), &last);
  bool ok = Json::sax_parse(first, end, &b, nlohmann::detail::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/true);
  // The fault is already in errors here, so null is enough for the caller and the half-built
  // document is dropped.
  if (!ok || b.failed()) return nullptr;
  return doc;
}

}  // namespace eng
