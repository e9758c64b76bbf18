// The program's only window: the output folder kept in the settings file, dropped plans and
// dropped or pasted route strings converted into it, the folder browser.
#include "app/main.h"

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
  explicit TWindowUser(TEdit& folder) : Folder(folder) {}
  std::string OutputFolder(const std::string&) override { return Folder.GetText(); }
  TOverwriteAnswer ConfirmOverwrite(const std::string& question, bool offerAll) override {
    // Names are shown as the final message shows them: a line break or an escape byte in a name
    // must not reshape the question.
    using A = TOverwriteAnswer;
    static constexpr A kByModalResult[] = {A::Yes, A::No, A::YesToAll, A::NoToAll};
    return kByModalResult[ConfirmDialog(EscapeControlBytes(question), offerAll)];
  }
  void ShowFinished(const std::string& message, const std::string& details) override {
    InformationDialog(message, details);
  }

 private:
  TEdit& Folder;
};

// Navigation data named in the settings file, read at every drop; without it Little Navmap's
// databases are looked for. Opened only when a dropped plan or route needs it.
TNavData NavDataNamedIn(const std::optional<TIniFile>& settings) {
  const std::string named = settings ? settings->ReadString("main", "NavData", "") : "";
  return NavDataFor(
      named, "name an X-Plane folder or a Little Navmap database with NavData=PATH in [main] of " +
                 (settings ? settings->FileName() : std::string("setting.ini")));
}

}  // namespace

// The stored layout, in pixels at 96 dots per inch.
TFormMain::TFormMain()
    : Window({426,
              116,
              {{"Label1", 135, 8, 156, 13, "Drag and drop any .pln files here!"},
               {"Label2", 8, 40, 64, 13, "Output folder:"},
               {"EditPath", 8, 56, 377, 21, ""},
               {"SpeedButton1", 392, 56, 23, 22, ""}},
              OpenFolderGlyph()}) {
  FormMain = this;
  Window.SetCaption(kCaption);
  Window.OnButtonClick = [this] { SpeedButton1Click(); };
  Window.OnDrop = [this](const std::vector<std::string>& files) { DropFileTarget1Drop(files); };
  Window.OnText = [this](const std::string& text) { RouteTextDrop(text); };
  Guarded([this] { FormCreate(); });
}

TFormMain::~TFormMain() {
  Guarded([this] { FormDestroy(); });
  FormMain = nullptr;
}

void TFormMain::FormCreate() {
  Window.AcceptDrops();
  SettingsFile.emplace(SettingsFilePath());
  EditPath.SetText(SettingsFile->ReadString("main", "path", DefaultOutputFolder()));
  if (const auto version = platform::CaptionVersion())
    Window.SetCaption(std::string(kCaption) + " v" + *version);
}

void TFormMain::FormDestroy() {
  // A start that failed before the settings file was named has nothing to save.
  if (SettingsFile) SettingsFile->WriteString("main", "path", EditPath.GetText());
}

void TFormMain::SpeedButton1Click() {
  const std::string proposed = EditPath.GetText();
  const auto chosen =
      BrowseForFolder("Select an output folder", FolderExists(proposed) ? proposed : std::string());
  if (chosen) EditPath.SetText(WithFinalSeparator(*chosen));
}

void TFormMain::DropFileTarget1Drop(const std::vector<std::string>& files) {
  TWindowUser user(EditPath);
  TNavData navData = NavDataNamedIn(SettingsFile);
  ConvertPlanFiles(files, user, &navData);
}

void TFormMain::RouteTextDrop(const std::string& text) {
  TWindowUser user(EditPath);
  TNavData navData = NavDataNamedIn(SettingsFile);
  ConvertRouteTexts({text}, user, &navData);
}

}  // namespace skarvel
