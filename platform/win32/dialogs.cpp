// The modal dialogs on Windows: message boxes for the question and the message, the shell's
// folder browser.
#include "platform/dialogs.h"

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <shlobj.h>

#include <vector>

#include "platform/forms.h"

namespace skarvel {

namespace {

// The box's owner: the main window while it is shown, so that the box is modal to it.
HWND Owner() {
  HWND active = ::GetActiveWindow();
  if (active) return active;
  return nullptr;
}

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

}  // namespace

bool ConfirmDialog(const std::string& text) {
  HHOOK outer = EscapeHook;
  EscapeHook = ::SetWindowsHookExA(WH_MSGFILTER, EscapeAnswersNo, nullptr, ::GetCurrentThreadId());
  const int answer =
      ::MessageBoxA(Owner(), text.c_str(), "Confirm", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
  if (EscapeHook) ::UnhookWindowsHookEx(EscapeHook);
  EscapeHook = outer;
  return answer == IDYES;
}

void InformationDialog(const std::string& text) {
  ::MessageBoxA(Owner(), text.c_str(), "Information", MB_OK | MB_ICONINFORMATION);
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
  HWND owner = nullptr;
  if (TForm* main = Application.MainForm())
    if (main->Visible()) owner = ::GetAncestor(::GetActiveWindow(), GA_ROOT);
  info.hwndOwner = owner ? owner : Owner();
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

}  // namespace skarvel
