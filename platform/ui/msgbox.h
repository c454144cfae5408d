// Modal message boxes and the boundary where an error escaping an event handler is shown to
// the user. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessoma {

// Shows Prompt in a modal box with an OK button only and App.Title as its title; returns
// vbOK. A carriage return, a line feed, or the pair of them is one line break. Tests
// answer it through platform/ui/testing.h; with no Application, or running non-
// interactively without a test handler, the text is logged and vbOK returned at once.
int MsgBox(std::u16string_view Prompt);

// Runs an event handler. A RaisedError or any other exception escaping it is shown in an
// error dialog (ErrorDialogText) and the program goes on; returns false then, true when
// the handler returned normally.
bool RunEventHandler(const std::function<void()>& handler);

// The error dialog's text: "运行时错误 '<number>':", an empty line, then the description.
// Numbers 0..65535 are written in decimal; any other as decimal and its eight hex digits,
// "-2147467259 (80004005)". Other exceptions than RaisedError show as 7 "Out of memory"
// (std::bad_alloc) or 0x80004005 with their what() text.
std::u16string ErrorDialogText(std::int32_t number, std::u16string_view description);

}  // namespace tessoma
