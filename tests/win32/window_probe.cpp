// Looks at and drives a running Skarvel window from another process, for the tests under Wine.
//
//   window_probe client CAPTION          prints the client area's width and height
//   window_probe text CAPTION            prints the folder box's text
//   window_probe enabled CAPTION         prints 1 while the window takes input, 0 under a modal box
//   window_probe box CAPTION             prints the text of the message box of that caption
//   window_probe buttons CAPTION         prints the labels of that box's buttons, one a line
//   window_probe click CAPTION LABEL     clicks the button of that box with that label
//   window_probe onscreen CAPTION        prints 1 when that box lies within the screen's work
//                                        area, else its rectangle and the work area's
//   window_probe drop CAPTION PATH...    drags the files onto the window with OLE, as the shell
//                                        does, and prints the effect the window answered
//   window_probe droptext CAPTION FILE   the same with the text of FILE (UTF-8) as
//                                        CF_UNICODETEXT alone, as a browser drags a selection
//   window_probe clip FILE               puts the text of FILE on the clipboard (CF_UNICODETEXT)
//
// A missing window gives exit code 2; any other failure exit code 1.
// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// text in the code page, with its terminating zero, in UTF-16.
std::wstring Wide(const std::string& text, UINT codePage) {
  const int n = ::MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.c_str(), -1, wide.data(), n);
  return wide;
}

// The paths as the shell writes them for CF_HDROP (UTF-16, DROPFILES header).
std::vector<BYTE> FileList(const std::vector<std::string>& paths) {
  std::wstring list;
  for (const std::string& path : paths) list += Wide(path, CP_ACP);  // each with its zero
  list += L'\0';
  std::vector<BYTE> bytes(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  auto* header = reinterpret_cast<DROPFILES*>(bytes.data());
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(bytes.data() + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
  return bytes;
}

// The text of a UTF-8 file as CF_UNICODETEXT holds it.
std::vector<BYTE> UnicodeText(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::wstring text = Wide(std::string(std::istreambuf_iterator<char>(in), {}), CP_UTF8);
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  return std::vector<BYTE>(bytes, bytes + text.size() * sizeof(wchar_t));
}

// A data object that offers one format in global memory.
class TData final : public IDataObject {
 public:
  TData(CLIPFORMAT format, std::vector<BYTE> bytes) : Format(format), Bytes(std::move(bytes)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
  ULONG STDMETHODCALLTYPE Release() override { return --References; }  // lives on the stack

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE, Bytes.size());
    if (!global) return E_OUTOFMEMORY;
    std::memcpy(::GlobalLock(global), Bytes.data(), Bytes.size());
    ::GlobalUnlock(global);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = global;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == Format && (format->tymed & TYMED_HGLOBAL) ? S_OK
                                                                                   : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  CLIPFORMAT Format;
  std::vector<BYTE> Bytes;
  ULONG References = 1;
};

// Releases the mouse button at once: the drop happens over the window under the cursor.
class TDropAtOnce final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    // One round over the target first, so that it sees DragEnter and DragOver before the drop.
    return ++Rounds < 3 ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int Rounds = 0;
};

int Drop(HWND window, TData& data) {
  if (FAILED(::OleInitialize(nullptr))) return 1;
  // The registered target must be there before the drag starts.
  if (!::GetPropA(window, "OleDropTargetInterface") &&
      !::GetPropA(window, "WineMarshalledDropTarget")) {
    std::printf("not a drop target\n");
    return 1;
  }
  RECT client;
  ::GetClientRect(window, &client);
  POINT centre{client.right / 2, client.bottom / 2};
  ::ClientToScreen(window, &centre);
  ::SetCursorPos(centre.x, centre.y);
  TDropAtOnce source;
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result =
      ::DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
  std::printf("%s %lu\n", result == DRAGDROP_S_DROP ? "dropped" : "cancelled",
              static_cast<unsigned long>(effect));
  ::OleUninitialize();
  return result == DRAGDROP_S_DROP ? 0 : 1;
}

int Clip(const char* file) {
  const std::vector<BYTE> text = UnicodeText(file);
  // Without an owner window the clipboard takes no data; a message-only window serves.
  HWND owner =
      ::CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE, text.size());
  if (!owner || !global || !::OpenClipboard(owner)) return 1;
  std::memcpy(::GlobalLock(global), text.data(), text.size());
  ::GlobalUnlock(global);
  ::EmptyClipboard();
  const bool set = ::SetClipboardData(CF_UNICODETEXT, global) != nullptr;  // the system's now
  ::CloseClipboard();
  return set ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: window_probe client|text|enabled|box|drop|droptext CAPTION "
                 "[PATH...] | clip FILE\n");
    return 1;
  }
  const std::string command = argv[1];
  if (command == "clip") return Clip(argv[2]);
  if (command == "buttons" || command == "click" || command == "onscreen") {
    HWND box = ::FindWindowA("#32770", argv[2]);
    if (!box) {
      std::printf("no box\n");
      return 2;
    }
    if (command == "onscreen") {
      RECT frame, work;
      ::GetWindowRect(box, &frame);
      ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      const bool inside = frame.left >= work.left && frame.top >= work.top &&
                          frame.right <= work.right && frame.bottom <= work.bottom;
      if (inside)
        std::printf("1\n");
      else
        std::printf("box %ld %ld %ld %ld, work area %ld %ld %ld %ld\n", frame.left, frame.top,
                    frame.right, frame.bottom, work.left, work.top, work.right, work.bottom);
      return 0;
    }
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      char kind[32] = "", label[256] = "";
      ::GetClassNameA(child, kind, sizeof kind);
      if (::lstrcmpiA(kind, "Button") != 0) continue;
      ::GetWindowTextA(child, label, sizeof label);
      if (command == "buttons") {
        std::printf("%s\n", label);
      } else if (argc > 3 && std::strcmp(label, argv[3]) == 0) {
        ::PostMessageA(child, BM_CLICK, 0, 0);
        return 0;
      }
    }
    return command == "buttons" ? 0 : 1;
  }
  if (command == "box") {
    // A message box is a dialog; its text is the static control 0xFFFF.
    HWND box = ::FindWindowA("#32770", argv[2]);
    if (!box) {
      std::printf("no box\n");
      return 2;
    }
    std::vector<char> text(65536);
    ::SendMessageA(::GetDlgItem(box, 0xFFFF), WM_GETTEXT, text.size(),
                   reinterpret_cast<LPARAM>(text.data()));
    std::printf("%s\n", text.data());
    return 0;
  }
  HWND window = ::FindWindowA("TFormMain", argv[2]);
  if (!window) {
    std::printf("no window\n");
    return 2;
  }
  if (command == "client") {
    RECT client;
    ::GetClientRect(window, &client);
    std::printf("%ld %ld\n", client.right - client.left, client.bottom - client.top);
    return 0;
  }
  if (command == "enabled") {
    std::printf("%d\n", ::IsWindowEnabled(window) ? 1 : 0);
    return 0;
  }
  if (command == "text") {
    // The folder box; WM_GETTEXT is carried across processes by the system.
    HWND edit = ::FindWindowExA(window, nullptr, "Edit", nullptr);
    char text[1024] = "";
    ::SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    std::printf("%s\n", text);
    return edit ? 0 : 1;
  }
  if (command == "drop") {
    TData data(CF_HDROP, FileList(std::vector<std::string>(argv + 3, argv + argc)));
    return Drop(window, data);
  }
  if (command == "droptext" && argc == 4) {
    TData data(CF_UNICODETEXT, UnicodeText(argv[3]));
    return Drop(window, data);
  }
  std::fprintf(stderr, "unknown command %s\n", command.c_str());
  return 1;
}
