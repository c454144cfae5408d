/*
 * Shows one pin's pad as a fixed list of text rows. Attach fills pins_ from the objects the page
 * is given, ReadRows formats the first of them, and Detach drops the references. The rows are
 * built afresh on each read, so they follow the link as it changes. Edits are refused in Store.
 */
#include "platform/dshow/gstreamer/pin_property_page.h"

#include "platform/com/classtable.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/out_params.h"
#include "platform/dshow/gstreamer/page_objects.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

namespace {

PropertyPageRow Row(std::u16string name, std::u16string value, std::u16string description) {
  PropertyPageRow row;
  row.Name = std::move(name);
  row.Value = std::move(value);
  row.Description = std::move(description);
  return row;
}

// Null caps give empty text. GStreamer allocates the string for the caller, so Adopt takes it over
// and frees it after the conversion.
std::u16string CapsText(const gst::Caps& caps) {
  if (!caps) return {};
  gst::String text = gst::String::Adopt(gst_caps_to_string(caps.get()));
  return FromGst(text.get());
}

// Prefers the names the graph itself uses, and falls back to the pad's GStreamer peer when the
// graph knows none. Both forms read as owner, colon, pin, for instance "decodebin0: src_0".
std::u16string PeerText(const Pin& pin) {
  if (const Pin* peer = pin.Peer()) return peer->Owner().NameInGraph() + u": " + peer->DisplayName();
  // Linked to a pad outside the graph (inside a bin of ours): GStreamer's own names.
  gst::Pad pad = pin.Pad() ? gst::Pad::Adopt(gst_pad_get_peer(pin.Pad())) : gst::Pad();
  if (!pad) return u"(not connected)";
  // The peer, its parent and both names are returned as the caller's own, hence Adopt throughout.
  gst::Element owner = gst::Element::Adopt(gst_pad_get_parent_element(pad.get()));
  gst::String ownerName = gst::String::Adopt(owner ? gst_object_get_name(GST_OBJECT(owner.get())) : nullptr);
  gst::String padName = gst::String::Adopt(gst_object_get_name(GST_OBJECT(pad.get())));
  return FromGst(ownerName.get()) + u": " + FromGst(padName.get());
}

}  // namespace

PinPropertyPage::PinPropertyPage() : RowPropertyPage(u"Pin") {}
PinPropertyPage::~PinPropertyPage() = default;

HRESULT PinPropertyPage::CreateInstance(const IID& riid, void** ppv) {
  return CreateAndQuery(new PinPropertyPage(), riid, ppv);
}

bool PinPropertyPage::Attach(std::span<IUnknown* const> objects) {
  return TakePageObjects(objects, &pins_);
}

void PinPropertyPage::Detach() { pins_.clear(); }

std::vector<PropertyPageRow> PinPropertyPage::ReadRows() {
  if (pins_.empty()) return {};
  const Pin& pin = *pins_.front();
  // Read once, so that the Negotiated and Format rows agree even if the link changes while the
  // rows are built.
  gst::Caps current = pin.CurrentCaps();
  std::vector<PropertyPageRow> rows;
  rows.push_back(Row(u"Name", pin.Id(), u"The pad's name, which identifies the pin on its filter"));
  rows.push_back(Row(u"Direction", pin.Direction() == PINDIR_OUTPUT ? u"Output" : u"Input", {}));
  rows.push_back(Row(u"Connected to", PeerText(pin), u"The filter and pin at the other end of the link"));
  rows.push_back(Row(u"Negotiated", current ? u"Yes" : u"No", u"Whether a format was agreed on the link"));
  rows.push_back(Row(u"Format", CapsText(current ? current : pin.TemplateCaps()),
                     current ? u"The format agreed on the link" : u"The formats the pin can carry"));
  return rows;
}

// The returned text is the reason for refusal; neither argument is looked at.
std::optional<std::u16string> PinPropertyPage::Store(const PropertyPageRow&, std::u16string_view) {
  return u"the pin's rows are read-only";
}

}  // namespace tessoma::dshow
