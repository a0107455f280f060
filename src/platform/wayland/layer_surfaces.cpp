/*
 * Connects to the Wayland compositor, binds its globals and covers each output with one overlay
 * layer surface that takes the keyboard. Pointer, button, scroll and key events become
 * WindowSetEvents queued on LayerSurfaces, and WaitUntil hands them out one per call. Each
 * OutputWindow draws into its own image and shows it through two shared-memory buffers whose turns
 * FrameSchedule decides. The calls go Connect, then Start, which makes windows for outputs already
 * described, then repeated WaitUntil, which first sends the frames drawn since the previous wait.
 */
#include "platform/wayland/layer_surfaces.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <utility>

#include "platform/x11/x11_sign_window.h"
// The protocol names an argument "namespace", which C++ reserves.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace dovorez::wayland {
namespace {

// The versions this program speaks: the highest it knows, at most what the
// compositor offers.
constexpr uint32_t kCompositorVersion = 4;  // damage_buffer
constexpr uint32_t kShmVersion = 1;
constexpr uint32_t kSeatVersion = 4;    // release (3), keyboard repeat info (4)
constexpr uint32_t kOutputVersion = 3;  // scale and done (2), release (3)
constexpr uint32_t kLayerShellVersion = 4;

// Pointer motion up to this many surface units from where the pointer first
// was is a jolt of the desk, not a person back at the computer.
constexpr double kPointerSlack = 4;

// Also keeps poll's int timeout in range when the deadline is far off: it is never more than this
// many milliseconds.
constexpr int64_t kLongestWait = 60000;  // with no deadline, wake up now and then all the same

// ---- listeners: from the compositor's C callbacks to the objects ----

void OnFrameDoneCallback(void* data, wl_callback*, uint32_t) {
  // The data is the OutputWindow passed to wl_callback_add_listener in SendFrame.
  static_cast<OutputWindow*>(data)->OnFrameDone();
}
const wl_callback_listener kFrameListener = {.done = OnFrameDoneCallback};

void OnLayerConfigure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                      uint32_t height) {
  static_cast<OutputWindow*>(data)->OnConfigure(serial, width, height);
}
void OnLayerClosed(void* data, zwlr_layer_surface_v1*) {
  static_cast<OutputWindow*>(data)->OnClosed();
}
const zwlr_layer_surface_v1_listener kLayerSurfaceListener = {.configure = OnLayerConfigure,
                                                              .closed = OnLayerClosed};

void OnOutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                      const char*, int32_t) {}
void OnOutputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OnOutputDoneEvent(void* data, wl_output*) {
  // The data is the Output passed to wl_output_add_listener in OnGlobal, whose owner was set just
  // before.
  auto* output = static_cast<LayerSurfaces::Output*>(data);
  output->owner->OnOutputDone(*output);
}
void OnOutputScale(void* data, wl_output*, int32_t factor) {
  // A zero or negative factor counts as 1. Scale comes before done, so OnOutputDone sees the final
  // value.
  static_cast<LayerSurfaces::Output*>(data)->scale = std::max(1, factor);
}
void OnOutputText(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {.geometry = OnOutputGeometry,
                                            .mode = OnOutputMode,
                                            .done = OnOutputDoneEvent,
                                            .scale = OnOutputScale,
                                            .name = OnOutputText,
                                            .description = OnOutputText};

void OnSeatCapabilitiesEvent(void* data, wl_seat*, uint32_t capabilities) {
  static_cast<LayerSurfaces*>(data)->OnSeatCapabilities(capabilities);
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {.capabilities = OnSeatCapabilitiesEvent,
                                        .name = OnSeatName};

void OnPointerEnterEvent(void* data, wl_pointer*, uint32_t serial, wl_surface* surface,
                         wl_fixed_t x, wl_fixed_t y) {
  static_cast<LayerSurfaces*>(data)->OnPointerEnter(serial, surface, wl_fixed_to_double(x),
                                                    wl_fixed_to_double(y));
}
void OnPointerLeaveEvent(void* data, wl_pointer*, uint32_t, wl_surface*) {
  static_cast<LayerSurfaces*>(data)->OnPointerLeave();
}
void OnPointerMotionEvent(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  static_cast<LayerSurfaces*>(data)->OnPointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void OnPointerButtonEvent(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  // Every button's state goes through, but OnPointerButton reports only presses.
  static_cast<LayerSurfaces*>(data)->OnPointerButton(state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void OnPointerAxisEvent(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {
  // A scroll wheel turned: on X11 a button press like any other.
  static_cast<LayerSurfaces*>(data)->OnPointerButton(true);
}
void OnPointerFrame(void*, wl_pointer*) {}
void OnPointerAxisSource(void*, wl_pointer*, uint32_t) {}
void OnPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void OnPointerAxisSteps(void*, wl_pointer*, uint32_t, int32_t) {}
// Every slot has a handler, stubs included, so each event the bound version may send finds one.
const wl_pointer_listener kPointerListener = {.enter = OnPointerEnterEvent,
                                              .leave = OnPointerLeaveEvent,
                                              .motion = OnPointerMotionEvent,
                                              .button = OnPointerButtonEvent,
                                              .axis = OnPointerAxisEvent,
                                              .frame = OnPointerFrame,
                                              .axis_source = OnPointerAxisSource,
                                              .axis_stop = OnPointerAxisStop,
                                              .axis_discrete = OnPointerAxisSteps,
                                              .axis_value120 = OnPointerAxisSteps};

// The descriptor comes to the client with the event, so it is closed here rather than leaked.
void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
  close(fd);  // keys end the saver whatever they are: no keymap needed
}
void OnKeyboardEnterEvent(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array* keys) {
  std::vector<uint32_t> held;
  // The array holds one 32-bit key code per entry: 8 bytes mean two keys down.
  if (keys && keys->data)
    for (size_t i = 0; i < keys->size / sizeof(uint32_t); ++i)
      held.push_back(static_cast<const uint32_t*>(keys->data)[i]);
  static_cast<LayerSurfaces*>(data)->OnKeyboardEnter(surface, std::move(held));
}
void OnKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void OnKeyEvent(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  static_cast<LayerSurfaces*>(data)->OnKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {.keymap = OnKeymap,
                                                .enter = OnKeyboardEnterEvent,
                                                .leave = OnKeyboardLeave,
                                                .key = OnKeyEvent,
                                                .modifiers = OnModifiers,
                                                .repeat_info = OnRepeatInfo};

void OnRegistryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  static_cast<LayerSurfaces*>(data)->OnGlobal(registry, name, interface, version);
}
void OnRegistryGlobalRemove(void* data, wl_registry*, uint32_t name) {
  static_cast<LayerSurfaces*>(data)->OnGlobalRemove(name);
}
const wl_registry_listener kRegistryListener = {.global = OnRegistryGlobal,
                                                .global_remove = OnRegistryGlobalRemove};

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
  // Binds the lower of the offered and wanted versions: a seat offered at 9 is bound at 4, one
  // offered at 3 at 3.
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// ---- owning handles ----

void DestroyDisplay(wl_display* display) { wl_display_disconnect(display); }
void DestroyProxy(void* proxy) { wl_proxy_destroy(static_cast<wl_proxy*>(proxy)); }
void ReleaseSeat(wl_seat* seat) {
  // Before the release request existed, only the client-side proxy could be destroyed; the same
  // choice holds for pointer, keyboard and output below.
  if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
    wl_seat_release(seat);
  else
    wl_seat_destroy(seat);
}
void ReleasePointer(wl_pointer* pointer) {
  if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
    wl_pointer_release(pointer);
  else
    wl_pointer_destroy(pointer);
}
void ReleaseKeyboard(wl_keyboard* keyboard) {
  if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(keyboard);
  else
    wl_keyboard_destroy(keyboard);
}
void ReleaseOutput(wl_output* output) {
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
    wl_output_release(output);
  else
    wl_output_destroy(output);
}
void DestroySurface(wl_surface* surface) { wl_surface_destroy(surface); }
void DestroyLayerSurface(zwlr_layer_surface_v1* layerSurface) {
  zwlr_layer_surface_v1_destroy(layerSurface);
}
void DestroyBuffer(wl_buffer* buffer) { wl_buffer_destroy(buffer); }
void DestroyLayerShell(zwlr_layer_shell_v1* shell) {
  // The destroy request has its own first version; below it only the client-side proxy goes.
  if (zwlr_layer_shell_v1_get_version(shell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
    zwlr_layer_shell_v1_destroy(shell);
  else
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
}

Mapping& Mapping::operator=(Mapping&& other) noexcept {
  if (this != &other) {
    // The memory this mapping held is unmapped before it takes the other's, and the other is left
    // empty so its destructor does nothing.
    if (data_) munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

Mapping::~Mapping() {
  if (data_) munmap(data_, size_);
}

// ---- one output's window ----

void OutputWindow::OnBufferRelease(void* data, wl_buffer*) {
  // The data is an entry of buffers_, registered in CreateBuffers with its window and index.
  auto* buffer = static_cast<Buffer*>(data);
  buffer->window->OnBufferReleased(buffer->index);
}
const wl_buffer_listener OutputWindow::kBufferListener = {.release = OutputWindow::OnBufferRelease};

OutputWindow::OutputWindow(LayerSurfaces& owner, int id, wl_output* output, int scale)
    : owner_(owner), id_(id), scale_(scale) {
  surface_.reset(wl_compositor_create_surface(owner_.compositor()));
  layerSurface_.reset(zwlr_layer_shell_v1_get_layer_surface(
      owner_.layerShell(), surface_.get(), output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "dovorez"));
  zwlr_layer_surface_v1_add_listener(layerSurface_.get(), &kLayerSurfaceListener, this);
  // Anchored to all four edges with size 0 by 0, the compositor picks the size, which is the whole
  // output.
  zwlr_layer_surface_v1_set_anchor(layerSurface_.get(), ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                            ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                            ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                            ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(layerSurface_.get(), 0, 0);
  // -1: not pushed aside by panels' exclusive zones, so the surface covers the whole output.
  zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_.get(), -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      layerSurface_.get(), ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  wl_surface_commit(surface_.get());  // no buffer yet: asks for the first configure
}

OutputWindow::~OutputWindow() {
  // Torn down in reverse order of creation: the frame callback and buffers first, the layer
  // surface before the wl_surface it was made for.
  frameCallback_.reset();
  for (Buffer& b : buffers_) b.buffer.reset();
  layerSurface_.reset();
  surface_.reset();
}

Point OutputWindow::CursorPos() { return owner_.pointerOffset(); }

int64_t OutputWindow::NowMs() { return SteadyMs(); }

void OutputWindow::OnConfigure(uint32_t serial, uint32_t width, uint32_t height) {
  // The serial waits for SendFrame, which acks it just before the commit that answers it. A
  // configure with a zero width or height keeps the earlier size.
  configureSerial_ = serial;
  configurePending_ = true;
  if (width > 0 && height > 0) {
    logicalWidth_ = static_cast<int>(width);
    logicalHeight_ = static_cast<int>(height);
  }
  CheckSize();
}

void OutputWindow::OnClosed() {
  // Runs once however it is reached: the compositor's closed event, or OnGlobalRemove when the
  // output goes.
  if (closed_) return;
  closed_ = true;
  owner_.Queue({WindowSetEvent::Kind::kWindow, id_, {WindowEvent::Kind::kHostGone, {}}});
}

void OutputWindow::OnScale(int scale) {
  if (scale == scale_) return;
  scale_ = scale;
  CheckSize();
}

void OutputWindow::CheckSize() {
  const int width = physicalWidth(), height = physicalHeight();
  // Nothing happens until a configure has given a positive size, and a closed window is never
  // sized again.
  if (closed_ || width <= 0 || height <= 0) return;
  if (!added_) {
    // The first size: the window is ready for its sign.
    image_ = Surface(width, height);
    // If the buffers cannot be made, added_ stays false and the next configure or scale change
    // tries again.
    if (!CreateBuffers(width, height)) return;
    added_ = true;
    owner_.Queue({WindowSetEvent::Kind::kAdded, id_, {}});
    return;
  }
  if (width != bufferWidth_ || height != bufferHeight_) {
    // SendFrame sends nothing while this is set; the loop clears it by calling Resize. WaitUntil
    // fills in the size as it is when the event is taken.
    awaitingResize_ = true;  // no frame at the old size until the loop resizes
    owner_.Queue(
        {WindowSetEvent::Kind::kWindow, id_, {WindowEvent::Kind::kResized, {0, 0, width, height}}});
    return;
  }
  // The same pixels at another scale, or a configure to answer: show them again.
  Present(0, bufferHeight_);
}

bool OutputWindow::CreateBuffers(int width, int height) {
  // The old buffers and their mappings go before the new ones are made.
  for (Buffer& b : buffers_) b = Buffer{};
  // XRGB8888 has 4 bytes a pixel: 1920 by 1080 gives a stride of 7680 and 8,294,400 bytes a
  // buffer.
  const int stride = width * 4;
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  for (size_t i = 0; i < buffers_.size(); ++i) {
    const int fd = memfd_create("dovorez-sign", MFD_CLOEXEC);
    // A failure returns false before schedule_ and the buffer size are changed.
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
      close(fd);
      return false;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
      close(fd);
      return false;
    }
    buffers_[i].memory = Mapping(data, size);
    // The pool and the descriptor can go right after the buffer is made: the wl_buffer keeps the
    // memory, and the mapping stays for the writes.
    wl_shm_pool* pool = wl_shm_create_pool(owner_.shm(), fd, static_cast<int32_t>(size));
    buffers_[i].buffer.reset(
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888));
    wl_shm_pool_destroy(pool);
    close(fd);
    buffers_[i].window = this;
    buffers_[i].index = static_cast<int>(i);
    // The address of this Buffer is the listener's data, read back by OnBufferRelease.
    wl_buffer_add_listener(buffers_[i].buffer.get(), &kBufferListener, &buffers_[i]);
  }
  // New buffers hold nothing of the image, so their first frames copy every row.
  schedule_.Reset(height);
  bufferWidth_ = width;
  bufferHeight_ = height;
  return true;
}

bool OutputWindow::Resize(const Placement& p) {
  // The image takes the placement's size; the buffers take the physical size, and only then may
  // SendFrame send again.
  image_ = Surface(p.width, p.height);
  const int width = physicalWidth(), height = physicalHeight();
  if (!CreateBuffers(width, height)) return false;
  awaitingResize_ = false;
  return true;
}

void OutputWindow::Show() {
  shown_ = true;
  // Every row is presented, so the first frame copies and damages the whole buffer.
  Present(0, bufferHeight_);
}

void OutputWindow::ScrollRows(int top, int rows, int shift, int width) {
  CopyRect(image_.view(), 0, top, width, rows, image_.view(), shift, top);
  // The moved rows count as changed, so the next frame copies and damages them.
  Present(top, rows);
}

// Only noted here: a tick presents in several pieces (rows moved, columns
// fed), and the frame goes once the tick is over (LayerSurfaces::WaitUntil),
// so that no half-drawn picture reaches the screen.
void OutputWindow::Present(int top, int rows) { schedule_.Present(top, rows); }

void OutputWindow::SendFrame() {
  // Nothing goes before Show, after the surface is closed, or while a resize is awaited. What was
  // presented meanwhile stays in the schedule for the frame that follows.
  if (!shown_ || closed_ || awaitingResize_) return;
  const std::optional<FrameSchedule::Frame> frame = schedule_.Take();
  if (!frame) return;  // a release or the frame callback sends it
  Buffer& buffer = buffers_[static_cast<size_t>(frame->buffer)];
  const PixelView src = image_.view();
  // Only what the image and the buffer both have is copied: the narrower width and rows below the
  // image's height.
  const int columns = std::min(bufferWidth_, src.width);
  const int bottom = std::min(frame->copy.bottom, src.height);
  for (int y = frame->copy.top; y < bottom; ++y)
    std::memcpy(buffer.memory.pixels() + static_cast<ptrdiff_t>(y) * bufferWidth_, src.Row(y),
                static_cast<size_t>(columns) * sizeof(Pixel));
  if (configurePending_) {
    // The pending configure is acked before the commit that brings the buffer for it.
    zwlr_layer_surface_v1_ack_configure(layerSurface_.get(), configureSerial_);
    configurePending_ = false;
  }
  if (scale_ != committedScale_) {
    // The scale is set only when it changed, and takes effect with the commit below.
    wl_surface_set_buffer_scale(surface_.get(), scale_);
    committedScale_ = scale_;
  }
  wl_surface_attach(surface_.get(), buffer.buffer.get(), 0, 0);
  // damage_buffer takes buffer pixels, so just the presented rows are damaged: {100, 140} damages
  // rows 100 to 139. Older compositors get the whole surface damaged.
  if (owner_.compositorVersion() >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
    wl_surface_damage_buffer(surface_.get(), 0, frame->damage.top, bufferWidth_,
                             frame->damage.bottom - frame->damage.top);
  else
    wl_surface_damage(surface_.get(), 0, 0, INT32_MAX, INT32_MAX);
  // A new callback goes with each commit; its done event lets the next frame go through
  // OnFrameDone.
  frameCallback_.reset(wl_surface_frame(surface_.get()));
  wl_callback_add_listener(frameCallback_.get(), &kFrameListener, this);
  wl_surface_commit(surface_.get());
}

void OutputWindow::OnBufferReleased(int index) {
  // A release can free the buffer that Take was waiting for, so the held-back frame may go now.
  schedule_.Released(index);
  SendFrame();
}

void OutputWindow::OnFrameDone() {
  // A frame callback fires once, so its proxy is destroyed here.
  frameCallback_.reset();
  schedule_.FrameDone();
  SendFrame();
}

// ---- the set of windows ----

std::unique_ptr<LayerSurfaces> LayerSurfaces::Connect() {
  std::unique_ptr<LayerSurfaces> set(new LayerSurfaces());
  // nullptr connects to the display named by the environment; without one Connect returns null.
  set->display_.reset(wl_display_connect(nullptr));
  if (!set->display_) return nullptr;
  set->registry_.reset(wl_display_get_registry(set->display_.get()));
  // The listener's data is the LayerSurfaces itself, so OnGlobal and OnGlobalRemove reach it.
  wl_registry_add_listener(set->registry_.get(), &kRegistryListener, set.get());
  // The globals, then the first events of those bound (outputs' scales, the seat).
  if (wl_display_roundtrip(set->display_.get()) < 0 ||
      wl_display_roundtrip(set->display_.get()) < 0)
    return nullptr;
  return set;
}

LayerSurfaces::~LayerSurfaces() {
  // Windows go before the outputs their layer surfaces were made on, then the input devices, and
  // the flush sends the destroy requests before the connection closes.
  windows_.clear();
  outputs_.clear();
  pointer_.reset();
  keyboard_.reset();
  if (display_) wl_display_flush(display_.get());
}

void LayerSurfaces::OnGlobal(wl_registry* registry, uint32_t name, const char* interface,
                             uint32_t version) {
  const std::string_view what(interface);
  if (what == wl_compositor_interface.name) {
    // The bound version is kept: Start refuses one without set_buffer_scale, and SendFrame picks
    // the damage request by it.
    compositorVersion_ = std::min(version, kCompositorVersion);
    compositor_.reset(
        Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion));
  } else if (what == wl_shm_interface.name) {
    shm_.reset(Bind<wl_shm>(registry, name, &wl_shm_interface, version, kShmVersion));
  } else if (what == zwlr_layer_shell_v1_interface.name) {
    layerShell_.reset(Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                version, kLayerShellVersion));
  } else if (what == wl_seat_interface.name && !seat_) {
    seat_.reset(Bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion));
    wl_seat_add_listener(seat_.get(), &kSeatListener, this);
  } else if (what == wl_output_interface.name) {
    auto output = std::make_unique<Output>();
    output->globalName = name;
    output->proxy.reset(
        Bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion));
    output->owner = this;
    wl_output_add_listener(output->proxy.get(), &kOutputListener, output.get());
    // Outputs are keyed by global name so that OnGlobalRemove can find them.
    outputs_[name] = std::move(output);
  }
}

void LayerSurfaces::OnGlobalRemove(uint32_t name) {
  auto it = outputs_.find(name);
  if (it == outputs_.end()) return;
  // The output goes first, then its window, if it had one.
  const int id = it->second->windowId;
  outputs_.erase(it);
  auto w = windows_.find(id);
  if (w == windows_.end()) return;
  // A window with a sign goes when the loop has dropped the sign; one still
  // waiting for its first size goes now.
  if (w->second->added())
    w->second->OnClosed();
  else
    windows_.erase(w);
}

void LayerSurfaces::OnOutputDone(Output& output) {
  // Before Start, a done event is only recorded; Start replays it for each output that has one.
  output.done = true;
  if (!started_) return;
  // A windowId below zero means the output has no window yet, so its first done after Start makes
  // one. Ids only grow and are never reused.
  if (output.windowId < 0) {
    const int id = nextId_++;
    output.windowId = id;
    windows_[id] = std::make_unique<OutputWindow>(*this, id, output.proxy.get(), output.scale);
    return;
  }
  // A later done, such as after a scale change, passes the scale to the existing window.
  if (OutputWindow* w = outputWindow(output.windowId)) w->OnScale(output.scale);
}

bool LayerSurfaces::Start() {
  // Without any one of these three globals no window could be made.
  if (!compositor_ || !shm_ || !layerShell_) {
    std::cerr << "dovorez: the Wayland compositor lacks "
              << (!compositor_ ? "wl_compositor"
                  : !shm_      ? "wl_shm"
                               : "layer-shell")
              << ", which the saver needs.\n";
    return false;
  }
  // wl_surface_set_buffer_scale needs that compositor version: one bound at an older version is
  // refused.
  if (compositorVersion_ < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
    std::cerr << "dovorez: the Wayland compositor's wl_compositor is too old (version "
              << compositorVersion_ << ").\n";
    return false;
  }
  started_ = true;
  // Outputs whose done arrives later get their windows in OnOutputDone.
  for (auto& [name, output] : outputs_)
    if (output->done) OnOutputDone(*output);
  wl_display_flush(display_.get());
  return true;
}

void LayerSurfaces::OnSeatCapabilities(uint32_t capabilities) {
  // Capabilities can be sent again; pointer and keyboard are made or dropped to match each time.
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  if (pointer && !pointer_) {
    pointer_.reset(wl_seat_get_pointer(seat_.get()));
    wl_pointer_add_listener(pointer_.get(), &kPointerListener, this);
  } else if (!pointer && pointer_) {
    pointer_.reset();
  }
  if (keyboard && !keyboard_) {
    keyboard_.reset(wl_seat_get_keyboard(seat_.get()));
    wl_keyboard_add_listener(keyboard_.get(), &kKeyboardListener, this);
  } else if (!keyboard && keyboard_) {
    keyboard_.reset();
  }
}

int LayerSurfaces::WindowOf(wl_surface* surface) const {
  for (const auto& [id, w] : windows_)
    if (w->surface() == surface) return id;
  return -1;
}

// The first window in windows_ order, or -1 when there is none.
int LayerSurfaces::AnyWindow() const { return windows_.empty() ? -1 : windows_.begin()->first; }

void LayerSurfaces::Report(int window, WindowEvent::Kind kind) {
  // An event on a surface no window owns, which WindowOf gives as -1, goes to any window so input
  // is not lost; with no windows it is dropped.
  if (!windows_.contains(window)) window = AnyWindow();
  if (window >= 0) Queue({WindowSetEvent::Kind::kWindow, window, {kind, {}}});
}

void LayerSurfaces::OnPointerEnter(uint32_t serial, wl_surface* surface, double, double) {
  // A null surface with the enter serial hides the cursor.
  wl_pointer_set_cursor(pointer_.get(), serial, nullptr, 0, 0);  // no pointer over the sign
  pointerWindow_ = WindowOf(surface);
}

void LayerSurfaces::OnPointerMotion(double x, double y) {
  // The first motion does not count: a surface appearing under the pointer,
  // or the pointer device itself appearing, reports one with no one there.
  if (!pointerOriginSet_) {
    originX_ = x;
    originY_ = y;
    originWindow_ = pointerWindow_;
    pointerOriginSet_ = true;
    return;
  }
  // Motion is measured from the origin: from (100, 100), (103, 98) is within the slack and
  // ignored, while (106, 100) gives an offset of (6, 0).
  const double dx = x - originX_, dy = y - originY_;
  // On another output's surface the pointer has crossed from one output to another.
  const bool crossed = pointerWindow_ != originWindow_;
  // Crossing to another output's surface counts however small the motion.
  if (!crossed && std::abs(dx) <= kPointerSlack && std::abs(dy) <= kPointerSlack) return;
  pointerOffset_ = {static_cast<int32_t>(std::lround(dx)), static_cast<int32_t>(std::lround(dy))};
  // A crossing can round to (0, 0), for example a dx of 0.3; (1, 1) is used instead, so a reported
  // offset is never zero.
  if (pointerOffset_ == Point{}) pointerOffset_ = {1, 1};
  Report(pointerWindow_, WindowEvent::Kind::kPointerMoved);
}

void LayerSurfaces::OnPointerButton(bool pressed) {
  if (pressed) Report(pointerWindow_, WindowEvent::Kind::kClick);
}

void LayerSurfaces::OnKeyboardEnter(wl_surface* surface, std::vector<uint32_t> held) {
  keyboardWindow_ = WindowOf(surface);
  // The keys down at enter, each forgiven once by OnKey.
  heldAtEnter_ = std::move(held);
}

void LayerSurfaces::OnKey(uint32_t key, bool pressed) {
  // A key pressed, or let go when it was pressed after the saver had the
  // keyboard (a person quick to type). A key that was already down when the
  // saver took the keyboard (the Enter that started it in a terminal) ends
  // it only when pressed again, as on X11.
  auto held = std::find(heldAtEnter_.begin(), heldAtEnter_.end(), key);
  if (held != heldAtEnter_.end()) {
    // Each listed key is removed at its first event: a release is then ignored, a press still
    // reported.
    heldAtEnter_.erase(held);
    if (!pressed) return;
  }
  Report(keyboardWindow_, WindowEvent::Kind::kKey);
}

int64_t LayerSurfaces::NowMs() { return SteadyMs(); }

dovorez::SignWindow* LayerSurfaces::window(int id) { return outputWindow(id); }

OutputWindow* LayerSurfaces::outputWindow(int id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

void LayerSurfaces::Close(int id) {
  windows_.erase(id);
  // The flush sends the destroy requests of the erased window at once.
  wl_display_flush(display_.get());
}

WindowSetEvent LayerSurfaces::WaitUntil(int64_t deadlineMs) {
  wl_display* d = display_.get();
  // The termination pipe may be negative; then poll watches only the display.
  const int sfd = x11::TerminationPipe();
  // What the loop drew since the last wait goes out now, one frame a window.
  for (auto& [id, w] : windows_) w->SendFrame();
  for (;;) {
    // A termination request wins over queued events and the deadline.
    if (x11::TerminationRequested()) return {WindowSetEvent::Kind::kEnd, -1, {}};
    // Queued events come out in order, one per call, before anything new is read.
    if (!events_.empty()) {
      WindowSetEvent e = events_.front();
      events_.pop_front();
      // The size as it is now: a configure and a new scale may both have come.
      if (e.kind == WindowSetEvent::Kind::kWindow && e.event.kind == WindowEvent::Kind::kResized)
        if (const OutputWindow* w = outputWindow(e.window))
          e.event.area = {0, 0, w->physicalWidth(), w->physicalHeight()};
      return e;
    }
    const int64_t now = NowMs();
    if (now >= deadlineMs) return {WindowSetEvent::Kind::kDeadline, -1, {}};
    // prepare_read fails while events are already queued on the display, so those are dispatched
    // first; that can queue window events, checked just below.
    while (wl_display_prepare_read(d) != 0)
      if (wl_display_dispatch_pending(d) < 0) return Lost();
    if (!events_.empty()) {
      // Each successful prepare_read must end in either read_events or cancel_read.
      wl_display_cancel_read(d);
      continue;
    }
    // EAGAIN means the socket is full for now; the rest goes out on a later flush.
    if (wl_display_flush(d) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(d);
      return Lost();
    }
    pollfd fds[2] = {{wl_display_get_fd(d), POLLIN, 0}, {sfd, POLLIN, 0}};
    // The wait runs to the deadline or to kLongestWait: a deadline 250 ms away waits 250 ms, one
    // ten minutes away 60000 ms.
    const int timeout = static_cast<int>(std::min<int64_t>(deadlineMs - now, kLongestWait));
    const int r = poll(fds, sfd >= 0 ? 2 : 1, timeout);
    if (r > 0 && (fds[0].revents & POLLIN)) {
      if (wl_display_read_events(d) < 0) return Lost();
    } else {
      wl_display_cancel_read(d);
    }
    // A hangup or error without data to read means the compositor is gone.
    if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN))
      return Lost();
    // Dispatching what was read can queue events, which the next turn of the loop returns.
    if (wl_display_dispatch_pending(d) < 0) return Lost();
  }
}

WindowSetEvent LayerSurfaces::Lost() {
  const int error = wl_display_get_error(display_.get());
  // A broken pipe or reset connection means the compositor went away and ends quietly; other
  // errors are printed, and each case ends the set.
  if (error && error != EPIPE && error != ECONNRESET)
    std::cerr << "dovorez: the Wayland connection failed: " << std::strerror(error) << "\n";
  return {WindowSetEvent::Kind::kEnd, -1, {}};
}

}  // namespace dovorez::wayland
