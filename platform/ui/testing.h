// Test seams of the UI service: answering message boxes, file dialogs and property frames
// without showing them, a fixed clock and program folder, clicking and grabbing controls.
// For tests only; UI thread only. Seams nest: each scope restores what was there before it.
//
// Without a handler, a modal window is shown for real, unless the run is non-interactive
// (TESSOMA_UI_NONINTERACTIVE set to anything but "0", an offscreen or minimal platform, or
// no Application): then message boxes log their text and answer their default button, file
// dialogs log and answer cancel, and property frames log and close as cancelled, so nothing
// waits for a user who is not there.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/ole/picture_image.h"
#include "platform/ole/property_page.h"
#include "platform/ui/application.h"
#include "platform/ui/commandbutton.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/control.h"
#include "platform/ui/datetime.h"
#include "platform/ui/form.h"

namespace tessoma {

enum class MessageBoxKind {
  Message,   // MsgBox
  Error,     // an error escaping an event handler
  Warning,   // a file dialog refusing a choice (file or folder not found)
  Question,  // a file dialog asking before replacing a file (vbYes / vbNo)
};

struct MessageBoxRecord {
  MessageBoxKind Kind;
  std::u16string Title;
  std::u16string Text;       // as the caller gave it
  std::u16string ShownText;  // as the box shows it: each line break a single U+000A
  std::vector<int> Buttons;  // the answers offered, in order (vbOK, vbYes, vbNo, ...)
  int DefaultButton = vbOK;  // the answer of Enter; No for the replace question
};

// Returns one of record.Buttons; any other answer counts as the default button.
using MessageBoxHandler = std::function<int(const MessageBoxRecord&)>;

class ScopedMessageBoxHandlerForTesting final {
 public:
  // An empty handler means none: boxes are shown (or answered non-interactively).
  explicit ScopedMessageBoxHandlerForTesting(MessageBoxHandler handler);
  ~ScopedMessageBoxHandlerForTesting();
  ScopedMessageBoxHandlerForTesting(const ScopedMessageBoxHandlerForTesting&) = delete;
  ScopedMessageBoxHandlerForTesting& operator=(const ScopedMessageBoxHandlerForTesting&) = delete;

 private:
  std::shared_ptr<const MessageBoxHandler> previous_;
};

// What a file dialog was given, as the platform read it.
struct FileDialogRecord {
  bool Save = false;
  const OPENFILENAMEW* Record = nullptr;  // the caller's record; valid during the handler
  // lpstrFilter from its start through the pair of NULs that ends it; empty when null.
  std::u16string FilterList;
  // The pairs the dialog lists, in order: description, pattern.
  std::vector<std::pair<std::u16string, std::u16string>> Filters;
  std::uint32_t FilterIndex = 0;  // 1-based pair preselected
  std::uint32_t Flags = 0;
  std::optional<std::u16string> InitialDir, Title, DefExt;  // empty when the field is null
  std::u16string FileBuffer;       // all nMaxFile characters of lpstrFile, as given
  std::u16string DefaultFileName;  // FileBuffer up to its first NUL
  // 1 on the first answer; one more each time the dialog refused the previous answer
  // (a missing file with OFN_FILEMUSTEXIST, a "No" to the replace question...).
  int Attempt = 1;
};

struct FileDialogChoice {
  bool Cancel = true;
  std::vector<std::u16string> Paths;  // absolute paths, as the user picked or typed them
  std::uint32_t FilterIndex = 0;      // 1-based pair the user ended on; 0 keeps the preselected
  static FileDialogChoice Cancelled() { return {}; }
  static FileDialogChoice Choose(std::vector<std::u16string> paths) { return {false, std::move(paths), 0}; }
};

using FileDialogHandler = std::function<FileDialogChoice(const FileDialogRecord&)>;

class ScopedFileDialogHandlerForTesting final {
 public:
  explicit ScopedFileDialogHandlerForTesting(FileDialogHandler handler);
  ~ScopedFileDialogHandlerForTesting();
  ScopedFileDialogHandlerForTesting(const ScopedFileDialogHandlerForTesting&) = delete;
  ScopedFileDialogHandlerForTesting& operator=(const ScopedFileDialogHandlerForTesting&) = delete;

 private:
  std::shared_ptr<const FileDialogHandler> previous_;
};

// What a property frame was given, with the pages it made for it.
struct PropertyFrameRecord {
  std::intptr_t Owner = 0;  // hwndOwner
  std::uint32_t X = 0, Y = 0;
  std::optional<std::u16string> Caption;  // empty when lpszCaption is null
  std::u16string Title;                   // the frame's title as shown
  std::vector<ComPtr<IUnknown>> Objects;  // as given, in order
  std::vector<CLSID> PageClassIds;        // as given, in order
  // The pages made, in the order of their classes, each given the objects (a page that
  // refused them shows nothing); a class that could not be made has none. When the frame
  // closes it takes the objects back from every page.
  std::vector<ComPtr<IPropertyPage>> Pages;
};

// How the user closed the frame. OK applies the pages with waiting edits, as the OK button
// does, and shows a refused edit in a message box; Cancel drops the edits.
enum class PropertyFrameClose { Cancel, OK };

// Runs while the frame would be open; returning closes it.
using PropertyFrameHandler = std::function<PropertyFrameClose(const PropertyFrameRecord&)>;

class ScopedPropertyFrameHandlerForTesting final {
 public:
  explicit ScopedPropertyFrameHandlerForTesting(PropertyFrameHandler handler);
  ~ScopedPropertyFrameHandlerForTesting();
  ScopedPropertyFrameHandlerForTesting(const ScopedPropertyFrameHandlerForTesting&) = delete;
  ScopedPropertyFrameHandlerForTesting& operator=(const ScopedPropertyFrameHandlerForTesting&) = delete;

 private:
  std::shared_ptr<const PropertyFrameHandler> previous_;
};

// While alive, modal windows without a handler are shown even in a non-interactive run, for
// a test that drives the real window itself (it must close it, or the test waits).
class ScopedShowModalsForTesting final {
 public:
  ScopedShowModalsForTesting();
  ~ScopedShowModalsForTesting();
  ScopedShowModalsForTesting(const ScopedShowModalsForTesting&) = delete;
  ScopedShowModalsForTesting& operator=(const ScopedShowModalsForTesting&) = delete;
};

// While alive, Now() answers this.
class ScopedClockForTesting final {
 public:
  explicit ScopedClockForTesting(DateTime now);
  ~ScopedClockForTesting();
  ScopedClockForTesting(const ScopedClockForTesting&) = delete;
  ScopedClockForTesting& operator=(const ScopedClockForTesting&) = delete;

 private:
  std::optional<DateTime> previous_;
};

// While alive, App.Path() answers this.
class ScopedAppPathForTesting final {
 public:
  explicit ScopedAppPathForTesting(std::u16string path);
  ~ScopedAppPathForTesting();
  ScopedAppPathForTesting(const ScopedAppPathForTesting&) = delete;
  ScopedAppPathForTesting& operator=(const ScopedAppPathForTesting&) = delete;

 private:
  std::optional<std::u16string> previous_;
};

// The process's Application, made on first call and kept to the end of the process.
Application& ApplicationForTesting();

// Clicks the button as the user does (nothing happens when it is disabled or hidden).
void ClickForTesting(CommandButton& button);

// The pixels on screen: a control's outer area (border included), a form's client area.
[[nodiscard]] PictureImage GrabForTesting(const Control& control);
[[nodiscard]] PictureImage GrabForTesting(const Form& form);

}  // namespace tessoma
