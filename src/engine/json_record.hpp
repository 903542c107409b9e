#pragma once
// Plain records to and from JSON. A record lists its fields once, in the order they are written:
//
//   struct SS { std::string key; bool value = false;
//     template <class V> void fields(V& v) { v("key", key); v("value", value); } };
//
// fields(V&) names the same keys, as string literals, on every call (the text reader numbers
// them once per type). Fields may be records, std::vector of anything here, strings, bools,
// integers and enums (as numbers), floats, doubles, Vec2/Vec3 ({"x","y","z"}) and Quat
// ({"x","y","z","w"}).
// Writing keeps the declared key order. Floats are written in their shortest text that reads
// back to the same float, doubles likewise, so a save and load gives back identical values;
// NaN and infinities are written as null and read back as NaN. Reading ignores unknown keys and
// keeps the current value of absent ones; a value of the wrong kind throws RecordError naming
// the field's path, as in "tasks[3].value: expected a boolean".
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/float_chars.hpp"
#include "engine/math.hpp"

namespace eng {

using RecordJson = nlohmann::ordered_json;  // records keep their declared key order

class RecordError : public std::runtime_error {
 public:
  RecordError(std::string path, const std::string& problem)
      : std::runtime_error(path.empty() ? problem : path + ": " + problem),
        path_(std::move(path)) {}
  const std::string& path() const { return path_; }
 private:
  std::string path_;
};

namespace json_detail {

struct ProbeVisitor {
  template <class T>
  void operator()(const char*, T&) {}
};

template <class T>
concept Record = requires(T& t, ProbeVisitor& v) { t.fields(v); };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

inline std::string join(const std::string& path, const char* key) {
  return path.empty() ? std::string(key) : path + "." + key;
}

// The float's shortest decimal text, held as the double of that text, so the JSON writer's
// shortest double form prints the same digits. from_chars, unlike strtod, ignores the locale.
inline RecordJson floatToJson(float f) {
  if (!std::isfinite(f)) return nullptr;
  char buf[32];
  char* end = floatToChars(buf, buf + sizeof buf, f);
  double d = 0;
  charsToNumber(buf, end, d);
  return d;
}

template <class T>
RecordJson write(const T& v);

struct Writer {
  RecordJson& out;
  template <class T>
  void operator()(const char* key, const T& v) {
    out[key] = write(v);
  }
};

template <class T>
RecordJson write(const T& v) {
  if constexpr (Record<T>) {
    RecordJson o = RecordJson::object();
    Writer w{o};
    const_cast<T&>(v).fields(w);
    return o;
  } else if constexpr (IsVector<T>::value) {
    RecordJson a = RecordJson::array();
    for (const auto& e : v) a.push_back(write(e));
    return a;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v;
  } else if constexpr (std::is_same_v<T, bool>) {
    return v;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<std::underlying_type_t<T>>(v);
  } else if constexpr (std::is_integral_v<T>) {
    return v;
  } else if constexpr (std::is_same_v<T, float>) {
    return floatToJson(v);
  } else if constexpr (std::is_same_v<T, double>) {
    if (!std::isfinite(v)) return nullptr;
    return v;
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return RecordJson{{"x", floatToJson(v.x)}, {"y", floatToJson(v.y)}};
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return RecordJson{{"x", floatToJson(v.x)}, {"y", floatToJson(v.y)}, {"z", floatToJson(v.z)}};
  } else if constexpr (std::is_same_v<T, Quat>) {
    return RecordJson{{"x", floatToJson(v.x)},
                {"y", floatToJson(v.y)},
                {"z", floatToJson(v.z)},
                {"w", floatToJson(v.w)}};
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this field type");
  }
}

template <class T>
void read(const RecordJson& j, T& v, const std::string& path);

struct Reader {
  const RecordJson& obj;
  const std::string& path;
  template <class T>
  void operator()(const char* key, T& v) {
    auto it = obj.find(key);
    if (it != obj.end()) read(*it, v, join(path, key));
  }
};

inline double readNumber(const RecordJson& j, const std::string& path) {
  if (j.is_null()) return std::numeric_limits<double>::quiet_NaN();
  if (!j.is_number()) throw RecordError(path, "expected a number");
  return j.get<double>();
}

template <class I>
I readInteger(const RecordJson& j, const std::string& path) {
  if (j.is_number_unsigned()) {
    auto u = j.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<I>::max())) return static_cast<I>(u);
  } else if (j.is_number_integer()) {
    auto s = j.get<int64_t>();
    if constexpr (std::is_signed_v<I>) {
      if (s >= std::numeric_limits<I>::min() && s <= std::numeric_limits<I>::max())
        return static_cast<I>(s);
    } else if (s >= 0 && static_cast<uint64_t>(s) <= std::numeric_limits<I>::max()) {
      return static_cast<I>(s);
    }
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    if (d == std::floor(d) && d >= static_cast<double>(std::numeric_limits<I>::min()) &&
        d <= static_cast<double>(std::numeric_limits<I>::max()))
      return static_cast<I>(d);
    if (d != std::floor(d)) throw RecordError(path, "expected an integer");
  } else {
    throw RecordError(path, "expected an integer");
  }
  throw RecordError(path, "integer out of range");
}

template <class T>
void read(const RecordJson& j, T& v, const std::string& path) {
  if constexpr (Record<T>) {
    if (!j.is_object()) throw RecordError(path, "expected an object");
    Reader r{j, path};
    v.fields(r);
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) throw RecordError(path, "expected an array");
    T out;
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) read(j[i], out[i], path + "[" + std::to_string(i) + "]");
    v = std::move(out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) throw RecordError(path, "expected a string");
    v = j.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) throw RecordError(path, "expected a boolean");
    v = j.get<bool>();
  } else if constexpr (std::is_enum_v<T>) {
    v = static_cast<T>(readInteger<std::underlying_type_t<T>>(j, path));
  } else if constexpr (std::is_integral_v<T>) {
    v = readInteger<T>(j, path);
  } else if constexpr (std::is_same_v<T, float>) {
    v = static_cast<float>(readNumber(j, path));
  } else if constexpr (std::is_same_v<T, double>) {
    v = readNumber(j, path);
  } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                       std::is_same_v<T, Quat>) {
    if (!j.is_object()) throw RecordError(path, "expected an object");
    auto comp = [&](const char* key, float& f) {
      auto it = j.find(key);
      if (it != j.end()) f = static_cast<float>(readNumber(*it, join(path, key)));
    };
    comp("x", v.x);
    comp("y", v.y);
    if constexpr (!std::is_same_v<T, Vec2>) comp("z", v.z);
    if constexpr (std::is_same_v<T, Quat>) comp("w", v.w);
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this field type");
  }
}

// The document parser's error for text it would refuse, or "": the same parse, keeping nothing.
struct SyntaxCheck : nlohmann::json_sax<RecordJson> {
  std::string error;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = e.what();
    return false;
  }
};

inline std::string syntaxError(const std::string& text) {
  SyntaxCheck check;
  RecordJson::sax_parse(text, &check, RecordJson::input_format_t::json, true, true);
  return check.error;
}

}  // namespace json_detail
}  // namespace eng

#include "engine/json_limits.hpp"
#include "engine/json_record_text.hpp"

namespace eng {

template <class T>
RecordJson toJson(const T& v) {
  return json_detail::write(v);
}

// Reads into v, keeping the values of absent keys. Throws RecordError.
template <class T>
void fromJson(const RecordJson& j, T& v) {
  json_detail::read(j, v, "");
}

template <class T>
T fromJson(const RecordJson& j) {
  T v{};
  fromJson(j, v);
  return v;
}

// Compact text: no indentation or line breaks.
template <class T>
std::string toJsonText(const T& v) {
  std::string text;
  json_detail::TextWriter(text).value(v);
  return text;
}

// Parses text (comments allowed) into a record. Throws RecordError, also for bad JSON text.
template <class T>
T parseRecord(const std::string& text) {
  // Plain text is read straight into the record; the document handles everything else.
  try {
    T v{};
    json_detail::TextReader(text.data(), text.data() + text.size()).root(v);
    return v;
  } catch (const json_detail::GiveUp&) {
  }
  // The document would take a NUL as the end of the text, and nests as deep as the text does.
  if (auto fault = checkJsonLimits(text, true))
    throw RecordError("", "not valid JSON: " + fault->what + " at line " +
                              std::to_string(fault->line) + ", column " +
                              std::to_string(fault->column));
  // Broken text gets the document's own message without the document being built first.
  if (std::string broken = json_detail::syntaxError(text); !broken.empty())
    throw RecordError("", "not valid JSON: " + broken);
  RecordJson j;
  try {
    j = RecordJson::parse(text, nullptr, true, true);
  } catch (const RecordJson::exception& e) {  // also a number too large for a double
    throw RecordError("", std::string("not valid JSON: ") + e.what());
  }
  return fromJson<T>(j);
}

}  // namespace eng
