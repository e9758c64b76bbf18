// The window toolkit the main window is written against: application, form, controls, drop target.
//
// A small layer of our own, named after what the window expects. Each class does what the window
// needs and no more. The declarations here are the whole contract; platform/qt/forms.cpp (Qt 6
// Widgets) and platform/win32/forms.cpp (Win32 API) each implement all of it, chosen in CMake.
// Text is 8-bit, byte for byte: on Windows the system code page (the "A" functions), on Linux the
// local 8-bit encoding (QString only at the widget edge). Sizes and places are pixels at 96 dots
// per inch; each side scales them to the screen (see TForm::Show).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skarvel {

class TForm;

// Sender of every event.
class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Colours as 0x00BBGGRR, the Windows COLORREF layout, plus the two system colours the window uses.
using TColor = std::uint32_t;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clWindowText = 0xFF000008;  // the system's window text colour
constexpr TColor clBtnFace = 0xFF00000F;     // the system's dialog background

struct TPoint {
  int X = 0;
  int Y = 0;
};

// Modifier keys and mouse buttons held at a drop: a set of these bits.
using TShiftState = std::uint32_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

// Drop effects, the OLE DROPEFFECT values.
constexpr int deCopy = 1;

// A picture given pixel by pixel: Width * Height values 0x00RRGGBB, rows from the top.
struct TBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// Something a form owns. Name is the component's name, also given to the native object so that
// tests and accessibility tools can find it (Qt: objectName).
class TComponent : public TObject {
 public:
  explicit TComponent(std::string name) : Name(std::move(name)) {}
  const std::string& GetName() const { return Name; }

 private:
  std::string Name;
};

// A control's place and size in its form's client area, at 96 dpi.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// A visible child of a form, placed in client coordinates at 96 dpi. The owner keeps the list of
// its controls and lays them out; the native control is the side's (TImpl).
class TControl : public TComponent {
 public:
  TControl(TForm& owner, std::string name);  // joins the owner's controls
  ~TControl() override;                      // and leaves them
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  // Stores the place and size and has the owner lay out its controls again.
  void SetBounds(int left, int top, int width, int height);
  const TBounds& Bounds() const { return Stored; }
  struct TImpl;
  TImpl& Impl() { return *Native; }

 private:
  // TImpl is complete only in the side's file, which makes and deletes it.
  struct TImplDeleter {
    void operator()(TImpl* impl) const;
  };
  static TImpl* NewImpl(TForm& owner);

  TForm& Owner;
  TBounds Stored;

 protected:
  std::unique_ptr<TImpl, TImplDeleter> Native;
};

// Static text. Its font is the form's, except for the colour. Win32: a STATIC control.
class TLabel : public TControl {
 public:
  TLabel(TForm& owner, std::string name);
  void SetCaption(const std::string& caption);
  std::string GetCaption() const;
  void SetFontColor(TColor color);
};

// Single-line edit box; the first control created takes the keyboard focus when the form is shown.
// Win32: an EDIT control with WS_TABSTOP and ES_AUTOHSCROLL.
class TEdit : public TControl {
 public:
  TEdit(TForm& owner, std::string name);
  std::string GetText() const;
  void SetText(const std::string& text);
};

// A flat push button with a picture and no caption that never takes the keyboard focus
// (Win32: a BUTTON with BS_BITMAP and no WS_TABSTOP, focus handed back on click). OnClick runs
// on a mouse click.
class TSpeedButton : public TControl {
 public:
  TSpeedButton(TForm& owner, std::string name);
  void SetGlyph(const TBitmap& glyph);
  TNotifyEvent OnClick;
};

// Carries the visual-styles manifest. It has no run-time behaviour: on Windows the manifest is a
// resource of the executable (Microsoft.Windows.Common-Controls 6.0.0.0); on Linux the toolkit's
// native style applies anyway.
class TXPManifest : public TComponent {
 public:
  using TComponent::TComponent;
};

// A top-level window with a single fixed border, not resizable, with the system menu and minimise
// box only, colour clBtnFace, font "MS Sans Serif" 8 pt in clWindowText (Linux: the nearest
// equivalent, the system's sans-serif at 8 pt).
//
// Events: OnCreate runs once, from TApplication::CreateForm, after the constructor; OnDestroy
// runs once, from TApplication::Run when the program ends, before the form is deleted. An error
// escaping either is shown in the application's error box (TApplication::ShowException) and then
// the program goes on.
class TForm : public TObject {
 public:
  TForm();
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  void SetCaption(const std::string& caption);
  std::string GetCaption() const;
  // The client area at 96 dpi. At any other scaling, or when the font needs more room than the
  // stored layout gives it, the side scales the whole layout by one factor so that no control
  // clips its text and none overlaps another.
  void SetClientSize(int width, int height);
  // Shown centred on the screen the next time it is shown.
  void SetCentred(bool centred);
  void Show();
  void Close();
  bool Visible() const;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

  // The controls on this form, in the order they were created.
  const std::vector<TControl*>& Controls() const { return ControlList; }

  struct TImpl;
  TImpl& Impl() { return *Native; }

 private:
  friend class TControl;
  // The layout, the same on every side (forms.cpp): the whole stored layout scaled by one
  // factor, the larger of the screen's scaling and what the controls' contents need, so that
  // nothing clips and, the stored layout being free of overlaps, nothing overlaps either; then
  // the controls placed and the client area sized (see SetClientSize).
  void ApplyLayout();
  // ApplyLayout, then the form's frame centred in the screen's work area when SetCentred asked
  // for it. Each side's Show calls it before showing the form.
  void PlaceOnScreen();

  // What each side does for the layout: measure and place, in screen pixels.
  // The screen's pixels per pixel at 96 dpi.
  double ScreenScale() const;
  // The smallest size that shows the control's whole content; 0 in a dimension that need not
  // grow.
  TBounds NeededSize(TControl& control) const;
  void PlaceControl(TControl& control, const TBounds& pixels);
  void SetClientPixels(int width, int height);
  // The screen's work area, and the form's frame (decorations included) as it stands.
  TBounds WorkArea() const;
  TBounds Frame() const;
  void MoveFrame(int left, int top);

  std::vector<TControl*> ControlList;
  std::unique_ptr<TImpl> Native;
  TBounds Client;  // Width and Height: the client area at 96 dpi
  bool Centred = false;
};

// Makes a form a drop target for files dragged from the shell (Explorer, a Linux file manager).
//
// Drops are accepted as copies only: the effect offered back is always deCopy, so the dragged
// files are never moved; a drag carrying no files is refused. The dropped paths are fetched when
// the drop happens, not when the drag enters (GetDataOnEnter = False), and the drag image follows
// the cursor (ShowImage = True).
//
// Win32: RegisterDragDrop(form's HWND, our own IDropTarget) after OleInitialize; DragEnter and
// DragOver answer DROPEFFECT_COPY when the data offers CF_HDROP, DROPEFFECT_NONE otherwise; Drop
// reads CF_HDROP with DragQueryFileA, in the drag source's order, and relays to the shell's drag
// image helper (IDropTargetHelper). Unregister calls RevokeDragDrop.
// Qt: the form's widget accepts drags whose mime data holds local file URLs, with the copy action;
// the URLs are read from the drop event itself.
class TDropFileTarget : public TComponent {
 public:
  using TDropTargetEvent =
      std::function<void(TObject* Sender, TShiftState ShiftState, TPoint Point, int& Effect)>;

  TDropFileTarget(TForm& owner, std::string name);
  ~TDropFileTarget() override;  // unregisters when still registered; never throws
  TDropFileTarget(const TDropFileTarget&) = delete;
  TDropFileTarget& operator=(const TDropFileTarget&) = delete;

  // Throws when the platform refuses the registration.
  void Register(TForm& target);
  void Unregister();

  // The dropped full paths, in the drag source's order. Filled just before OnDrop runs and
  // emptied after it returns; empty at any other time.
  const std::vector<std::string>& Files() const { return DroppedFiles; }

  // Runs synchronously inside the platform's drop notification, so the drag source waits for it.
  // Point is in the form's client coordinates; Effect arrives as deCopy.
  TDropTargetEvent OnDrop;

  // Called by the platform side with a drop's paths: fills Files, raises OnDrop, empties Files.
  // Returns the effect OnDrop left.
  int Deliver(std::vector<std::string> paths, TShiftState shift, TPoint point);

 private:
  TForm* Target = nullptr;
  std::vector<std::string> DroppedFiles;
};

// The application object: one per program (the global Application below).
class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Starts the toolkit (Qt: a QApplication when none exists yet; Win32: OleInitialize for the drop
  // target and InitCommonControls). argc and argv must outlive the application.
  void Initialize(int& argc, char** argv);

  // The application's title: the caption of its error box (and the taskbar name on Windows).
  void SetTitle(const std::string& title);

  // Creates a form of type T, stores it in reference as soon as it exists and then runs its
  // OnCreate (errors go to ShowException). The first form created is the main form.
  template <class T>
  void CreateForm(T*& reference) {
    auto form = std::make_unique<T>();
    reference = form.get();
    Adopt(std::move(form));
    RunOnCreate(*reference);
  }
  TForm* MainForm() const { return Forms.empty() ? nullptr : Forms.front().get(); }

  // Shows the main form (centred when asked) and runs the message loop until the main form is
  // closed; then runs every form's OnDestroy and deletes the forms, newest first.
  void Run();

  // Runs every form's OnDestroy and deletes the forms, newest first; Run ends with this.
  void DestroyForms();

  // The application-level error box: a modal message box captioned with the title, error icon, OK
  // button, showing the error's text, followed by "." when its last character comes after "."
  // in character order (byte value above 0x2E). Win32: MessageBoxA with MB_ICONSTOP.
  void ShowException(const std::exception& error);

  // The error box's text for a message (the "." rule above); the same on every platform.
  static std::string ErrorBoxText(const std::string& message);

  struct TImpl;

 private:
  void Adopt(std::unique_ptr<TForm> form) { Forms.push_back(std::move(form)); }
  void RunOnCreate(TForm& form);
  void RunOnDestroy(TForm& form);

  std::string Title;
  std::vector<std::unique_ptr<TForm>> Forms;
  std::unique_ptr<TImpl> Native;
};

extern TApplication Application;

}  // namespace skarvel
