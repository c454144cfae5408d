// frmTessoma: the program's only window. Shows the live camera picture in Picture1, the
// last snapshot in Picture2, and takes a snapshot with Command3. UI thread only.
#pragma once
#include <memory>
#include <string>

#include "camera/clsCamera.h"
#include "platform/ui.h"

namespace tessoma {

class frmTessoma final {
  Form form_;  // first: the controls below belong to it

 public:
  frmTessoma();
  ~frmTessoma();
  frmTessoma(const frmTessoma&) = delete;
  frmTessoma& operator=(const frmTessoma&) = delete;

  Form& Window() { return form_; }
  PictureBox& Picture2;
  CommandButton& Command3;
  PictureBox& Picture1;

  // The camera reference: any use while it is unset first creates the camera object.
  clsCamera& Camera();
  [[nodiscard]] bool HasCamera() const { return static_cast<bool>(camera_); }

  void Form_Load();
  void Form_Unload(std::int16_t& Cancel);
  void Command3_Click();

 private:
  std::unique_ptr<clsCamera> camera_;
};

}  // namespace tessoma
