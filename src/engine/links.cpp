/*
 * Checks a link's scheme, length and bytes, then passes it to the replacement opener or, with none
 * set, to the host.
 */
#include "engine/links.hpp"

#include "engine/host.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {
LinkOpener g_opener;

bool safeWebAddress(const std::string& url) {
  bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!scheme || url.size() > 2048) return false;
  // Unsigned, so bytes of 0x80 and up don't compare as negative and count as control characters.
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}
}  // namespace

bool openLink(const std::string& url) {
  if (!safeWebAddress(url)) {
    logWarn("link refused (not a plain http or https address): '" + url + "'");
    return false;
  }
  if (g_opener) return g_opener(url);
  if (std::string error; !host::openUrl(url, error)) {
    logWarn("cannot open link " + url + ": " + error);
    return false;
  }
  return true;
}

LinkOpener setLinkOpener(LinkOpener f) {
  LinkOpener old = std::move(g_opener);
  g_opener = std::move(f);
  return old;
}

}  // namespace eng
