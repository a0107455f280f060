#include "platform/win32/win32_ui.h"

#include <commdlg.h>
#include <shellapi.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "base/env.h"
#include "base/utf8.h"
#include "display/sign.h"
#include "platform/win32/win32_dc.h"
#include "platform/win32/win32_text.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "settings_dialog/layout.h"
#include "settings_dialog/settings_model.h"

namespace dovorez::win32 {

uint8_t MessageBoxes::Show(BoxStyle style, const std::string& caption, const std::string& text) {
  UINT flags = style == BoxStyle::kStopOk             ? MB_ICONHAND | MB_OK
               : style == BoxStyle::kExclamationYesNo ? MB_ICONEXCLAMATION | MB_YESNO
               : style == BoxStyle::kExclamationOk    ? MB_ICONEXCLAMATION | MB_OK
                                                      : MB_OK;
  int r = MessageBoxW(GetActiveWindow(), Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(),
                      flags | MB_TASKMODAL | MB_SETFOREGROUND);
  return r == IDYES ? kIdYes : r == IDNO ? kIdNo : kIdOk;
}

namespace {

constexpr const wchar_t* kSettingClass = L"DOVorezSetting";
constexpr const wchar_t* kPictureClass = L"DOVorezPicture";
constexpr int kFirstId = 100;

Pixel FromSys(int index) { return FromColorRef(GetSysColor(index)); }

HFONT MakeFont(const std::string& face, double points, int dpi) {
  LOGFONTW lf{};
  lf.lfHeight = -static_cast<LONG>(points * dpi / 72.0 + 0.5);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::wstring w = Utf8ToWide(face);
  wcsncpy(lf.lfFaceName, w.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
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

class SettingsWindow {
 public:
  SettingsWindow(HINSTANCE instance, Globals& g, SettingsStore& store)
      : instance_(instance), g_(g), store_(store), messages_(boxes_), raster_(MakeGdiRasteriser()) {
    dpi_ = GetDeviceCaps(WindowDc(nullptr), LOGPIXELSY);
    pickerFont_ = raster_->OpenFont(LoadResString(kStrDefaultFace), ControlFontPoints(g.lngTwipX),
                                    DotsPerInch(g.lngTwipY));
    SystemColors colors;
    colors.buttonFace = FromSys(COLOR_BTNFACE);
    colors.windowText = FromSys(COLOR_WINDOWTEXT);
    colors.highlight = FromSys(COLOR_3DHILIGHT);
    colors.light = FromSys(COLOR_3DLIGHT);
    colors.shadow = FromSys(COLOR_3DSHADOW);
    colors.darkShadow = FromSys(COLOR_3DDKSHADOW);
    model_ =
        std::make_unique<SettingsModel>(g_, DefaultEnv(), messages_, store_, *pickerFont_, colors);
  }
  ~SettingsWindow() {
    for (HFONT f : {controlFont_, versionFont_, sampleFont_})
      if (f) DeleteObject(f);
    if (folder_) DeleteObject(folder_);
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
    const int w = kSettingsWidth, h = kSettingsHeight;  // outer size in pixels
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
              y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    hwnd_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kSettingClass,
                            Utf8ToWide(kSettingCaption).c_str(),
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, x, y, w, h, nullptr, nullptr,
                            instance_, this);
    if (!hwnd_) return;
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
          reinterpret_cast<std::vector<FontEntry>*>(p)->push_back(
              {WideToUtf8(name), false, lf->lfCharSet == SHIFTJIS_CHARSET});
          return -1;  // always on to the end
        },
        reinterpret_cast<LPARAM>(&out), 0);
    return out;
  }

  HWND Ctl(const std::string& name) { return controls_.count(name) ? controls_[name] : nullptr; }

  void Create() {
    controlFont_ = MakeFont(LoadResString(kStrDefaultFace), ControlFontPoints(g_.lngTwipX), dpi_);
    versionFont_ = MakeFont(LoadResString(kStrDefaultFace), kVersionFontPoints, dpi_);
    int id = kFirstId;
    for (const Control& c : SettingsLayout()) {
      Rect r = WindowRectOf(c, g_.lngTwipX, g_.lngTwipY);
      const wchar_t* cls = L"STATIC";
      DWORD style = WS_CHILD | WS_VISIBLE;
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
            style |= SS_ICON;
            text.clear();
          } else {
            cls = kPictureClass;
            style |= WS_TABSTOP;
          }
          break;
        case ControlKind::kOptionButton:
          cls = L"BUTTON";
          style |= BS_AUTORADIOBUTTON | WS_TABSTOP | (c.name == "optFontSiza(0)" ? WS_GROUP : 0);
          break;
        case ControlKind::kButton:
          cls = L"BUTTON";
          style |= BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;
          break;
        case ControlKind::kLink:
          style |= SS_NOTIFY;
          break;
      }
      if (c.kind == ControlKind::kLink) {  // sized to its text
        WindowDc dc(hwnd_);
        HGDIOBJ old = SelectObject(dc, controlFont_);
        SIZE s{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
        SelectObject(dc, old);
        r.right = r.left + s.cx;
        r.bottom = r.top + s.cy;
      }
      HWND h = CreateWindowExW(
          0, cls, text.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top, hwnd_,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_), FALSE);
      controls_[c.name] = h;
      ids_[id++] = c.name;
      if (cls == kPictureClass)
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    folder_ = static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(IDB_FOLDER), IMAGE_BITMAP,
                                              0, 0, LR_LOADMAP3DCOLORS));
    SendMessageW(Ctl("cmdFileOpen"), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(folder_));
    SendMessageW(Ctl("picIcon"), STM_SETICON,
                 reinterpret_cast<WPARAM>(LoadIconW(instance_, MAKEINTRESOURCEW(IDI_DOVOREZ))), 0);
    for (const std::string& name : model_->fonts().entries)
      SendMessageW(Ctl("lstFontList"), LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(Utf8ToWide(name).c_str()));
    if (model_->selectedFont() >= 0)
      SendMessageW(Ctl("lstFontList"), LB_SETCURSEL, model_->selectedFont(), 0);
    if (model_->selectedSize() >= 0)
      SendMessageW(Ctl("optFontSiza(" + std::to_string(model_->selectedSize()) + ")"), BM_SETCHECK,
                   BST_CHECKED, 0);
    UpdateSample();
    linkProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Ctl("lblURL"), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LinkProc)));
    SetWindowLongPtrW(Ctl("lblURL"), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  void UpdateSample() {
    if (sampleFont_) DeleteObject(sampleFont_);
    sampleFont_ = MakeFont(model_->sampleFace(), model_->samplePoints(), dpi_);
    SendMessageW(Ctl("lblFontStyle"), WM_SETFONT, reinterpret_cast<WPARAM>(sampleFont_), TRUE);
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
          boxes_.Show(BoxStyle::kStopOk, kSettingCaption, model_->saveError());
          break;
      }
    } else if (name == "cmdFileOpen") {
      Chooser chooser(hwnd_, instance_);
      std::string path = model_->Browse(chooser);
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
        auto it = ids_.find(LOWORD(wp));
        if (it != ids_.end()) Command(it->second, HIWORD(wp));
        return 0;
      }
      case WM_PAINT: {  // the version line, drawn on the window's own surface
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HGDIOBJ old = SelectObject(dc, versionFont_);
        SetBkMode(dc, TRANSPARENT);
        std::wstring v = Utf8ToWide(model_->strVersion());
        TextOutW(dc, kVersionX, kVersionY, v.c_str(), static_cast<int>(v.size()));
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_MOUSEMOVE:  // bare window background
        SetLinkColor(RGB(0, 0, 255));
        return 0;
      case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lp) == Ctl("lblURL")) {
          HDC dc = reinterpret_cast<HDC>(wp);
          SetTextColor(dc, linkColor_);
          SetBkMode(dc, TRANSPARENT);
          return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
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

  // The colour and speed pickers: the model's surfaces, and its clicks.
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
        SetDIBitsToDevice(dc, 0, 0, v.width, v.height, 0, 0, 0, v.height, v.data, &bi,
                          DIB_RGB_COLORS);
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN: {
        const double x = static_cast<short>(LOWORD(lp));
        if (speed)
          self->model_->SpeedClick(x);
        else
          self->model_->ColorClick(index, x);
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
      SetCursor(LoadCursorW(self->instance_, MAKEINTRESOURCEW(IDC_HANDPTR)));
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
  HFONT controlFont_ = nullptr, versionFont_ = nullptr, sampleFont_ = nullptr;
  HBITMAP folder_ = nullptr;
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
