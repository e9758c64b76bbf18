// The unit main: the program's only window, TFormMain, with its settings and its folder browser.
#pragma once

#include <memory>

#include "platform/forms.h"
#include "platform/inifiles.h"

namespace skarvel {

class TFormMain : public TForm {
 public:
  TFormMain();  // creates the components from the stored layout and hooks up the handlers
  ~TFormMain() override;

  TLabel Label1;                    // drop hint
  TLabel Label2;                    // caption of the folder box
  TEdit EditPath;                   // the output folder as text
  TDropFileTarget DropFileTarget1;  // receives files dropped on the window
  TSpeedButton SpeedButton1;        // opens the folder browser
  TXPManifest XPManifest1;
  std::unique_ptr<TIniFile> SettingsFile;  // from FormCreate to FormDestroy

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void SpeedButton1Click(TObject* Sender);
  void DropFileTarget1Drop(TObject* Sender, TShiftState ShiftState, TPoint Point, int& Effect);
};

// The one main window; set as soon as its creation begins.
extern TFormMain* FormMain;

}  // namespace skarvel
