// ChainBuilder: carries an output pin on to a renderer (Render) or to a given input pin
// (Connect), adding the decoders and converters the formats need as filters of the graph.
// One builder per call; what it added leaves the graph again when the chain cannot be
// completed. User-interface thread.
#pragma once
#include <vector>

#include "platform/com/comptr.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class Filter;
class FilterGraph;
class Pin;

class ChainBuilder final {
 public:
  explicit ChainBuilder(FilterGraph& graph) : graph_(graph) {}
  ~ChainBuilder();
  ChainBuilder(const ChainBuilder&) = delete;
  ChainBuilder& operator=(const ChainBuilder&) = delete;

  // Video: [decoder ->] Video Renderer. Audio: [decoder ->] converter -> resampler -> sink.
  [[nodiscard]] HRESULT Render(Pin& out);
  // Straight when the formats agree, else through a decoder and converters.
  [[nodiscard]] HRESULT Connect(Pin& out, Pin& in);

 private:
  enum class Media { kVideo, kAudio, kOther };

  HRESULT CheckFree(Pin& out) const;
  static Media MediaOf(const Pin& pin);
  // Adds a decoder to raw when the pin offers only encoded data, or prefers it (lists an
  // encoded format first); *from then is the decoder's output.
  HRESULT DecodeIfNeeded(Pin*& from, Media media);
  // Adds the element and links `from` into its first input; *from becomes its first output.
  HRESULT Append(Pin*& from, const char* factoryName);
  HRESULT AppendFilter(Pin*& from, Filter& filter);
  HRESULT Finish(HRESULT hr);

  FilterGraph& graph_;
  std::vector<ComPtr<Filter>> added_;
  bool keep_ = false;
};

}  // namespace tessoma::dshow
