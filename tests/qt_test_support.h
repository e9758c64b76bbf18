// Helpers for window tests: answering the next modal dialog and temporary folders.
#pragma once

#include <QApplication>
#include <QWidget>

#include <functional>
#include <string>

namespace skarvel::test {

// Runs action on the next modal dialog as soon as it is open (polled, so that it also finds
// dialogs opened inside other event handlers). Gives up silently after a few seconds; the test
// then fails on the dialog's answer.
void OnNextModal(std::function<void(QWidget* dialog)> action);

// The visible top-level window with that caption, or null.
QWidget* TopLevel(const QString& caption);

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  const std::string& Path() const { return Folder; }  // with a final "/"

 private:
  std::string Folder;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace skarvel::test
