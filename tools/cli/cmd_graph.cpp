// tessoma-cli graph show|chain|export|import: graph files read, built from a filter chain,
// and turned into and made from text forms, all without a camera object.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "graphtools/BuildFilterChain.h"
#include "graphtools/GraphDot.h"
#include "graphtools/GraphFiles.h"
#include "graphtools/GraphSnapshot.h"
#include "graphtools/LaunchLine.h"
#include "platform/dshow.h"
#include "platform/dshow/graph_text.h"
#include "tools/cli/cmd_graph.h"
#include "tools/cli/command.h"

namespace tessoma::cli {

namespace {
// Each subcommand pairs an options struct, filled while the arguments are parsed, with a function
// that does the work in the parse callback. The functions register the DirectShow classes before
// they touch a graph, and a failure leaves them as a RaisedError, so the exit status is set only
// after the work has returned. Graph files pass through LoadGraph and SaveGraph, which put the
// path in front of any error raised on the way. Show prints from a snapshot, chain builds filter
// by filter and turns a result code into a named entry, and export and import convert between
// graph and text.
[[noreturn]] void RaiseForPath(const RaisedError& e, const std::string& path, bool reading) {
  std::error_code ec;
  // The order matters: exists() sets ec, and the last test reads it. A lookup that itself fails,
  // say on a folder without access, is not called missing and keeps its own description.
  const bool missing = reading && !std::filesystem::exists(path, ec) && !ec;
  Raise(e.Number(), FromUtf8(path) + u": " + (missing ? std::u16string(u"no such file") : e.Description()), e.Source());
}
}  // namespace

ComPtr<IMediaControl> LoadGraph(const std::string& path) {
  try {
    return CreateGraphFromFile(FromUtf8(path));
  } catch (const RaisedError& e) {
    // RaiseForPath is [[noreturn]], so this handler needs no return value.
    RaiseForPath(e, path, true);
  }
}

void SaveGraph(IMediaControl* graph, const std::string& path) {
  try {
    SaveGraphToFile(graph, FromUtf8(path));
  } catch (const RaisedError& e) {
    // Not reading: a target that does not exist yet is normal for a save, so its absence must not
    // replace the real cause.
    RaiseForPath(e, path, false);
  }
}

namespace {

// The text and a newline, unless it ends in one already.
void PrintLine(const std::u16string& text) {
  // The empty test comes first because back() on an empty string is undefined; empty text prints a
  // bare newline.
  std::printf("%s%s", ToUtf8(text).c_str(), !text.empty() && text.back() == u'\n' ? "" : "\n");
}

ComPtr<IMediaControl> NewGraph() {
  ComPtr<IMediaControl> graph;
  RaiseIfFailed(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                                 graph.put_void()));
  return graph;
}

// ---- show ---------------------------------------------------------------------------

// One filter per "filter" line with its factory, then its pins (with the element's pad) and
// its changed settings indented below it; then one "link" line per link, with the format
// agreed on it once there is one.
void ShowGraph(const std::string& file) {
  RegisterDShowClasses();
  SetVideoRenderingOffscreen(true);  // showing opens no video window
  // The loaded graph is a temporary that lives until ReadGraph returns, so get() stays valid for
  // the call; everything below works from the snapshot alone.
  const GraphSnapshot graph = ReadGraph(LoadGraph(file).get());
  for (const GraphFilter& filter : graph.Filters) {
    PrintLine(u"filter " + filter.Name + u" (" + filter.Description.Factory + u")");
    for (const GraphPin& pin : filter.Pins)
      PrintLine(std::u16string(pin.Output ? u"  output " : u"  input ") + pin.Name + u" (" + pin.Pad + u")");
    for (const FilterSetting& setting : filter.Description.Settings)
      PrintLine(u"  setting " + setting.Name + u"=" + setting.Value);
  }
  for (const GraphLink& link : graph.Links) {
    // Links hold positions, not names: From indexes Filters, and FromPin indexes the pins of that
    // one filter. From 0 with FromPin 1 is the second pin of the first filter. Nothing here checks
    // the range, so a snapshot must not be reordered before its links are printed.
    const GraphFilter& from = graph.Filters[link.From];
    const GraphFilter& to = graph.Filters[link.To];
    std::u16string text = u"link " + from.Name + u"." + from.Pins[link.FromPin].Name + u" -> " + to.Name + u"." +
                          to.Pins[link.ToPin].Name;
    if (!link.Format.empty()) text += u" [" + link.Format + u"]";
    PrintLine(text);
  }
}

// ---- chain --------------------------------------------------------------------------

// Entry k of a "|"-separated text, as the chain read it.
std::u16string EntryAt(const std::u16string& text, std::size_t k) {
  // Skips k separators. In "a|b|c" with k = 1, the first one is found at 1 and start becomes 2.
  std::size_t start = 0;
  for (std::size_t i = 0; i < k; ++i) {
    start = text.find(u'|', start);
    // Fewer entries than k + 1 gives empty text, so a message then shows empty quotes.
    if (start == std::u16string::npos) return {};
    ++start;
  }
  // For the last entry find() returns npos; npos - start is still more than what is left, and
  // substr() cuts it at the end of the text. "a|b|c" with k = 2 starts at 4 and gives "c".
  return text.substr(start, text.find(u'|', start) - start);
}

std::size_t LinkCount(IMediaControl* graph) { return ReadGraph(graph).Links.size(); }

struct ChainOptions {
  std::string filters, connections, save;
};

// Prints the chain's result code; a code other than -1 is a failure naming the entry.
void Chain(const ChainOptions& o) {
  RegisterDShowClasses();
  const std::u16string filters = FromUtf8(o.filters), connections = FromUtf8(o.connections);
  ComPtr<IMediaControl> graph = NewGraph();
  std::int16_t result = -1;
  try {
    result = BuildFilterChain(graph, filters, connections);
  } catch (const RaisedError& e) {
    // Filters are all in before the first link is made, and each connection made adds one
    // link: the links there tell which connection the graph refused.
    const std::size_t j = LinkCount(graph.get());
    // Negative numbers are failed HRESULTs, which have a text of their own; other errors keep the
    // description they were raised with.
    const std::u16string why = e.Number() < 0 ? GraphResultText(e.Number()) : e.Description();
    Raise(e.Number(), u"connection entry " + FromUtf8(std::to_string(j)) + u" \"" + EntryAt(connections, j) +
                          u"\" refused: " + why,
          u"BuildFilterChain");
  }
  // Printed before any of the raises below, so a script gets the code for an unsatisfied entry as
  // well; the flush puts it out ahead of the error line. A refused connection has raised already
  // and prints no code.
  std::printf("%d\n", result);
  std::fflush(stdout);
  // Tested before the filter range, since these codes are also >= 0. 102 means connection entry 2,
  // while 2 means filter entry 2.
  if (result >= 100) {
    const auto j = static_cast<std::size_t>(result - 100);
    Raise(err::kProgramError,
          u"connection entry " + FromUtf8(std::to_string(j)) + u" \"" + EntryAt(connections, j) +
              u"\" not satisfied: no output pin or input pin of that name",
          u"BuildFilterChain");
  }
  if (result >= 0) {
    const auto i = static_cast<std::size_t>(result);
    Raise(err::kProgramError,
          u"filter entry " + FromUtf8(std::to_string(i)) + u" \"" + EntryAt(filters, i) +
              u"\" not satisfied: no registered filter of that name, or its instance lacks that pin",
          u"BuildFilterChain");
  }
  // Reached only with a negative result, so a partly built chain is never saved. Without --save
  // the graph is just released on return.
  if (!o.save.empty()) SaveGraph(graph.get(), o.save);
}

// ---- export / import ----------------------------------------------------------------

struct ExportOptions {
  std::string file;
  bool launch = false, dot = false, own = false;
};

void Export(const ExportOptions& o) {
  RegisterDShowClasses();
  SetVideoRenderingOffscreen(true);
  ComPtr<IMediaControl> graph = LoadGraph(o.file);
  // The option group lets exactly one of --launch and --dot through, so testing dot is enough. The
  // flag is inverted: own elements are kept when the second argument is false.
  PrintLine(o.dot ? ExportGraphDot(graph.get()) : ExportLaunchLine(graph.get(), !o.own));
}

struct ImportOptions {
  std::string line, save;
};

void Import(const ImportOptions& o) {
  RegisterDShowClasses();
  SetVideoRenderingOffscreen(true);
  // A line copied with its command in front reads the same.
  std::u16string text = FromUtf8(o.line);
  // The trailing space is part of the match, so a longer word that merely begins like the command
  // is left alone.
  const std::u16string command = u"gst-launch-1.0 ";
  const std::size_t start = text.find_first_not_of(u' ');
  // Text of blanks only gives npos, which compare() would reject with an exception, hence the
  // first test. With two leading blanks start is 2, and the 15 characters of the command are
  // dropped with them: the line goes on from position 17.
  if (start != std::u16string::npos && text.compare(start, command.size(), command) == 0)
    text = text.substr(start + command.size());
  ComPtr<IMediaControl> graph = ImportLaunchLine(text);
  SaveGraph(graph.get(), o.save);
}

// Constructing this object during static initialization stores the setup function under "graph";
// main calls it later, once the app exists.
const CommandRegistrar kGraph("graph", [](CLI::App& app, int* status) {
  auto* group = app.add_subcommand("graph", "Show, run, build and convert graph files (.grf)");
  group->require_subcommand(1);
  // A graph's errors reach the user once, in the companion's own one-line form.
  group->preparse_callback([](std::size_t) { SetGraphLogToStandardError(false); });

  auto* show = group->add_subcommand("show", "List a graph file's filters with their factory, pins and changed "
                                             "settings, then its links");
  // The setup function returns before the arguments are parsed. add_option keeps a reference to
  // the string, and the callback's copy of the pointer keeps that string alive until then.
  auto showFile = std::make_shared<std::string>();
  show->add_option("FILE", *showFile, "Graph file")->required();
  show->callback([showFile, status] {
    ShowGraph(*showFile);
    *status = kExitOk;
  });

  AddGraphRun(*group, status);

  auto* chain = group->add_subcommand(
      "chain", "Add registered filters by name and join neighbours by pin names; prints the result code: -1 all "
               "done, i filter entry i not satisfied, 100 + j connection entry j not satisfied");
  auto c = std::make_shared<ChainOptions>();
  chain->add_option("FILTERS", c->filters, "Filters as \"name\" or \"name~pin\", joined by |, e.g. "
                                           "\"Tessoma virtual camera|Video Renderer\"")
      ->required();
  chain->add_option("CONNECTIONS", c->connections, "Links of filter j to j + 1 as \"output~input\", joined by |, "
                                                   "e.g. \"Output~Input\"")
      ->required();
  chain->add_option("--save", c->save, "Graph file written when the whole chain was built");
  chain->callback([c, status] {
    Chain(*c);
    *status = kExitOk;
  });

  auto* exportCmd = group->add_subcommand("export", "Print a graph file as a gst-launch-1.0 line or as Graphviz DOT");
  auto e = std::make_shared<ExportOptions>();
  exportCmd->add_option("FILE", e->file, "Graph file")->required();
  auto* form = exportCmd->add_option_group("form", "What to print");
  form->add_flag("--launch", e->launch,
                 "A gst-launch-1.0 line; the video renderer is written as autovideosink so gst-launch-1.0 runs it");
  form->add_flag("--dot", e->dot, "Graphviz DOT: filters as records with their pins, links pin to pin");
  // Exactly one of the two forms: none or both is a usage error.
  form->require_option(1);
  // Added to the command rather than to the form group, so it does not count towards the one form
  // required.
  exportCmd->add_flag("--own", e->own,
                      "With --launch: keep this program's own elements, so 'graph import' rebuilds this very graph "
                      "(gst-launch-1.0 does not know them)");
  exportCmd->callback([e, status] {
    // A ValidationError is a ParseError, so "--dot --own" ends as bad arguments in main, before
    // the graph file is opened.
    if (e->own && !e->launch) throw CLI::ValidationError("--own", "goes with --launch");
    Export(*e);
    *status = kExitOk;
  });

  auto* importCmd = group->add_subcommand("import", "Make a graph file from a gst-launch-1.0 line");
  auto i = std::make_shared<ImportOptions>();
  importCmd->add_option("LINE", i->line, "The line, in one argument; a leading \"gst-launch-1.0 \" is skipped")
      ->required();
  // Required here, unlike for chain: the saved file is the only result of an import.
  importCmd->add_option("--save", i->save, "Graph file to write")->required();
  importCmd->callback([i, status] {
    Import(*i);
    *status = kExitOk;
  });
});

}  // namespace
}  // namespace tessoma::cli
