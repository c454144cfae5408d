#include "platform/storage/gsf_complaints.h"

#include <glib.h>

#include <mutex>

namespace tessoma::storage {

namespace {

thread_local int tScopes = 0;
thread_local int tComplaints = 0;

void Handle(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (tScopes > 0 && (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
    ++tComplaints;
    return;
  }
  g_log_default_handler(domain, level, message, nullptr);
}

void InstallOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    // The OLE2 reader and writer log under the first domain, the rest of the library under the second.
    for (const char* domain : {"libgsf:msole", "libgsf"}) g_log_set_handler(domain, levels, Handle, nullptr);
  });
}

}  // namespace

GsfComplaints::GsfComplaints() : before_(tComplaints) {
  InstallOnce();
  ++tScopes;
}

GsfComplaints::~GsfComplaints() { --tScopes; }

bool GsfComplaints::Any() const { return tComplaints != before_; }

}  // namespace tessoma::storage
