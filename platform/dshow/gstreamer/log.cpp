/*
 * Formats a printf-style message and writes it to stderr as one line, unless the shared flag is
 * off. The flag is a relaxed atomic, so any thread may flip it or test it without the lock.
 */
#include "platform/dshow/gstreamer/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/dshow.h"

namespace tessoma::dshow {

namespace {
std::atomic<bool> g_toStandardError{true};
}  // namespace

void Log(LogLevel level, const char* format, ...) {
  if (!g_toStandardError.load(std::memory_order_relaxed)) return;
  // Longer messages are cut to 2047 characters plus the terminator; formatting happens before the
  // lock is taken.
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

namespace tessoma {

void SetGraphLogToStandardError(bool on) { dshow::g_toStandardError.store(on, std::memory_order_relaxed); }

}  // namespace tessoma
