// The modal dialogs on Windows: message boxes for the question and the message, the shell's
// folder browser.
#include "platform/dialogs.h"

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/filenames.h"
#include "platform/system.h"

namespace skarvel {

namespace {

// The box's owner: the main window while it is shown, so that the box is modal to it.
HWND Owner() { return ::GetActiveWindow(); }

// A box of our own, for what a MessageBox cannot do: answers of our choice, Escape among them (a
// MessageBox with only Yes and No ignores Escape), or a text taller than the screen (shown in a
// read-only edit box that scrolls). Laid out in pixels with the message font.
struct TOwnBox {
  const char* Caption;
  std::string Text;
  LPCSTR Icon;
  std::vector<std::pair<int, const char*>> Buttons;  // id and label; the first is the default
  int EscapeId;                                      // the answer of Escape and of the close box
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

HWND Child(HWND box, const char* kind, const char* text, DWORD style, int id, HFONT font, int left,
           int top, int width, int height) {
  HWND child =
      ::CreateWindowExA(0, kind, text, WS_CHILD | WS_VISIBLE | style, left, top, width, height, box,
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
  for (const auto& [id, label] : spec.Buttons)
    buttonWidth = std::max<int>(buttonWidth, TextSize(box, spec.Font, label, 1000).cx + 20);
  const int buttons = int(spec.Buttons.size());
  const int buttonsWidth = buttons * buttonWidth + (buttons - 1) * gap;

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
  const int textHeight = std::max<int>(text.cy, icon);
  const int clientHeight = margin + textHeight + margin + buttonHeight + margin;

  HWND iconControl =
      Child(box, "STATIC", nullptr, SS_ICON, -1, spec.Font, margin, margin, icon, icon);
  ::SendMessageA(iconControl, STM_SETICON,
                 reinterpret_cast<WPARAM>(::LoadIconA(nullptr, spec.Icon)), 0);
  // Controls show line breaks only as "\r\n".
  std::string shown;
  for (const char c : spec.Text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  const DWORD textStyle = scrolls
                              ? ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER
                              : SS_LEFT | SS_NOPREFIX;
  Child(box, scrolls ? "EDIT" : "STATIC", shown.c_str(), textStyle, kTextId, spec.Font, textLeft,
        margin, clientWidth - textLeft - margin, textHeight);

  int x = (clientWidth - buttonsWidth) / 2;
  for (const auto& [id, label] : spec.Buttons) {
    const bool first = id == spec.Buttons[0].first;
    HWND button =
        Child(box, "BUTTON", label, WS_TABSTOP | (first ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), id,
              spec.Font, x, margin + textHeight + margin, buttonWidth, buttonHeight);
    if (first) ::SetFocus(button);
    x += buttonWidth + gap;
  }
  ::SendMessageA(box, DM_SETDEFID, WPARAM(spec.Buttons[0].first), 0);

  // Centred on the screen's work area, and never beyond it.
  const int width = clientWidth + frameWidth, height = clientHeight + frameHeight;
  const int left = work.left + std::max(0, (workWidth - width) / 2);
  const int top = work.top + std::max(0, (workHeight - height) / 2);
  ::SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER);
}

INT_PTR CALLBACK OwnBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* spec = reinterpret_cast<TOwnBox*>(lParam);
    ::SetWindowLongPtrA(box, DWLP_USER, lParam);
    ::SetWindowTextA(box, spec->Caption);
    LayOut(box, *spec);
    return FALSE;  // the focus is on the default button already
  }
  // A button's click, Return (the default button's id) or Escape and the close box (IDCANCEL).
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != kTextId) {
    const int id = LOWORD(wParam);
    auto* spec = reinterpret_cast<TOwnBox*>(::GetWindowLongPtrA(box, DWLP_USER));
    ::EndDialog(box, id == IDCANCEL ? spec->EscapeId : id);
    return TRUE;
  }
  return FALSE;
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
  if (spec.Font) ::DeleteObject(spec.Font);
  return result <= 0 ? spec.EscapeId : int(result);
}

int CALLBACK SelectInitialFolder(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data) ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

}  // namespace

TModalResult ConfirmDialog(const std::string& text, bool offerAll) {
  // The answers as button ids, above IDOK and IDCANCEL.
  constexpr int kAnswer = 100;
  TOwnBox box{"Confirm", text, IDI_QUESTION, {{kAnswer + mrYes, "&Yes"}}, kAnswer + mrNo};
  if (offerAll) box.Buttons.push_back({kAnswer + mrYesToAll, "Yes to &All"});
  box.Buttons.push_back({kAnswer + mrNo, "&No"});
  if (offerAll) box.Buttons.push_back({kAnswer + mrNoToAll, "N&o to All"});
  return TModalResult(ShowOwnBox(box) - kAnswer);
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
  TOwnBox box{"Information", text, IDI_INFORMATION, {{IDOK, "OK"}}, IDOK};
  ShowOwnBox(box);
}

std::optional<std::string> BrowseForFolder(const std::string& title,
                                           const std::string& initialSelection) {
  char displayName[MAX_PATH] = "";
  BROWSEINFOA info{};
  info.hwndOwner = Owner();
  // Rooted at the current drive ("\\" as the desktop folder parses it); when the shell cannot
  // parse that, the browser starts at the desktop.
  wchar_t root[] = L"\\";
  IShellFolder* desktop = nullptr;
  LPITEMIDLIST rootList = nullptr;
  if (SUCCEEDED(::SHGetDesktopFolder(&desktop)) && desktop) {
    if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, root, nullptr, &rootList, nullptr)))
      rootList = nullptr;
    desktop->Release();
  }
  info.pidlRoot = rootList;
  info.pszDisplayName = displayName;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = SelectInitialFolder;
  info.lParam = initialSelection.empty() ? 0 : reinterpret_cast<LPARAM>(initialSelection.c_str());

  LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
  if (rootList) ::CoTaskMemFree(rootList);
  char path[MAX_PATH] = "";
  const bool found = chosen && ::SHGetPathFromIDListA(chosen, path);
  if (chosen) ::CoTaskMemFree(chosen);
  if (!found) return std::nullopt;
  return std::string(path);
}

std::string DefaultOutputFolder() { return ExtractFilePath(ExecutablePath()); }

}  // namespace skarvel
