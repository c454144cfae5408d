// A graph as a gst-launch-1.0 line and as DOT, and a line back as a graph: the line that is
// written builds the same elements and links, in GStreamer's own parser, in a new graph of
// ours, and in gst-launch-1.0 itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "graphtools/BuildFilterChain.h"
#include "graphtools/GraphDot.h"
#include "graphtools/GraphSnapshot.h"
#include "graphtools/LaunchLine.h"
#include "platform/dshow.h"
#include "platform/dshow/graph_text.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

class TextFormsTest : public ::testing::Test {
 protected:
  // The classes are registered once, before the first test, because Chain creates its graph by
  // class id.
  static void SetUpTestSuite() { RegisterDShowClasses(); }

  // Filters are separated by bars, and so are the connections between neighbours, so four filters
  // take three connections. The checks are EXPECTs because an ASSERT cannot be used in a function
  // that returns a value.
  static ComPtr<IMediaControl> Chain(const std::u16string& filters, const std::u16string& connections) {
    ComPtr<IMediaControl> graph;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                               graph.put_void()),
              S_OK);
    // The chain reports success as -1, the Automation value for true.
    EXPECT_EQ(BuildFilterChain(graph, filters, connections), -1);
    return graph;
  }
  // The filter is given by its position in the graph, and a fresh snapshot is read on each call to
  // find it. A refused setting fails with the reason the call wrote into why.
  static void Set(IMediaControl* graph, std::size_t filter, const char16_t* name, const std::u16string& value) {
    GraphSnapshot s = ReadGraph(graph);
    ComPtr<IUnknown> raw;
    ASSERT_EQ(s.Filters[filter].Info->get_Filter(raw.put()), S_OK);
    std::u16string why;
    ASSERT_EQ(ApplyFilterSetting(raw.As<IBaseFilter>().get(), name, value, &why), S_OK) << ToUtf8(why);
  }
  // What a graph is made of, independent of how its filters are named: factories with their
  // settings in order, and links between filter positions and pads.
  static std::vector<std::u16string> Shape(const GraphSnapshot& s) {
    std::vector<std::u16string> out;
    for (const GraphFilter& f : s.Filters) {
      std::u16string line = f.Description.Factory;
      for (const FilterSetting& setting : f.Description.Settings) line += u" " + setting.Name + u"=" + setting.Value;
      out.push_back(line);
    }
    // A link from pad src of the first filter to pad sink of the second reads 0.src>1.sink. The
    // snapshot stores pins as indexes, so the pad names are looked up in the filters at both ends.
    for (const GraphLink& l : s.Links)
      out.push_back(FromUtf8(std::to_string(l.From)) + u"." + s.Filters[l.From].Pins[l.FromPin].Pad + u">" +
                    FromUtf8(std::to_string(l.To)) + u"." + s.Filters[l.To].Pins[l.ToPin].Pad);
    return out;
  }
  // Writes a parsed line in the same text form as the overload for snapshots. The two results are
  // compared directly, so a change to the format has to be made in both.
  static std::vector<std::u16string> Shape(const LaunchDescription& d) {
    std::vector<std::u16string> out;
    for (const LaunchElement& e : d.Elements) {
      std::u16string line = e.Factory;
      for (const FilterSetting& setting : e.Settings) line += u" " + setting.Name + u"=" + setting.Value;
      out.push_back(line);
    }
    for (const LaunchLink& l : d.Links)
      out.push_back(FromUtf8(std::to_string(l.From)) + u"." + l.FromPad + u">" + FromUtf8(std::to_string(l.To)) +
                    u"." + l.ToPad);
    return out;
  }
};

TEST_F(TextFormsTest, ExportedLine_BuildsTheSameElementsSettingsAndLinks_InTheParserAndAsANewGraph) {
  // A request pad (the tee's), names with spaces and a text setting with quotes and a
  // backslash in it.
  ComPtr<IMediaControl> graph = Chain(u"Tessoma virtual camera|Tee pipe fitting|Identity|File Sink",
                                      u"Output~Input|Output 0~Input|Output~Input");
  // A flag, a number and a text are set, so that more than one kind of value has to survive the
  // trip through the line.
  Set(graph.get(), 0, u"do-timestamp", u"true");
  Set(graph.get(), 0, u"num-buffers", u"20");
  Set(graph.get(), 3, u"location", u"/tmp/a \"quoted\" \\ name.bin");
  // Taken after the settings and before the export, so it is the yardstick for both the parsed and
  // the imported graph.
  const GraphSnapshot original = ReadGraph(graph.get());
  const std::u16string line = ExportLaunchLine(graph.get());
  // Spaces in a filter name turn into underscores in the line.
  EXPECT_NE(line.find(u"name=Tessoma_virtual_camera"), std::u16string::npos) << ToUtf8(line);

  LaunchDescription parsed;
  std::u16string why;
  // Parsing is checked before importing, so a failure shows whether the line itself or the
  // building of the graph went wrong.
  ASSERT_EQ(ParseLaunchLine(line, &parsed, &why), S_OK) << ToUtf8(why);
  EXPECT_EQ(Shape(parsed), Shape(original)) << ToUtf8(line);

  ComPtr<IMediaControl> imported = ImportLaunchLine(line);
  const GraphSnapshot again = ReadGraph(imported.get());
  EXPECT_EQ(Shape(again), Shape(original));
  // Shape ignores names, so they need this check of their own.
  EXPECT_EQ(again.Filters[0].Name, u"Tessoma_virtual_camera") << "filters take the names the line gives";
  // The imported names already have underscores, so exporting again has nothing left to replace
  // and must give the identical text.
  EXPECT_EQ(ExportLaunchLine(imported.get()), line) << "a second round changes nothing";
}

TEST_F(TextFormsTest, StandaloneLine_RunsInGstLaunchWithTheVirtualCameraAndAStandInRenderer) {
  ComPtr<IMediaControl> graph =
      Chain(u"Tessoma virtual camera|Video colorspace converter|Video Renderer", u"Output~Input|Output~Input");
  // After 15 buffers the source ends the stream and gst-launch-1.0 exits by itself. Without a
  // limit the run would go on until timeout stopped it, and that gives a nonzero status.
  Set(graph.get(), 0, u"num-buffers", u"15");  // ends the run with the stream
  const std::u16string own = ExportLaunchLine(graph.get());
  // The second argument asks for a line that runs outside this program: the renderer's element is
  // exchanged for autovideosink, while its name stays the same.
  const std::u16string standalone = ExportLaunchLine(graph.get(), true);
  EXPECT_NE(own.find(u"tessomavideorenderer name=Video_Renderer"), std::u16string::npos) << ToUtf8(own);
  EXPECT_NE(standalone.find(u"autovideosink name=Video_Renderer"), std::u16string::npos) << ToUtf8(standalone);
  EXPECT_EQ(standalone.find(u"tessomavideorenderer"), std::u16string::npos);

  // The shell reads the line as gst-launch-1.0's own arguments; its quotes are the line's.
  const std::string command = "timeout 60 gst-launch-1.0 -q " + ToUtf8(standalone) + " >/dev/null 2>&1";
  // The shell's status is 0 only if the pipeline was built and ran to its end within the 60
  // seconds.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The three lines fail for different reasons: an element that does not exist, a video source
// linked to an audio converter, and a bin inside the line. Each must raise the program error and
// say why.
TEST_F(TextFormsTest, Import_RefusesWhatTheParserOrTheGraphRefusesWithTheReason) {
  struct Case {
    const char16_t* line;
    const char16_t* reason;  // part of the description
  };
  for (const Case& c : {Case{u"nosuchelementfactory", u"nosuchelementfactory"},
                        Case{u"videotestsrc ! audioconvert", u"link"},
                        Case{u"videotestsrc ! bin.( fakesink )", u"bin"}}) {
    std::u16string why;
    EXPECT_EQ(RaisedNumber([&] { (void)ImportLaunchLine(c.line); }, &why), err::kProgramError) << ToUtf8(c.line);
    // The description is put in lower case before the search, so the reasons in the table have to
    // be written in lower case too.
    EXPECT_NE(ToLower(why).find(c.reason), std::u16string::npos) << ToUtf8(why);
  }
}

TEST_F(TextFormsTest, Dot_DrawsEachFilterAsARecordAndEachLinkPinToPin) {
  ComPtr<IMediaControl> graph = Chain(u"Tessoma virtual camera|Identity|Fake Sink", u"Output~Input|Output~Input");
  const std::string dot = ToUtf8(ExportGraphDot(graph.get()));
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(dot.rfind("digraph tessoma {", 0), 0u) << dot;
  // The doubled backslash leaves \n in the DOT text, where it breaks the label's line. A source
  // has no inputs, so its record begins with the name.
  EXPECT_NE(dot.find("f0 [label=\"{Tessoma virtual camera\\ntessomavcamsrc|{<p0> Output}}\"];"), std::string::npos) << dot;
  // Port numbers run through a filter's pins of both directions: the input is p0 and the output
  // p1, which is why the second link below leaves from f1:p1.
  EXPECT_NE(dot.find("f1 [label=\"{{<p0> Input}|Identity\\nidentity|{<p1> Output}}\"];"), std::string::npos) << dot;
  EXPECT_NE(dot.find("f0:p0 -> f1:p0;"), std::string::npos) << dot;
  EXPECT_NE(dot.find("f1:p1 -> f2:p0;"), std::string::npos) << dot;
}

}  // namespace
}  // namespace tessoma
