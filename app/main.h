// The unit main: the program's only window, TFormMain, with its settings and its folder browser.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/inifiles.h"
#include "platform/window.h"

namespace skarvel {

class TFormMain {
 public:
  TFormMain();  // makes the window from the stored layout and hooks up the handlers
  ~TFormMain();
  TFormMain(const TFormMain&) = delete;
  TFormMain& operator=(const TFormMain&) = delete;

  // The window's controls, by name: Label1 (the drop hint), Label2 (the folder box's caption),
  // EditPath (the output folder as text: Window.Folder), SpeedButton1 (opens the folder
  // browser); DropFileTarget1 is the window taking dropped files. The visual-styles manifest
  // (XPManifest1) is in the resources.
  TWindow Window;
  std::unique_ptr<TIniFile> SettingsFile;  // from FormCreate to FormDestroy

  void FormCreate();
  void FormDestroy();
  void SpeedButton1Click();
  void DropFileTarget1Drop(const std::vector<std::string>& files);
};

// The one main window; set as soon as its creation begins.
extern TFormMain* FormMain;

// Makes FormMain, then runs FormCreate; DestroyFormMain runs FormDestroy, then deletes it. An
// error either event raises is shown in the error box and the program goes on.
void CreateFormMain();
void DestroyFormMain();

}  // namespace skarvel
