#pragma once
// One line per event worth knowing, on standard error. Tests may capture the lines.
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

void logLine(LogLevel level, const std::string& text);
inline void logInfo(const std::string& t) { logLine(LogLevel::Info, t); }
inline void logWarn(const std::string& t) { logLine(LogLevel::Warn, t); }
inline void logError(const std::string& t) { logLine(LogLevel::Error, t); }
inline void logDebug(const std::string& t) { logLine(LogLevel::Debug, t); }

// Lines below this level are dropped. Default Info.
void setLogLevel(LogLevel level);
// Replaces the sink (standard error by default); pass nullptr to restore it. Returns the old one.
using LogSink = std::function<void(LogLevel, const std::string&)>;
LogSink setLogSink(LogSink sink);

}  // namespace eng
