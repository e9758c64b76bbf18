// Helpers for window tests: answering the next modal dialog, finding a window; with the shared
// helpers of test_files.h.
#pragma once

#include <QApplication>
#include <QWidget>

#include <functional>

#include "test_files.h"

namespace skarvel::test {

// Runs action on the next modal dialog as soon as it is open (polled, so that it also finds
// dialogs opened inside other event handlers). Gives up silently after a few seconds; the test
// then fails on the dialog's answer.
void OnNextModal(std::function<void(QWidget* dialog)> action);

// The visible top-level window with that caption, or null.
QWidget* TopLevel(const QString& caption);

}  // namespace skarvel::test
