/*
 * Turns the window program's argument list into a WindowOptions or one line of error text, and
 * builds the texts for --help and --version. ParseWindowOptions walks the arguments once, splits
 * each into a name and an optional value, and stops at the first wrong one. ParseCount and
 * ParseSize check the numbers, and Wrong wraps a message as a result without options. Nothing here
 * prints or exits; that is left to the caller.
 */
#include "app/WindowOptions.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "platform/com.h"

#ifndef TESSOMA_VERSION
#define TESSOMA_VERSION "0"
#endif

namespace tessoma {

namespace {

// Signs are refused up front because from_chars would accept a minus. The whole text has to be
// used up, so "7" passes and "7a" does not; a number beyond 32 bits fails through ec.
bool ParseCount(std::string_view text, std::int32_t* out) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size();
}

// "WxH" with both at least 1.
bool ParseSize(std::string_view text, std::int32_t* w, std::int32_t* h) {
  // Splits at the first x: "1x2x3" leaves "2x3" for the height, which ParseCount refuses.
  const std::size_t x = text.find_first_of("xX");
  return x != std::string_view::npos && ParseCount(text.substr(0, x), w) && ParseCount(text.substr(x + 1), h) &&
         *w > 0 && *h > 0;
}

WindowOptionsResult Wrong(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

WindowOptionsResult ParseWindowOptions(const std::vector<std::string>& args) {
  WindowOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only names starting with "--" are split, so "-h=1" ends as an unknown option. The first '='
    // counts: "--folder=a=b" gives the value "a=b".
    if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const bool takesValue = name == "--device" || name == "--size" || name == "--folder";
    if (takesValue && !value) {
      if (i + 1 >= args.size()) return Wrong("option " + name + " needs a value");
      // Moves i past the value, so the loop does not read it as an option.
      value = args[++i];
    }
    if (!takesValue && value) return Wrong("option " + name + " takes no value");

    if (name == "--help" || name == "-h") {
      options.Help = true;
    } else if (name == "--version") {
      options.Version = true;
    } else if (name == "--device") {
      std::int32_t index = 0;
      if (value->empty()) return Wrong("option --device needs a camera number or name");
      if (ParseCount(*value, &index)) {
        options.DeviceIndex = index;
        // The last --device wins, so setting the number clears the name, and the other way round.
        options.DeviceName.reset();
      } else if (std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return Wrong("option --device: " + *value + " is too large");
      } else {
        options.DeviceName = FromUtf8(*value);
        options.DeviceIndex.reset();
      }
    } else if (name == "--size") {
      if (!ParseSize(*value, &options.Width, &options.Height))
        return Wrong("option --size: \"" + *value + "\" is not WIDTHxHEIGHT (for example 1280x720)");
    } else if (name == "--folder") {
      if (value->empty()) return Wrong("option --folder needs a folder");
      std::error_code ec;
      std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(*value), ec);
      // When no absolute path can be made, the folder stays as typed.
      if (ec) folder = *value;
      // "/a/b/../c/" becomes "/a/c/" here, and the loop below drops the last slash but keeps a
      // bare "/".
      std::string text = folder.lexically_normal().string();
      while (text.size() > 1 && text.back() == '/') text.pop_back();
      options.Folder = FromUtf8(text);
    } else {
      return Wrong("unknown option " + args[i]);
    }
  }
  return {options, {}};
}

std::string WindowUsage() {
  return "Usage: tessoma [OPTIONS]\n"
         "Shows a camera's live picture; the button takes a photo and saves it as a JPEG.\n"
         "\n"
         "Options:\n"
         "  --device N|NAME  the camera to use: its place in the camera list (from 0) or its\n"
         "                   name, in any letter case (default: 0, the first camera)\n"
         "  --size WxH       ask the camera for frames of this size, for example 1280x720\n"
         "                   (default: the camera's own); a size it does not offer ends the\n"
         "                   program with a message listing the sizes it offers\n"
         "  --folder DIR     save photos in DIR, created when missing (default: the program's\n"
         "                   folder where it can be written, else $XDG_PICTURES_DIR/Tessoma,\n"
         "                   ~/Pictures/Tessoma without that setting)\n"
         "  --virtual-camera use the Tessoma Virtual Camera, loaded from beside the program\n"
         "  --help, -h       show this text and exit\n"
         "  --version        show the version and exit\n"
         "\n"
         "Exit status: 0 after the window closed, 1 without a display or when the camera\n"
         "does not offer the size asked for, 2 for wrong options.\n";
}

std::string WindowVersion() { return std::string("tessoma ") + TESSOMA_VERSION + "\n"; }

}  // namespace tessoma
