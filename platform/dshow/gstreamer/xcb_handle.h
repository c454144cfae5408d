// Owning handles for the X protocol objects the renderer holds through xcb: a connection,
// a window on it, and the malloc'd replies and errors xcb hands back. Same thread rules as
// xcb itself (a connection may be used from any thread).
#pragma once
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tessoma::xcb {

struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// Replies and errors are plain malloc'd blocks.
struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;
using ErrorReply = Reply<xcb_generic_error_t>;

// A window this connection created; destroyed with the handle. The connection is borrowed
// and must outlive it.
class Window final {
 public:
  Window() = default;
  Window(xcb_connection_t* connection, xcb_window_t id) : connection_(connection), id_(id) {}
  Window(Window&& o) noexcept
      : connection_(std::exchange(o.connection_, nullptr)), id_(std::exchange(o.id_, XCB_WINDOW_NONE)) {}
  Window& operator=(Window&& o) noexcept {
    Window(std::move(o)).swap(*this);
    return *this;
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() {
    // The window may be gone already with a parent another client destroyed; the error
    // that earns is dropped with the connection.
    if (connection_ && id_ != XCB_WINDOW_NONE) {
      xcb_destroy_window(connection_, id_);
      xcb_flush(connection_);
    }
  }

  void swap(Window& o) noexcept {
    std::swap(connection_, o.connection_);
    std::swap(id_, o.id_);
  }
  xcb_window_t id() const { return id_; }
  explicit operator bool() const { return id_ != XCB_WINDOW_NONE; }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t id_ = XCB_WINDOW_NONE;
};

}  // namespace tessoma::xcb
