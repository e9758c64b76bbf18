// Modal dialogs the window shows: the overwrite question, the information message, the folder
// browser.
#pragma once

#include <optional>
#include <string>

namespace skarvel {

// The answers of the confirmation dialog.
enum TModalResult { mrYes, mrNo, mrYesToAll, mrNoToAll };

// Caption "Confirm", question-mark icon, the text, buttons Yes and No, and with offerAll also
// Yes to All and No to All; Yes is the default button (Return answers Yes) and Escape or closing
// the box answers No.
// Win32: a box of our own, since a MessageBox with only Yes and No ignores Escape.
TModalResult ConfirmDialog(const std::string& text, bool offerAll = false);

// Caption "Information", information icon, the text, one OK button. details, when not empty, is
// offered on request (Qt: the box's "Show Details..."). The box stays within the screen however
// long the text: Win32 shows a text too tall for a MessageBox in a scrolling box of our own.
void InformationDialog(const std::string& text, const std::string& details = {});

// The folder browser: modal to the window, with a title text and an initial selection (empty:
// none); only file-system folders can be chosen. Returns the chosen folder's full path as the
// platform gives it, or nothing when the user cancels or the browser fails; cancel is not an
// error. Win32: the shell's browser, rooted at the current drive; Qt: QFileDialog for folders.
std::optional<std::string> BrowseForFolder(const std::string& title,
                                           const std::string& initialSelection);

// The output folder when none is remembered, with its final separator. Win32: the executable's
// folder (a portable program). Qt: the user's documents folder as QStandardPaths gives it (the
// XDG user folders), when it exists, else the home folder: an installed program's folder is
// no place a user can write.
std::string DefaultOutputFolder();

}  // namespace skarvel
