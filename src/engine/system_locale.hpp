#pragma once
// The languages the user's system prefers, most preferred first, as lower-case codes ("ru",
// "en"); empty when the system says nothing.
#include <string>
#include <vector>

namespace eng {

std::vector<std::string> preferredLanguages();

}  // namespace eng
