// Helpers for window tests, and the test program's start: a QApplication on Qt's offscreen
// platform.
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <memory>

namespace skarvel::test {

void OnNextModal(std::function<void(QWidget* dialog)> action) {
  auto* timer = new QTimer(qApp);
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, action = std::move(action)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog && dialog->isVisible()) {
      timer->deleteLater();
      timer->stop();
      action(dialog);
    } else if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

QWidget* TopLevel(const QString& caption) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == caption) return w;
  return nullptr;
}

}  // namespace skarvel::test

int main(int argc, char** argv) {
  // Offscreen unless the caller asked for a real display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
