/*
 * Writes a filter graph to a stream as a fixed header and text lines, and rebuilds one from such a
 * stream. Save numbers the filters in graph order, writes each filter's line followed by its
 * property lines and puts the links last. Load replays the lines in order, so a line can refer
 * only to filters already read. Both work through matching helpers for escaping and little-endian
 * numbers, and keep the same limits on filters and payload. An unknown line ends the load, while a
 * property that cannot be set is logged and passed over.
 */
#include "platform/dshow/gstreamer/graph_archive.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/text.h"
#include "platform/dshow/gstreamer/changed_properties.h"
#include "platform/dshow/gstreamer/device_catalog.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/log.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/dshow/interfaces.h"
#include "platform/gst/handle.h"
#include "platform/gst/value.h"

namespace tessoma::dshow {

namespace {

// Twelve characters without a terminating zero, so sizeof kMagic is the exact length on the
// stream; with the version and the payload length the header takes 12 + 4 + 4 = 20 bytes.
constexpr char kMagic[12] = {'T', 'e', 's', 's', 'o', 'm', 'a', 'G', 'r', 'a', 'p', 'h'};

// g_strescape without exceptions turns control characters, backslashes, quotes and bytes from 0x7F
// up into backslash sequences, so no field can hold a raw tab or newline and break the line
// format. A tab becomes the two characters \t, and the UTF-8 bytes C3 A9 become \303\251.
std::string Escape(std::string_view field) {
  gst::String escaped = gst::String::Adopt(g_strescape(std::string(field).c_str(), nullptr));
  return escaped.get();
}

std::string Unescape(std::string_view field) {
  gst::String plain = gst::String::Adopt(g_strcompress(std::string(field).c_str()));
  return plain.get();
}

void AddLine(std::string& out, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) out += '\t';
    out += Escape(f);
    first = false;
  }
  out += '\n';
}

// Keeps empty parts, so the field count stays exact when a value is empty: "a,b," split at commas
// gives three parts. Even an empty text gives one part, which is why Load can read f[0] unchecked.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

// Leaves out what GstObject itself declares, such as name and parent: the name has a field of its
// own in the filter's line, and the parent follows from adding the filter to a graph. LoadProperty
// asks this again, so a file can set no property outside the rule.
bool GraphArchive::KeepsProperty(const GParamSpec* spec) {
  const GParamFlags needed = static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_WRITABLE);
  return (spec->flags & needed) == needed && !(spec->flags & G_PARAM_CONSTRUCT_ONLY) &&
         spec->owner_type != GST_TYPE_OBJECT && !G_TYPE_IS_OBJECT(spec->value_type) &&
         G_TYPE_FUNDAMENTAL(spec->value_type) != G_TYPE_POINTER;
}

namespace {

// The properties worth keeping: settable after construction, not as a new element of the
// factory has them (a fakesink's sync turned on is kept, though on is its property's
// default), and writable as text (object references and pointers are not).
void SaveProperties(std::string& out, std::size_t index, GstElement* element) {
  for (const auto& [name, text] : ChangedProperties(element))
    AddLine(out, {"property", std::to_string(index), name, text});
}

void LoadProperty(GstElement* element, bool isDevice, const std::string& name, const std::string& text) {
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name.c_str());
  if (spec && isDevice) {
    // What the device's source set on a fresh element (which device it opens) stays: the
    // device found may not be the one saved.
    gst::Value current(spec->value_type);
    g_object_get_property(G_OBJECT(element), spec->name, current.get());
    // With a default of 0, a current 3 is kept and the saved text is dropped without a warning,
    // while a current 0 goes on to take the saved value.
    if (!g_param_value_defaults(spec, current.get())) return;
  }
  if (spec && GraphArchive::KeepsProperty(spec)) {
    gst::Value value(spec->value_type);
    // Text that does not parse as the property's type falls through to the warning, as an unknown
    // name does, and the load goes on.
    if (gst_value_deserialize_with_pspec(value.get(), text.c_str(), spec)) {
      g_object_set_property(G_OBJECT(element), spec->name, value.get());
      return;
    }
  }
  Log(LogLevel::kWarning, "a saved graph sets %s.%s to \"%s\", which it does not take", GST_OBJECT_NAME(element),
      name.c_str(), text.c_str());
}

// A stream that takes fewer bytes without reporting a failure counts as failed here, so Save does
// not return S_OK for a truncated file.
HRESULT WriteAll(IStream& stream, const void* data, std::size_t size) {
  std::uint32_t written = 0;
  HRESULT hr = stream.Write(data, static_cast<std::uint32_t>(size), &written);
  return FAILED(hr) ? hr : written == size ? S_OK : STG_E_ACCESSDENIED;
}

HRESULT ReadAll(IStream& stream, void* data, std::size_t size) {
  std::uint32_t read = 0;
  HRESULT hr = stream.Read(data, static_cast<std::uint32_t>(size), &read);
  return FAILED(hr) ? hr : read == size ? S_OK : VFW_E_INVALID_FILE_FORMAT;
}

// The payload, read in pieces as it arrives: a declared length the stream does not hold
// costs no more than what it does hold.
HRESULT ReadPayload(IStream& stream, std::uint32_t size, std::string* payload) {
  constexpr std::size_t kPiece = 64 * 1024;
  while (payload->size() < size) {
    // With full reads, 100,000 bytes are asked for as 65,536 and then 34,464.
    const std::size_t want = std::min<std::size_t>(kPiece, size - payload->size());
    const std::size_t at = payload->size();
    payload->resize(at + want);
    std::uint32_t read = 0;
    HRESULT hr = stream.Read(payload->data() + at, static_cast<std::uint32_t>(want), &read);
    if (FAILED(hr)) return hr;
    // A short read is no error: the unfilled tail is cut off again, and the next pass asks for the
    // rest from there.
    payload->resize(at + read);
    if (read == 0) return VFW_E_INVALID_FILE_FORMAT;  // shorter than its header says
  }
  return S_OK;
}

// Least significant byte first whatever the machine's own order: version 2 is written as 02 00 00
// 00, and GetU32 puts it together the same way.
void PutU32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* in) {
  return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24;
}

// On overflow g_ascii_strtoull returns the largest 64-bit value, which the limit then refuses.
// With a limit of 3, "2" is accepted, but "3" and "2x" are not. *index is written only on success.
bool ParseIndex(const std::string& text, std::size_t limit, std::size_t* index) {
  char* end = nullptr;
  unsigned long long v = g_ascii_strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v >= limit) return false;
  *index = static_cast<std::size_t>(v);
  return true;
}

// Request pins (a tee's outputs, a mixer's inputs) exist once asked for by name.
Pin* RequestPin(Filter& filter, const std::string& id) {
  gst::Pad pad = gst::Pad::Adopt(gst_element_request_pad_simple(filter.Element(), id.c_str()));
  return filter.PinFor(pad.get());
}

}  // namespace

HRESULT GraphArchive::Save(FilterGraph& graph, IStream& stream) {
  std::string payload;
  const auto& filters = graph.Filters();
  if (filters.size() > kMaxFilters) return E_OUTOFMEMORY;
  std::unordered_map<const Filter*, std::size_t> indexOf;
  for (std::size_t i = 0; i < filters.size(); ++i) {
    Filter& filter = *filters[i];
    indexOf.emplace(&filter, i);
    std::string name = ToUtf8(filter.NameInGraph());
    if (const auto& origin = filter.Origin()) {
      AddLine(payload, {"device", std::to_string(i), name, StringFromGUIDUtf8(origin->category),
                        ToUtf8(origin->friendlyName), ToUtf8(origin->displayName)});
      // What a user set on the camera's page is on the element inside the device's bin.
      SaveProperties(payload, i, filter.PropertyElement().get());
      continue;
    }
    std::string factory = filter.FactoryName();
    if (factory.empty()) return E_UNEXPECTED;  // every other filter comes from a factory
    AddLine(payload, {"element", std::to_string(i), name, factory});
    SaveProperties(payload, i, filter.Element());
  }
  for (std::size_t i = 0; i < filters.size(); ++i) {
    for (Pin* pin : filters[i]->Pins()) {
      // A link is written from its output side only, so it appears once although both pins know
      // their peer.
      Pin* peer = pin->Direction() == PINDIR_OUTPUT ? pin->Peer() : nullptr;
      if (!peer) continue;
      // A peer whose filter is not in the graph's list has no index to write, so that link is left
      // out.
      auto j = indexOf.find(&peer->Owner());
      if (j != indexOf.end())
        AddLine(payload, {"link", std::to_string(i), ToUtf8(pin->Id()), std::to_string(j->second), ToUtf8(peer->Id())});
    }
  }
  // Checked before the header goes out, so a graph that is too large leaves the stream untouched.
  if (payload.size() > kMaxPayload) return E_OUTOFMEMORY;
  std::uint8_t header[sizeof kMagic + 8];
  std::memcpy(header, kMagic, sizeof kMagic);
  PutU32(header + sizeof kMagic, kVersion);
  PutU32(header + sizeof kMagic + 4, static_cast<std::uint32_t>(payload.size()));
  HRESULT hr = WriteAll(stream, header, sizeof header);
  return FAILED(hr) ? hr : WriteAll(stream, payload.data(), payload.size());
}

// Stops at the first failure and takes nothing back: what earlier lines added stays in the graph.
HRESULT GraphArchive::Load(FilterGraph& graph, IStream& stream) {
  std::uint8_t header[sizeof kMagic + 8];
  HRESULT hr = ReadAll(stream, header, sizeof header);
  if (FAILED(hr)) return hr;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return VFW_E_INVALID_FILE_FORMAT;
  const std::uint32_t version = GetU32(header + sizeof kMagic);
  if (version < kOldestVersion || version > kVersion) return VFW_E_INVALID_FILE_VERSION;
  const std::uint32_t size = GetU32(header + sizeof kMagic + 4);
  if (size > kMaxPayload) return VFW_E_INVALID_FILE_FORMAT;
  std::string payload;
  if (FAILED(hr = ReadPayload(stream, size, &payload))) return hr;

  // A filter's position here is the index the file uses. The pointers are borrowed: once the local
  // ComPtr is gone, the graph's own reference has to keep the filter alive.
  std::vector<Filter*> filters;
  for (const std::string& line : Split(payload, '\n')) {
    // Save ends each line with a newline, so the split leaves an empty part at the end.
    if (line.empty()) continue;
    std::vector<std::string> f = Split(line, '\t');
    // Unescaping comes after the split; the other way round, a tab inside a value would count as a
    // separator.
    for (auto& field : f) field = Unescape(field);
    const std::string& kind = f[0];
    std::size_t a = 0, b = 0;
    // Version 1 saved a device by its friendly name only.
    if ((kind == "element" && f.size() == 4) || (kind == "device" && (f.size() == 5 || f.size() == 6))) {
      // Filter indices must run 0, 1, 2 without gaps: with two filters read the limit is 3, and
      // only 2 passes the second test.
      if (!ParseIndex(f[1], filters.size() + 1, &a) || a != filters.size()) return VFW_E_INVALID_FILE_FORMAT;
      if (filters.size() == kMaxFilters) return E_OUTOFMEMORY;
      ComPtr<Filter> filter;
      if (kind == "element") {
        filter = Filter::FromFactoryName(f[3].c_str());
        if (!filter) return VFW_E_NOT_FOUND;
      } else {
        GUID category;
        std::u16string text = FromUtf8(f[3]);
        if (FAILED(CLSIDFromString(text.c_str(), &category))) return VFW_E_INVALID_FILE_FORMAT;
        DeviceOrigin origin{category, FromUtf8(f[4]), f.size() == 6 ? FromUtf8(f[5]) : std::u16string()};
        if (FAILED(hr = DeviceCatalog::CreateFilter(origin, &filter))) return hr;
      }
      std::u16string name = FromUtf8(f[2]);
      if (FAILED(hr = graph.Add(*filter, name.c_str()))) return hr;
      filters.push_back(filter.get());
    } else if (kind == "property" && f.size() == 4) {
      if (!ParseIndex(f[1], filters.size(), &a)) return VFW_E_INVALID_FILE_FORMAT;
      Filter& filter = *filters[a];
      const bool isDevice = filter.Origin().has_value();
      LoadProperty(isDevice ? filter.PropertyElement().get() : filter.Element(), isDevice, f[2], f[3]);
    } else if (kind == "link" && f.size() == 5) {
      if (!ParseIndex(f[1], filters.size(), &a) || !ParseIndex(f[3], filters.size(), &b))
        return VFW_E_INVALID_FILE_FORMAT;
      Pin* out = filters[a]->PinById(FromUtf8(f[2]));
      Pin* in = filters[b]->PinById(FromUtf8(f[4]));
      // Pins the filter already has are looked up first, and only a missing one is requested,
      // since a request can make a new pad.
      if (!out) out = RequestPin(*filters[a], f[2]);
      if (!in) in = RequestPin(*filters[b], f[4]);
      if (!out || !in) return VFW_E_NOT_FOUND;
      if (FAILED(hr = graph.LinkPins(*out, *in))) return hr;
    } else {
      return VFW_E_INVALID_FILE_FORMAT;
    }
  }
  return S_OK;
}

}  // namespace tessoma::dshow
