// Modal text input and the Yes / No / Cancel question. UI thread only; each call returns
// when the user closes the window. Tests answer both through their seams
// (platform/ui/testing_controls.h and platform/ui/testing.h); non-interactive runs without a
// handler log and answer Cancel.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

namespace tessoma {

// The text the user confirmed; nullopt when cancelled. MultiLine gives a box for long text
// (a launch line, a drawing) in which Return starts a new line.
std::optional<std::u16string> InputBox(std::u16string_view Prompt, std::u16string_view Title,
                                       std::u16string_view Default = {}, bool MultiLine = false);

// The position of the entry the user chose in a list of Items (the first preselected);
// nullopt when cancelled or when there are none. Answered through the same seam as
// InputBox: the handler's text names the entry.
std::optional<std::int32_t> ChooseBox(std::u16string_view Prompt, std::u16string_view Title,
                                      const std::vector<std::u16string>& Items);

// Asks with Yes, No and Cancel (Yes the default; Escape and the close button answer
// Cancel); returns vbYes, vbNo or vbCancel. Goes through the message-box seam as a
// MessageBoxKind::Question.
int MsgBoxYesNoCancel(std::u16string_view Prompt);

}  // namespace tessoma
