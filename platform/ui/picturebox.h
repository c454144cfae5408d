// A picture box: a control with a sunken 3D border that shows a picture in its inner area
// (at the top-left, unscaled, or zoomed to fit), text printed over it, and hosts child
// windows there. UI thread only.
//
// The border is 2 pixels on each side, so the inner area (ScaleWidth, ScaleHeight, and
// the client area of hWnd) is the outer size less 4 pixels each way, never below 0.
#pragma once
#include <cstdint>
#include <string>

#include "platform/com/comptr.h"
#include "platform/com/unknown.h"
#include "platform/ole/picture_image.h"
#include "platform/ui/control.h"

namespace tessoma {

inline constexpr int kPictureBoxBorderPixels = 2;

// How the picture is drawn (the values of the .NET PictureBoxSizeMode they match).
enum class PictureSizeMode : std::int16_t {
  Normal = 0,  // at the top-left, unscaled, clipped by the box
  Zoom = 4,    // scaled to fit the inner area, keeping its aspect, centred
};

struct PictureBoxDesign {
  std::u16string Name;
  float Left = 0, Top = 0, Width = 0, Height = 0;  // twips
  std::int16_t ScaleMode = vbTwips;
};

class PictureBox final : public Control {
 public:
  ~PictureBox() override;

  // The box's own scale mode, which ScaleWidth and ScaleHeight use; 1 twips, 2 points,
  // 3 pixels, 5 inches, 6 millimetres, 7 centimetres. Any other value raises 380.
  std::int16_t ScaleMode() const;
  void SetScaleMode(std::int16_t mode);
  // The inner area in the box's scale mode, from the window as placed (whole pixels).
  float ScaleWidth() const;
  float ScaleHeight() const;

  // Holds one reference to the picture object and draws its bitmap. An object that is
  // no bitmap picture is held and draws nothing. A null picture clears.
  void SetPicture(ComPtr<IUnknown> picture);
  [[nodiscard]] ComPtr<IUnknown> Picture() const;
  void ClearPicture();

  PictureSizeMode SizeMode() const;
  void SetSizeMode(PictureSizeMode mode);

  // Text drawn over the picture and the background, below any child window: each Print
  // adds its text as a new paragraph from the top-left, wrapped to the inner width. Cls
  // clears the printed text; the picture stays.
  void Print(std::u16string_view text);
  void Cls();
  [[nodiscard]] std::u16string PrintedText() const;

  // Draws these pixels as if a picture carrying them had been set (the held picture is
  // dropped). For tests of drawing without a picture object.
  void SetImageForTesting(PictureImage image);

 private:
  friend class FormImpl;
  explicit PictureBox(std::unique_ptr<ControlImpl> impl);
};

}  // namespace tessoma
