#pragma once
// Opening web links (store pages) with the system's handler, never through a shell.
#include <functional>
#include <string>

namespace eng {

// Opens an http or https address; anything else is refused (logged, false).
bool openLink(const std::string& url);
// Replaces how links are opened (headless runs and tests log instead); nullptr restores
// the system's handler. Returns the previous opener.
using LinkOpener = std::function<bool(const std::string&)>;
LinkOpener setLinkOpener(LinkOpener f);

}  // namespace eng
