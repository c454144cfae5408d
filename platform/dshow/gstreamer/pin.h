// Pin: one pad of a filter's element seen as IPin, or the free pin of a request template
// (a tee's next output, a muxer's next input) whose pad is requested when it is linked.
// Names its property page, the pad's format, through ISpecifyPropertyPages.
// Owned by its filter, whose reference count it shares, so a pin keeps its filter alive.
// User-interface thread.
#pragma once
#include <gst/gst.h>

#include <string>

#include "platform/com/comptr.h"
#include "platform/dshow/interfaces.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

class Filter;

// A reference of our own to a template an element class or a pad holds.
gst::PadTemplate BorrowTemplate(GstPadTemplate* templ);

class Pin final : public IPin, public ISpecifyPropertyPages {
 public:
  // Answers only inside the service: the Pin behind an IPin of ours.
  static constexpr IID kIID = GUID::Parse("{7C1E3A52-4F0B-4D6A-9E21-5B8D0C6F1A02}");

  Pin(Filter& owner, gst::Pad pad);
  // A free pin of a request template; its pad will be requested under padName.
  Pin(Filter& owner, gst::PadTemplate requestTemplate, std::string padName);
  ~Pin() = default;
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;

  // The Pin behind an interface of ours; empty for anything else.
  static ComPtr<Pin> From(IUnknown* object);

  HRESULT QueryInterface(const IID& riid, void** ppv) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  HRESULT ConnectedTo(IPin** ppPin) override;
  HRESULT QueryDirection(PIN_DIRECTION* pPinDir) override;
  HRESULT QueryId(char16_t** id) override;
  // ISpecifyPropertyPages
  HRESULT GetPages(CAUUID* pPages) override;

  // Null for a free request pin that was not linked yet.
  GstPad* Pad() const { return pad_.get(); }
  // The pad, requested now for a free pin; null when the element refuses.
  GstPad* Materialize();
  // Gives a requested pad that ended up unlinked back to the element.
  void Unrequest();
  GstPadTemplate* RequestTemplate() const { return template_.get(); }
  bool IsLinked() const { return pad_ && gst_pad_is_linked(pad_.get()); }
  // What the pin can carry (the template's formats for a free pin).
  gst::Caps QueryCaps() const;
  // The format agreed on the pad; empty before negotiation and for a free pin.
  gst::Caps CurrentCaps() const;
  // The formats of the pad's template; what the pad can carry when it has none.
  gst::Caps TemplateCaps() const;
  Filter& Owner() const { return owner_; }
  PIN_DIRECTION Direction() const;
  // The pad's name, which identifies the pin on its filter.
  std::u16string Id() const;
  // The name a user sees: "Input" and "Output" for GStreamer's "sink" and "src".
  std::u16string DisplayName() const;
  // The pin linked to this one in the same graph; null when free.
  Pin* Peer() const;

 private:
  Filter& owner_;
  gst::Pad pad_;
  gst::PadTemplate template_;  // set for pins of request templates
  std::string padName_;
};

}  // namespace tessoma::dshow
