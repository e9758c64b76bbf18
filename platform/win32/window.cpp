// The window on Windows: a top-level window with STATIC, EDIT and BUTTON children, and itself as
// the OLE drop target.
#include "platform/window.h"

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>

#include "core/errors.h"

namespace skarvel {

namespace {

constexpr char kWindowClass[] = "TFormMain";  // window_probe finds the window by it
constexpr UINT_PTR kButtonSubclass = 1;
// Control identifiers start above IDOK and IDCANCEL, which the dialog manager sends for Return
// and Escape.
constexpr int kFirstControlId = 100;

std::string Title;
bool OleStarted = false;
TWindow::TImpl* TheWindow = nullptr;  // while it exists
FORMATETC FileList{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
FORMATETC UnicodeText{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The paths of a drop, in the drag source's order.
std::vector<std::string> DroppedPaths(IDataObject* data) {
  std::vector<std::string> paths;
  STGMEDIUM medium{};
  if (!data || FAILED(data->GetData(&FileList, &medium))) return paths;
  if (HDROP drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal))) {
    // DragQueryFileA gives the system code page's text also for the shell's UTF-16 lists.
    const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::string path(::DragQueryFileA(drop, i, nullptr, 0) + 1, '\0');
      path.resize(::DragQueryFileA(drop, i, path.data(), static_cast<UINT>(path.size())));
      paths.push_back(std::move(path));
    }
    ::GlobalUnlock(medium.hGlobal);
  }
  ::ReleaseStgMedium(&medium);
  return paths;
}

// The UTF-16 text of a clipboard or drop block, up to its terminating zero, in UTF-8.
std::string Utf8Text(HGLOBAL global) {
  std::string text;
  const auto* wide = static_cast<const wchar_t*>(::GlobalLock(global));
  if (!wide) return text;
  // A block without its terminating zero ends with the block.
  const wchar_t* end = std::find(wide, wide + ::GlobalSize(global) / sizeof(wchar_t), L'\0');
  const int length = int(end - wide);
  text.resize(
      std::size_t(::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr)));
  ::WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), int(text.size()), nullptr, nullptr);
  ::GlobalUnlock(global);
  return text;
}

// The text a drop carries as CF_UNICODETEXT, in UTF-8; empty when it carries none.
std::string DroppedText(IDataObject* data) {
  STGMEDIUM medium{};
  if (!data || FAILED(data->GetData(&UnicodeText, &medium))) return {};
  std::string text = Utf8Text(medium.hGlobal);
  ::ReleaseStgMedium(&medium);
  return text;
}

// The button never takes the keyboard focus: it hands the focus straight back to the window
// that had it.
LRESULT CALLBACK NoFocusButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
  if (message == WM_SETFOCUS) {
    HWND previous = reinterpret_cast<HWND>(wParam);
    if (previous && ::IsWindow(previous) && previous != hwnd) ::SetFocus(previous);
    return 0;
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, NoFocusButtonProc, kButtonSubclass);
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

// The window is its own drop target: it takes drags that carry files, or else text, as copies
// only, and hands the paths to OnDrop or the text to OnText when they are dropped. It lives as
// long as the window, registered or not, so it counts no references.
struct TWindow::TImpl final : IDropTarget {
  TWindow& Window;
  TWindowLook Look;
  HWND Hwnd = nullptr;
  HWND Controls[4] = {};  // by TControlIndex
  HFONT Font = nullptr;
  HBITMAP Glyph = nullptr;
  IDropTargetHelper* Helper = nullptr;  // draws the drag image; without it there is just none
  bool Registered = false, CarriesFiles = false, CarriesText = false, Closed = false;

  TImpl(TWindow& window, const TWindowLook& look) : Window(window), Look(look) {}
  ~TImpl() {
    if (Registered) ::RevokeDragDrop(Hwnd);
    if (Helper) Helper->Release();
    if (Hwnd) ::DestroyWindow(Hwnd);  // its controls with it
    if (Font) ::DeleteObject(Font);
    if (Glyph) ::DeleteObject(Glyph);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    const bool known = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget);
    *object = known ? static_cast<IDropTarget*>(this) : nullptr;
    return known ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  DWORD Answer(DWORD allowed) const {
    return (CarriesFiles || CarriesText) && (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY
                                                                        : DROPEFFECT_NONE;
  }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
    CarriesFiles = data && data->QueryGetData(&FileList) == S_OK;
    CarriesText = data && !CarriesFiles && data->QueryGetData(&UnicodeText) == S_OK;
    *effect = Answer(*effect);
    if (Helper) Helper->DragEnter(Hwnd, data, reinterpret_cast<POINT*>(&at), *effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL at, DWORD* effect) override {
    *effect = Answer(*effect);
    if (Helper) Helper->DragOver(reinterpret_cast<POINT*>(&at), *effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    if (Helper) Helper->DragLeave();
    CarriesFiles = CarriesText = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
    // The paths or the text are read now, from the drop itself, and not already at DragEnter.
    const std::vector<std::string> paths = DroppedPaths(data);
    const std::string text = CarriesText ? DroppedText(data) : std::string();
    *effect = paths.empty() && text.empty() ? DROPEFFECT_NONE : Answer(*effect);
    // The image goes before the batch runs, which may show dialogs.
    if (Helper) Helper->Drop(data, reinterpret_cast<POINT*>(&at), *effect);
    CarriesFiles = CarriesText = false;
    if (*effect == DROPEFFECT_NONE) return S_OK;
    if (!paths.empty() && Window.OnDrop) Guarded([&] { Window.OnDrop(paths); });
    if (!text.empty() && Window.OnText) Guarded([&] { Window.OnText(text); });
    return S_OK;
  }

  // Ctrl+V while the window itself has the focus: the clipboard's text.
  void Paste() {
    if (!::OpenClipboard(Hwnd)) return;
    HANDLE global = ::GetClipboardData(CF_UNICODETEXT);
    const std::string text = global ? Utf8Text(global) : std::string();
    ::CloseClipboard();
    if (!text.empty() && Window.OnText) Guarded([&] { Window.OnText(text); });
  }

  // The stored layout scaled by one factor: the screen's, or more where a label's text needs
  // more room than its stored place gives it.
  void LayOut() {
    double scale = ScreenDpi() / 96.0;
    if (HDC dc = ::GetDC(Hwnd)) {
      HGDIOBJ old = ::SelectObject(dc, Font);
      for (const TControlLook* label : {&Look.Controls[kHint], &Look.Controls[kFolderCaption]}) {
        SIZE need{0, 0};
        if (!label->Text.empty())
          ::GetTextExtentPoint32A(dc, label->Text.data(), int(label->Text.size()), &need);
        scale = std::max({scale, double(need.cx) / label->Width, double(need.cy) / label->Height});
      }
      ::SelectObject(dc, old);
      ::ReleaseDC(Hwnd, dc);
    }
    const auto scaled = [scale](int v) { return int(std::lround(v * scale)); };
    for (int i = kHint; i <= kButton; ++i) {
      const TControlLook& c = Look.Controls[i];
      ::MoveWindow(Controls[i], scaled(c.Left), scaled(c.Top), scaled(c.Width), scaled(c.Height),
                   TRUE);
    }
    RECT frame{0, 0, scaled(Look.ClientWidth), scaled(Look.ClientHeight)};
    ::AdjustWindowRectEx(&frame, DWORD(::GetWindowLongPtrA(Hwnd, GWL_STYLE)), FALSE,
                         DWORD(::GetWindowLongPtrA(Hwnd, GWL_EXSTYLE)));
    // Centred on the screen's work area.
    RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    ::SetWindowPos(Hwnd, nullptr, work.left + (work.right - work.left - width) / 2,
                   work.top + (work.bottom - work.top - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* w = reinterpret_cast<TWindow::TImpl*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    w = static_cast<TWindow::TImpl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  if (!w) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      const HWND label = reinterpret_cast<HWND>(lParam);
      if (label != w->Controls[kHint] && label != w->Controls[kFolderCaption]) break;
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(
          dc, label == w->Controls[kHint] ? RGB(255, 0, 0) : ::GetSysColor(COLOR_WINDOWTEXT));
      // A label's background is the window's colour.
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && reinterpret_cast<HWND>(lParam) == w->Controls[kButton]) {
        if (w->Window.OnButtonClick) Guarded(w->Window.OnButtonClick);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      // A click on the background or on a label (static controls let clicks through) takes the
      // focus from the folder box, so that Ctrl+V pastes a route.
      ::SetFocus(hwnd);
      return 0;
    case WM_KEYDOWN:
      // Keys come here only while the window itself has the focus; the folder box pastes for
      // itself.
      if ((wParam == 'V' && ::GetKeyState(VK_CONTROL) < 0) ||
          (wParam == VK_INSERT && ::GetKeyState(VK_SHIFT) < 0)) {
        w->Paste();
        return 0;
      }
      break;
    case WM_CLOSE:
      // The window stays until it is deleted, so that the folder box can still be read; it only
      // disappears here.
      ::ShowWindow(hwnd, SW_HIDE);
      if (!w->Closed) {
        w->Closed = true;
        ::PostQuitMessage(0);
      }
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterWindowClass() {
  static bool registered = false;
  if (registered) return;
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kWindowClass;
  wc.hIcon = ::LoadIconA(instance, "MAINICON");
  if (!wc.hIcon) wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
  // Without hIconSm the system takes the small icon from the same icon resource.
  if (!::RegisterClassExA(&wc)) throw EError("cannot register the window class");
  registered = true;
}

}  // namespace

TWindowing::TWindowing(int&, char**) {
  if (!OleStarted) OleStarted = SUCCEEDED(::OleInitialize(nullptr));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
}

TWindowing::~TWindowing() {
  if (OleStarted) ::OleUninitialize();
  OleStarted = false;
}

void SetProgramTitle(const std::string& title) { Title = title; }

void ShowErrorBox(const std::exception& error) {
  HWND owner = TheWindow && ::IsWindowVisible(TheWindow->Hwnd) ? TheWindow->Hwnd : nullptr;
  ::MessageBoxA(owner, ErrorBoxText(error.what()).c_str(), Title.c_str(),
                MB_OK | MB_ICONSTOP | (owner ? 0 : MB_TASKMODAL));
}

TWindow::TWindow(const TWindowLook& look) : Impl(std::make_unique<TImpl>(*this, look)) {
  TImpl& w = *Impl;
  RegisterWindowClass();
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  w.Hwnd = ::CreateWindowExA(WS_EX_CONTROLPARENT, kWindowClass, "", style, CW_USEDEFAULT,
                             CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, &w);
  if (!w.Hwnd) throw EError("cannot create the window");
  // "MS Sans Serif" 8 pt, the classic dialog font; the system substitutes its nearest font.
  w.Font = ::CreateFontA(-::MulDiv(8, ScreenDpi(), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
  ::SendMessageA(w.Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(w.Font), FALSE);
  static const struct {
    const char* Class;
    DWORD Style, ExStyle;
  } kKinds[] = {{"STATIC", SS_LEFT | SS_NOPREFIX, 0},
                {"STATIC", SS_LEFT | SS_NOPREFIX, 0},
                {"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
                {"BUTTON", BS_PUSHBUTTON | BS_BITMAP, 0}};
  for (int i = kHint; i <= kButton; ++i) {
    const TControlLook& control = look.Controls[i];
    // The button's text is its name, so that tools find it; it shows only its picture.
    w.Controls[i] = ::CreateWindowExA(
        kKinds[i].ExStyle, kKinds[i].Class, (i == kButton ? control.Name : control.Text).c_str(),
        WS_CHILD | WS_VISIBLE | kKinds[i].Style, 0, 0, 0, 0, w.Hwnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)), instance, nullptr);
    if (!w.Controls[i]) throw EError("cannot create the control " + control.Name);
    ::SendMessageA(w.Controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(w.Font), FALSE);
  }
  ::SetWindowSubclass(w.Controls[kButton], NoFocusButtonProc, kButtonSubclass, 0);

  BITMAPINFO info{};
  info.bmiHeader = {
      sizeof info.bmiHeader, look.Glyph.Width, -look.Glyph.Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  w.Glyph = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!w.Glyph) throw EError("cannot create the button's picture");
  // 0x00RRGGBB is also the byte order B, G, R, 0 of a 32-bit DIB pixel; rows from the top.
  std::copy(look.Glyph.Pixels.begin(), look.Glyph.Pixels.end(), static_cast<std::uint32_t*>(bits));
  ::SendMessageA(w.Controls[kButton], BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(w.Glyph));
  TheWindow = &w;
}

TWindow::~TWindow() {
  if (TheWindow == Impl.get()) TheWindow = nullptr;
}

void TWindow::SetCaption(const std::string& caption) {
  ::SetWindowTextA(Impl->Hwnd, caption.c_str());
}

std::string TWindow::Folder() const {
  HWND folder = Impl->Controls[kFolder];
  std::string text(std::size_t(::GetWindowTextLengthA(folder)) + 1, '\0');
  text.resize(std::size_t(::GetWindowTextA(folder, text.data(), int(text.size()))));
  return text;
}

void TWindow::SetFolder(const std::string& text) {
  ::SetWindowTextA(Impl->Controls[kFolder], text.c_str());
}

void TWindow::AcceptDrops() {
  TImpl& w = *Impl;
  if (w.Registered) return;
  if (FAILED(::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDropTargetHelper, reinterpret_cast<void**>(&w.Helper))))
    w.Helper = nullptr;
  const HRESULT result = ::RegisterDragDrop(w.Hwnd, &w);
  if (FAILED(result)) {
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    throw EError(std::string("cannot accept dropped files (error ") + code + ")");
  }
  w.Registered = true;
}

void TWindow::Show() {
  HWND hwnd = Impl->Hwnd;
  Impl->LayOut();
  Impl->Closed = false;
  ::ShowWindow(hwnd, SW_SHOW);
  ::UpdateWindow(hwnd);
  ::SetForegroundWindow(hwnd);
  ::SetFocus(Impl->Controls[kFolder]);
}

void TWindow::Run() {
  HWND hwnd = Impl->Hwnd;
  Show();
  MSG message;
  HWND folder = Impl->Controls[kFolder];
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Tab in the folder box gives the focus to the window itself, where Ctrl+V pastes a route;
    // the dialog manager gives it back to the box, the window's only tab stop.
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && message.hwnd == folder) {
      ::SetFocus(hwnd);
      continue;
    }
    if (::IsDialogMessageA(hwnd, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

}  // namespace skarvel
