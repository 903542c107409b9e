// A translation table (Text/en.txt): what can be read is kept, every other spot gets a message.
#include "frontend/locale.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game::Locale table;
  (void)table.Parse(std::string_view(reinterpret_cast<const char*>(data), size), "Text/fuzz.txt");
  for (const auto& [key, value] : table.items) (void)game::Locale::Upper(value);
  return 0;
}
