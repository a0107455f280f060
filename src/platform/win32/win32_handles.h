// Provides owning, move-only handles for the Windows layer (kernel handles,
// registry keys, find handles, GDI objects), so that every path out of a
// scope releases what it opened, and a handle is never closed twice.
#pragma once

#include <windows.h>

#include <utility>

namespace dovorez::win32 {

template <typename H, H kNone, typename Close>
class Unique {
 public:
  Unique() = default;
  explicit Unique(H h) : h_(h) {}
  ~Unique() { Reset(); }
  Unique(Unique&& o) noexcept : h_(std::exchange(o.h_, kNone)) {}
  Unique& operator=(Unique&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, kNone);
    }
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;

  H get() const { return h_; }
  explicit operator bool() const { return h_ != kNone; }
  void Reset(H h = kNone) {
    if (h_ != kNone) Close{}(h_);
    h_ = h;
  }

 private:
  H h_ = kNone;
};

struct CloseKernel {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
struct CloseKey {
  void operator()(HKEY h) const { RegCloseKey(h); }
};
struct CloseFind {
  void operator()(HANDLE h) const { FindClose(h); }
};
struct DeleteGdi {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct DeleteMemoryDc {
  void operator()(HDC h) const { DeleteDC(h); }
};

using UniqueFile = Unique<HANDLE, nullptr, CloseKernel>;
using UniqueMutex = Unique<HANDLE, nullptr, CloseKernel>;
using UniqueKey = Unique<HKEY, nullptr, CloseKey>;
using UniqueFont = Unique<HFONT, nullptr, DeleteGdi>;
using UniqueBitmap = Unique<HBITMAP, nullptr, DeleteGdi>;
using UniqueRegion = Unique<HRGN, nullptr, DeleteGdi>;
using UniqueMemoryDc = Unique<HDC, nullptr, DeleteMemoryDc>;

// An object selected into a device context for a scope: the one it replaced
// goes back in on the way out, before either is deleted.
class Selection {
 public:
  Selection() = default;
  Selection(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~Selection() {
    if (dc_ && old_) SelectObject(dc_, old_);
  }
  Selection(Selection&& o) noexcept
      : dc_(std::exchange(o.dc_, nullptr)), old_(std::exchange(o.old_, nullptr)) {}
  Selection& operator=(Selection&& o) noexcept {
    if (this != &o) {
      if (dc_ && old_) SelectObject(dc_, old_);
      dc_ = std::exchange(o.dc_, nullptr);
      old_ = std::exchange(o.old_, nullptr);
    }
    return *this;
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Wraps a handle from CreateFileW or FindFirstFileW, whose failure value is
// INVALID_HANDLE_VALUE; it becomes an empty handle.
inline HANDLE NullIfInvalid(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }
using UniqueFind = Unique<HANDLE, nullptr, CloseFind>;

}  // namespace dovorez::win32
