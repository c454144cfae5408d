/*
 * Supplies the local time, or a fixed one while a test scope is alive, and renders a DateTime from
 * a pattern. Format first cuts the whole pattern into code runs and literal text, then writes the
 * tokens in order. Two passes are needed because the meaning of an m depends on the codes on both
 * sides of it.
 */
#include "platform/ui/datetime.h"

#include <ctime>
#include <optional>
#include <vector>

#include "platform/ui/testing.h"

namespace tessoma {

namespace {

std::optional<DateTime> g_clockForTesting;

struct Token {
  char16_t code = 0;  // lower-case code letter, or 0 for literal text
  std::size_t count = 0;
  // For a code this keeps the run in its original case, which Format writes back when the length
  // is unknown: "YYY" comes out as "YYY".
  std::u16string text;
};

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
bool IsCode(char16_t c) {
  switch (Lower(c)) {
    case u'y': case u'm': case u'd': case u'h': case u'n': case u's': return true;
    default: return false;
  }
}

std::vector<Token> Tokenize(std::u16string_view pattern) {
  std::vector<Token> tokens;
  // Adjacent literal pieces join into one token, whether they came from a backslash, quotes or
  // plain characters.
  auto literal = [&](std::u16string_view text) {
    if (tokens.empty() || tokens.back().code != 0) tokens.push_back({});
    tokens.back().text += text;
  };
  for (std::size_t i = 0; i < pattern.size();) {
    const char16_t c = pattern[i];
    if (c == u'\\') {
      // A backslash that ends the pattern yields nothing; the step of 2 then passes the end and
      // stops the loop.
      if (i + 1 < pattern.size()) literal(pattern.substr(i + 1, 1));
      i += 2;
    } else if (c == u'"') {
      const std::size_t end = pattern.find(u'"', i + 1);
      // An unclosed quote takes the rest of the pattern as literal text.
      const std::size_t stop = end == std::u16string_view::npos ? pattern.size() : end;
      literal(pattern.substr(i + 1, stop - i - 1));
      i = stop + 1;
    } else if (IsCode(c)) {
      std::size_t j = i;
      while (j < pattern.size() && Lower(pattern[j]) == Lower(c)) ++j;
      tokens.push_back({Lower(c), j - i, std::u16string(pattern.substr(i, j - i))});
      i = j;
    } else {
      literal(pattern.substr(i, 1));
      ++i;
    }
  }
  return tokens;
}

std::u16string Digits(std::int32_t value, std::size_t width) {
  std::u16string out;
  const bool negative = value < 0;
  // Negating as unsigned keeps the lowest 32-bit value from overflowing. The width counts digits
  // without the sign, so -5 at width 2 gives "-05".
  std::uint32_t v = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  while (out.size() < width) out.insert(out.begin(), u'0');
  if (negative) out.insert(out.begin(), u'-');
  return out;
}

bool IsLeap(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
std::int32_t DayOfYear(const DateTime& v) {
  static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // A month outside 1..12 counts as January, which keeps the table index in range. For 1 March
  // 2024 the sum is 59 + 1 + 1 = 61.
  const int month = v.Month >= 1 && v.Month <= 12 ? v.Month : 1;
  return kBefore[month - 1] + v.Day + (month > 2 && IsLeap(v.Year) ? 1 : 0);
}

// The code token nearest to index i in direction step (+1 or -1), skipping literal text.
const Token* NeighbourCode(const std::vector<Token>& tokens, std::size_t i, int step) {
  // The index is signed so that stepping back from token 0 ends the loop instead of wrapping.
  for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + step; j >= 0 && j < std::ssize(tokens); j += step)
    if (tokens[static_cast<std::size_t>(j)].code != 0) return &tokens[static_cast<std::size_t>(j)];
  return nullptr;
}

}  // namespace

DateTime Now() {
  if (g_clockForTesting) return *g_clockForTesting;
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // The C library counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::u16string Format(const DateTime& value, std::u16string_view pattern) {
  const std::vector<Token> tokens = Tokenize(pattern);
  std::u16string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.code == 0) {
      out += t.text;
      continue;
    }
    // Only one- and two-letter codes (and yyyy) are known; longer runs stand as written.
    auto field = [&](std::int32_t v) {
      if (t.count <= 2) out += Digits(v, t.count);
      else out += t.text;
    };
    switch (t.code) {
      case u'y':
        if (t.count == 1) out += Digits(DayOfYear(value), 1);
        else if (t.count == 2) out += Digits(((value.Year % 100) + 100) % 100, 2);
        else if (t.count == 4) out += Digits(value.Year, 4);
        else out += t.text;
        break;
      case u'm': {
        const Token* before = NeighbourCode(tokens, i, -1);
        const Token* after = NeighbourCode(tokens, i, +1);
        // Separators don't matter, as the neighbours skip literals. In "mm/dd hh:mm" the first mm
        // sees only d and is the month, the second sees h before it and is the minute. A seconds
        // code before it does not count: "ss:mm" writes the month.
        const bool minute = (before && before->code == u'h') || (after && after->code == u's');
        field(minute ? value.Minute : value.Month);
        break;
      }
      case u'd': field(value.Day); break;
      case u'h': field(value.Hour); break;
      case u'n': field(value.Minute); break;
      case u's': field(value.Second); break;
    }
  }
  return out;
}

// The old value is saved before it is overwritten, so nested scopes unwind in reverse order and
// the outermost one restores what was there before.
ScopedClockForTesting::ScopedClockForTesting(DateTime now) : previous_(g_clockForTesting) { g_clockForTesting = now; }
ScopedClockForTesting::~ScopedClockForTesting() { g_clockForTesting = previous_; }

}  // namespace tessoma
