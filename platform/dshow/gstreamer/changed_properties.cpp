/*
 * Finds which properties of an element differ from what a new element of its factory starts with.
 * ChangedProperties walks the class's properties, reads each kept one as text and compares it with
 * a snapshot from FactoryDefaults, or with the property's own default when there is no snapshot.
 * Snapshots stay in a process-wide cache keyed by factory name, so a factory's sample element is
 * made at its first query only.
 */
#include "platform/dshow/gstreamer/changed_properties.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/dshow/gstreamer/graph_archive.h"
#include "platform/gst/handle.h"
#include "platform/gst/value.h"

namespace tessoma::dshow {

namespace {

using Settings = std::map<std::string, std::string>;

// Empty for a value GStreamer cannot write as text; such a property is left out of the snapshot.
std::optional<std::string> Serialized(GstElement* element, GParamSpec* spec) {
  gst::Value value(spec->value_type);
  g_object_get_property(G_OBJECT(element), spec->name, value.get());
  gst::String text = gst::String::Adopt(gst_value_serialize(value.get()));
  if (!text) return std::nullopt;
  return std::string(text.get());
}

// What a new element of the factory starts with: many set their own defaults over the
// property's (fakesink's sync, videoconvert's qos), and those are no change a user made.
// Read once per factory; empty when no element can be made.
const Settings* FactoryDefaults(GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return nullptr;
  static std::mutex lock;
  static std::map<std::string, std::optional<Settings>> cache;  // entries never move or go
  // Held while the sample element is made and read, so a second caller waits for a finished entry.
  std::lock_guard guard(lock);
  auto [at, added] = cache.try_emplace(GST_OBJECT_NAME(factory));
  if (added) {
    gst::Element fresh = gst::Element::Ref(gst_element_factory_create(factory, nullptr));
    if (fresh) {
      Settings defaults;
      guint count = 0;
      gst::ParamSpecArray specs =
          gst::ParamSpecArray::Adopt(g_object_class_list_properties(G_OBJECT_GET_CLASS(fresh.get()), &count));
      for (guint i = 0; i < count; ++i) {
        GParamSpec* spec = specs.get()[i];
        if (!GraphArchive::KeepsProperty(spec)) continue;
        if (std::optional<std::string> text = Serialized(fresh.get(), spec)) defaults.emplace(spec->name, *text);
      }
      // When no sample could be made the entry stays empty, and later calls do not try again.
      at->second = std::move(defaults);
    }
  }
  return at->second ? &*at->second : nullptr;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ChangedProperties(GstElement* element) {
  std::vector<std::pair<std::string, std::string>> out;
  const Settings* defaults = FactoryDefaults(element);
  guint count = 0;
  gst::ParamSpecArray specs = gst::ParamSpecArray::Adopt(g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &count));
  for (guint i = 0; i < count; ++i) {
    GParamSpec* spec = specs.get()[i];
    if (!GraphArchive::KeepsProperty(spec)) continue;
    gst::Value value(spec->value_type);
    g_object_get_property(G_OBJECT(element), spec->name, value.get());
    gst::String text = gst::String::Adopt(gst_value_serialize(value.get()));
    if (!text) continue;
    // Both sides are serialized text. A fakesink whose sync reads "false" like the sample's is
    // skipped, though the property's own default is true; set to "true" it is listed.
    if (defaults) {
      auto found = defaults->find(spec->name);
      if (found != defaults->end() && found->second == text.get()) continue;
    } else if (g_param_value_defaults(spec, value.get())) {
      continue;
    }
    out.emplace_back(spec->name, text.get());
  }
  return out;
}

}  // namespace tessoma::dshow
