// The program's only window: the output folder kept in the settings file, dropped plans
// converted into it, the folder browser.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/inifiles.h"
#include "platform/window.h"

namespace skarvel {

class TFormMain {
 public:
  // Makes the window from the stored layout, takes drops and reads the settings file; an error
  // of the start is shown in the error box, and the window comes up all the same.
  TFormMain();
  // Saves the folder box's text in the settings file; an error is shown in the error box.
  ~TFormMain();
  TFormMain(const TFormMain&) = delete;
  TFormMain& operator=(const TFormMain&) = delete;

  // The controls by name: Label1 (the drop hint), Label2 (the folder box's caption), EditPath
  // (the output folder), SpeedButton1 (opens the folder browser). The visual-styles manifest is
  // in the resources.
  TWindow Window;
  std::optional<TIniFile> SettingsFile;  // once the start has named it

  void ChooseFolder();
  void ConvertDropped(const std::vector<std::string>& files);
};

}  // namespace skarvel
