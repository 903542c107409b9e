#pragma once
// Small readers for content objects that report the failing field by name (FieldError).
#include <string>
#include <vector>

#include "engine/types.hpp"

namespace eng {

// "curves[2]" + "keys[1]: time ..." gives "curves[2].keys[1]: time ...".
std::string joinFieldPath(const std::string& where, const std::string& message);

// Runs f, prefixing any FieldError with where it happened.
template <class F>
void withinField(const std::string& where, F&& f) {
  try {
    f();
  } catch (const FieldError& e) {
    throw FieldError(joinFieldPath(where, e.what()));
  }
}

const Json& requireField(const Json& obj, const char* key);
const Json* optionalField(const Json& obj, const char* key);
std::string readStringField(const Json& obj, const char* key, const std::string& fallback);
double readNumberField(const Json& obj, const char* key, double fallback);
bool readBoolField(const Json& obj, const char* key, bool fallback);
// Throws for the first field of obj not in known.
void rejectUnknownFields(const Json& obj, const std::vector<std::string>& known);
// Throws unless j is an object.
void expectObject(const Json& j);
// A number as content shows it ("0.5", "3").
std::string numberText(double v);

}  // namespace eng
