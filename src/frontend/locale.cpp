/*
 * Builds the key-to-text table on first use and answers lookups from it. Instance() picks the
 * resource by Code(), fetches its text through source() and hands it to Parse(), which fills items
 * and returns its complaints for the log. The chosen language, the source and the table sit in
 * function-local statics; SetLanguage(), Reset() and SetSource() empty the table's slot, so the
 * next Instance() call builds it anew and a reference kept from before no longer holds. Upper()
 * needs no table: it decodes UTF-8 one code point at a time, maps it and encodes it again.
 */
#include "frontend/locale.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/system_locale.hpp"

namespace game {

namespace {

// Empty means nothing was chosen, and Code() then goes by the system's languages.
std::string& chosenLanguage() {
  static std::string code;
  return code;
}

std::optional<std::string> packagedText(const std::string& name) { return eng::loadResourceText(name); }

Locale::Source& source() {
  static Locale::Source s = packagedText;
  return s;
}
// True while source() reads the packaged resources; only then does Instance() look for a file name
// to put in its messages.
bool& packagedSource() {
  static bool on = true;
  return on;
}

// A tab is not blank here, so one inside a key stays part of it.
bool blank(char c) { return c == ' ' || c == '\n' || c == '\r'; }

// Blanks inside the key go as well: "level one" is stored as "levelone". Get() does not strip its
// argument, so callers pass the key without blanks.
std::string stripKey(std::string_view s) {
  std::string k;
  for (char c : s)
    if (!blank(c)) k += c;
  return k;
}

// The part of a key piece between its leading and trailing blanks.
std::string_view core(std::string_view s, size_t& offset) {
  // For "\n  play " the offset is 3 and the result "play". An all-blank piece gives an empty view,
  // with the offset at its end.
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  offset = b;
  return s.substr(b, e - b);
}

int linesIn(std::string_view s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// The first byte carries the length and the top bits, each later byte six more bits: 0x416 becomes
// 0xD0 0x96.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Maps one code point to one code point, so a letter whose capital would be two letters, such as
// 0xDF, stays as it is. In the paired ranges the test on the lowest bit tells small from capital;
// where the pairs start on an odd code, as at 0x139, that test is turned round.
uint32_t upperOf(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c == 0xB5) return 0x39C;                                  // micro sign
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;     // Latin-1
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137 && (c & 1)) return c - 1;        // Latin Extended-A pairs
  if (c >= 0x139 && c <= 0x148 && !(c & 1)) return c - 1;
  if (c >= 0x14A && c <= 0x177 && (c & 1)) return c - 1;
  if (c == 0x17A || c == 0x17C || c == 0x17E) return c - 1;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
  if (c == 0x3C2) return 0x3A3;                                 // final sigma
  if (c == 0x3AC) return 0x386;                                 // accented Greek vowels
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;                // Cyrillic а..я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;                // ѐ..џ, ё among them
  if (c >= 0x460 && c <= 0x481 && (c & 1)) return c - 1;        // historic and extended pairs
  if (c >= 0x48A && c <= 0x4BF && (c & 1)) return c - 1;
  if (c >= 0x4C1 && c <= 0x4CE && !(c & 1)) return c - 1;
  if (c == 0x4CF) return 0x4C0;
  if (c >= 0x4D0 && c <= 0x52F && (c & 1)) return c - 1;
  return c;
}

// One code point from s at i (advanced past it); nothing for a malformed byte (skipped).
std::optional<uint32_t> decode(std::string_view s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t n;
  uint32_t cp;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    n = 1, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3, cp = c & 0x07;
  } else {
    ++i;
    return std::nullopt;
  }
  // i + n is the last byte the sequence needs. When it is cut short, only the first byte is
  // skipped, so the bytes after it are still tried on their own.
  if (i + n >= s.size()) {
    ++i;
    return std::nullopt;
  }
  for (size_t k = 1; k <= n; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += n + 1;
  return cp;
}

}  // namespace

std::optional<Locale>& Locale::slot() {
  static std::optional<Locale> l;
  return l;
}

Locale& Locale::Instance() {
  std::optional<Locale>& l = slot();
  if (l) return *l;
  // The slot is filled before the text is fetched, so a missing table is reported once and stays
  // empty until the slot is reset, rather than being tried again at each lookup.
  l.emplace();
  const std::string name = "Text/" + Code();
  std::optional<std::string> text;
  try {
    // A source that throws leaves text empty, so both its own message and the one about the
    // missing table are logged.
    text = source() ? source()(name) : std::nullopt;
  } catch (const std::exception& e) {
    eng::logError(std::string("content: ") + e.what());
  }
  if (!text) {
    eng::logError("content: the text table '" + name + "' is missing; texts show as null");
    return *l;
  }
  // Messages name the file an author would open.
  std::string where = name;
  if (packagedSource())
    if (auto file = eng::resolveResource(name)) where = *file;
  for (const std::string& problem : l->Parse(*text, where)) eng::logError("content: " + problem);
  return *l;
}

// Compares the whole string, so it expects a bare lower-case language code. An empty one gives
// "en".
std::string Locale::CodeFor(const std::string& lang) {
  return lang == "ru" || lang == "uk" || lang == "be" ? "ru" : "en";
}

std::string Locale::Code() {
  if (!chosenLanguage().empty()) return chosenLanguage();
  std::vector<std::string> langs = eng::preferredLanguages();
  return CodeFor(langs.empty() ? std::string() : langs.front());
}

std::string Locale::Get(const std::string& s) const {
  auto it = items.find(s);
  return it == items.end() ? "null" : it->second;
}

// The code is not checked: it goes straight into the resource name, and one without a table shows
// up in the log at the next Instance() call.
void Locale::SetLanguage(const std::string& code) {
  chosenLanguage() = code;
  slot().reset();
}

void Locale::Reset() {
  chosenLanguage().clear();
  slot().reset();
}

void Locale::SetSource(Source s) {
  // Has to be noted before s is moved from on the next line.
  packagedSource() = !s;
  source() = s ? std::move(s) : Source(packagedText);
  slot().reset();
}

// Cuts the text at every quote, so pieces at even places are keys and those at odd places are
// values: a "x" b "y" gives a, x, b, y and an empty last piece. The line each piece starts on is
// kept beside it for the messages.
std::vector<std::string> Locale::Parse(std::string_view text, const std::string& src) {
  std::vector<std::string> problems;
  auto report = [&](int line, const std::string& what) {
    problems.push_back(src + ":" + std::to_string(line) + ": " + what);
  };
  // Editors may save a byte-order mark; it is not part of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> pieces;
  std::vector<int> firstLine;  // line on which each piece starts
  int line = 1;
  size_t from = 0;
  for (;;) {
    size_t q = text.find('"', from);
    std::string_view piece = text.substr(from, q == std::string_view::npos ? std::string_view::npos : q - from);
    pieces.push_back(piece);
    firstLine.push_back(line);
    line += linesIn(piece);
    if (q == std::string_view::npos) break;
    from = q + 1;
  }
  for (size_t i = 0; i < pieces.size(); i += 2) {
    size_t off = 0;
    std::string_view key = core(pieces[i], off);
    int keyLine = firstLine[i] + linesIn(pieces[i].substr(0, off));
    // The text after the last quote: blank is the normal end, anything else is a key without a
    // value.
    if (i + 1 >= pieces.size()) {
      if (!key.empty()) report(keyLine, "'" + std::string(key) + "' has no quoted value (or a quote is missing)");
      break;
    }
    if (key.empty()) {
      report(firstLine[i + 1], "a quoted value with no key before it");
      continue;
    }
    // A key must stand alone at the start of its line; anything else is a line without a value
    // or a quote too many, and only the part next to the value is taken as the key.
    size_t nl = key.find_last_of('\n');
    // With foo on one line and bar "v" on the next, foo is reported on its own line and v is
    // stored under bar.
    if (nl != std::string_view::npos) {
      std::string_view lost = key.substr(0, nl);
      int at = keyLine;
      for (size_t b = 0; b <= lost.size();) {
        // On the last line find() gives npos; min() turns that into the size, and b then steps
        // past it and ends the loop.
        size_t e = std::min(lost.find('\n', b), lost.size());
        size_t o2 = 0;
        std::string_view one = core(lost.substr(b, e - b), o2);
        if (!one.empty()) report(at, "'" + std::string(one) + "' has no quoted value");
        ++at;
        b = e + 1;
      }
      key = key.substr(nl + 1);
      keyLine += linesIn(lost) + 1;
    } else if (i > 0 && pieces[i].find('\n') == std::string_view::npos) {
      report(keyLine, "'" + std::string(key) + "' follows a value on the same line (is a quote missing?)");
    }
    // An even number of pieces means the last value runs to the end of the text. It is reported
    // but still stored.
    if (i + 2 == pieces.size())
      report(firstLine[i + 1], "the value of '" + std::string(key) + "' has no closing quote");
    items[stripKey(key)] = std::string(pieces[i + 1]);
  }
  return problems;
}

std::string Locale::Upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    // Remembers where the code point began, so malformed bytes can be copied over unchanged.
    size_t at = i;
    std::optional<uint32_t> cp = decode(s, i);
    if (cp)
      appendUtf8(out, upperOf(*cp));
    else
      out.append(s.substr(at, i - at));
  }
  return out;
}

}  // namespace game
