/*
 * Creates an X window on a private connection and keeps it where the latest placement says. Place
 * compares each request with the last state sent, sends the differences, and reports what the sink
 * must follow. An optional watcher thread reads the connection's events and calls back when the
 * window needs drawing; an eventfd wakes it for shutdown and for events that Sync's round trip has
 * already pulled into memory. WatchExposure and Place share one lock, while the watcher runs
 * without it.
 */
#include "platform/dshow/gstreamer/native_video_window.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/dshow/gstreamer/log.h"

namespace tessoma::dshow {

namespace {

constexpr char kTitle[] = "Video Renderer";

// X coordinates are 16-bit; sizes at least 1.
int ToCoordinate(int v) {
  return std::clamp(v, int{std::numeric_limits<std::int16_t>::min()}, int{std::numeric_limits<std::int16_t>::max()});
}
int ToExtent(int v) { return std::clamp(v, 1, int{std::numeric_limits<std::int16_t>::max()}); }

// Asks the server and waits for the answer; a failed request counts as an absent extension.
bool HasExtension(xcb_connection_t* c, const char* name) {
  auto reply = xcb::Reply<xcb_query_extension_reply_t>::Adopt(xcb_query_extension_reply(
      c, xcb_query_extension(c, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply && reply->present;
}

}  // namespace

std::unique_ptr<NativeVideoWindow> NativeVideoWindow::Create() {
  // The window sinks talk Xlib from streaming threads on displays of their own.
  static const bool threads = XInitThreads() != 0;
  (void)threads;

  int screenNumber = 0;
  auto connection = xcb::Connection::Adopt(xcb_connect(nullptr, &screenNumber));
  // xcb_connect returns a connection object even on failure, so the error state has to be asked
  // for rather than a null pointer.
  if (xcb_connection_has_error(connection.get())) return nullptr;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  // The display string chose a screen by number; the iterator reaches it by stepping that many
  // times, and running out of screens ends the creation.
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return nullptr;
  const xcb_screen_t& screen = *screens.data;

  xcb_connection_t* c = connection.get();
  const xcb_window_t id = xcb_generate_id(c);
  // Black shows until the first frame, and where a frame does not reach.
  const std::uint32_t values[] = {screen.black_pixel};
  // The checked form waits for the server's verdict, so a refused window is known here, before a
  // handle takes charge of the id.
  auto error = xcb::ErrorReply::Adopt(xcb_request_check(
      c, xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, id, screen.root, 0, 0, 1, 1, 0,
                                   XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual, XCB_CW_BACK_PIXEL, values)));
  if (error) {
    Log(LogLevel::kWarning, "the video window could not be created (X error %d); rendering off screen",
        error->error_code);
    return nullptr;
  }
  auto window = xcb::Window::Adopt({c, id});
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(std::strlen(kTitle)), kTitle);
  xcb_flush(c);
  return std::unique_ptr<NativeVideoWindow>(new NativeVideoWindow(std::move(connection), screen.root, std::move(window)));
}

NativeVideoWindow::NativeVideoWindow(xcb::Connection connection, xcb_window_t root, xcb::Window window)
    : connection_(std::move(connection)), root_(root), window_(std::move(window)) {}

NativeVideoWindow::~NativeVideoWindow() {
  if (watcher_.joinable()) {
    // The flag is set before the signal, so the woken watcher finds it. After the join the
    // callback cannot run any more, and Sync takes its branch without a watcher.
    stopping_ = true;
    wakeup_.Signal();
    watcher_.join();
  }
  // The window goes before its connection, and is gone for every client once this returns.
  window_ = xcb::Window();
  Sync();
}

NativeVideoWindow::Wakeup::Wakeup() : fd(UniqueFd::Adopt(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))) {}
void NativeVideoWindow::Wakeup::Signal() const {
  // An eventfd takes 8-byte writes and adds them to a counter, so several signals before a read
  // merge into one wakeup.
  const std::uint64_t one = 1;
  if (fd) (void)!write(fd.get(), &one, sizeof one);
}

void NativeVideoWindow::WatchExposure(std::function<void()> exposed) {
  std::lock_guard guard(lock_);
  // A second call keeps the first callback. Without an eventfd the thread could not be woken to
  // stop, so none is started.
  if (watcher_.joinable() || !wakeup_.fd) return;
  // The callback is stored before the thread starts, because the watcher reads it without the
  // lock.
  exposed_ = std::move(exposed);
  const std::uint32_t mask[] = {XCB_EVENT_MASK_EXPOSURE};
  xcb_change_window_attributes(connection_.get(), window_.get().id, XCB_CW_EVENT_MASK, mask);
  xcb_flush(connection_.get());
  watcher_ = std::thread([this] { Watch(); });
}

// Drains the queued events first and sleeps second. Events that XCB has already read from the
// socket no longer make it readable, so polling first could leave an expose waiting.
void NativeVideoWindow::Watch() {
  xcb_connection_t* c = connection_.get();
  pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeup_.fd.get(), POLLIN, 0}};
  while (!stopping_ && !xcb_connection_has_error(c)) {
    bool expose = false;
    // Errors of unchecked requests (a window gone with its parent) come this way too.
    while (auto event = xcb::Event::Adopt(xcb_poll_for_event(c))) {
      // The mask strips the bit that marks events sent by other clients. An expose series counts
      // down to 0, so only its last event asks for a redraw.
      if ((event->response_type & 0x7F) == XCB_EXPOSE &&
          reinterpret_cast<const xcb_expose_event_t*>(event.get())->count == 0)
        expose = true;
    }
    // However many series were drained, the callback runs once per round.
    if (expose) exposed_();
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) {
      // Reading resets the counter to zero; otherwise the next poll would return at once.
      std::uint64_t count = 0;
      (void)!read(wakeup_.fd.get(), &count, sizeof count);
    }
  }
}

bool NativeVideoWindow::HasDirectRendering() const {
  return HasExtension(connection_.get(), "DRI3") || HasExtension(connection_.get(), "DRI2");
}

void NativeVideoWindow::Sync() {
  xcb_connection_t* c = connection_.get();
  // A round trip: every request before it has been carried out.
  (void)xcb::Reply<xcb_get_input_focus_reply_t>::Adopt(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  if (watcher_.joinable()) {
    // Events the reply brought along are queued where the watcher's poll does not see them.
    wakeup_.Signal();
    return;
  }
  // Errors of unchecked requests (a window gone with its parent) arrive as events; nobody
  // wants them.
  while (xcb::Event::Adopt(xcb_poll_for_event(c))) {}
}

// Applies owner, geometry and visibility in that order under the lock, so a window changing both
// parent and visibility is shown only once it is in place.
NativeVideoWindow::Change NativeVideoWindow::Place(const Placement& p) {
  std::lock_guard guard(lock_);
  xcb_connection_t* c = connection_.get();
  const xcb_window_t id = window_.get().id;
  Change change;
  bool sent = false;
  const int x = ToCoordinate(p.left), y = ToCoordinate(p.top);

  if (p.owner != owner_) {
    // Recorded even when the move fails, so the same bad owner is tried and logged once rather
    // than at each placement.
    owner_ = p.owner;
    // Window ids are 32-bit values; anything else is no window.
    const bool isId = p.owner >= 0 && p.owner <= std::numeric_limits<std::uint32_t>::max();
    const xcb_window_t parent = p.owner == 0 ? root_ : static_cast<xcb_window_t>(p.owner);
    xcb::ErrorReply error;
    if (isId) error = xcb::ErrorReply::Adopt(xcb_request_check(c, xcb_reparent_window_checked(c, id, parent, static_cast<std::int16_t>(x),
                                                                        static_cast<std::int16_t>(y))));
    if (!isId || error) {
      Log(LogLevel::kWarning, "the video window cannot go into window 0x%llx (%s); it stays where it was",
          static_cast<unsigned long long>(p.owner), isId ? "X error" : "not a window id");
    } else {
      // The reparent request already carried the position, so with an unchanged size no configure
      // request follows.
      x_ = x;
      y_ = y;
      change.redraw = true;  // a mapped window is mapped again in its new parent
      sent = true;
    }
  }

  // A placement without a size keeps the last one sent, which is 1 by 1 at the start.
  const int width = p.size ? ToExtent(p.size->width) : width_;
  const int height = p.size ? ToExtent(p.size->height) : height_;
  if (x != x_ || y != y_ || width != width_ || height != height_) {
    const std::uint16_t mask =
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                    static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    xcb_configure_window(c, id, mask, values);
    // Moving alone does not count: going from (0,0) to (10,0) at 640x480 sends a request but
    // leaves resized empty.
    if (width != width_ || height != height_) change.resized = VideoSize{width, height};
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    sent = true;
  }

  if (p.visible != mapped_) {
    if (p.visible)
      xcb_map_window(c, id);
    else
      xcb_unmap_window(c, id);
    mapped_ = p.visible;
    change.redraw = change.redraw || p.visible;
    sent = true;
  }

  if (sent) Sync();
  // An unmapped window shows nothing, so a new parent alone asks for no redraw; mapping it later
  // will.
  if (!mapped_) change.redraw = false;
  return change;
}

}  // namespace tessoma::dshow
