// The modal dialogs on Windows: message boxes for the question and the message, the shell's
// folder browser.
#include "platform/dialogs.h"

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/filenames.h"

namespace skarvel {

namespace {

// The box's owner: the main window while it is shown, so that the box is modal to it.
HWND Owner() { return ::GetActiveWindow(); }

// A message box with only Yes and No ignores Escape. While the question is open this hook sees
// the dialog manager's messages and turns Escape into a click on No. It works with every version
// of the common controls, which a task dialog would not.
HHOOK EscapeHook = nullptr;

LRESULT CALLBACK EscapeAnswersNo(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
      HWND box = ::GetAncestor(message->hwnd, GA_ROOT);
      if (HWND no = box ? ::GetDlgItem(box, IDNO) : nullptr) {
        ::SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));
        return 1;
      }
    }
  }
  return ::CallNextHookEx(EscapeHook, code, wParam, lParam);
}

// A box of our own, for what a MessageBox cannot do: four buttons, or a text taller than the
// screen (shown in a read-only edit box that scrolls). Laid out in pixels with the message font.
struct TButton {
  int Id;
  const char* Label;
};

struct TOwnBox {
  std::string Caption;
  std::string Text;
  LPCSTR Icon;
  std::vector<TButton> Buttons;
  int DefaultId;
  int EscapeId;  // the answer of Escape and of the close box
  HFONT Font = nullptr;
};

// The text's control id, the one a MessageBox gives its text, so that tools find it alike.
constexpr int kTextId = 0xFFFF;

RECT WorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  HMONITOR handle = ::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
  if (handle && ::GetMonitorInfoA(handle, &monitor)) return monitor.rcWork;
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

HFONT MessageFont() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  return ::CreateFontIndirectA(&metrics.lfMessageFont);
}

// The size the text takes when wrapped at width pixels.
SIZE TextSize(HWND window, HFONT font, const std::string& text, int width) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT r{0, 0, width, 0};
  ::DrawTextA(dc, text.c_str(), -1, &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

HWND Child(HWND box, const char* kind, const char* text, DWORD style, int id, HFONT font) {
  HWND child =
      ::CreateWindowExA(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, box,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

void LayOut(HWND box, TOwnBox& spec) {
  const RECT work = WorkArea(::GetParent(box) ? ::GetParent(box) : box);
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  const int margin = 12, icon = ::GetSystemMetrics(SM_CXICON), gap = 8, buttonHeight = 23;
  spec.Font = MessageFont();

  // The buttons: at least 75 pixels wide, wide enough for their labels.
  int buttonWidth = 75;
  for (const TButton& b : spec.Buttons)
    buttonWidth = std::max<int>(buttonWidth, TextSize(box, spec.Font, b.Label, 1000).cx + 20);
  const int buttonsWidth =
      int(spec.Buttons.size()) * buttonWidth + (int(spec.Buttons.size()) - 1) * gap;

  // The text, wrapped at half the screen's width; taller than the screen leaves room for, it
  // scrolls in an edit box.
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, DWORD(::GetWindowLongPtrA(box, GWL_STYLE)), FALSE,
                       DWORD(::GetWindowLongPtrA(box, GWL_EXSTYLE)));
  const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  SIZE text = TextSize(box, spec.Font, spec.Text, std::max(200, workWidth / 2));
  const int roomForText = workHeight - frameHeight - buttonHeight - 3 * margin;
  const bool scrolls = text.cy > roomForText;
  if (scrolls) {
    text.cy = std::max(buttonHeight, roomForText);
    text.cx += ::GetSystemMetrics(SM_CXVSCROLL) + 8;
  }
  const int textLeft = margin + icon + margin;
  const int clientWidth =
      std::min(workWidth - frameWidth,
               std::max<int>(textLeft + text.cx + margin, buttonsWidth + 2 * margin));
  const int textWidth = clientWidth - textLeft - margin;
  const int textHeight = std::max<int>(text.cy, icon);
  const int clientHeight = margin + textHeight + margin + buttonHeight + margin;

  HWND iconControl = Child(box, "STATIC", nullptr, SS_ICON, -1, spec.Font);
  ::SendMessageA(iconControl, STM_SETICON,
                 reinterpret_cast<WPARAM>(::LoadIconA(nullptr, spec.Icon)), 0);
  ::MoveWindow(iconControl, margin, margin, icon, icon, FALSE);
  const std::string shown = WithCrLf(spec.Text);
  HWND textControl =
      scrolls ? Child(box, "EDIT", shown.c_str(),
                      ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, kTextId,
                      spec.Font)
              : Child(box, "STATIC", shown.c_str(), SS_LEFT | SS_NOPREFIX, kTextId, spec.Font);
  ::MoveWindow(textControl, textLeft, margin, textWidth, textHeight, FALSE);

  int x = (clientWidth - buttonsWidth) / 2;
  for (const TButton& b : spec.Buttons) {
    const DWORD style = WS_TABSTOP | (b.Id == spec.DefaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = Child(box, "BUTTON", b.Label, style, b.Id, spec.Font);
    ::MoveWindow(button, x, margin + textHeight + margin, buttonWidth, buttonHeight, FALSE);
    if (b.Id == spec.DefaultId) ::SetFocus(button);
    x += buttonWidth + gap;
  }
  ::SendMessageA(box, DM_SETDEFID, WPARAM(spec.DefaultId), 0);

  // Centred on the screen's work area, and never beyond it.
  const int width = clientWidth + frameWidth, height = clientHeight + frameHeight;
  const int left = work.left + std::max(0, (workWidth - width) / 2);
  const int top = work.top + std::max(0, (workHeight - height) / 2);
  ::SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER);
}

INT_PTR CALLBACK OwnBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* spec = reinterpret_cast<TOwnBox*>(lParam);
      ::SetWindowLongPtrA(box, DWLP_USER, lParam);
      ::SetWindowTextA(box, spec->Caption.c_str());
      LayOut(box, *spec);
      return FALSE;  // the focus is on the default button already
    }
    case WM_COMMAND: {
      auto* spec = reinterpret_cast<TOwnBox*>(::GetWindowLongPtrA(box, DWLP_USER));
      const int id = LOWORD(wParam);
      if (id == IDCANCEL) {
        ::EndDialog(box, spec->EscapeId);
        return TRUE;
      }
      for (const TButton& b : spec->Buttons)
        if (b.Id == id && HIWORD(wParam) == BN_CLICKED) {
          ::EndDialog(box, id);
          return TRUE;
        }
      return FALSE;
    }
    case WM_DESTROY: {
      auto* spec = reinterpret_cast<TOwnBox*>(::GetWindowLongPtrA(box, DWLP_USER));
      if (spec && spec->Font) ::DeleteObject(spec->Font);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

int ShowOwnBox(TOwnBox& spec) {
  // An empty template: the box's controls are made and placed when it opens.
  struct alignas(4) TTemplate {
    DLGTEMPLATE Dialog;
    WORD Menu, Class, Title;
  } empty{};
  empty.Dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  const INT_PTR result = ::DialogBoxIndirectParamA(nullptr, &empty.Dialog, Owner(), OwnBoxProc,
                                                   reinterpret_cast<LPARAM>(&spec));
  return result <= 0 ? spec.EscapeId : int(result);
}

constexpr int IDYESTOALL = 100, IDNOTOALL = 101;

}  // namespace

TModalResult ConfirmDialog(const std::string& text, bool offerAll) {
  if (offerAll) {
    TOwnBox box{
        "Confirm",
        text,
        IDI_QUESTION,
        {{IDYES, "&Yes"}, {IDYESTOALL, "Yes to &All"}, {IDNO, "&No"}, {IDNOTOALL, "N&o to All"}},
        IDYES,
        IDNO};
    switch (ShowOwnBox(box)) {
      case IDYES:
        return mrYes;
      case IDYESTOALL:
        return mrYesToAll;
      case IDNOTOALL:
        return mrNoToAll;
      default:
        return mrNo;
    }
  }
  HHOOK outer = EscapeHook;
  EscapeHook = ::SetWindowsHookExA(WH_MSGFILTER, EscapeAnswersNo, nullptr, ::GetCurrentThreadId());
  const int answer =
      ::MessageBoxA(Owner(), text.c_str(), "Confirm", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
  if (EscapeHook) ::UnhookWindowsHookEx(EscapeHook);
  EscapeHook = outer;
  return answer == IDYES ? mrYes : mrNo;
}

// The details are not shown on Windows: the message holds what a MessageBox can hold.
void InformationDialog(const std::string& text, const std::string&) {
  // A MessageBox grows with its text, beyond the screen's bottom if need be: a text that may not
  // fit goes into a box of our own, which scrolls. Measured narrower than a MessageBox wraps.
  HWND owner = Owner();
  const RECT work = WorkArea(owner);
  HFONT font = MessageFont();
  const SIZE size = TextSize(owner, font, text, std::max<int>(200, (work.right - work.left) / 3));
  ::DeleteObject(font);
  if (size.cy + 160 <= work.bottom - work.top) {
    ::MessageBoxA(owner, text.c_str(), "Information", MB_OK | MB_ICONINFORMATION);
    return;
  }
  TOwnBox box{"Information", text, IDI_INFORMATION, {{IDOK, "OK"}}, IDOK, IDOK};
  ShowOwnBox(box);
}

namespace {

int CALLBACK SelectInitialFolder(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data) ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

// The shell's item list for a path given as UTF-16, parsed by the desktop folder; null when the
// shell cannot parse it.
LPITEMIDLIST ParseRoot(const std::wstring& root) {
  IShellFolder* desktop = nullptr;
  if (FAILED(::SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  std::vector<wchar_t> name(root.begin(), root.end());
  name.push_back(L'\0');
  LPITEMIDLIST list = nullptr;
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &list, nullptr)))
    list = nullptr;
  desktop->Release();
  return list;
}

}  // namespace

std::optional<std::string> BrowseForFolder(const std::string& title, const std::wstring& root,
                                           const std::string& initialSelection) {
  char displayName[MAX_PATH] = "";
  BROWSEINFOA info{};
  info.hwndOwner = Owner();
  // When the shell cannot parse the root the browser starts at the desktop.
  info.pidlRoot = ParseRoot(root);
  info.pszDisplayName = displayName;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = SelectInitialFolder;
  info.lParam = initialSelection.empty() ? 0 : reinterpret_cast<LPARAM>(initialSelection.c_str());

  LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
  if (info.pidlRoot) ::CoTaskMemFree(const_cast<LPITEMIDLIST>(info.pidlRoot));
  if (!chosen) return std::nullopt;
  char path[MAX_PATH] = "";
  const bool found = ::SHGetPathFromIDListA(chosen, path) != FALSE;
  ::CoTaskMemFree(chosen);
  if (!found) return std::nullopt;
  return std::string(path);
}

std::string DefaultOutputFolder() {
  std::vector<char> buffer(MAX_PATH);
  DWORD length;
  // A full buffer means the path was cut short.
  while ((length = ::GetModuleFileNameA(nullptr, buffer.data(), DWORD(buffer.size()))) ==
         buffer.size())
    buffer.resize(buffer.size() * 2);
  const std::string executable(buffer.data(), length);
  return ExtractFilePath(executable);
}

}  // namespace skarvel
