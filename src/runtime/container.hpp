#pragma once
// Per-level cache of object templates fetched by name from "Prefabs/".
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "engine/node.hpp"

namespace game {

class Container : public eng::BehaviourT<Container> {
 public:
  Container() = default;
  // A copy starts with its own empty cache.
  Container(const Container& o) : eng::BehaviourT<Container>(o) {}

  // The cached template, else the one loaded from "Prefabs/" + name (then cached); null when
  // there is none, and nothing is cached for it, so a later call tries again.
  const eng::Node* Get(const std::string& name);
  size_t cached() const { return templates_.size(); }

 private:
  std::vector<std::pair<std::string, std::shared_ptr<eng::Node>>> templates_;
};

}  // namespace game
