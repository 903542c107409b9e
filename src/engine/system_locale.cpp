/*
 * Reduces the host's language tags to bare lower-case codes in the same order; "en-GB" and "en-US"
 * together give "en" twice.
 */
#include "engine/system_locale.hpp"

#include <cctype>

#include "engine/host.hpp"

namespace eng {

std::vector<std::string> preferredLanguages() {
  std::vector<std::string> out;
  for (std::string code : host::preferredLanguageTags()) {
    // "en-GB" and "pt_BR" name the language first.
    code = code.substr(0, code.find_first_of("-_"));
    // std::tolower is undefined for negative char values, hence the unsigned cast.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!code.empty()) out.push_back(code);
  }
  return out;
}

}  // namespace eng
