// The window on Linux, with Qt 6 Widgets.
#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace skarvel {

namespace {

std::string Title;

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

// Runs an event handler: an error it raises goes to the error box, and the program goes on.
template <class F, class... A>
void Guarded(const F& handler, const A&... arguments) {
  try {
    if (handler) handler(arguments...);
  } catch (const std::exception& error) {
    ShowErrorBox(error);
  }
}

QWidget* TheWindow = nullptr;            // while it exists
QApplication* OwnApplication = nullptr;  // when TWindowing started Qt itself

}  // namespace

struct TWindow::TImpl : QWidget {
  TWindow& Window;
  TWindowLook Look;
  QLabel Hint{this}, FolderCaption{this};
  QLineEdit Folder{this};
  QToolButton Button{this};
  bool Accepting = false;
  QEventLoop* Loop = nullptr;  // while Run runs
  // The folder box's text as set, and as shown: bytes that are no text in the locale (a folder
  // named caf\xE9) are shown as the desktop shows them and given back unchanged while the text
  // shown stays as it was.
  std::string Bytes;
  QString ShownText;

  TImpl(TWindow& window, const TWindowLook& look) : Window(window), Look(look) {}

  // Only drags that carry files and allow a copy are taken; the files are never moved.
  void AcceptAsCopy(QDropEvent* event) {
    if (Accepting && (event->possibleActions() & Qt::CopyAction) && event->mimeData() &&
        event->mimeData()->hasUrls()) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
  void dragEnterEvent(QDragEnterEvent* event) override { AcceptAsCopy(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { AcceptAsCopy(event); }
  // The paths are read here, from the drop itself: some drag sources offer the URLs at drag-enter
  // and deliver them only with the drop.
  void dropEvent(QDropEvent* event) override {
    const std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (!Accepting || paths.empty() || !(event->possibleActions() & Qt::CopyAction)) {
      event->ignore();
      return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Guarded(Window.OnDrop, paths);
  }
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (Loop) Loop->quit();
  }

  // The stored layout scaled by one factor: the screen's, or more where a control's content
  // needs more room than its stored place gives it.
  void LayOut() {
    const std::pair<QWidget*, const TControlLook*> controls[] = {
        {&Hint, &Look.Hint},
        {&FolderCaption, &Look.FolderCaption},
        {&Folder, &Look.Folder},
        {&Button, &Look.Button}};
    double scale = logicalDpiX() / 96.0;
    for (const auto& [widget, look] : controls) {
      QSize need = widget->sizeHint();
      if (widget == &Folder) need = {0, Folder.minimumSizeHint().height()};
      if (widget == &Button) need = Button.iconSize() + QSize(4, 4);
      scale = std::max(
          {scale, double(need.width()) / look->Width, double(need.height()) / look->Height});
    }
    const auto scaled = [scale](int v) { return int(std::lround(v * scale)); };
    for (const auto& [widget, look] : controls)
      widget->setGeometry(scaled(look->Left), scaled(look->Top), scaled(look->Width),
                          scaled(look->Height));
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
  QMessageBox box(QMessageBox::Critical, FromLocal(Title), FromLocal(ErrorBoxText(error.what())),
                  QMessageBox::Ok, TheWindow && TheWindow->isVisible() ? TheWindow : nullptr);
  box.exec();
}

TWindow::TWindow(const TWindowLook& look) : Impl(std::make_unique<TImpl>(*this, look)) {
  TImpl& w = *Impl;
  w.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
  w.setFont(FormFont());
  w.setBackgroundRole(QPalette::Window);
  w.setAutoFillBackground(true);
  const auto name = [](QWidget& widget, const TControlLook& look) {
    widget.setObjectName(QString::fromStdString(look.Name));
  };
  name(w.Hint, look.Hint);
  name(w.FolderCaption, look.FolderCaption);
  name(w.Folder, look.Folder);
  name(w.Button, look.Button);
  for (QLabel* label : {&w.Hint, &w.FolderCaption})
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  w.Hint.setText(FromLocal(look.Hint.Text));
  QPalette red = w.Hint.palette();
  red.setColor(QPalette::WindowText, Qt::red);
  w.Hint.setPalette(red);
  w.FolderCaption.setText(FromLocal(look.FolderCaption.Text));
  // No drop target of its own, as a Windows edit control: a drag over the box belongs to the
  // window. A QLineEdit otherwise takes any drag that offers text/plain, which file managers and
  // Qt drag sources add to their file URLs, and pastes the URLs into the box.
  w.Folder.setAcceptDrops(false);
  w.Button.setFocusPolicy(Qt::NoFocus);
  w.Button.setToolButtonStyle(Qt::ToolButtonIconOnly);
  QImage image(look.Glyph.Width, look.Glyph.Height, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, 0xFF000000u | look.Glyph.Pixels[std::size_t(y * image.width() + x)]);
  w.Button.setIcon(QIcon(QPixmap::fromImage(image)));
  w.Button.setIconSize(image.size());
  QObject::connect(&w.Button, &QToolButton::clicked, [this] { Guarded(OnButtonClick); });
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

void TWindow::AcceptDrops(bool accept) {
  Impl->Accepting = accept;
  Impl->setAcceptDrops(accept);
}

void TWindow::Show() {
  TImpl& w = *Impl;
  w.LayOut();
  QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    w.move(area.x() + (area.width() - w.width()) / 2, area.y() + (area.height() - w.height()) / 2);
  }
  w.show();
  w.raise();
  w.activateWindow();
}

void TWindow::Run() {
  QEventLoop loop;
  Impl->Loop = &loop;
  Show();
  if (Impl->isVisible()) loop.exec();
  Impl->Loop = nullptr;
}

}  // namespace skarvel
