// The modal dialogs on Linux: QMessageBox for the question and the message, QFileDialog for
// folders.
#include "platform/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/forms.h"

namespace skarvel {

namespace {

QWidget* Owner() {
  QWidget* active = QApplication::activeWindow();
  if (active) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow() && !qobject_cast<QMessageBox*>(w)) return w;
  return nullptr;
}

QString FromLocal(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

}  // namespace

bool ConfirmDialog(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), FromLocal(text),
                  QMessageBox::Yes | QMessageBox::No, Owner());
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void InformationDialog(const std::string& text) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), FromLocal(text),
                  QMessageBox::Ok, Owner());
  box.exec();
}

std::optional<std::string> BrowseForFolder(const std::string& title, const std::wstring&,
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

}  // namespace skarvel
