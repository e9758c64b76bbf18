// The window toolkit on Windows: a top-level window with STATIC, EDIT and BUTTON children; the
// drop target is in droptarget.cpp.
#include "platform/win32/forms_impl.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

namespace skarvel {

// Puts the portable form and control interface on top of Win32 windows. A form must exist before
// its controls, because each control becomes a child of its window and takes over its font.
// Messages reach FormProc, which gets the form's TImpl from the window's user data and finds the
// control by its window handle, to colour a label or run a click handler. Run shows the main form
// and handles messages until closing that form posts the quit message; the forms are destroyed
// only then, so a closed form can still be read.
TApplication Application;

namespace {

constexpr char kFormClass[] = "TFormMain";
constexpr UINT_PTR kButtonSubclass = 1;

// The high byte marks a system colour, whose index is the low byte (as in the VCL).
int SystemColorIndex(TColor color) { return static_cast<int>(color & 0xFF); }

// Any bit in the high byte selects the system colour: 0x8000000F gives index 15, looked up at each
// call, so a changed colour scheme is followed. 0x000000FF has none and passes through as plain
// red, since COLORREF also keeps red in the low byte.
COLORREF ToColorRef(TColor color) {
  if (color & 0xFF000000u) return ::GetSysColor(SystemColorIndex(color));
  return color;
}

int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  // Never zero or negative, as the font height and ScreenScale are computed from it.
  return dpi > 0 ? dpi : 96;
}

// A window's whole text: a caption, a label's or an edit box's text.
std::string WindowText(HWND hwnd) {
  // One more than the length, for the terminating null that GetWindowTextA writes. The length may
  // be an overestimate, so the count of the second call decides and also cuts the null off; an
  // empty window gives an empty string.
  std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(hwnd)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The background brush is a system colour index plus one, the form WNDCLASSEX expects, so that
// index 0 is not taken for no brush.
void RegisterFormClass() {
  static bool registered = false;
  if (registered) return;
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  // The form's colour, clBtnFace.
  wc.hbrBackground =
      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(SystemColorIndex(clBtnFace) + 1));
  wc.lpszClassName = kFormClass;
  wc.hIcon = ::LoadIconA(instance, "MAINICON");
  if (!wc.hIcon) wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
  wc.hIconSm = static_cast<HICON>(::LoadImageA(instance, "MAINICON", IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXSMICON),
                                               ::GetSystemMetrics(SM_CYSMICON), 0));
  if (!::RegisterClassExA(&wc)) throw std::runtime_error("cannot register the window class");
  // Set only after success, so that the next form tries again after a failure.
  registered = true;
}

}  // namespace

// Null for a window that is not one of the form's controls; callers must test for it.
TControl* TForm::TImpl::ControlOf(HWND child) const {
  for (TControl* control : Form->Controls())
    if (control->Impl().Hwnd == child) return control;
  return nullptr;
}

// 96 dpi is scale 1, so 120 dpi gives 1.25.
double TForm::ScreenScale() const { return ScreenDpi() / 96.0; }

// Only labels are measured by their text; other controls get empty bounds.
TBounds TForm::NeededSize(TControl& control) const {
  const TControl::TImpl& c = control.Impl();
  if (!c.IsLabel) return {};
  const std::string text = WindowText(c.Hwnd);
  SIZE extent{0, 0};
  HDC dc = ::GetDC(Native->Hwnd);
  if (!dc) return {};
  // The text must be measured in the font the label draws with. The old font is selected back
  // before the DC is released.
  HGDIOBJ old = ::SelectObject(dc, Native->Font);
  if (!text.empty())
    ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(Native->Hwnd, dc);
  return {0, 0, extent.cx, extent.cy};
}

void TForm::PlaceControl(TControl& control, const TBounds& r) {
  ::MoveWindow(control.Impl().Hwnd, r.Left, r.Top, r.Width, r.Height, TRUE);
}

// Turns a client size into a window size. With borders of 3 and a caption of 20 pixels, {0, 0,
// 300, 200} becomes {-3, -23, 303, 203}, so the window is 306 by 226; left and top go negative and
// have to be subtracted.
void TForm::SetClientPixels(int width, int height) {
  HWND hwnd = Native->Hwnd;
  RECT frame{0, 0, width, height};
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
  ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  ::SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TBounds TForm::WorkArea() const {
  // The whole primary screen, which stays as the answer if the system call fails.
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

// In screen coordinates with caption and borders, the same ones MoveFrame takes.
TBounds TForm::Frame() const {
  RECT frame;
  ::GetWindowRect(Native->Hwnd, &frame);
  return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

void TForm::MoveFrame(int left, int top) {
  ::SetWindowPos(Native->Hwnd, nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TForm::TImpl*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    // The pointer the TForm constructor passed to CreateWindowExA; from here on each message finds
    // it in the user data.
    form = static_cast<TForm::TImpl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  // Some messages come before WM_NCCREATE, when there is no form to ask yet.
  if (!form) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      TControl* control = form->ControlOf(reinterpret_cast<HWND>(lParam));
      // Disabled and read-only edit boxes send this message too; they keep the default colours.
      if (!control || !control->Impl().IsLabel) break;
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, ToColorRef(control->Impl().FontColor));
      // A label's background is the form's colour.
      ::SetBkColor(dc, ToColorRef(clBtnFace));
      // A system brush: it belongs to Windows and must not be deleted.
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(SystemColorIndex(clBtnFace)));
    }
    case WM_COMMAND:
      // lParam is the control's window, and zero when a menu or an accelerator sent the command.
      if (HIWORD(wParam) == BN_CLICKED && lParam) {
        if (auto* button =
                dynamic_cast<TSpeedButton*>(form->ControlOf(reinterpret_cast<HWND>(lParam)))) {
          Guarded([button] {
            if (button->OnClick) button->OnClick(button);
          });
          return 0;
        }
      }
      break;
    case WM_CLOSE:
      // The window stays until the application deletes the form, so that OnDestroy can still
      // read its controls; it only disappears here.
      ::ShowWindow(hwnd, SW_HIDE);
      // Closing twice posts only one quit message; Show clears the flag again. Forms other than
      // the main one are just hidden.
      if (!form->Closed) {
        form->Closed = true;
        if (Application.MainForm() == form->Form) ::PostQuitMessage(0);
      }
      // DefWindowProcA would destroy the window here.
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// A push button never takes the keyboard focus: it hands the focus straight back to the window
// that had it.
LRESULT CALLBACK NoFocusButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
  if (message == WM_SETFOCUS) {
    // The window that loses the focus. It can be null, and then there is nothing to hand back.
    HWND previous = reinterpret_cast<HWND>(wParam);
    if (previous && ::IsWindow(previous) && previous != hwnd) ::SetFocus(previous);
    return 0;
  }
  // A subclass has to be removed before its window is gone; the message still goes on down the
  // chain.
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, NoFocusButtonProc, kButtonSubclass);
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Form is set before the window is created, since messages arrive during CreateWindowExA. The font
// height is negative to mean the height of the characters without the leading: at 96 dpi, 8 * 96 /
// 72 rounds to 11, so -11.
TForm::TForm() : Native(std::make_unique<TImpl>()) {
  Native->Form = this;
  RegisterFormClass();
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  Native->Hwnd =
      ::CreateWindowExA(WS_EX_CONTROLPARENT, kFormClass, "", style, CW_USEDEFAULT, CW_USEDEFAULT,
                        100, 100, nullptr, nullptr, ::GetModuleHandleA(nullptr), Native.get());
  if (!Native->Hwnd) throw std::runtime_error("cannot create the window");
  // "MS Sans Serif" 8 pt, the classic dialog font; the system substitutes its nearest font.
  Native->Font = ::CreateFontA(-::MulDiv(8, ScreenDpi(), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                               FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
  ::SendMessageA(Native->Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Native->Font), FALSE);
}

// Defined here, where TImpl is a complete type, as std::unique_ptr needs to delete it.
TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
  ::SetWindowTextA(Native->Hwnd, caption.c_str());
}

std::string TForm::GetCaption() const { return WindowText(Native->Hwnd); }

void TForm::Show() {
  HWND hwnd = Native->Hwnd;
  // Placed while still hidden, so that the window does not jump on the screen.
  PlaceOnScreen();
  Native->Closed = false;
  ::ShowWindow(hwnd, SW_SHOW);
  ::UpdateWindow(hwnd);
  ::SetForegroundWindow(hwnd);
  // The first control that takes the keyboard focus gets it.
  if (HWND first = ::GetNextDlgTabItem(hwnd, nullptr, FALSE)) ::SetFocus(first);
}

// Takes the same path as the user's close button. SendMessageA waits, so the window is already
// hidden on return.
void TForm::Close() { ::SendMessageA(Native->Hwnd, WM_CLOSE, 0, 0); }

bool TForm::Visible() const { return ::IsWindowVisible(Native->Hwnd) != FALSE; }

TControl::TImpl* TControl::NewImpl(TForm& owner) {
  auto* impl = new TImpl;
  // The form is only pointed at, not owned. Hwnd gets its window later, when the control's
  // constructor calls CreateChild.
  impl->Form = &owner.Impl();
  return impl;
}

void TControl::TImplDeleter::operator()(TImpl* impl) const { delete impl; }

namespace {

// The child starts with no size at 0, 0 and shows nothing until PlaceControl moves it. WM_SETFONT
// does not copy the font, so the form's font must outlive the child's use of it.
HWND CreateChild(TControl::TImpl& impl, const char* windowClass, DWORD style, DWORD exStyle,
                 const std::string& name) {
  TForm::TImpl& form = *impl.Form;
  // The component's name is the window's text until a caption is set, so that tests can find it.
  impl.Hwnd =
      ::CreateWindowExA(exStyle, windowClass, name.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                        0, form.Hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(form.NextId++)),
                        ::GetModuleHandleA(nullptr), nullptr);
  if (!impl.Hwnd) throw std::runtime_error(std::string("cannot create the control ") + name);
  ::SendMessageA(impl.Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font), FALSE);
  return impl.Hwnd;
}

}  // namespace

// SS_NOPREFIX shows an ampersand as it is. Clearing the text removes the name CreateChild put
// there, so a new label measures zero.
TLabel::TLabel(TForm& owner, std::string name) : TControl(owner, std::move(name)) {
  Native->IsLabel = true;
  CreateChild(*Native, "STATIC", SS_LEFT | SS_NOPREFIX, 0, GetName());
  ::SetWindowTextA(Native->Hwnd, "");
}

void TLabel::SetCaption(const std::string& caption) {
  ::SetWindowTextA(Native->Hwnd, caption.c_str());
  // The size NeededSize gives follows the text, so the form is laid out again.
  Native->Form->ApplyLayout();
}

std::string TLabel::GetCaption() const { return WindowText(Native->Hwnd); }

void TLabel::SetFontColor(TColor color) {
  // Only stored here; the repaint asks for it through WM_CTLCOLORSTATIC.
  Native->FontColor = color;
  ::InvalidateRect(Native->Hwnd, nullptr, TRUE);
}

TEdit::TEdit(TForm& owner, std::string name) : TControl(owner, std::move(name)) {
  // WS_TABSTOP lets Tab and the first focus in Show reach edit boxes; labels and buttons are
  // created without it.
  CreateChild(*Native, "EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, GetName());
  ::SetWindowTextA(Native->Hwnd, "");
}

std::string TEdit::GetText() const { return WindowText(Native->Hwnd); }

void TEdit::SetText(const std::string& text) { ::SetWindowTextA(Native->Hwnd, text.c_str()); }

TSpeedButton::TSpeedButton(TForm& owner, std::string name) : TControl(owner, std::move(name)) {
  HWND hwnd = CreateChild(*Native, "BUTTON", BS_PUSHBUTTON | BS_BITMAP, 0, GetName());
  ::SetWindowSubclass(hwnd, NoFocusButtonProc, kButtonSubclass, 0);
}

// Pixels must hold Width times Height values. Rows of 32-bit pixels need no padding, so one copy
// fills the picture: 16 by 16 is 256 values, 1024 bytes.
void TSpeedButton::SetGlyph(const TBitmap& glyph) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = glyph.Width;
  info.bmiHeader.biHeight = -glyph.Height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) throw std::runtime_error("cannot create the button's picture");
  // 0x00RRGGBB is also the byte order B, G, R, 0 of a 32-bit DIB pixel.
  std::copy(glyph.Pixels.begin(), glyph.Pixels.end(), static_cast<std::uint32_t*>(bits));
  ::SendMessageA(Native->Hwnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  // Deleted only after the button has the new picture, so it never draws from a deleted one.
  if (Native->Glyph) ::DeleteObject(Native->Glyph);
  Native->Glyph = bitmap;
}

struct TApplication::TImpl {
  bool OleStarted = false;
};

TApplication::TApplication() : Native(std::make_unique<TImpl>()) {}

TApplication::~TApplication() {
  if (Native->OleStarted) ::OleUninitialize();
}

void TApplication::Initialize(int&, char**) {
  // Registering a drop target needs OLE on this thread, so this comes first. The flag makes sure
  // that only a successful start is matched by OleUninitialize.
  if (!Native->OleStarted) Native->OleStarted = SUCCEEDED(::OleInitialize(nullptr));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
}

void TApplication::SetTitle(const std::string& title) { Title = title; }

void TApplication::Run() {
  if (TForm* main = MainForm()) {
    HWND hwnd = main->Impl().Hwnd;
    main->Show();
    MSG message;
    // Zero means the quit message and -1 an error; both end the loop. A message IsDialogMessageA
    // has handled is already dispatched and must not be dispatched again.
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
      // The dialog manager gives the window Tab and Shift+Tab between its controls.
      if (::IsDialogMessageA(hwnd, &message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
  }
  // Also reached at once when there is no main form.
  DestroyForms();
}

void TApplication::ShowException(const std::exception& error) {
  // A hidden form is no use as owner. Without an owner, MB_TASKMODAL blocks this thread's other
  // windows instead.
  HWND owner = nullptr;
  if (TForm* main = MainForm())
    if (main->Visible()) owner = main->Impl().Hwnd;
  ::MessageBoxA(owner, ErrorBoxText(error.what()).c_str(), Title.c_str(),
                MB_OK | MB_ICONSTOP | (owner ? 0 : MB_TASKMODAL));
}

}  // namespace skarvel
