#include "platform/dshow/gstreamer/element_properties.h"

#include <cstring>

#include "platform/com/text.h"
#include "platform/dshow/gstreamer/out_params.h"
#include "platform/gst/handle.h"
#include "platform/gst/value.h"

namespace tessoma::dshow {

namespace {

bool Listed(GParamSpec* param) {
  return (param->flags & G_PARAM_READABLE) && std::strcmp(param->name, "name") != 0 &&
         std::strcmp(param->name, "parent") != 0;
}

// Types whose values GStreamer reads back from text; object and pointer properties have none.
bool HasTextForm(GType type) {
  switch (G_TYPE_FUNDAMENTAL(type)) {
    case G_TYPE_BOOLEAN: case G_TYPE_CHAR: case G_TYPE_UCHAR: case G_TYPE_INT: case G_TYPE_UINT:
    case G_TYPE_LONG: case G_TYPE_ULONG: case G_TYPE_INT64: case G_TYPE_UINT64: case G_TYPE_FLOAT:
    case G_TYPE_DOUBLE: case G_TYPE_STRING: case G_TYPE_ENUM: case G_TYPE_FLAGS:
      return true;
    default:
      return type == GST_TYPE_CAPS || type == GST_TYPE_STRUCTURE || type == GST_TYPE_FRACTION;
  }
}

// The state that counts for a change: where the element is, or where it is going when higher.
GstState StateOf(GstElement* element) {
  GST_OBJECT_LOCK(element);
  GstState current = GST_STATE(element);
  GstState pending = GST_STATE_PENDING(element);
  GST_OBJECT_UNLOCK(element);
  return pending != GST_STATE_VOID_PENDING && pending > current ? pending : current;
}

bool MutableIn(GParamSpec* param, GstState state) {
  // Without a flag the element takes the change in any state.
  if (param->flags & GST_PARAM_MUTABLE_PLAYING) return true;
  if (param->flags & GST_PARAM_MUTABLE_PAUSED) return state <= GST_STATE_PAUSED;
  if (param->flags & GST_PARAM_MUTABLE_READY) return state <= GST_STATE_READY;
  return true;
}

bool Writable(GParamSpec* param) {
  return (param->flags & G_PARAM_WRITABLE) && !(param->flags & G_PARAM_CONSTRUCT_ONLY) &&
         HasTextForm(param->value_type);
}

std::u16string ValueText(GParamSpec* param, const GValue* value) {
  if (G_VALUE_HOLDS_STRING(value)) return FromGst(g_value_get_string(value));
  if (G_VALUE_HOLDS_BOOLEAN(value)) return g_value_get_boolean(value) ? u"true" : u"false";
  if (G_VALUE_HOLDS_ENUM(value)) {
    // Nicks, as launch lines and the element's documentation write them.
    GEnumValue* e = g_enum_get_value(G_PARAM_SPEC_ENUM(param)->enum_class, g_value_get_enum(value));
    if (e) return FromGst(e->value_nick);
  }
  // Objects, samples and pointers have no text worth showing (a sample's would be its whole
  // buffer); their contents say what they are, or that there is none.
  const bool none = G_VALUE_HOLDS_BOXED(value) && !g_value_get_boxed(value);
  gst::String text = gst::String::Adopt(HasTextForm(param->value_type) && !none ? gst_value_serialize(value) : nullptr);
  if (!text) text = gst::String::Adopt(g_strdup_value_contents(value));
  return FromGst(text.get());
}

std::vector<std::u16string> ChoicesOf(GParamSpec* param) {
  if (G_IS_PARAM_SPEC_BOOLEAN(param)) return {u"false", u"true"};
  std::vector<std::u16string> choices;
  if (G_IS_PARAM_SPEC_ENUM(param)) {
    GEnumClass* klass = G_PARAM_SPEC_ENUM(param)->enum_class;
    for (guint i = 0; i < klass->n_values; ++i) choices.push_back(FromGst(klass->values[i].value_nick));
  }
  return choices;
}

}  // namespace

std::vector<PropertyPageRow> ElementPropertyRows(GstElement* element) {
  std::vector<PropertyPageRow> rows;
  guint count = 0;
  gst::ParamSpecArray params =
      gst::ParamSpecArray::Adopt(g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &count));
  const GstState state = StateOf(element);
  for (guint i = 0; i < count; ++i) {
    GParamSpec* param = params.get()[i];
    if (!Listed(param)) continue;
    gst::Value value(param->value_type);
    g_object_get_property(G_OBJECT(element), param->name, value.get());
    PropertyPageRow row;
    row.Name = FromGst(param->name);
    row.Value = ValueText(param, value.get());
    row.Description = FromGst(g_param_spec_get_blurb(param));
    row.Editable = Writable(param) && MutableIn(param, state);
    row.Choices = ChoicesOf(param);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<std::u16string> SetElementProperty(GstElement* element, std::string_view name, std::u16string_view text) {
  const std::string property(name);
  GParamSpec* param = g_object_class_find_property(G_OBJECT_GET_CLASS(element), property.c_str());
  if (!param || !Listed(param)) return u"the element has no such property";
  if (!Writable(param)) return u"cannot be changed";
  if (!MutableIn(param, StateOf(element))) return u"cannot be changed in the element's current state";
  // The setter below takes what it cannot read as no change at all, and an out-of-range
  // value as the nearest one with a warning; both are refused here first.
  const std::string utf8 = ToUtf8(text);
  gst::Value value(param->value_type);
  if (!gst_value_deserialize_with_pspec(value.get(), utf8.c_str(), param))
    return u"\"" + std::u16string(text) + u"\" is not a value of this property";
  if (g_param_value_validate(param, value.get())) return u"\"" + std::u16string(text) + u"\" is out of range";
  gst_util_set_object_arg(G_OBJECT(element), property.c_str(), utf8.c_str());
  return std::nullopt;
}

}  // namespace tessoma::dshow
