/*
 * Writes a graph as DOT text from one GraphSnapshot, so nodes and edges share the same indices.
 * Filter i becomes node f<i> and its pin p becomes port p<p>; links refer to these numbers, never
 * to names, which may repeat or hold any character. Names and formats are escaped on their way
 * into labels.
 */
#include "graphtools/GraphDot.h"

#include "graphtools/GraphSnapshot.h"

namespace tessoma {

namespace {

// Inside a quoted record label the record's own marks are escaped as well as quotes.
std::u16string RecordText(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'{' || c == u'}' || c == u'|' || c == u'<' || c == u'>' || c == u'"' || c == u'\\')
      out += u'\\';
    out += c == u'\n' ? u'n' : c;
  }
  return out;
}

// A complete quoted DOT string: a"b comes out as "a\"b", outer quotes included.
std::u16string Quoted(const std::u16string& text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') out += u'\\';
    out += c;
  }
  return out + u"\"";
}

std::u16string Number(std::size_t n) { return FromUtf8(std::to_string(n)); }

// The ports of one direction, numbered by position among all the filter's pins. With pins in, out,
// out the outputs are p1 and p2, not p0 and p1, which is what the edges expect.
std::u16string PinList(const GraphFilter& filter, bool output) {
  std::u16string out;
  for (std::size_t p = 0; p < filter.Pins.size(); ++p) {
    if (filter.Pins[p].Output != output) continue;
    if (!out.empty()) out += u"|";
    out += u"<p" + Number(p) + u"> " + RecordText(filter.Pins[p].Name);
  }
  return out;
}

}  // namespace

std::u16string ExportGraphDot(IMediaControl* graph) {
  const GraphSnapshot snapshot = ReadGraph(graph);
  std::u16string dot = u"digraph tessoma {\n  rankdir=LR;\n  node [shape=record, fontname=\"sans\", fontsize=10];\n"
                       u"  edge [fontname=\"sans\", fontsize=8];\n";
  for (std::size_t i = 0; i < snapshot.Filters.size(); ++i) {
    const GraphFilter& f = snapshot.Filters[i];
    // Left to right: the braces turn the record's parts sideways, the inner ones back.
    std::u16string label = u"{";
    const std::u16string inputs = PinList(f, false), outputs = PinList(f, true);
    // A filter with no pins on one side gets no group there, rather than an empty field.
    if (!inputs.empty()) label += u"{" + inputs + u"}|";
    // The line break mark is added after escaping; passed through RecordText its backslash would
    // be doubled.
    label += RecordText(f.Name) + u"\\n" + RecordText(f.Description.Factory);
    if (!outputs.empty()) label += u"|{" + outputs + u"}";
    label += u"}";
    dot += u"  f" + Number(i) + u" [label=\"" + label + u"\"];\n";
  }
  for (const GraphLink& link : snapshot.Links) {
    dot += u"  f" + Number(link.From) + u":p" + Number(link.FromPin) + u" -> f" + Number(link.To) + u":p" +
           Number(link.ToPin);
    // A link without an agreed format is drawn unlabelled.
    if (!link.Format.empty()) dot += u" [label=" + Quoted(link.Format) + u"]";
    dot += u";\n";
  }
  return dot + u"}\n";
}

}  // namespace tessoma
