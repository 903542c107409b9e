// A font file (Fonts/*.ttf), read as the UI text renderer reads it: accepted or refused with a
// message, then, when accepted, the glyphs of some text measured, kerned and rasterised.
#include "engine/gl/ui_font.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto face = eng::gl::FontFace::fromBytes(fuzz::text(data, size), "Fonts/Fuzz.ttf");
  if (!face) return 0;
  // Latin, Cyrillic and a character past the basic plane, as menus and levels show them.
  const char32_t text[] = U"Paper Shards 0123 ЗАНОВО Ñé€\U0001F600";
  int previous = -1;
  for (char32_t c : text) {
    const int g = face->glyphIndex(static_cast<uint32_t>(c));
    (void)face->advance(g);
    if (previous >= 0) (void)face->kern(previous, g);
    previous = g;
    int x0, y0, x1, y1;
    (void)face->rasterise(g, c == U'P' ? 96.0f : 16.0f, x0, y0, x1, y1);
  }
  (void)face->scaleForEm(32.0f);
  return 0;
}
