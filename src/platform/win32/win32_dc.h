// Provides a scoped device context for the Windows layer: borrowed with
// GetDC and given back on every path out of the scope, early returns included.
#pragma once

#include <windows.h>

namespace dovorez::win32 {

class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}  // nullptr: the screen
  ~WindowDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  operator HDC() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

}  // namespace dovorez::win32
