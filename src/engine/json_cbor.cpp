/*
 * Parses CBOR bytes into a RecordJson document. The nlohmann SAX parser sends its events to a
 * handler that checks depth and text, then passes them on to the library's own document builder; a
 * check that returns false ends the parse. The handler keeps the reason, which becomes a
 * RecordError once parsing has stopped.
 */
#include "engine/json_cbor.hpp"

#include "engine/json_limits.hpp"

namespace eng {

namespace {

using Dom = nlohmann::detail::json_sax_dom_parser<RecordJson>;

// Text records are UTF-8, and a record read here must be writable as text.
bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so it is refused as overlong.
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// The document builder, stopped before an array or map past the depth limit is entered and at a
// string that is not text.
struct DepthLimited {
  using number_integer_t = RecordJson::number_integer_t;
  using number_unsigned_t = RecordJson::number_unsigned_t;
  using number_float_t = RecordJson::number_float_t;
  using string_t = RecordJson::string_t;
  using binary_t = RecordJson::binary_t;

  Dom dom;
  int depth = 0;
  bool tooDeep = false;
  std::string error;

  explicit DepthLimited(RecordJson& root) : dom(root, false) {}

  bool null() { return dom.null(); }
  bool boolean(bool v) { return dom.boolean(v); }
  bool number_integer(number_integer_t v) { return dom.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom.number_float(v, s); }
  // Strings and keys are checked before the builder sees them; binary values pass unchecked, as
  // they need not be text.
  bool string(string_t& v) { return text(v) && dom.string(v); }
  bool binary(binary_t& v) { return dom.binary(v); }
  bool key(string_t& v) { return text(v) && dom.key(v); }
  bool start_object(std::size_t n) { return enter() && dom.start_object(n); }
  bool start_array(std::size_t n) { return enter() && dom.start_array(n); }
  bool end_object() { --depth; return dom.end_object(); }
  bool end_array() { --depth; return dom.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    error = e.what();
    return false;
  }

  bool text(const string_t& v) {
    if (validUtf8(v)) return true;
    error = "a string that is not UTF-8";
    return false;
  }

  // Counts the level before the builder opens it: with a limit of 200, level 200 passes and level
  // 201 stops the parse. end_object and end_array give the level back.
  bool enter() {
    if (++depth <= kMaxJsonDepth) return true;
    tooDeep = true;
    return false;
  }
};

}  // namespace

RecordJson parseCbor(std::string_view bytes, const std::string& file) {
  RecordJson root;
  DepthLimited sax(root);
  bool ok = false;
  try {
    // The last argument requires the whole input to be used up, so bytes after the first value are
    // an error.
    ok = RecordJson::sax_parse(bytes, &sax, RecordJson::input_format_t::cbor, true);
  } catch (const RecordJson::exception& e) {  // a container longer than memory can hold
    sax.error = e.what();
  }
  // Tested first, because a depth stop also leaves `ok` false but puts no text in `error`.
  if (sax.tooDeep)
    throw RecordError("", file + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                              " levels");
  if (!ok || root.is_discarded())
    throw RecordError("", file + ": not a stored record" +
                              (sax.error.empty() ? "" : " (" + sax.error + ")"));
  return root;
}

}  // namespace eng
