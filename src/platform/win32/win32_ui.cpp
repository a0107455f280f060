// Windows message boxes (MessageBoxW with each kind's icon and buttons) and
// the settings window "DO Vorez Setting": real Win32 controls built from the
// layout table at the window's one scale (its monitor's dpi over 96, again
// when WM_DPICHANGED moves it to another), the pickers showing the model's
// pictures pixel for pixel and taking the keyboard, the open-file dialog
// (a deck chosen there is converted as dovorez-kxd converts it, while the
// caption says that work goes on), and OK and Cancel through the
// settings model. Every GDI object it makes is owned by a
// scoped handle.
//
// Control ids are 100 plus the control's row in the layout table, so a test
// program can name the child windows it reads from outside.
#include "platform/win32/win32_ui.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "base/env.h"
#include "base/utf8.h"
#include "platform/win32/win32_dc.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "settings_dialog/layout.h"
#include "settings_dialog/pictures.h"
#include "settings_dialog/settings_model.h"
#include "tools/kxd/deck_import.h"

namespace dovorez::win32 {

uint8_t MessageBoxes::Show(BoxStyle style, const std::string& caption, const std::string& text) {
  int r = MessageBoxW(GetActiveWindow(), Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(),
                      BoxFlags(style) | MB_TASKMODAL | MB_SETFOREGROUND);
  return BoxButton(r);
}

void MessageBoxes::Detail(const std::string& text) {
  std::fprintf(stderr, "dovorez: %s\n", text.c_str());
  std::fflush(stderr);
}

namespace {

constexpr const wchar_t* kSettingClass = L"DOVorezSetting";
constexpr const wchar_t* kPictureClass = L"DOVorezPicture";
constexpr int kFirstId = 100;

struct DestroyIconHandle {
  void operator()(HICON h) const { DestroyIcon(h); }
};
using UniqueIcon = Unique<HICON, nullptr, DestroyIconHandle>;  // icons and made cursors

Pixel FromSys(int index) { return FromColorRef(GetSysColor(index)); }

// The dots per inch of the monitor a window is on (Windows 10 and later, and
// Wine); before that, the system's.
int WindowDpi(HWND hwnd) {
  using Fn = UINT(WINAPI*)(HWND);
  static const Fn getDpiForWindow = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (hwnd && getDpiForWindow) return static_cast<int>(getDpiForWindow(hwnd));
  return GetDeviceCaps(WindowDc(nullptr), LOGPIXELSY);
}

UniqueFont MakeFont(const std::string& face, double points, int dpi) {
  LOGFONTW lf{};
  lf.lfHeight = -FontPixels(points, DialogScale(dpi));
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::wstring w = Utf8ToWide(face);
  wcsncpy(lf.lfFaceName, w.c_str(), LF_FACESIZE - 1);
  return UniqueFont(CreateFontIndirectW(&lf));
}

// A 24-bit bitmap of a picture: the button draws it as it is, with no alpha
// channel to misread.
UniqueBitmap MakeBitmap(PixelView v) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = v.width;
  bi.bmiHeader.biHeight = -v.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bmp(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bmp) return bmp;
  const size_t stride = (static_cast<size_t>(v.width) * 3 + 3) & ~static_cast<size_t>(3);
  auto* out = static_cast<unsigned char*>(bits);
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) {
      const Pixel p = v.Row(y)[x];
      unsigned char* q = out + stride * static_cast<size_t>(y) + static_cast<size_t>(x) * 3;
      q[0] = static_cast<unsigned char>(p);
      q[1] = static_cast<unsigned char>(p >> 8);
      q[2] = static_cast<unsigned char>(p >> 16);
    }
  GdiFlush();
  return bmp;
}

// A monochrome cursor resource at the scale, each of its pixels replicated as
// the window's pictures are: Windows would stretch it by a rule of its own,
// and at 150 % put the hot spot half a pixel off.
UniqueIcon ScaledCursor(HINSTANCE instance, int id, DialogScale scale) {
  auto* original = static_cast<HCURSOR>(
      LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, LR_SHARED));
  ICONINFO info{};
  if (!original || !GetIconInfo(original, &info)) return UniqueIcon();
  UniqueBitmap mask(info.hbmMask), colour(info.hbmColor);
  BITMAP bm{};
  GetObjectW(mask.get(), sizeof bm, &bm);
  const int w = bm.bmWidth, h = bm.bmHeight / 2;  // the AND mask above the XOR image
  if (colour || w <= 0 || h <= 0) return UniqueIcon();
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } bi{};
  bi.header.biSize = sizeof bi.header;
  bi.header.biWidth = w;
  bi.header.biHeight = -2 * h;  // top-down
  bi.header.biPlanes = 1;
  bi.header.biBitCount = 1;
  const size_t from = (static_cast<size_t>(w) + 31) / 32 * 4;
  std::vector<unsigned char> bits(from * 2 * static_cast<size_t>(h));
  if (!GetDIBits(WindowDc(nullptr), mask.get(), 0, static_cast<UINT>(2 * h), bits.data(),
                 reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS))
    return UniqueIcon();
  const int size = scale.Px(w);
  const size_t to = (static_cast<size_t>(size) + 15) / 16 * 2;  // CreateBitmap's word rows
  std::vector<unsigned char> out(to * 2 * static_cast<size_t>(size));
  for (int plane = 0; plane < 2; ++plane)
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const int sx = std::min(scale.Unscaled(x), w - 1), sy = std::min(scale.Unscaled(y), h - 1);
        const unsigned char b = bits[from * static_cast<size_t>(plane * h + sy) + sx / 8];
        if ((b >> (7 - sx % 8)) & 1)
          out[to * static_cast<size_t>(plane * size + y) + x / 8] |=
              static_cast<unsigned char>(0x80 >> (x % 8));
      }
  UniqueBitmap scaled(CreateBitmap(size, 2 * size, 1, 1, out.data()));
  ICONINFO made{FALSE, static_cast<DWORD>(scale.Px(static_cast<int>(info.xHotspot))),
                static_cast<DWORD>(scale.Px(static_cast<int>(info.yHotspot))), scaled.get(),
                nullptr};
  return UniqueIcon(CreateIconIndirect(&made));
}

class Chooser : public FileChooser {
 public:
  explicit Chooser(HWND owner, HINSTANCE instance) : owner_(owner), instance_(instance) {}
  std::optional<std::string> Ask(const OpenFileRequest& r) override {
    std::wstring filter;
    for (const FilterPair& f : r.filters) {
      filter += Utf8ToWide(f.label);
      filter.push_back(L'\0');
      filter += Utf8ToWide(f.pattern);
      filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    std::vector<wchar_t> file(1024, L'\0'), title(1024, L'\0');
    std::wstring start = Utf8ToWide(r.startFolder), caption = Utf8ToWide(r.title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner_;
    ofn.hInstance = instance_;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrFileTitle = title.data();
    ofn.nMaxFileTitle = static_cast<DWORD>(title.size());
    ofn.lpstrInitialDir = start.c_str();
    ofn.lpstrTitle = caption.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_OVERWRITEPROMPT;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    return WideToUtf8(std::wstring(file.data(), file.size()));
  }

 private:
  HWND owner_;
  HINSTANCE instance_;
};

// Decks chosen in the open-file dialog, converted on a thread of their own
// so that the window keeps drawing; past a blink its caption says that the
// work goes on.
class Decks : public DeckImporter {
 public:
  Decks(HWND owner, MessageBoxHost& boxes) : owner_(owner), boxes_(boxes) {}
  bool IsDeck(const std::string& path) override { return kxd::IsDeckName(path); }
  std::string Import(const std::string& path) override {
    bool busyShown = false;
    EnableWindow(owner_, FALSE);
    const kxd::DeckImport result = kxd::ImportDeckWhileWaiting(
        path, kxd::DeckFolder(), DefaultEnv(), [&](std::chrono::milliseconds elapsed) {
          if (!busyShown && elapsed > std::chrono::milliseconds(200)) {
            // The window's caption says that the work goes on, with the
            // waiting pointer over it.
            const std::string name = path.substr(path.find_last_of("/\\") + 1);
            SetWindowTextW(owner_, Utf8ToWide(std::string(kSettingCaption) + " - 「" + name +
                                              "」から問題を作っています…")
                                       .c_str());
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
            busyShown = true;
          }
          MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
          MSG msg;
          while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
          }
        });
    if (busyShown) {
      SetWindowTextW(owner_, Utf8ToWide(kSettingCaption).c_str());
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    EnableWindow(owner_, TRUE);
    SetActiveWindow(owner_);
    boxes_.Show(result.kxdPath.empty() ? BoxStyle::kExclamationOk : BoxStyle::kPlain,
                kxd::kDeckImportCaption, kxd::DeckImportMessage(path, result));
    return result.kxdPath;
  }

 private:
  HWND owner_;
  MessageBoxHost& boxes_;
};

class SettingsWindow {
 public:
  SettingsWindow(HINSTANCE instance, Globals& g, SettingsStore& store)
      : instance_(instance), g_(g), store_(store), messages_(boxes_), raster_(MakeGdiRasteriser()) {
    dpi_ = WindowDpi(nullptr);  // the primary monitor's, where the window opens
    pickerFont_ = raster_->OpenFont(LoadResString(kStrDefaultFace),
                                    FontPoints(kControlFontPoints, DialogScale(dpi_)), dpi_);
    SystemColors colors;
    colors.buttonFace = FromSys(COLOR_BTNFACE);
    colors.windowText = FromSys(COLOR_WINDOWTEXT);
    colors.highlight = FromSys(COLOR_3DHILIGHT);
    colors.light = FromSys(COLOR_3DLIGHT);
    colors.shadow = FromSys(COLOR_3DSHADOW);
    colors.darkShadow = FromSys(COLOR_3DDKSHADOW);
    model_ = std::make_unique<SettingsModel>(g_, DefaultEnv(), messages_, store_, *pickerFont_,
                                             colors, DialogScale(dpi_));
  }

  void Run() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance_;
    wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_DOVOREZ));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kSettingClass;
    RegisterClassExW(&wc);
    WNDCLASSEXW pc{};
    pc.cbSize = sizeof pc;
    pc.lpfnWndProc = PictureProc;
    pc.hInstance = instance_;
    pc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    pc.lpszClassName = kPictureClass;
    RegisterClassExW(&pc);

    model_->Load(EnumerateFonts());
    const DialogScale scale(dpi_);
    const int w = scale.Px(kSettingsWidth), h = scale.Px(kSettingsHeight);  // outer size
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
              y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    hwnd_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kSettingClass,
                            Utf8ToWide(kSettingCaption).c_str(),
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, x, y, w, h, nullptr, nullptr,
                            instance_, this);
    if (!hwnd_) return;
    if (const int actual = WindowDpi(hwnd_); actual != dpi_) {  // opened on another monitor
      dpi_ = actual;
      Layout();
      const DialogScale s(dpi_);
      SetWindowPos(hwnd_, nullptr, 0, 0, s.Px(kSettingsWidth), s.Px(kSettingsHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    SetFocus(Ctl("txtFilePath"));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (IsDialogMessageW(hwnd_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

 private:
  std::vector<FontEntry> EnumerateFonts() {
    std::vector<FontEntry> out;
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(
        WindowDc(nullptr), &lf,
        [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
          auto* e = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
          std::wstring name(e->elfFullName, wcsnlen(e->elfFullName, LF_FULLFACESIZE));
          FontEntry entry;
          entry.fullName = WideToUtf8(name);
          entry.shiftJis = lf->lfCharSet == SHIFTJIS_CHARSET;
          // The family name too: a face stored by it is this face.
          std::wstring family(lf->lfFaceName, wcsnlen(lf->lfFaceName, LF_FACESIZE));
          if (family != name) entry.otherNames.push_back(WideToUtf8(family));
          reinterpret_cast<std::vector<FontEntry>*>(p)->push_back(std::move(entry));
          return -1;  // always on to the end
        },
        reinterpret_cast<LPARAM>(&out), 0);
    return out;
  }

  HWND Ctl(const std::string& name) { return controls_.count(name) ? controls_[name] : nullptr; }

  // The controls, created once in the table's order (which is the tab order);
  // Layout() gives them their places and fonts.
  void Create() {
    int id = kFirstId;
    for (const Control& c : SettingsLayout()) {
      const wchar_t* cls = L"STATIC";
      // Each control is a group of its own but for the size buttons, which
      // are one group: the arrows move and choose among them, and Tab stops
      // at the chosen one only.
      DWORD style = WS_CHILD | WS_VISIBLE |
                    (c.name == "optFontSiza(1)" || c.name == "optFontSiza(2)" ? 0 : WS_GROUP);
      std::wstring text = Utf8ToWide(c.caption);
      switch (c.kind) {
        case ControlKind::kLabel:
          break;
        case ControlKind::kTextBox:
          cls = L"EDIT";
          style |= WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
          text = Utf8ToWide(model_->initialPath());
          break;
        case ControlKind::kPictureButton:
          cls = L"BUTTON";
          style |= BS_BITMAP | WS_TABSTOP;
          break;
        case ControlKind::kListBox:
          cls = L"LISTBOX";
          style |= WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
          break;
        case ControlKind::kFrame:
          cls = L"BUTTON";
          style |= BS_GROUPBOX;
          break;
        case ControlKind::kPictureBox:
          if (c.name == "picIcon") {
            style |= SS_ICON | SS_REALSIZECONTROL;
            text.clear();
          } else {
            cls = kPictureClass;
            style |= WS_TABSTOP;
          }
          break;
        case ControlKind::kOptionButton:
          cls = L"BUTTON";
          style |= BS_AUTORADIOBUTTON;  // checking one gives it the tab stop
          break;
        case ControlKind::kButton:
          cls = L"BUTTON";
          style |= BS_PUSHBUTTON | WS_TABSTOP;
          break;
        case ControlKind::kLink:
          style |= SS_NOTIFY | SS_ENDELLIPSIS;
          break;
      }
      HWND h =
          CreateWindowExW(0, cls, text.c_str(), style, 0, 0, 0, 0, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
      controls_[c.name] = h;
      ids_[id++] = c.name;
      if (cls == kPictureClass)
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    for (const std::string& name : model_->fonts().entries)
      SendMessageW(Ctl("lstFontList"), LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(Utf8ToWide(name).c_str()));
    if (model_->selectedFont() >= 0)
      SendMessageW(Ctl("lstFontList"), LB_SETCURSEL, model_->selectedFont(), 0);
    if (model_->selectedSize() >= 0) {
      SendMessageW(Ctl("optFontSiza(" + std::to_string(model_->selectedSize()) + ")"), BM_SETCHECK,
                   BST_CHECKED, 0);
    } else {  // none chosen: Tab stops at the first, which Space or a click chooses
      HWND first = Ctl("optFontSiza(0)");
      SetWindowLongPtrW(first, GWL_STYLE, GetWindowLongPtrW(first, GWL_STYLE) | WS_TABSTOP);
    }
    linkProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Ctl("lblURL"), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LinkProc)));
    SetWindowLongPtrW(Ctl("lblURL"), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Layout();
  }

  // Everything that depends on the scale: places, fonts, pictures, pointer.
  void Layout() {
    const DialogScale scale(dpi_);
    const std::string face = LoadResString(kStrDefaultFace);
    UniqueFont controlFont = MakeFont(face, kControlFontPoints, dpi_);
    for (const Control& c : SettingsLayout()) {
      HWND h = Ctl(c.name);
      Rect r = ScaledRect(c, scale);
      if (c.kind == ControlKind::kLink) {  // sized to its text, and never under OK
        WindowDc dc(hwnd_);
        Selection font(dc, controlFont.get());
        std::wstring text = Utf8ToWide(c.caption);
        SIZE s{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
        r = LinkRect(scale, s.cx, s.cy);
      }
      SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      if (h != Ctl("lblFontStyle"))
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont.get()), FALSE);
    }
    controlFont_ = std::move(controlFont);  // the old font goes once no control uses it
    versionFont_ = MakeFont(face, kVersionFontPoints, dpi_);
    UpdateSample();

    // The folder picture, replicated to the scale, its silver the button's face.
    Surface folder(scale.Px(FolderPicture().width()), scale.Px(FolderPicture().height()));
    ScalePicture(folder.view(), FolderPicture().view(), scale);
    const Pixel face3d = FromSys(COLOR_BTNFACE);
    for (int y = 0; y < folder.height(); ++y)
      for (int x = 0; x < folder.width(); ++x)
        if (folder.view().Row(y)[x] == kFolderTransparent) folder.view().Row(y)[x] = face3d;
    UniqueBitmap bitmap = MakeBitmap(folder.view());
    SendMessageW(Ctl("cmdFileOpen"), BM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(bitmap.get()));
    folder_ = std::move(bitmap);
    UniqueIcon icon(static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_DOVOREZ),
                                                  IMAGE_ICON, scale.Px(32), scale.Px(32), 0)));
    SendMessageW(Ctl("picIcon"), STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
    icon_ = std::move(icon);
    hand_ = ScaledCursor(instance_, IDC_HANDPTR, scale);

    pickerFont_ = raster_->OpenFont(face, FontPoints(kControlFontPoints, scale), dpi_);
    model_->Rescale(scale, *pickerFont_);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  void UpdateSample() {
    UniqueFont font = MakeFont(model_->sampleFace(), model_->samplePoints(), dpi_);
    SendMessageW(Ctl("lblFontStyle"), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    sampleFont_ = std::move(font);
  }

  void SetLinkColor(COLORREF c) {
    linkColor_ = c;
    InvalidateRect(Ctl("lblURL"), nullptr, TRUE);
  }

  void Command(const std::string& name, int code) {
    if (name == "cmdButton(0)") {
      DestroyWindow(hwnd_);
    } else if (name == "cmdButton(1)") {
      wchar_t buf[4096];
      GetWindowTextW(Ctl("txtFilePath"), buf, 4096);
      switch (model_->Ok(WideToUtf8(buf))) {
        case SettingsModel::OkOutcome::kRefused:
          SetFocus(Ctl("txtFilePath"));
          break;
        case SettingsModel::OkOutcome::kSaved:
          DestroyWindow(hwnd_);
          break;
        case SettingsModel::OkOutcome::kSaveFailed:
          std::fprintf(stderr, "dovorez: %s\n", model_->saveError().c_str());
          boxes_.Show(BoxStyle::kStopOk, kSettingCaption, model_->saveMessage());
          break;
      }
    } else if (name == "cmdFileOpen") {
      Chooser chooser(hwnd_, instance_);
      Decks decks(hwnd_, boxes_);
      std::string path = model_->Browse(chooser, &decks);
      if (!path.empty()) SetWindowTextW(Ctl("txtFilePath"), Utf8ToWide(path).c_str());
    } else if (name == "lstFontList" && code == LBN_SELCHANGE) {
      model_->FontClick(static_cast<int>(SendMessageW(Ctl("lstFontList"), LB_GETCURSEL, 0, 0)));
      UpdateSample();
    } else if (name.rfind("optFontSiza(", 0) == 0 && code == BN_CLICKED) {
      model_->SizeClick(name[12] - '0');
      UpdateSample();
    } else if (name == "lblURL" && code == STN_CLICKED) {
      ShellExecuteW(hwnd_, L"open", Utf8ToWide(LoadResString(kStrHomePage)).c_str(), nullptr,
                    nullptr, SW_SHOW);
    }
  }

  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_CREATE:
        hwnd_ = hwnd;
        Create();
        return 0;
      case WM_COMMAND: {
        if (LOWORD(wp) == IDOK) {
          // Enter: the dialog manager's request for the default button. There
          // is none; Enter presses the button that has the focus, as Space
          // does, and means nothing anywhere else.
          HWND focus = GetFocus();
          for (const char* button : {"cmdButton(1)", "cmdButton(0)", "cmdFileOpen"})
            if (focus == Ctl(button)) Command(button, BN_CLICKED);
          return 0;
        }
        auto it = ids_.find(LOWORD(wp));
        if (it != ids_.end()) Command(it->second, HIWORD(wp));
        return 0;
      }
      case WM_PAINT: {  // the version line, drawn on the window's own surface
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        {
          Selection font(dc, versionFont_.get());
          SetBkMode(dc, TRANSPARENT);
          const DialogScale scale(dpi_);
          std::wstring v = Utf8ToWide(model_->versionLine());
          TextOutW(dc, scale.Px(kVersionX), scale.Px(kVersionY), v.c_str(),
                   static_cast<int>(v.size()));
        }
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_MOUSEMOVE: {
        // Labels and frames let the pointer through to the window, so the
        // link turns blue only where no control is: bare window background.
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE) == hwnd)
          SetLinkColor(RGB(0, 0, 255));
        return 0;
      }
      case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lp) == Ctl("lblURL")) {
          HDC dc = reinterpret_cast<HDC>(wp);
          SetTextColor(dc, linkColor_);
          SetBkMode(dc, TRANSPARENT);
          return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
      case WM_DPICHANGED: {
        // Moved to a monitor of another scale: lay the window out again at
        // it, in the rectangle Windows suggests.
        dpi_ = LOWORD(wp);
        Layout();
        if (const auto* r = reinterpret_cast<const RECT*>(lp))
          SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
      SetWindowLongPtrW(
          hwnd, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<SettingsWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->Handle(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
  }

  // The colour and speed pickers: the model's pictures, its clicks, and the
  // arrow keys while a picker has the focus (shown by a dotted rectangle).
  static LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<SettingsWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    const bool speed = hwnd == self->Ctl("picSpeed");
    const int index = hwnd == self->Ctl("picColorType(0)") ? 0 : 1;
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PixelView v = speed ? self->model_->speedPicker() : self->model_->colorPicker(index);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = static_cast<LONG>(v.pitch);
        bi.bmiHeader.biHeight = -v.height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(v.width), static_cast<DWORD>(v.height), 0, 0,
                          0, static_cast<UINT>(v.height), v.data, &bi, DIB_RGB_COLORS);
        if (GetFocus() == hwnd) {
          RECT r;
          GetClientRect(hwnd, &r);
          DrawFocusRect(dc, &r);
        }
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      case WM_KEYDOWN: {
        const int step = wp == VK_LEFT || wp == VK_UP      ? -1
                         : wp == VK_RIGHT || wp == VK_DOWN ? 1
                                                           : 0;
        if (step == 0) break;
        if (speed)
          self->model_->SpeedKey(step);
        else
          self->model_->ColorKey(index, step);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN: {
        const int x = static_cast<short>(LOWORD(lp));
        if (speed)
          self->model_->SpeedClick(x);
        else
          self->model_->ColorClick(index, x);
        SetFocus(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  // The link: magenta and the hand pointer while the pointer is over it.
  static LRESULT CALLBACK LinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<SettingsWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_MOUSEMOVE) self->SetLinkColor(RGB(255, 0, 255));
    if (msg == WM_SETCURSOR) {
      SetCursor(self->hand_.get());
      return TRUE;
    }
    return CallWindowProcW(self->linkProc_, hwnd, msg, wp, lp);
  }

  HINSTANCE instance_;
  Globals& g_;
  SettingsStore& store_;
  MessageBoxes boxes_;
  Messages messages_;
  std::unique_ptr<TextRasteriser> raster_;
  std::unique_ptr<Font> pickerFont_;
  std::unique_ptr<SettingsModel> model_;
  int dpi_ = 96;
  HWND hwnd_ = nullptr;
  UniqueFont controlFont_, versionFont_, sampleFont_;
  UniqueBitmap folder_;
  UniqueIcon icon_;
  UniqueIcon hand_;
  WNDPROC linkProc_ = nullptr;
  COLORREF linkColor_ = RGB(0, 0, 255);
  std::map<std::string, HWND> controls_;
  std::map<int, std::string> ids_;
};

}  // namespace

int RunSettingsWindow(HINSTANCE instance, Globals& g, SettingsStore& store) {
  SettingsWindow w(instance, g, store);
  w.Run();
  return 0;
}

}  // namespace dovorez::win32
