// The unit main: the program's only window, its settings file and its folder browser.
#include "app/main.h"

#include <string>
#include <vector>

#include "app/batch.h"
#include "app/glyphs.h"
#include "navdata/sources.h"
#include "platform/dialogs.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/version.h"

namespace skarvel {

TFormMain* FormMain = nullptr;

namespace {

constexpr char kCaption[] = "Skarvel";

// What a drop's batch asks of the window: the folder box's current text and the two dialogs.
class TWindowUser : public TBatchUser {
 public:
  explicit TWindowUser(TWindow& window) : Window(window) {}
  std::string OutputFolder(const std::string&) override { return Window.Folder(); }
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
  TWindow& Window;
};

}  // namespace

// The stored layout, in pixels at 96 dots per inch.
TFormMain::TFormMain()
    : Window({426,
              116,
              {"Label1", 135, 8, 156, 13, "Drag and drop any .pln files here!"},
              {"Label2", 8, 40, 64, 13, "Output folder:"},
              {"EditPath", 8, 56, 377, 21, ""},
              {"SpeedButton1", 392, 56, 23, 22, ""},
              OpenFolderGlyph()}) {
  Window.SetCaption(kCaption);
  Window.OnButtonClick = [this] { SpeedButton1Click(); };
  Window.OnDrop = [this](const std::vector<std::string>& files) { DropFileTarget1Drop(files); };
}

TFormMain::~TFormMain() = default;

void TFormMain::FormCreate() {
  Window.AcceptDrops(true);
  SettingsFile = std::make_unique<TIniFile>(SettingsFilePath());
  Window.SetFolder(SettingsFile->ReadString("main", "path", DefaultOutputFolder()));
  if (const auto version = platform::CaptionVersion())
    Window.SetCaption(std::string(kCaption) + " v" + *version);
}

void TFormMain::FormDestroy() {
  // A start that failed before the settings file object existed has nothing to save.
  if (SettingsFile) {
    SettingsFile->WriteString("main", "path", Window.Folder());
    SettingsFile.reset();
  }
  Window.AcceptDrops(false);
}

void TFormMain::SpeedButton1Click() {
  const std::string proposed = Window.Folder();
  const std::string initial = FolderExists(proposed) ? proposed : std::string();
  const auto chosen = BrowseForFolder("Select an output folder", L"\\", initial);
  if (chosen) Window.SetFolder(WithFinalSeparator(*chosen));
}

void TFormMain::DropFileTarget1Drop(const std::vector<std::string>& files) {
  TWindowUser user(Window);
  // Navigation data named in the settings file, read at every drop; without it Little Navmap's
  // databases are looked for. Opened only when a dropped plan needs it.
  const std::string named =
      SettingsFile ? SettingsFile->ReadString("main", "NavData", "") : std::string();
  TNavData navData = NavDataFor(
      named, "name an X-Plane folder or a Little Navmap database with NavData=PATH in [main] of " +
                 (SettingsFile ? SettingsFile->FileName() : std::string("setting.ini")));
  ConvertPlanFiles(files, user, &navData);
}

namespace {

std::unique_ptr<TFormMain> Owned;

// Runs one of the form's events: an error it raises goes to the error box.
template <class F>
void RunEvent(F&& event) {
  try {
    event();
  } catch (const std::exception& error) {
    ShowErrorBox(error);
  }
}

}  // namespace

void CreateFormMain() {
  Owned = std::make_unique<TFormMain>();
  FormMain = Owned.get();
  RunEvent([] { FormMain->FormCreate(); });
}

void DestroyFormMain() {
  RunEvent([] { FormMain->FormDestroy(); });
  Owned.reset();
  FormMain = nullptr;
}

}  // namespace skarvel
