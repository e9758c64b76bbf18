// The program's one window, said as what it does: a red hint, the output folder box under its
// caption, the folder button and files dropped anywhere on it; its message loop and error box.
//
// platform/qt/window.cpp (Qt 6 Widgets) and platform/win32/window.cpp (Win32, with its OLE drop
// target) each implement all of it, chosen in CMake. Text is 8-bit, byte for byte: on Windows the
// system code page, on Linux the local 8-bit encoding (QString only at the widget edge).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skarvel {

// A picture given pixel by pixel: Width * Height values 0x00RRGGBB, rows from the top.
struct TBitmap {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// A control: its name (so that tests and accessibility tools find it: Qt's objectName, the Win32
// button's text), its place in the client area in pixels at 96 dpi, and its text.
struct TControlLook {
  std::string Name;
  int Left, Top, Width, Height;
  std::string Text;
};

// What the window is made of: the client area at 96 dpi, the controls in the order they are made
// (TControlIndex), the button's picture.
struct TWindowLook {
  int ClientWidth, ClientHeight;
  TControlLook Controls[4];
  TBitmap Glyph;
};
// The hint: static text in red; the folder box's caption: static text; the folder box: a
// single-line edit box, focused when shown; the button: shows the glyph only, never focused.
// The window itself takes the focus from the folder box when its background or a label is
// clicked, and Tab moves the focus between the two.
enum TControlIndex { kHint, kFolderCaption, kFolder, kButton };

// The toolkit, started for as long as the program runs. Qt: a QApplication when none exists yet
// (argc and argv must outlive it); Win32: OLE for the drop target and the common controls.
class TWindowing {
 public:
  TWindowing(int& argc, char** argv);
  ~TWindowing();
  TWindowing(const TWindowing&) = delete;
  TWindowing& operator=(const TWindowing&) = delete;
};

// The program's title: the caption of its error boxes.
void SetProgramTitle(const std::string& title);

// The error box's text for a message: a full stop added when its last character comes after "."
// in character order (byte value above 0x2E), as Windows does; the same on every platform.
inline std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

// The error box: modal (to the window while it is shown), captioned with the program's title,
// error icon, OK button, ErrorBoxText of the error's message.
void ShowErrorBox(const std::exception& error);

// Runs one of the window's events: an error it raises is shown in the error box, and the program
// goes on (nothing may unwind through the system's frames).
template <class F>
void Guarded(F&& event) {
  try {
    event();
  } catch (const std::exception& error) {
    ShowErrorBox(error);
  }
}

// A top-level window with a single fixed border, not resizable, with the system menu and the
// minimise box only, the dialog colour and the font "MS Sans Serif" 8 pt (Linux: the nearest
// the system has). The layout is scaled by one factor, the larger of the screen's (its dpi / 96)
// and what the controls' contents need, so that nothing clips and nothing overlaps.
class TWindow {
 public:
  explicit TWindow(const TWindowLook& look);  // made hidden; throws when the system refuses
  ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  void SetCaption(const std::string& caption);
  // The folder box's text: as set, byte for byte, until the user edits it.
  std::string Folder() const;
  void SetFolder(const std::string& text);

  // From now on, files dragged from the shell (Explorer, a Linux file manager) are taken, and
  // text dragged from a browser or a planner when the drag carries no files: as copies only,
  // never moved; a drag carrying neither is refused; the paths or the text are read from the
  // drop itself and the drag image follows the cursor. Throws when the platform refuses.
  void AcceptDrops();
  // The dropped full paths, in the drag source's order; runs inside the platform's drop
  // notification, so the drag source waits for it. Errors of both go to the error box.
  std::function<void(const std::vector<std::string>& paths)> OnDrop;
  // Text dropped on the window, or pasted with Ctrl+V (or the system's other paste keys) while
  // the folder box does not have the focus (the box pastes into itself): the whole text as one
  // string, in UTF-8 whatever the code page, line ends included; never empty. Runs inside the
  // drop or key notification; its errors go to the error box.
  std::function<void(const std::string& text)> OnText;
  std::function<void()> OnButtonClick;

  // Shows the window laid out and centred on the screen's work area, the folder box focused.
  void Show();
  // Shows the window and runs the message loop until the window is closed.
  void Run();

  struct TImpl;

 private:
  std::unique_ptr<TImpl> Impl;
};

}  // namespace skarvel
