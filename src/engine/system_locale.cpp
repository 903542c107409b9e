#include "engine/system_locale.hpp"

#include <SDL.h>

#include <cctype>

namespace eng {

std::vector<std::string> preferredLanguages() {
  std::vector<std::string> out;
  SDL_Locale* list = SDL_GetPreferredLocales();
  if (!list) return out;
  for (SDL_Locale* l = list; l->language; ++l) {
    std::string code = l->language;
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.push_back(code);
  }
  SDL_free(list);
  return out;
}

}  // namespace eng
