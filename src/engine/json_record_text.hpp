/*
 * Turns records into compact JSON text and back by running visitors through their fields() method,
 * with the form of each value picked at compile time. TextWriter::value() recurses over records
 * and vectors and appends to one string. TextReader::root() starts value(), which recurses through
 * record() and members() while a single cursor, p_, moves over the text; fieldNames() supplies the
 * names that keys are matched against. A GiveUp thrown at any depth passes straight up to the
 * caller of root(), and by then the target may be partly filled, so it must not be used as a
 * result.
 */
#pragma once
// Record text without a document in between (included by json_record.hpp).
//
// The writer prints what the document's compact dump prints, character for character. The
// reader takes plain, well-formed text on its own; anything else (comments, \u escapes, a
// repeated key, a value of the wrong kind, broken text) makes it give up, and the caller reads
// the text through the document, which gives the exact value or error. So both paths agree on
// every input, and the common case skips the document's allocations.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/json_limits.hpp"
#include "engine/math.hpp"

namespace eng::json_detail {

// --- writing ---

class TextWriter {
 public:
  // Keeps a reference, so the string must outlive the writer. Text is appended after whatever the
  // string already holds.
  explicit TextWriter(std::string& out) : out_(out) {}

  // Branch order matters: bool is also an integral type, so it must be tested before is_integral_v
  // or it would print as a number.
  template <class T>
  void value(const T& v) {
    if constexpr (Record<T>) {
      out_ += '{';
      Fields f{*this};
      // fields() is called on a non-const object because the reader fills records through the same
      // method. The Fields visitor takes each member as const, so writing changes nothing.
      const_cast<T&>(v).fields(f);
      out_ += '}';
    } else if constexpr (IsVector<T>::value) {
      out_ += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out_ += ',';
        first = false;
        value(e);
      }
      out_ += ']';
    } else if constexpr (std::is_same_v<T, std::string>) {
      quoted(v);
    } else if constexpr (std::is_same_v<T, bool>) {
      out_ += v ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
      // Enums are written as their underlying number, so renumbering the enumerators changes what
      // stored text means.
      integer(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_integral_v<T>) {
      integer(v);
    } else if constexpr (std::is_same_v<T, float>) {
      floating(v);
    } else if constexpr (std::is_same_v<T, double>) {
      number(v);
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                         std::is_same_v<T, Quat>) {
      out_ += "{\"x\":";
      floating(v.x);
      out_ += ",\"y\":";
      floating(v.y);
      if constexpr (!std::is_same_v<T, Vec2>) {
        out_ += ",\"z\":";
        floating(v.z);
      }
      if constexpr (std::is_same_v<T, Quat>) {
        out_ += ",\"w\":";
        floating(v.w);
      }
      out_ += '}';
    } else {
      // The condition depends on T, so it fails only when a type with no branch above is actually
      // used.
      static_assert(sizeof(T) == 0, "no JSON form for this field type");
    }
  }

 private:
  // Visitor that prints one "key":value pair per call. Each record gets its own instance, so the
  // comma state of a nested record doesn't disturb the outer one.
  struct Fields {
    TextWriter& w;
    bool first = true;
    template <class T>
    void operator()(const char* key, const T& v) {
      if (!first) w.out_ += ',';
      first = false;
      w.quoted(std::string_view(key));
      w.out_ += ':';
      w.value(v);
    }
  };

  void quoted(std::string_view s) {
    for (unsigned char c : s) {
      // Plain printable ASCII needs no escaping. The scan finishes before anything is appended, so
      // when one byte needs the document's treatment the whole string goes there and no
      // half-written copy is left in out_.
      if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
        // Escapes and UTF-8 checks exactly as the document writes them.
        out_ += RecordJson(std::string(s)).dump();
        return;
      }
    }
    out_ += '"';
    out_.append(s);
    out_ += '"';
  }
  template <class I>
  void integer(I v) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars can't run
    // out of room.
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out_.append(buf, end);
  }
  void number(double d) {
    // JSON has no NaN or infinity, and the library's to_chars accepts finite values only.
    if (!std::isfinite(d)) {
      out_ += "null";
      return;
    }
    char buf[64];
    // Uses the JSON library's own formatter so the digits match its dump: 1 prints as 1.0, not 1.
    // It adds no terminator, hence the append up to end.
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
    out_.append(buf, end);
  }
  // The float's shortest text read back as a double, as floatToJson holds it.
  void floating(float f) {
    if (!std::isfinite(f)) {
      out_ += "null";
      return;
    }
    char buf[32];
    char* end = floatToChars(buf, buf + sizeof buf, f);
    // Widening the float directly would expose its binary error: 0.1f would print as
    // 0.10000000149011612. Going through the short text "0.1" gives the double 0.1, which prints
    // as 0.1.
    double d = 0;
    charsToNumber(buf, end, d);
    number(d);
  }

  std::string& out_;
};

// --- reading ---

// The reader gives up: read the text through the document instead.
struct GiveUp {};

// Visitor that records each key and ignores the member. It stores views, so the keys passed by
// fields() must stay valid as long as the list does; string literals do.
struct NameList {
  std::vector<std::string_view>* names;
  template <class T>
  void operator()(const char* key, T&) {
    names->push_back(key);
  }
};

// A record type's field names in declared order.
template <class T>
const std::vector<std::string_view>& fieldNames() {
  // Built once per type, on first use, by running fields() over a default-constructed probe. A
  // name's index here is the field number that record() and Apply use, so fields() must visit the
  // same members in the same order on every call.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    T probe{};
    NameList l{&v};
    probe.fields(l);
    return v;
  }();
  return names;
}

// Recursive-descent reader over a text range it doesn't own; the range must outlive it. A throw
// leaves p_ and depth_ where they were, so a reader that gave up can't be used again.
class TextReader {
 public:
  TextReader(const char* begin, const char* end) : p_(begin), end_(end) {}

  template <class T>
  void root(T& v) {
    value(v);
    ws();
    // Only whitespace may follow the value, so "{} x" gives up although the record itself was
    // complete.
    if (p_ != end_) giveUp();
  }

 private:
  // Bounds the recursion of value() and skip(), so deeply nested text ends in GiveUp instead of
  // exhausting the stack.
  static constexpr int kMaxDepth = kMaxJsonDepth;

  [[noreturn]] static void giveUp() { throw GiveUp{}; }
  // A NUL in the text matches no token, so it too ends in giving up.
  char peek() const { return p_ < end_ ? *p_ : '\0'; }
  void ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  void expect(char c) {
    if (p_ >= end_ || *p_ != c) giveUp();
    ++p_;
  }
  // Moves past the word only on a match, so alternatives can be tried in turn. It doesn't look at
  // what follows: "truex" matches here, and the stray x then fails the caller's check for a comma,
  // bracket or end.
  bool literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // After the opening quote: the text up to the closing one, which is passed.
  std::string_view stringBody() {
    // The common case returns a view straight into the text without copying. The first escape,
    // control byte or non-ASCII byte hands over to escaped(), with s still marking where the
    // string began.
    const char* s = p_;
    while (p_ < end_) {
      auto c = static_cast<unsigned char>(*p_);
      if (c == '"') return std::string_view(s, static_cast<size_t>(p_++ - s));
      if (c < 0x20 || c == '\\' || c >= 0x80) return escaped(s);
      ++p_;
    }
    giveUp();
  }
  std::string_view escaped(const char* s) {
    // Copies the plain part already scanned, then continues from p_. The returned view points into
    // scratch_, so it is valid only until the next string that needs this path.
    scratch_.assign(s, p_);
    while (p_ < end_) {
      auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return scratch_;
      }
      if (c < 0x20) giveUp();
      if (c == '\\') {
        char e = p_ + 1 < end_ ? p_[1] : '\0';
        // Parallel tables: the character found at position k of the first is replaced by position
        // k of the second. For \n, k is 5 and the result is a line feed.
        static constexpr std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
        size_t k = from.find(e);
        if (e == '\0' || k == std::string_view::npos) giveUp();  // \u and broken escapes
        scratch_ += to[k];
        p_ += 2;
        continue;
      }
      size_t n = c < 0x80 ? 1 : utf8Length();
      scratch_.append(p_, n);
      p_ += n;
    }
    giveUp();
  }
  // Length of a well-formed UTF-8 sequence at p_; gives up on a malformed one.
  size_t utf8Length() const {
    // Reads past the end yield 0, which lies below every allowed continuation byte, so a sequence
    // cut off by the end of the text is refused without a separate length test.
    auto at = [&](size_t i) { return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0u; };
    unsigned c = at(0);
    // Bounds for the second byte, narrowed below for certain lead bytes: e0 and f0 would otherwise
    // allow overlong forms, ed would allow surrogates, and f4 would allow code points above
    // U+10FFFF.
    unsigned lo = 0x80, hi = 0xbf;
    size_t n;
    if (c >= 0xc2 && c <= 0xdf) {
      n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
      n = 3;
      if (c == 0xe0) lo = 0xa0;
      if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 4;
      if (c == 0xf0) lo = 0x90;
      if (c == 0xf4) hi = 0x8f;
    } else {
      giveUp();
    }
    if (at(1) < lo || at(1) > hi) giveUp();
    for (size_t i = 2; i < n; ++i)
      if (at(i) < 0x80 || at(i) > 0xbf) giveUp();
    return n;
  }

  struct Number {
    // Tells which of u, i and d holds the value; the other two stay 0.
    enum Kind { Unsigned, Signed, Float } kind;
    uint64_t u = 0;
    int64_t i = 0;
    double d = 0;
    double asDouble() const {
      return kind == Unsigned ? static_cast<double>(u)
                              : kind == Signed ? static_cast<double>(i) : d;
    }
  };
  // JSON's number grammar; integers that fit 64 bits stay integers, as the document keeps them.
  Number number() {
    const char* s = p_;
    bool neg = peek() == '-', isFloat = false;
    if (neg) ++p_;
    // A leading zero stands alone. For "012" the token ends after the 0, and the 1 then fails the
    // caller's next check.
    if (peek() == '0') {
      ++p_;
    } else if (digit(peek())) {
      while (digit(peek())) ++p_;
    } else {
      giveUp();
    }
    if (peek() == '.') {
      ++p_;
      isFloat = true;
      if (!digit(peek())) giveUp();
      while (digit(peek())) ++p_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++p_;
      isFloat = true;
      if (peek() == '+' || peek() == '-') ++p_;
      if (!digit(peek())) giveUp();
      while (digit(peek())) ++p_;
    }
    Number n{Number::Float};
    if (!isFloat) {
      if (neg) {
        auto r = std::from_chars(s, p_, n.i);
        // The comma expression sets the kind and then returns n.
        if (r.ec == std::errc() && r.ptr == p_) return n.kind = Number::Signed, n;
      } else {
        auto r = std::from_chars(s, p_, n.u);
        if (r.ec == std::errc() && r.ptr == p_) return n.kind = Number::Unsigned, n;
      }
    }
    // Reached by fractions, exponents and integers too large for 64 bits: 18446744073709551616 is
    // one past the unsigned range and becomes a double. A value too large for a double, such as
    // 1e999, gives up.
    if (!charsToNumber(s, p_, n.d) || !std::isfinite(n.d)) giveUp();
    return n;
  }
  // A float or double field: a number, or null for NaN.
  double real() {
    // The writer prints every non-finite value as null, so an infinity that was written comes back
    // as NaN.
    if (literal("null")) return std::numeric_limits<double>::quiet_NaN();
    if (peek() != '-' && !digit(peek())) giveUp();
    return number().asDouble();
  }
  template <class I>
  I integer() {
    if (peek() != '-' && !digit(peek())) giveUp();
    Number n = number();
    if (n.kind == Number::Unsigned) {
      // Out-of-range values give up instead of wrapping: 300 for an 8-bit unsigned field falls
      // through to giveUp() below.
      if (n.u <= static_cast<uint64_t>(std::numeric_limits<I>::max())) return static_cast<I>(n.u);
    } else if (n.kind == Number::Signed) {
      if constexpr (std::is_signed_v<I>) {
        if (n.i >= std::numeric_limits<I>::min() && n.i <= std::numeric_limits<I>::max())
          return static_cast<I>(n.i);
      } else if (n.i >= 0 && static_cast<uint64_t>(n.i) <= std::numeric_limits<I>::max()) {
        return static_cast<I>(n.i);
      }
    } else if (n.d == std::floor(n.d) &&
               n.d >= static_cast<double>(std::numeric_limits<I>::min()) &&
               n.d <= static_cast<double>(std::numeric_limits<I>::max())) {
      return static_cast<I>(n.d);
    }
    giveUp();
  }

  // Calls onKey(key) for each member, positioned at its value, which onKey must consume.
  template <class F>
  void members(F&& onKey) {
    expect('{');
    ws();
    if (peek() == '}') {
      ++p_;
      return;
    }
    for (;;) {
      expect('"');
      // The key may be a view into scratch_, which reading the value can overwrite. onKey must
      // therefore finish with the key before it reads the value.
      std::string_view key = stringBody();
      ws();
      expect(':');
      ws();
      onKey(key);
      ws();
      char c = peek();
      ++p_;
      if (c == '}') return;
      if (c != ',') giveUp();
      // After a comma the loop goes back to expecting a quote, so a trailing comma as in {"a":1,}
      // gives up.
      ws();
    }
  }
  // A repeated key: the document keeps only the last value, so leave it to the document.
  static void mark(uint64_t& seen, size_t i) {
    // One bit per field index. Masking with 63 keeps the shift defined; repeats are tracked for
    // indices below 64 only, which is why record() refuses types with more names.
    uint64_t bit = uint64_t(1) << (i & 63);
    if (i < 64 && (seen & bit)) giveUp();
    seen |= bit;
  }

  // Visitor that reads into one field: fields() passes every member, the counter i numbers them,
  // and only the one at target is read. This lets a run-time index reach members of different
  // types.
  template <class T>
  struct Apply {
    TextReader& r;
    size_t target, i = 0;
    template <class F>
    void operator()(const char*, F& f) {
      if (i++ == target) r.value(f);
    }
  };

  // Fields whose keys are absent keep the value v had before the call.
  template <class T>
  void record(T& v) {
    const auto& names = fieldNames<T>();
    if (names.size() > 64) giveUp();
    uint64_t seen = 0;
    size_t hint = 0;  // keys usually come in declared order
    ++depth_;
    members([&](std::string_view key) {
      // Tries the field after the last match first. With names a, b, c, reading b sets hint to 2,
      // so c is found with one comparison; a key out of order costs a search from the start.
      size_t k = hint < names.size() && names[hint] == key ? hint : names.size();
      if (k == names.size())
        for (size_t j = 0; j < names.size(); ++j)
          if (names[j] == key) {
            k = j;
            break;
          }
      if (k == names.size()) {
        // Unknown keys are checked and dropped. They leave hint and seen alone, so an extra key
        // doesn't lose the place in the declared order.
        skip();
        return;
      }
      mark(seen, k);
      hint = k + 1;
      Apply<T> a{*this, k};
      v.fields(a);
    });
    --depth_;
  }

  template <class T>
  void value(T& v) {
    ws();
    // Checked on entry to each value, before descending, so elements of a container opened at the
    // limit are refused while an empty container there still passes.
    if (depth_ > kMaxDepth) giveUp();
    if constexpr (Record<T>) {
      if (peek() != '{') giveUp();
      record(v);
    } else if constexpr (IsVector<T>::value) {
      expect('[');
      // Elements are read into a fresh vector that replaces v at the end. Old elements never mix
      // with new ones, and fields missing from an element keep their defaults.
      T out;
      ws();
      if (peek() == ']') {
        ++p_;
      } else {
        ++depth_;
        for (;;) {
          out.emplace_back();
          value(out.back());
          ws();
          char c = peek();
          ++p_;
          if (c == ']') break;
          if (c != ',') giveUp();
        }
        --depth_;
      }
      v = std::move(out);
    } else if constexpr (std::is_same_v<T, std::string>) {
      expect('"');
      v = stringBody();
    } else if constexpr (std::is_same_v<T, bool>) {
      if (literal("true"))
        v = true;
      else if (literal("false"))
        v = false;
      else
        giveUp();
    } else if constexpr (std::is_enum_v<T>) {
      // No check that the number names an enumerator: any value that fits the underlying type is
      // stored.
      v = static_cast<T>(integer<std::underlying_type_t<T>>());
    } else if constexpr (std::is_integral_v<T>) {
      v = integer<T>();
    } else if constexpr (std::is_same_v<T, float>) {
      v = static_cast<float>(real());
    } else if constexpr (std::is_same_v<T, double>) {
      v = real();
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                         std::is_same_v<T, Quat>) {
      if (peek() != '{') giveUp();
      constexpr size_t dims = std::is_same_v<T, Vec2> ? 2 : std::is_same_v<T, Vec3> ? 3 : 4;
      uint64_t seen = 0;
      ++depth_;
      members([&](std::string_view key) {
        // The position in "xyzw" is the component index. In a Vec3, "w" gives 3, which is not
        // below dims, so it is skipped like an unknown key; a letter not found gives npos and goes
        // the same way.
        size_t k = key.size() == 1 ? std::string_view("xyzw").find(key[0]) : dims;
        if (k >= dims) {
          skip();
          return;
        }
        mark(seen, k);
        float f = static_cast<float>(real());
        if (k == 0) v.x = f;
        if (k == 1) v.y = f;
        // Compiled only where the member exists, since Vec2 has no z.
        if constexpr (dims > 2) {
          if (k == 2) v.z = f;
        }
        if constexpr (dims > 3) {
          if (k == 3) v.w = f;
        }
      });
      --depth_;
    } else {
      static_assert(sizeof(T) == 0, "no JSON form for this field type");
    }
  }

  // Any value, checked as strictly as the document would, and dropped.
  void skip() {
    ws();
    if (depth_ > kMaxDepth) giveUp();
    char c = peek();
    if (c == '{') {
      ++depth_;
      // Dropped members need no name, so repeated keys inside them are not looked for.
      members([&](std::string_view) { skip(); });
      --depth_;
    } else if (c == '[') {
      ++p_;
      ws();
      if (peek() == ']') {
        ++p_;
        return;
      }
      ++depth_;
      for (;;) {
        skip();
        ws();
        char e = peek();
        ++p_;
        if (e == ']') break;
        if (e != ',') giveUp();
      }
      --depth_;
    } else if (c == '"') {
      ++p_;
      // The text is discarded, but its escapes and UTF-8 are still checked on the way.
      stringBody();
    } else if (c == '-' || digit(c)) {
      number();
    } else if (!literal("true") && !literal("false") && !literal("null")) {
      giveUp();
    }
  }

  const char* p_;
  const char* end_;
  // Number of containers open around the cursor; each branch that raises it lowers it again on
  // normal completion.
  int depth_ = 0;
  std::string scratch_;
};

}  // namespace eng::json_detail
