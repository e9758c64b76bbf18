// The window on Linux, with Qt 6 Widgets.
#include "platform/window.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace skarvel {

namespace {

std::string Title;
QWidget* TheWindow = nullptr;            // while it exists
QApplication* OwnApplication = nullptr;  // when TWindowing started Qt itself

QString FromLocal(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

// The local files a drag carries, in the drag source's order; empty when it carries none.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // Paths are bytes: file managers send a name that is not UTF-8 percent-encoded byte by byte
    // (caf%E9.pln), which decoding to text would lose; the encoded path decodes to those bytes.
    if (url.isLocalFile())
      paths.push_back(
          QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
  }
  return paths;
}

// The nearest equivalent of "MS Sans Serif" 8 pt that this system has.
QFont FormFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  QStringList families{"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Liberation Sans",
                       "Arial"};
  families.append(font.families());
  font.setFamilies(families);
  font.setPointSize(8);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace

struct TWindow::TImpl : QWidget {
  TWindow& Window;
  TWindowLook Look;
  QLabel Hint{this}, FolderCaption{this};
  QLineEdit Folder{this};
  QToolButton Button{this};
  QWidget* const Controls[4] = {&Hint, &FolderCaption, &Folder, &Button};  // by TControlIndex
  // The folder box's text as set, and as shown: bytes that are no text in the locale (a folder
  // named caf\xE9) are shown as the desktop shows them and given back unchanged while the text
  // shown stays as it was.
  std::string Bytes;
  QString ShownText;

  TImpl(TWindow& window, const TWindowLook& look) : Window(window), Look(look) {}

  // Only drags that carry files, or else text, and allow a copy are taken; nothing is moved.
  bool Takes(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!acceptDrops() || !(event->possibleActions() & Qt::CopyAction) || !data ||
        !(data->hasUrls() || data->hasText())) {
      event->ignore();
      return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
  }
  void dragEnterEvent(QDragEnterEvent* event) override { Takes(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { Takes(event); }
  // The paths are read here, from the drop itself: some drag sources offer the URLs at drag-enter
  // and deliver them only with the drop.
  void dropEvent(QDropEvent* event) override {
    const QMimeData* data = event->mimeData();
    const std::vector<std::string> paths = LocalFiles(data);
    // A drag with URLs is a drag of files, even when it also offers them as text.
    const std::string text = data && !data->hasUrls() ? data->text().toStdString() : "";
    if (paths.empty() && text.empty()) {
      event->ignore();
    } else if (Takes(event)) {
      if (!paths.empty() && Window.OnDrop) Guarded([&] { Window.OnDrop(paths); });
      if (!text.empty() && Window.OnText) Guarded([&] { Window.OnText(text); });
    }
  }

  // A click on the background or on a label (which passes it on) takes the focus from the
  // folder box, so that Ctrl+V pastes a route; the button keeps its click to itself.
  void mousePressEvent(QMouseEvent* event) override {
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
  }
  // Keys reach the window only while the folder box does not have the focus.
  void keyPressEvent(QKeyEvent* event) override {
    if (!event->matches(QKeySequence::Paste)) return QWidget::keyPressEvent(event);
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    if (!text.empty() && Window.OnText) Guarded([&] { Window.OnText(text); });
  }

  // The stored layout scaled by one factor: the screen's, or more where a control's content
  // needs more room than its stored place gives it.
  void LayOut() {
    double scale = logicalDpiX() / 96.0;
    for (int i = kHint; i <= kButton; ++i) {
      const QSize need = i == kFolder   ? QSize(0, Folder.minimumSizeHint().height())
                         : i == kButton ? Button.iconSize() + QSize(4, 4)
                                        : Controls[i]->sizeHint();
      scale = std::max({scale, double(need.width()) / Look.Controls[i].Width,
                        double(need.height()) / Look.Controls[i].Height});
    }
    const auto scaled = [scale](int v) { return int(std::lround(v * scale)); };
    for (int i = kHint; i <= kButton; ++i) {
      const TControlLook& c = Look.Controls[i];
      Controls[i]->setGeometry(scaled(c.Left), scaled(c.Top), scaled(c.Width), scaled(c.Height));
    }
    setFixedSize(scaled(Look.ClientWidth), scaled(Look.ClientHeight));
  }
};

TWindowing::TWindowing(int& argc, char** argv) {
  if (!QApplication::instance()) OwnApplication = new QApplication(argc, argv);
}

TWindowing::~TWindowing() {
  delete OwnApplication;
  OwnApplication = nullptr;
}

void SetProgramTitle(const std::string& title) {
  // Not Qt's display name: on Linux that would be appended to every window title.
  Title = title;
}

void ShowErrorBox(const std::exception& error) {
  QMessageBox::critical(TheWindow && TheWindow->isVisible() ? TheWindow : nullptr, FromLocal(Title),
                        FromLocal(ErrorBoxText(error.what())));
}

TWindow::TWindow(const TWindowLook& look) : Impl(std::make_unique<TImpl>(*this, look)) {
  TImpl& w = *Impl;
  w.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
  w.setFont(FormFont());
  w.setBackgroundRole(QPalette::Window);
  w.setAutoFillBackground(true);
  for (int i = kHint; i <= kButton; ++i)
    w.Controls[i]->setObjectName(QString::fromStdString(look.Controls[i].Name));
  for (QLabel* label : {&w.Hint, &w.FolderCaption})
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  w.Hint.setText(FromLocal(look.Controls[kHint].Text));
  w.FolderCaption.setText(FromLocal(look.Controls[kFolderCaption].Text));
  QPalette red = w.Hint.palette();
  red.setColor(QPalette::WindowText, Qt::red);
  w.Hint.setPalette(red);
  // No drop target of its own, as a Windows edit control: a drag over the box belongs to the
  // window. A QLineEdit otherwise takes any drag that offers text/plain, which file managers and
  // Qt drag sources add to their file URLs, and pastes the URLs into the box.
  w.Folder.setAcceptDrops(false);
  w.Button.setFocusPolicy(Qt::NoFocus);
  // Tab only: a click on the button must leave the focus where it is.
  w.setFocusPolicy(Qt::TabFocus);
  w.Button.setToolButtonStyle(Qt::ToolButtonIconOnly);
  QImage image(look.Glyph.Width, look.Glyph.Height, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, 0xFF000000u | look.Glyph.Pixels[std::size_t(y * image.width() + x)]);
  w.Button.setIcon(QIcon(QPixmap::fromImage(image)));
  w.Button.setIconSize(image.size());
  QObject::connect(&w.Button, &QToolButton::clicked, [this] {
    if (OnButtonClick) Guarded(OnButtonClick);
  });
  TheWindow = &w;
}

TWindow::~TWindow() {
  if (TheWindow == Impl.get()) TheWindow = nullptr;
}

void TWindow::SetCaption(const std::string& caption) { Impl->setWindowTitle(FromLocal(caption)); }

std::string TWindow::Folder() const {
  const QString text = Impl->Folder.text();
  return text == Impl->ShownText ? Impl->Bytes : text.toLocal8Bit().toStdString();
}

void TWindow::SetFolder(const std::string& text) {
  Impl->Bytes = text;
  Impl->ShownText = FromLocal(text);
  Impl->Folder.setText(Impl->ShownText);
}

void TWindow::AcceptDrops() { Impl->setAcceptDrops(true); }

void TWindow::Show() {
  TImpl& w = *Impl;
  w.LayOut();
  if (QScreen* screen = w.screen()) {
    const QRect area = screen->availableGeometry();
    w.move(area.x() + (area.width() - w.width()) / 2, area.y() + (area.height() - w.height()) / 2);
  }
  w.show();
  w.raise();
  w.activateWindow();
}

void TWindow::Run() {
  // The window is only hidden when closed, the last window, which ends Qt's loop.
  Show();
  QApplication::exec();
}

}  // namespace skarvel
