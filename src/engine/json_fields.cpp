/*
 * Reads single fields out of JSON objects and throws FieldError when a required one is missing or
 * a value has the wrong kind. Absent optional fields give the caller's fallback, while an explicit
 * null counts as present and is refused by the typed readers.
 */
#include "engine/json_fields.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace eng {

std::string joinFieldPath(const std::string& where, const std::string& message) {
  size_t colon = message.find(": ");
  // The message starts with a path when its first ": " comes before any space or quote: "time:
  // expected" under "keys[1]" gives "keys[1].time: expected", while "unknown field" messages are
  // joined with ": ".
  bool inner = colon != std::string::npos && colon > 0 &&
               message.find(' ') > colon && message.find('"') > colon;
  if (!inner) return where + ": " + message;
  return where + (message[0] == '[' ? "" : ".") + message;
}

const Json& requireField(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) throw FieldError(std::string("missing \"") + key + "\"");
  return *it;
}

// The pointer refers into `obj`, so it is good only while that object lives unchanged.
const Json* optionalField(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::string readStringField(const Json& obj, const char* key, const std::string& fallback) {
  const Json* v = optionalField(obj, key);
  if (!v) return fallback;
  if (!v->is_string()) throw FieldError(std::string(key) + ": expected a string, got " + jsonTypeName(*v));
  return v->get<std::string>();
}

double readNumberField(const Json& obj, const char* key, double fallback) {
  const Json* v = optionalField(obj, key);
  if (!v) return fallback;
  if (!v->is_number() || !std::isfinite(v->get<double>()))
    throw FieldError(std::string(key) + ": expected a number, got " + jsonTypeName(*v));
  return v->get<double>();
}

bool readBoolField(const Json& obj, const char* key, bool fallback) {
  const Json* v = optionalField(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean())
    throw FieldError(std::string(key) + ": expected true or false, got " + jsonTypeName(*v));
  return v->get<bool>();
}

void rejectUnknownFields(const Json& obj, const std::vector<std::string>& known) {
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (std::find(known.begin(), known.end(), it.key()) == known.end())
      throw FieldError("unknown field \"" + it.key() + "\"");
}

void expectObject(const Json& j) {
  if (!j.is_object()) throw FieldError("expected an object, got " + jsonTypeName(j));
}

// Streams print six significant digits by default, so 0.1234567 gives "0.123457" and 1000000 gives
// "1e+06".
std::string numberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace eng
