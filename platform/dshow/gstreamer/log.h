// The folder's log category "dshow": bus errors and warnings, failed state changes. Writes
// to stderr, one record at a time, unless SetGraphLogToStandardError turned it off; any
// thread. Nothing is logged on the happy path.
#pragma once
#include <glib.h>

namespace tessoma::dshow {

enum class LogLevel { kWarning, kError };

void Log(LogLevel level, const char* format, ...) G_GNUC_PRINTF(2, 3);

}  // namespace tessoma::dshow
