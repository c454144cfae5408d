#include "platform/dshow/gstreamer/changed_properties.h"

#include "platform/dshow/gstreamer/graph_archive.h"
#include "platform/gst/handle.h"
#include "platform/gst/value.h"

namespace tessoma::dshow {

std::vector<std::pair<std::string, std::string>> ChangedProperties(GstElement* element) {
  std::vector<std::pair<std::string, std::string>> out;
  guint count = 0;
  gst::ParamSpecArray specs = gst::ParamSpecArray::Adopt(g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &count));
  for (guint i = 0; i < count; ++i) {
    GParamSpec* spec = specs.get()[i];
    if (!GraphArchive::KeepsProperty(spec)) continue;
    gst::Value value(spec->value_type);
    g_object_get_property(G_OBJECT(element), spec->name, value.get());
    if (g_param_value_defaults(spec, value.get())) continue;
    gst::String text = gst::String::Adopt(gst_value_serialize(value.get()));
    if (text) out.emplace_back(spec->name, text.get());
  }
  return out;
}

}  // namespace tessoma::dshow
