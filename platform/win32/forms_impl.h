// The Win32 side's form and control internals, shared by the window code (forms.cpp) and the
// drop target (droptarget.cpp). Included by those two files only.
#pragma once

#include "platform/forms.h"

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <ole2.h>

#include <exception>

namespace skarvel {

// Control identifiers start above IDOK and IDCANCEL, which the dialog manager sends for Return and
// Escape.
constexpr int kFirstControlId = 100;

struct TForm::TImpl {
  TForm* Form = nullptr;
  HWND Hwnd = nullptr;
  HFONT Font = nullptr;
  IDropTarget* DropTarget = nullptr;  // ours, while registered
  bool Closed = false;
  int NextId = kFirstControlId;

  ~TImpl() {
    if (Hwnd) ::DestroyWindow(Hwnd);
    if (Font) ::DeleteObject(Font);
  }
  TControl* ControlOf(HWND child) const;
  void ApplyLayout() { Form->ApplyLayout(); }
};

struct TControl::TImpl {
  HWND Hwnd = nullptr;
  TForm::TImpl* Form = nullptr;
  TColor FontColor = clWindowText;
  HBITMAP Glyph = nullptr;
  bool IsLabel = false;
  ~TImpl() {
    if (Hwnd) ::DestroyWindow(Hwnd);
    if (Glyph) ::DeleteObject(Glyph);
  }
};

// Runs a handler inside a window procedure or an OLE callback: nothing may unwind through the
// system's frames.
template <class F>
void Guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    Application.ShowException(error);
  }
}

}  // namespace skarvel
