/*
 * Collects element factories from the GStreamer registry into a vector that holds its own
 * references, sorted so that the same registry gives the same order.
 */
#include "platform/dshow/gstreamer/element_factories.h"

#include <algorithm>
#include <cstring>

namespace tessoma::dshow {

std::vector<gst::ElementFactory> ElementFactories(GstElementFactoryListType type) {
  // The typed listing leaves out factories whose class names no type ("Generic", ...).
  gst::FeatureList list = gst::FeatureList::Adopt(
      type ? gst_element_factory_list_get_elements(type, GST_RANK_NONE)
           : gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY));
  std::vector<gst::ElementFactory> factories;
  for (GList* l = list.get(); l; l = l->next) factories.push_back(gst::ElementFactory::Ref(GST_ELEMENT_FACTORY(l->data)));
  // A missing long name counts as an empty string, so strcmp gets no null and such factories sort
  // first.
  auto longName = [](const gst::ElementFactory& f) {
    const char* n = gst_element_factory_get_metadata(f.get(), GST_ELEMENT_METADATA_LONGNAME);
    return n ? n : "";
  };
  std::sort(factories.begin(), factories.end(), [&](const auto& a, const auto& b) {
    // Bytes are compared, so "Zebra" comes before "apple"; equal long names are ordered by factory
    // name.
    if (int c = std::strcmp(longName(a), longName(b))) return c < 0;
    return std::strcmp(GST_OBJECT_NAME(a.get()), GST_OBJECT_NAME(b.get())) < 0;
  });
  return factories;
}

}  // namespace tessoma::dshow
