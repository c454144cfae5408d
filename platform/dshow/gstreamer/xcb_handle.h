// Handle traits for the X protocol objects the renderer holds through xcb: a connection, a
// window on it, and the malloc'd replies, errors and events xcb hands back; all in the one
// handle template. Same thread rules as xcb itself (a connection may be used from any thread).
#pragma once
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/handle/handle.h"

namespace tessoma::xcb {

struct ConnectionTraits : PointerTraits<xcb_connection_t> {
  static void Close(xcb_connection_t* c) { xcb_disconnect(c); }
};
using Connection = Handle<ConnectionTraits>;

// Replies, errors and events are plain malloc'd blocks.
template <typename T>
struct ReplyTraits : PointerTraits<T> {
  static void Close(T* p) { std::free(p); }
};
template <typename T>
using Reply = Handle<ReplyTraits<T>>;
using ErrorReply = Reply<xcb_generic_error_t>;
using Event = Reply<xcb_generic_event_t>;

// A window this connection created, destroyed with the handle. The connection is borrowed
// and must outlive it.
struct WindowRef {
  xcb_connection_t* connection = nullptr;
  xcb_window_t id = XCB_WINDOW_NONE;
  friend bool operator==(const WindowRef&, const WindowRef&) = default;
};
struct WindowTraits {
  using Type = WindowRef;
  static constexpr Type Invalid() { return {}; }
  static void Close(Type w) {
    // The window may be gone already with a parent another client destroyed; the error that
    // earns is dropped with the connection.
    xcb_destroy_window(w.connection, w.id);
    xcb_flush(w.connection);
  }
};
using Window = Handle<WindowTraits>;

}  // namespace tessoma::xcb
