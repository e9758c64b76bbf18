// The modal dialogs on Linux: QMessageBox for the question and the message, QFileDialog for
// folders.
#include "platform/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace skarvel {

namespace {

// Picks the parent the dialogs are modal to: the active window, else the first visible top-level
// window that is not a message box. With neither, null leaves the dialog without a parent.
QWidget* Owner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow() && !qobject_cast<QMessageBox*>(w)) return w;
  return nullptr;
}

// Decodes text for display only: bytes invalid in the locale's encoding are lost here, so paths
// that must survive go through QFile's decodeName and encodeName instead.
QString FromLocal(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

}  // namespace

TModalResult ConfirmDialog(const std::string& text, bool offerAll) {
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (offerAll) buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), FromLocal(text), buttons,
                  Owner());
  box.setTextFormat(Qt::PlainText);  // a name that looks like markup is still a name
  box.setDefaultButton(QMessageBox::Yes);
  // Escape or closing the window answers No for this one question. With offerAll there are two
  // refusing buttons, and Qt would not choose between them itself.
  box.setEscapeButton(QMessageBox::No);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return mrYes;
    case QMessageBox::YesToAll:
      return mrYesToAll;
    case QMessageBox::NoToAll:
      return mrNoToAll;
    default:
      return mrNo;
  }
}

void InformationDialog(const std::string& text, const std::string& details) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), FromLocal(text),
                  QMessageBox::Ok, Owner());
  box.setTextFormat(Qt::PlainText);
  if (!details.empty()) box.setDetailedText(FromLocal(details));
  box.exec();
}

// Returns the chosen folder in the file system's encoding, or nullopt when the user cancels.
// Unlike DefaultOutputFolder, it appends no final separator.
std::optional<std::string> BrowseForFolder(const std::string& title,
                                           const std::string& initialSelection) {
  const QString start =
      initialSelection.empty() ? QDir::homePath() : QFile::decodeName(initialSelection.c_str());
  QFileDialog dialog(Owner(), FromLocal(title), start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(QDir::toNativeSeparators(dialog.selectedFiles().first())).toStdString();
}

std::string DefaultOutputFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Qt may name a documents folder that does not exist, so the home folder stands in.
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  std::string bytes = QFile::encodeName(folder).toStdString();
  // Ends the result in exactly one added separator at most: "/data/docs" becomes "/data/docs/",
  // while "/" stays as it is.
  if (bytes.empty() || bytes.back() != '/') bytes += '/';
  return bytes;
}

}  // namespace skarvel
