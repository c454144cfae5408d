/*
 * Turns a folder of small files into the state of the simulated camera. A file named unplugged,
 * busy or warmup is a switch by its mere presence, while the mode file's text is parsed and
 * checked against the tables of sizes and formats. Nothing is cached, so a change shows at the
 * next call.
 */
#include "platform/vcam/control.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>

namespace tessoma::vcam {
namespace {

std::string path_of(const char* name) { return state_dir() + "/" + name; }

// Any failure of stat counts as absent, so a missing folder means that no switch is on.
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

bool equal_no_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Takes the whole text or fails: from_chars stops at the p of "720p", and end then falls short.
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
bool is_warming_up() { return exists("warmup"); }

// "1280x720 mjpg" splits at the blank, gives 1280 and 720, and matches MJPG in spite of its case.
// An unknown format drops the size too: "1280x720 foo" gives 640x480 with no format.
Mode parse_mode(std::string_view text) {
  text = trim(text);
  std::string_view size_text = text, format_text;
  if (const auto blank = text.find_first_of(" \t"); blank != std::string_view::npos) {
    size_text = text.substr(0, blank);
    format_text = trim(text.substr(blank));
  }
  const auto x = size_text.find_first_of("xX");
  if (x == std::string_view::npos) return {};
  Mode mode;
  if (!parse_int(size_text.substr(0, x), &mode.size.width) ||
      !parse_int(size_text.substr(x + 1), &mode.size.height))
    return {};
  if (std::find(std::begin(kFrameSizes), std::end(kFrameSizes), mode.size) == std::end(kFrameSizes)) return {};
  if (format_text.empty()) return mode;
  for (const auto& f : kFormats)
    if (equal_no_case(format_text, f.token)) {
      mode.format = f.format;
      return mode;
    }
  return {};
}

Mode current_mode() {
  std::ifstream in(path_of("mode"));
  if (!in) return {};
  // A mode line is short; anything long is not one.
  char buf[64] = {};
  // A file shorter than the buffer puts the stream in a failed state here, yet gcount still tells
  // how much arrived.
  in.read(buf, sizeof buf - 1);
  return parse_mode(std::string_view(buf, static_cast<size_t>(in.gcount())));
}

}  // namespace tessoma::vcam
