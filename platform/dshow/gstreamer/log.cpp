#include "platform/dshow/gstreamer/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace tessoma::dshow {

void Log(LogLevel level, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Streaming threads log too; one lock keeps their lines whole.
  static std::mutex lock;
  std::lock_guard guard(lock);
  std::fprintf(stderr, "tessoma dshow %s: %s\n", level == LogLevel::kError ? "error" : "warning", text);
}

}  // namespace tessoma::dshow
