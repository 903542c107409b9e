/*
 * Drops lines below the threshold and sends the rest to the sink, or to standard error when none
 * is set.
 */
#include "engine/log.hpp"

#include <cstdio>

namespace eng {
namespace {
LogLevel g_level = LogLevel::Info;
LogSink g_sink;
const char* prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug: ";
    case LogLevel::Info: return "";
    case LogLevel::Warn: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

void logLine(LogLevel level, const std::string& text) {
  // Relies on the enumerators running from Debug up to Error; a line at the threshold passes.
  if (level < g_level) return;
  if (g_sink) {
    // A sink gets the bare text, without the level prefix.
    g_sink(level, text);
    return;
  }
  std::fprintf(stderr, "%s%s\n", prefix(level), text.c_str());
}

void setLogLevel(LogLevel level) { g_level = level; }

LogSink setLogSink(LogSink sink) {
  LogSink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

}  // namespace eng
