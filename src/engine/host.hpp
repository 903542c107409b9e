#pragma once
// What the engine asks of the system it runs on, outside the window: folders, links, the
// user's languages and the sound output. The desktop answers through SDL (engine/sdl/), the
// browser through its own APIs (engine/web/); exactly one of the two is built.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_device.hpp"

namespace eng::host {

// The executable's folder with a trailing "/", or "" when the system cannot say.
std::string executableFolder();
// The folder for the user's preferences and saves, or "" with `error` saying why.
std::string userDataFolder(std::string& error);
// Hands a checked http(s) address to the system's handler; false with `error` on failure.
bool openUrl(const std::string& url, std::string& error);
// The languages the user prefers, most preferred first, as the system spells them ("ru",
// "en-GB"); empty when it says nothing.
std::vector<std::string> preferredLanguageTags();
// Opens the default sound output, mixing from `mixer`; null with `error` when there is none.
std::unique_ptr<AudioDevice> openAudioOutput(Mixer& mixer, std::string& error);

}  // namespace eng::host
