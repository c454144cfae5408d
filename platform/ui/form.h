// A form: a top-level window whose controls are made from a description and placed by hand
// (no layouts: resizing the form moves nothing). UI thread only.
//
// Left, Top, Width and Height of a form are its outer bounds in twips, counted as the
// classic platform counts them: the client area plus a nominal frame of kFormBorderPixels
// on the left, right and bottom and kFormBorderPixels + kFormCaptionPixels at the top.
// Whatever frame the window manager really draws is its own; the client area (ScaleWidth,
// ScaleHeight) is what the form controls.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/commandbutton.h"
#include "platform/ui/picturebox.h"
#include "platform/ui/types.h"

namespace tessoma {

inline constexpr int kFormBorderPixels = 4;
inline constexpr int kFormCaptionPixels = 26;

enum class StartUpPositionConstants : std::int16_t { Manual = 0, CenterScreen = 2, WindowsDefault = 3 };

struct FormDesign {
  std::u16string Name;
  std::u16string Caption;
  float Left = 0, Top = 0, Width = 0, Height = 0;  // twips, outer bounds
  // Manual places the form at Left, Top; the others leave Left and Top unused.
  StartUpPositionConstants StartUpPosition = StartUpPositionConstants::WindowsDefault;
};

class FormImpl;
struct FormAccess;

class Form final {
 public:
  // Needs the Application. The form starts unloaded and hidden, in scale mode twips.
  explicit Form(const FormDesign& design);
  // Destroys the window and its controls without raising Unload.
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Controls are made in the order added; the form owns them, the references stay valid
  // for the form's life.
  PictureBox& AddPictureBox(const PictureBoxDesign& design);
  CommandButton& AddCommandButton(const CommandButtonDesign& design);

  // Load is raised once per loading, before the form is first shown. Unload is raised when
  // the form closes (by the user or Unload()); a non-zero Cancel keeps it open. Both run
  // through RunEventHandler, so an error escaping them is reported and the form goes on:
  // after a failed Load it still shows; after a failed Unload it closes unless Cancel was
  // set before the error.
  void OnLoad(std::function<void()> handler);
  void OnUnload(std::function<void(std::int16_t& Cancel)> handler);

  // Loads the form without showing it (raising Load if it is not loaded).
  void Load();
  // Loads the form if needed, then shows it (modeless).
  void Show();
  void Hide();
  // Closes the form as the user's close button does: raises Unload, then hides the window
  // unless cancelled. The controls keep their state; a later Show loads the form again.
  void Unload();
  bool Loaded() const;
  bool Visible() const;

  std::u16string Caption() const;
  void SetCaption(std::u16string_view caption);

  // Outer bounds in twips (see the top of this file).
  float Left() const;
  float Top() const;
  float Width() const;
  float Height() const;
  void Move(float Left, float Top, float Width, float Height);

  // The scale mode of ScaleWidth, ScaleHeight and of the controls' Left, Top, Width,
  // Height and Move; values as for PictureBox::SetScaleMode.
  std::int16_t ScaleMode() const;
  void SetScaleMode(std::int16_t mode);
  // The client area in the form's scale mode (whole pixels converted).
  float ScaleWidth() const;
  float ScaleHeight() const;

  [[nodiscard]] HWND hWnd() const;

 private:
  friend struct FormAccess;
  std::unique_ptr<FormImpl> impl_;
};

}  // namespace tessoma
