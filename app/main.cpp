// The unit main: the program's only window, its settings file and its folder browser.
#include "app/main.h"

#include <string>
#include <vector>

#include "app/batch.h"
#include "app/glyphs.h"
#include "app/versioninfo.h"
#include "navdata/sources.h"
#include "platform/dialogs.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/system.h"

namespace skarvel {

TFormMain* FormMain = nullptr;

namespace {

// What a drop's batch asks of the window: the folder box's current text and the two dialogs.
class TWindowUser : public TBatchUser {
 public:
  explicit TWindowUser(TEdit& folder) : Folder(folder) {}
  std::string OutputFolder(const std::string&) override { return Folder.GetText(); }
  TOverwriteAnswer ConfirmOverwrite(const std::string& question, bool offerAll) override {
    // Names are shown as the final message shows them: a line break or an escape byte in a name
    // must not reshape the question.
    switch (ConfirmDialog(EscapeControlBytes(question), offerAll)) {
      case mrYes:
        return TOverwriteAnswer::Yes;
      case mrYesToAll:
        return TOverwriteAnswer::YesToAll;
      case mrNoToAll:
        return TOverwriteAnswer::NoToAll;
      default:
        return TOverwriteAnswer::No;
    }
  }
  void ShowFinished(const std::string& message, const std::string& details) override {
    InformationDialog(message, details);
  }

 private:
  TEdit& Folder;
};

}  // namespace

// The stored layout, in pixels at 96 dots per inch.
TFormMain::TFormMain()
    : Label1(*this, "Label1"),
      Label2(*this, "Label2"),
      EditPath(*this, "EditPath"),
      DropFileTarget1(*this, "DropFileTarget1"),
      SpeedButton1(*this, "SpeedButton1"),
      XPManifest1("XPManifest1") {
  SetCaption("Skarvel");
  SetCentred(true);
  Label1.SetBounds(135, 8, 156, 13);
  Label1.SetCaption("Drag and drop any .pln files here!");
  Label1.SetFontColor(clRed);
  Label2.SetBounds(8, 40, 64, 13);
  Label2.SetCaption("Output folder:");
  EditPath.SetBounds(8, 56, 377, 21);
  SpeedButton1.SetBounds(392, 56, 23, 22);
  SpeedButton1.SetGlyph(OpenFolderGlyph());
  SetClientSize(426, 116);

  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  SpeedButton1.OnClick = [this](TObject* sender) { SpeedButton1Click(sender); };
  DropFileTarget1.OnDrop = [this](TObject* sender, TShiftState shift, TPoint point, int& effect) {
    DropFileTarget1Drop(sender, shift, point, effect);
  };
}

TFormMain::~TFormMain() = default;

void TFormMain::FormCreate(TObject*) {
  DropFileTarget1.Register(*this);
  SettingsFile = std::make_unique<TIniFile>(SettingsFilePath());
  const std::string executable = ExecutablePath();
  EditPath.SetText(SettingsFile->ReadString("main", "path", DefaultOutputFolder()));
  if (CaptionShowsVersion()) SetCaption(GetCaption() + " v" + GetFileVersion(executable));
}

void TFormMain::FormDestroy(TObject*) {
  // A start that failed before the settings file object existed has nothing to save.
  if (SettingsFile) {
    SettingsFile->WriteString("main", "path", EditPath.GetText());
    SettingsFile.reset();
  }
  DropFileTarget1.Unregister();
}

void TFormMain::SpeedButton1Click(TObject*) {
  const std::string proposed = EditPath.GetText();
  const std::string initial = FolderExists(proposed) ? proposed : std::string();
  const auto chosen = BrowseForFolder("Select an output folder", L"\\", initial);
  if (!chosen) return;
  std::string folder = *chosen;
  if (!folder.empty() && folder.back() != kFolderSeparator) folder += kFolderSeparator;
  EditPath.SetText(folder);
}

void TFormMain::DropFileTarget1Drop(TObject*, TShiftState, TPoint, int&) {
  TWindowUser user(EditPath);
  // Navigation data named in the settings file, read at every drop; without it Little Navmap's
  // databases are looked for. Opened only when a dropped plan needs it.
  const std::string named =
      SettingsFile ? SettingsFile->ReadString("main", "NavData", "") : std::string();
  TNavData navData = NavDataFor(
      named, "name an X-Plane folder or a Little Navmap database with NavData=PATH in [main] of " +
                 (SettingsFile ? SettingsFile->FileName() : std::string("setting.ini")));
  ConvertPlanFiles(DropFileTarget1.Files(), user, &navData);
}

}  // namespace skarvel
