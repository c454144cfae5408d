/*
 * Turns a filter graph into one line of launch text and such a line back into a graph. Exporting
 * reads a snapshot, gives each filter an identifier, writes the elements with their settings and
 * then the links, which refer to the elements by those identifiers. Importing parses the line
 * first, then creates, adds and configures the filters, and connects pins last. Links on both
 * sides hold filter positions, so identifiers and created filters must stay in the order of the
 * list they come from.
 */
#include "graphtools/LaunchLine.h"

#include <set>

#include "graphtools/GraphSnapshot.h"
#include "platform/dshow/graph_text.h"

namespace tessoma {

namespace {

bool IsIdentifierChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// A value as the parser reads it back: in double quotes, with quotes and backslashes
// escaped, since the parser takes the backslashes out again before it reads the value.
std::u16string Quoted(const std::u16string& value) {
  std::u16string out = u"\"";
  for (char16_t c : value) {
    // The value a"b is written as "a\"b", so the inner quote does not end it.
    if (c == u'"' || c == u'\\') out += u'\\';
    out += c;
  }
  return out + u"\"";
}

// One identifier per filter, unique in the line.
std::vector<std::u16string> Identifiers(const GraphSnapshot& graph) {
  std::vector<std::u16string> ids;
  std::set<std::u16string> taken;
  for (const GraphFilter& filter : graph.Filters) {
    std::u16string id = LaunchIdentifier(filter.Name);
    if (id.find_first_not_of(u"_-") == std::u16string::npos) id = LaunchIdentifier(filter.Description.Factory);
    if (id.empty() || id[0] == u'-') id = u"f" + id;
    std::u16string unique = id;
    // Each candidate is tested, not just the bare name, because a suffixed form may be another
    // filter's own name: A, A_2, A gives A, A_2, A_3.
    for (int n = 2; taken.count(unique); ++n) unique = id + u"_" + FromUtf8(std::to_string(n));
    taken.insert(unique);
    ids.push_back(unique);
  }
  return ids;
}

// For faults in the line itself; failures of the graph manager go through RaiseIfFailed and keep
// their own HRESULT.
[[noreturn]] void RaiseImport(const std::u16string& why) { Raise(err::kProgramError, why); }

}  // namespace

std::u16string LaunchIdentifier(const std::u16string& name) {
  std::u16string out;
  for (char16_t c : name) out += IsIdentifierChar(c) ? c : u'_';
  return out;
}

std::u16string ExportLaunchLine(IMediaControl* graph, bool Standalone) {
  const GraphSnapshot snapshot = ReadGraph(graph);
  const std::vector<std::u16string> ids = Identifiers(snapshot);
  std::u16string line;
  auto add = [&](const std::u16string& part) {
    if (!line.empty()) line += u' ';
    line += part;
  };
  for (std::size_t i = 0; i < snapshot.Filters.size(); ++i) {
    const FilterDescription& d = snapshot.Filters[i].Description;
    // An element whose two factory names agree is not replaced and keeps its settings and pad
    // names even with Standalone.
    const bool replaced = Standalone && d.StandaloneFactory != d.Factory;
    std::u16string element = (Standalone ? d.StandaloneFactory : d.Factory) + u" name=" + ids[i];
    // The stand-in has settings of its own; the renderer's are not its.
    if (!replaced)
      for (const FilterSetting& s : d.Settings) element += u" " + s.Name + u"=" + Quoted(s.Value);
    add(element);
  }
  // A stand-in's pads are not named as the renderer's; the parser picks the one that fits.
  auto end = [&](std::size_t filter, std::size_t pin) {
    const FilterDescription& d = snapshot.Filters[filter].Description;
    if (Standalone && d.StandaloneFactory != d.Factory) return ids[filter] + u".";
    return ids[filter] + u"." + snapshot.Filters[filter].Pins[pin].Pad;
  };
  // Links follow all the elements, so each reference names an element already written, as in
  // "cam.src ! view.sink".
  for (const GraphLink& link : snapshot.Links) add(end(link.From, link.FromPin) + u" ! " + end(link.To, link.ToPin));
  return line;
}

ComPtr<IMediaControl> ImportLaunchLine(const std::u16string& Line) {
  LaunchDescription description;
  std::u16string why;
  // Parsing comes before any object is made, so a refused line creates nothing.
  if (FAILED(ParseLaunchLine(Line, &description, &why))) RaiseImport(why);

  ComPtr<IMediaControl> graph;
  RaiseIfFailed(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                                 graph.put_void()));
  ComPtr<IGraphBuilder> builder = graph.Query<IGraphBuilder>();

  // Runs parallel to description.Elements, because link.From and link.To index both.
  std::vector<ComPtr<IBaseFilter>> filters;
  for (const LaunchElement& element : description.Elements) {
    ComPtr<IBaseFilter> filter;
    if (FAILED(CoCreateInstance(FilterClassIdForFactory(element.Factory), nullptr, CLSCTX_INPROC_SERVER,
                                IBaseFilter::kIID, filter.put_void())) ||
        !filter)
      RaiseImport(u"no filter is made from \"" + element.Factory + u"\"");
    RaiseIfFailed(builder->AddFilter(filter.get(), element.Name.c_str()));
    for (const FilterSetting& setting : element.Settings) {
      std::u16string refused;
      if (FAILED(ApplyFilterSetting(filter.get(), setting.Name, setting.Value, &refused)))
        RaiseImport(element.Name + u"." + setting.Name + u": " + refused);
    }
    filters.push_back(filter);
  }
  for (const LaunchLink& link : description.Links) {
    ComPtr<IPin> out, in;
    const LaunchElement& from = description.Elements[link.From];
    const LaunchElement& to = description.Elements[link.To];
    if (FAILED(filters[link.From]->FindPin(link.FromPad.c_str(), out.put())) || !out)
      RaiseImport(from.Name + u" has no pin \"" + link.FromPad + u"\"");
    if (FAILED(filters[link.To]->FindPin(link.ToPad.c_str(), in.put())) || !in)
      RaiseImport(to.Name + u" has no pin \"" + link.ToPad + u"\"");
    // ConnectDirect puts no other filter between the two pins, so the graph gets just the line's
    // elements. The null media type leaves the format to the pins.
    const HRESULT hr = builder->ConnectDirect(out.get(), in.get(), nullptr);
    if (FAILED(hr))
      RaiseImport(from.Name + u"." + link.FromPad + u" ! " + to.Name + u"." + link.ToPad + u": " +
                  GraphResultText(hr));
  }
  return graph;
}

}  // namespace tessoma
