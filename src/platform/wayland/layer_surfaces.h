// Provides the lamp sign's windows on a Wayland compositor that offers
// layer-shell (sway and the other wlroots compositors, KDE Plasma's KWin):
// one surface per output on the overlay layer, anchored to all four edges,
// over every panel (exclusive zone -1), with the keyboard to itself. Each is
// drawn at the output's physical pixels (buffer scale = the output's scale)
// through wl_shm, two buffers per surface: rows are written only into a
// buffer the compositor has released, a frame goes only after the last one's
// frame callback, and only the rows presented are damaged. Outputs added
// while running get a window of their own; an output or surface that goes
// away is reported as its window's host gone. Keys (press or release), a
// button, a scroll and pointer motion beyond a few pixels are reported on
// the window they reach; SIGTERM, SIGINT, SIGHUP and the compositor going
// away end the wait. Never an idle inhibitor, never a session lock.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/sign_set_run.h"
#include "display/surface.h"
#include "platform/wayland/frame_schedule.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_output;
struct wl_surface;
struct wl_buffer;
struct wl_callback;
struct wl_buffer_listener;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace dovorez::wayland {

// Owns a Wayland proxy and destroys it with the request its interface has for that.
template <auto Destroy>
struct ProxyDeleter {
  template <typename T>
  void operator()(T* proxy) const {
    if (proxy) Destroy(proxy);
  }
};
template <typename T, auto Destroy>
using Owned = std::unique_ptr<T, ProxyDeleter<Destroy>>;

void DestroyDisplay(wl_display* display);
void DestroyProxy(void* proxy);  // wl_proxy_destroy: for objects with no destructor request
void ReleaseSeat(wl_seat* seat);
void ReleasePointer(wl_pointer* pointer);
void ReleaseKeyboard(wl_keyboard* keyboard);
void ReleaseOutput(wl_output* output);
void DestroySurface(wl_surface* surface);
void DestroyLayerSurface(zwlr_layer_surface_v1* layerSurface);
void DestroyBuffer(wl_buffer* buffer);
void DestroyLayerShell(zwlr_layer_shell_v1* shell);

// Shared memory mapped into this process, unmapped on destruction.
class Mapping {
 public:
  Mapping() = default;
  Mapping(void* data, size_t size) : data_(data), size_(size) {}
  Mapping(Mapping&& other) noexcept { *this = std::move(other); }
  Mapping& operator=(Mapping&& other) noexcept;
  ~Mapping();
  Pixel* pixels() const { return static_cast<Pixel*>(data_); }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

class LayerSurfaces;

class OutputWindow : public dovorez::SignWindow {
 public:
  OutputWindow(LayerSurfaces& owner, int id, wl_output* output, int scale);
  ~OutputWindow() override;
  OutputWindow(const OutputWindow&) = delete;
  OutputWindow& operator=(const OutputWindow&) = delete;

  int id() const { return id_; }
  bool added() const { return added_; }
  int scale() const { return scale_; }
  wl_surface* surface() const { return surface_.get(); }
  // The output's pixels: the configured size times the scale.
  int physicalWidth() const { return logicalWidth_ * scale_; }
  int physicalHeight() const { return logicalHeight_ * scale_; }

  PixelView image() override { return image_.view(); }
  Point CursorPos() override;
  Point CaretPos() override { return {}; }
  void Present(int top, int rows) override;
  void PresentRect(int, int y, int, int height) override { Present(y, height); }
  // wl_shm has no server-side scroll: the rows move in the image, which so
  // holds the whole picture, and go to the next buffer the compositor releases.
  void ScrollRows(int top, int rows, int shift, int width) override;
  int64_t NowMs() override;
  void Show() override;
  // The set waits for all its windows at once (LayerSurfaces::WaitUntil).
  WindowEvent WaitUntil(int64_t) override { return {WindowEvent::Kind::kDeadline, {}}; }
  bool Resize(const Placement& p) override;

  // Sends the rows presented since the last frame, when a buffer is free
  // and the compositor is ready for a frame.
  void SendFrame();

  // The compositor's side.
  void OnConfigure(uint32_t serial, uint32_t width, uint32_t height);
  void OnClosed();
  void OnScale(int scale);
  void OnBufferReleased(int index);
  void OnFrameDone();

 private:
  struct Buffer {
    OutputWindow* window = nullptr;
    int index = 0;
    Owned<wl_buffer, DestroyBuffer> buffer;
    Mapping memory;
  };
  static void OnBufferRelease(void* data, wl_buffer* buffer);
  static const wl_buffer_listener kBufferListener;
  // The size or the scale may have changed: tells the loop or redraws.
  void CheckSize();
  bool CreateBuffers(int width, int height);

  LayerSurfaces& owner_;
  int id_;
  int scale_ = 1, committedScale_ = 1;
  Owned<wl_surface, DestroySurface> surface_;
  Owned<zwlr_layer_surface_v1, DestroyLayerSurface> layerSurface_;
  Owned<wl_callback, DestroyProxy> frameCallback_;
  uint32_t configureSerial_ = 0;
  bool configurePending_ = false;
  bool added_ = false, shown_ = false, closed_ = false;
  bool awaitingResize_ = false;  // the loop has been told of a new size and has not resized yet
  int logicalWidth_ = 0, logicalHeight_ = 0;
  Surface image_;
  int bufferWidth_ = 0, bufferHeight_ = 0;
  std::array<Buffer, FrameSchedule::kBuffers> buffers_;
  FrameSchedule schedule_;
};

class LayerSurfaces : public SignWindowSet {
 public:
  // Connects to the compositor named by $WAYLAND_DISPLAY and learns what it
  // offers; nullptr when none answers.
  static std::unique_ptr<LayerSurfaces> Connect();
  ~LayerSurfaces() override;
  LayerSurfaces(const LayerSurfaces&) = delete;
  LayerSurfaces& operator=(const LayerSurfaces&) = delete;

  bool hasLayerShell() const { return layerShell_ != nullptr; }
  // Puts a surface on every output, now and as outputs come; false when the
  // compositor lacks what the saver needs (the reason goes to stderr).
  bool Start();

  int64_t NowMs() override;
  WindowSetEvent WaitUntil(int64_t deadlineMs) override;
  dovorez::SignWindow* window(int id) override;
  void Close(int id) override;
  OutputWindow* outputWindow(int id);

  // For the windows and the listeners.
  void Queue(const WindowSetEvent& event) { events_.push_back(event); }
  wl_compositor* compositor() const { return compositor_.get(); }
  wl_shm* shm() const { return shm_.get(); }
  zwlr_layer_shell_v1* layerShell() const { return layerShell_.get(); }
  uint32_t compositorVersion() const { return compositorVersion_; }
  Point pointerOffset() const { return pointerOffset_; }

  struct Output {
    LayerSurfaces* owner = nullptr;
    uint32_t globalName = 0;
    Owned<wl_output, ReleaseOutput> proxy;
    int scale = 1;
    int windowId = -1;
    bool done = false;
  };

  void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void OnGlobalRemove(uint32_t name);
  void OnOutputDone(Output& output);
  void OnSeatCapabilities(uint32_t capabilities);
  void OnPointerEnter(uint32_t serial, wl_surface* surface, double x, double y);
  void OnPointerLeave() { pointerWindow_ = -1; }
  void OnPointerMotion(double x, double y);
  void OnPointerButton(bool pressed);
  void OnKeyboardEnter(wl_surface* surface, std::vector<uint32_t> held);
  void OnKey(uint32_t key, bool pressed);

 private:
  LayerSurfaces() = default;
  int WindowOf(wl_surface* surface) const;
  // The window input goes to when the compositor has not said which.
  int AnyWindow() const;
  void Report(int window, WindowEvent::Kind kind);
  // The compositor went away or the connection broke: the end.
  WindowSetEvent Lost();

  Owned<wl_display, DestroyDisplay> display_;
  Owned<wl_registry, DestroyProxy> registry_;
  Owned<wl_compositor, DestroyProxy> compositor_;
  uint32_t compositorVersion_ = 0;
  Owned<wl_shm, DestroyProxy> shm_;
  Owned<zwlr_layer_shell_v1, DestroyLayerShell> layerShell_;
  Owned<wl_seat, ReleaseSeat> seat_;
  Owned<wl_pointer, ReleasePointer> pointer_;
  Owned<wl_keyboard, ReleaseKeyboard> keyboard_;
  std::map<uint32_t, std::unique_ptr<Output>> outputs_;
  std::map<int, std::unique_ptr<OutputWindow>> windows_;
  std::deque<WindowSetEvent> events_;
  bool started_ = false;
  int nextId_ = 1;
  // The pointer: where its first motion was and on which window, and how far
  // it has moved since once that is more than a few pixels.
  int pointerWindow_ = -1, keyboardWindow_ = -1, originWindow_ = -1;
  std::vector<uint32_t> heldAtEnter_;  // keys down when the keyboard came to the saver
  bool pointerOriginSet_ = false;
  double originX_ = 0, originY_ = 0;
  Point pointerOffset_;
};

}  // namespace dovorez::wayland
