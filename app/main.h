// The program's only window: the output folder kept in the settings file, dropped plans and
// dropped or pasted route strings converted into it, the folder browser.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/inifiles.h"
#include "platform/window.h"

namespace skarvel {

// The folder box as the window's handlers use it.
class TEdit {
 public:
  explicit TEdit(TWindow& window) : Window(window) {}
  std::string GetText() const { return Window.Folder(); }
  void SetText(const std::string& text) { Window.SetFolder(text); }

 private:
  TWindow& Window;
};

class TFormMain {
 public:
  // Makes the window from the stored layout, then runs FormCreate.
  TFormMain();
  // Runs FormDestroy.
  ~TFormMain();
  TFormMain(const TFormMain&) = delete;
  TFormMain& operator=(const TFormMain&) = delete;

  // The controls by name in the layout: Label1 (the drop hint), Label2 (the folder box's
  // caption), EditPath (the output folder), SpeedButton1 (opens the folder browser); the window
  // itself is DropFileTarget1, the drop target. The visual-styles manifest is in the resources.
  TWindow Window;
  TEdit EditPath{Window};
  std::optional<TIniFile> SettingsFile;  // from FormCreate on

  // Takes drops, names the settings file, fills the folder box, adds the version to the caption.
  // An error is shown in the error box, its remaining steps skipped, the window opens all the same.
  void FormCreate();
  // Saves the folder box's text in the settings file; an error is shown in the error box.
  void FormDestroy();
  void SpeedButton1Click();
  void DropFileTarget1Drop(const std::vector<std::string>& files);
  // A route string dropped on the window or pasted into it: a route file named after its
  // airports, as a dropped plan's.
  void RouteTextDrop(const std::string& text);
};

// The one main window; set as soon as its creation begins.
extern TFormMain* FormMain;

}  // namespace skarvel
