#include "platform/vcam/control.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace tessoma::vcam {
namespace {

std::string path_of(const char* name) { return state_dir() + "/" + name; }

bool exists(const char* name) {
  struct stat st;
  return ::stat(path_of(name).c_str(), &st) == 0;
}

std::string_view trim(std::string_view s) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool parse_int(std::string_view s, int* out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::string state_dir() {
  const char* dir = std::getenv("TESSOMA_VCAM_STATE_DIR");
  if (dir && *dir) return dir;
  return "/tmp/tessoma-vcam-" + std::to_string(::getuid());
}

bool is_unplugged() { return exists("unplugged"); }
bool is_busy() { return exists("busy"); }

FrameSize parse_mode(std::string_view text) {
  text = trim(text);
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return kDefaultMode;
  FrameSize size{};
  if (!parse_int(text.substr(0, x), &size.width) || !parse_int(text.substr(x + 1), &size.height))
    return kDefaultMode;
  for (const FrameSize& offered : kFrameSizes)
    if (offered == size) return size;
  return kDefaultMode;
}

FrameSize current_mode() {
  std::ifstream in(path_of("mode"));
  if (!in) return kDefaultMode;
  // A mode line is short; anything long is not one.
  char buf[64] = {};
  in.read(buf, sizeof buf - 1);
  return parse_mode(std::string_view(buf, static_cast<size_t>(in.gcount())));
}

}  // namespace tessoma::vcam
