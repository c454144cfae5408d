#include "platform/ui/application.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <optional>
#include <cstdlib>
#include <unistd.h>

#include "platform/com/error.h"
#include "platform/com/text.h"
#include "platform/dshow/gstreamer/xcb_handle.h"
#include "platform/handle/posix.h"
#include "platform/ui/qt/internal.h"
#include "platform/ui/qt/program_folder.h"
#include "platform/ui/testing.h"

namespace tessoma {

Q_LOGGING_CATEGORY(lcUi, "tessoma.ui", QtInfoMsg)

namespace {

Application* g_application = nullptr;
std::u16string g_title = u"Tessoma";
std::optional<std::u16string> g_pathForTesting;
xcb::Connection g_displayCheck;  // DisplayProblem's connection, until the application has one

// Window handles must be X window ids, so with an X display Qt is kept on xcb even where a
// Wayland plugin would be picked; with no display at all the program runs off screen.
void ChoosePlatform() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

// The window texts are Chinese: a CJK face first, so they draw as text and not as boxes.
void ChooseFont() {
  static const char* const kFamilies[] = {"Noto Sans CJK SC", "Source Han Sans SC", "Noto Sans SC",
                                          "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback",
                                          "AR PL UMing CN"};
  const QStringList installed = QFontDatabase::families();
  for (const char* family : kFamilies) {
    if (installed.contains(QString::fromLatin1(family))) {
      QFont font(QString::fromLatin1(family));
      font.setPointSize(9);
      QApplication::setFont(font);
      return;
    }
  }
  qCWarning(lcUi) << "no CJK font found; Chinese texts rely on the font fallback";
}

}  // namespace

struct Application::Impl {
  std::unique_ptr<QApplication> app;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  if (g_application || QCoreApplication::instance())
    Raise(err::kInvalidCall, u"The application already exists");
  ChoosePlatform();
  // Only the windows that ask for a native handle get one.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  impl_->app = std::make_unique<QApplication>(argc, argv);
  g_displayCheck = xcb::Connection();
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(style);
  ChooseFont();
  g_application = this;
}

Application::~Application() {
  g_application = nullptr;
  impl_->app.reset();
}

int Application::Run() { return QApplication::exec(); }

bool Application::Exists() { return g_application != nullptr; }

std::u16string Application::DisplayProblem() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return {};
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty()) return u"no display: DISPLAY is not set";
  // A server resetting after its last client left refuses for a moment: a few tries.
  xcb::Connection connection;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt) ::usleep(100 * 1000);
    connection = xcb::Connection::Adopt(xcb_connect(display.constData(), nullptr));
    if (!xcb_connection_has_error(connection.get())) break;
  }
  if (xcb_connection_has_error(connection.get()))
    return u"no display: cannot connect to the X display \"" + FromUtf8(display.toStdString()) + u"\"";
  // Kept until the application has its own connection: an X server whose last client
  // leaves resets itself (Xvfb does), and would refuse the application meanwhile.
  g_displayCheck = std::move(connection);
  return {};
}

void DoEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::u16string AppObject::Title() const { return g_title; }
void AppObject::SetTitle(std::u16string_view title) const { g_title = std::u16string(title); }

std::u16string FolderOfProgramFile(std::u16string_view file) {
  const auto slash = file.find_last_of(u'/');
  if (slash == std::u16string_view::npos) return std::u16string(file);
  if (slash == 0) return u"/";
  return std::u16string(file.substr(0, slash));
}

std::u16string AppObject::Path() const {
  if (g_pathForTesting) return *g_pathForTesting;
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) {
    qCWarning(lcUi) << "cannot read the program's path; using the current folder";
    auto cwd = UniqueMalloc<char>::Adopt(::getcwd(nullptr, 0));
    return cwd ? FromUtf8(cwd.get()) : u"/";
  }
  buffer.resize(static_cast<std::size_t>(n));
  return FolderOfProgramFile(FromUtf8(buffer));
}

ScopedAppPathForTesting::ScopedAppPathForTesting(std::u16string path) : previous_(g_pathForTesting) {
  g_pathForTesting = std::move(path);
}
ScopedAppPathForTesting::~ScopedAppPathForTesting() { g_pathForTesting = previous_; }

Application& ApplicationForTesting() {
  if (!g_application) {
    static int argc = 1;
    static char name[] = "tessoma-test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: Qt objects of other tests may outlive any scope.
    new Application(argc, argv);
  }
  return *g_application;
}

}  // namespace tessoma
