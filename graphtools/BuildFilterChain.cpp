#include "graphtools/BuildFilterChain.h"

#include <limits>
#include <vector>

#include "graphtools/PropertyReads.h"

namespace tessoma {

namespace {

// The parts of a text between separators; an empty text has none, as a split of nothing.
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::u16string::npos) return parts;
    start = end + 1;
  }
}

// Part k of an entry, read only when a name is compared with it: a missing part is an
// index outside the entry's parts.
const std::u16string& Part(const std::vector<std::u16string>& parts, std::size_t k) {
  if (k >= parts.size()) Raise(err::kSubscriptOutOfRange);
  return parts[k];
}

std::u16string UpperName(IPinInfo* pin) { return ToUpper(ReadText(pin, &IPinInfo::get_Name)); }

std::vector<ComPtr<IPinInfo>> PinsOf(IFilterInfo* filter) {
  return CollectionItems<IPinInfo>(ReadObject<IUnknown>(filter, &IFilterInfo::get_Pins).get());
}

// The first pin of the filter whose upper-cased name is part k of the entry; null when none.
ComPtr<IPinInfo> PinNamed(IFilterInfo* filter, const std::vector<std::u16string>& parts, std::size_t k) {
  for (const ComPtr<IPinInfo>& pin : PinsOf(filter))
    if (UpperName(pin.get()) == Part(parts, k)) return pin;
  return nullptr;
}

}  // namespace

std::int16_t BuildFilterChain(ComPtr<IMediaControl> graph, std::u16string FilterDesc, std::u16string ConnectionDesc) {
  const std::vector<std::u16string> filterEntries = Split(ToUpper(FilterDesc), u'|');
  const std::vector<std::u16string> connectionEntries = Split(ToUpper(ConnectionDesc), u'|');
  // Entry indices and the codes 100 + j are 16-bit numbers.
  constexpr std::size_t kMaxIndex = std::numeric_limits<std::int16_t>::max();
  if (filterEntries.size() > kMaxIndex || connectionEntries.size() > kMaxIndex - 100) Raise(err::kOverflow);

  std::vector<ComPtr<IFilterInfo>> chain(filterEntries.size());
  for (std::size_t i = 0; i < filterEntries.size(); ++i) {
    const std::vector<std::u16string> parts = Split(filterEntries[i], u'~');
    const bool pinNamed = parts.size() > 1;
    bool found = false;
    // The registered filters are asked for afresh for every entry.
    const auto registered = CollectionItems<IRegFilterInfo>(
        ReadObject<IUnknown>(RequireObject(graph).get(), &IMediaControl::get_RegFilterCollection).get());
    for (const ComPtr<IRegFilterInfo>& candidate : registered) {
      if (ToUpper(ReadText(candidate.get(), &IRegFilterInfo::get_Name)) != Part(parts, 0)) continue;
      // An instance is made and stays in the graph even when it lacks the pin.
      chain[i] = ReadObject<IFilterInfo>(candidate.get(), &IRegFilterInfo::Filter);
      if (!pinNamed || PinNamed(chain[i].get(), parts, 1)) {
        found = true;
        break;
      }
    }
    if (!found) return static_cast<std::int16_t>(i);
  }

  for (std::size_t j = 0; j < connectionEntries.size(); ++j) {
    const std::vector<std::u16string> parts = Split(connectionEntries[j], u'~');
    if (j + 1 >= chain.size()) Raise(err::kSubscriptOutOfRange);  // no filter j + 1 to join
    ComPtr<IPinInfo> output = PinNamed(chain[j].get(), parts, 0);
    ComPtr<IPinInfo> input = PinNamed(chain[j + 1].get(), parts, 1);
    if (!output || !input) return static_cast<std::int16_t>(100 + j);
    RaiseIfFailed(output->ConnectDirect(ComPtr<IUnknown>(input).get()));
  }
  return -1;
}

}  // namespace tessoma
