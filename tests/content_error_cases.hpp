#pragma once
// Table checks for content readers that must refuse bad input with a message naming the place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/types.hpp"

struct ContentErrorCase {
  const char* json;
  const char* message;  // a part of the expected error text
};

template <class Read>
void expectContentErrors(const std::vector<ContentErrorCase>& cases, Read read) {
  for (auto& c : cases) {
    try {
      read(eng::Json::parse(c.json));
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const eng::FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}
