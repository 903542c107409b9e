#pragma once
// Components the figure sets up or looks for by their registered type name, as content names
// them: a figure builds points of view and asks the camera for its plain projection without
// reaching into the layers that define them.
#include <string>

#include "engine/json.hpp"

namespace eng {
class Node;
class Component;
}  // namespace eng

namespace game {

// The node carries a component of that registered type (or of one derived from it).
bool HasRegistered(const eng::Node& n, const std::string& type);
// Adds a component of that registered type with the given field values; null (and an error in
// the log) when the type or a field is unknown.
eng::Component* AddRegistered(eng::Node& n, const std::string& type, const eng::Json& fields);
// A registered field's value on the node's first component of that type; null without one.
eng::Json RegisteredField(const eng::Node& n, const std::string& type, const std::string& field);
// Calls an operation by name on the node's first component of that type; false without one.
bool CallRegistered(eng::Node& n, const std::string& type, const std::string& method);

}  // namespace game
