// Value: an owned GValue of one type, unset when it goes. Same thread rules as its content.
#pragma once
#include <glib-object.h>

namespace tessoma::gst {

class Value {
 public:
  explicit Value(GType type) { g_value_init(&value_, type); }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value() { g_value_unset(&value_); }

  GValue* get() { return &value_; }
  const GValue* get() const { return &value_; }

 private:
  GValue value_ = G_VALUE_INIT;
};

}  // namespace tessoma::gst
