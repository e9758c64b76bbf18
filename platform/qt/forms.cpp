// The window toolkit on Linux, with Qt 6 Widgets.
#include "platform/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace skarvel {

TApplication Application;

namespace {

QString FromLocal(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}
std::string ToLocal(const QString& text) { return text.toLocal8Bit().toStdString(); }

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

TShiftState ShiftOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons) {
  TShiftState shift = 0;
  if (keys & Qt::ShiftModifier) shift |= ssShift;
  if (keys & Qt::AltModifier) shift |= ssAlt;
  if (keys & Qt::ControlModifier) shift |= ssCtrl;
  if (buttons & Qt::LeftButton) shift |= ssLeft;
  if (buttons & Qt::RightButton) shift |= ssRight;
  if (buttons & Qt::MiddleButton) shift |= ssMiddle;
  return shift;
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

class TFormWidget : public QWidget {
 public:
  TForm* Form = nullptr;
  TDropFileTarget* DropTarget = nullptr;
  std::function<void()> Closed;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override { AcceptAsCopy(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { AcceptAsCopy(event); }

  // The paths are read here, from the drop itself: some drag sources offer the URLs at drag-enter
  // and deliver them only with the drop.
  void dropEvent(QDropEvent* event) override {
    std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (!DropTarget || paths.empty() || !(event->possibleActions() & Qt::CopyAction)) {
      event->ignore();
      return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QPoint at = event->position().toPoint();
    try {
      DropTarget->Deliver(std::move(paths), ShiftOf(event->modifiers(), event->buttons()),
                          TPoint{at.x(), at.y()});
    } catch (const std::exception& error) {
      Application.ShowException(error);
    }
  }

  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (Closed) Closed();
  }

 private:
  // Only drags that carry files and allow a copy are taken; the files are never moved.
  void AcceptAsCopy(QDropEvent* event) {
    if (DropTarget && (event->possibleActions() & Qt::CopyAction) && event->mimeData() &&
        event->mimeData()->hasUrls()) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
};

}  // namespace

struct TForm::TImpl {
  TFormWidget Widget;
  void ApplyLayout() { Widget.Form->ApplyLayout(); }
};

struct TControl::TImpl {
  QWidget* Widget = nullptr;  // owned: deleting a child also takes it out of its parent
  TForm::TImpl* Form = nullptr;
  // An edit box's text as set, and as shown: bytes that are no text in the locale (a folder
  // named caf\xE9) are shown as the desktop shows them and given back unchanged while the text
  // shown stays as it was.
  std::string Bytes;
  QString Shown;
  ~TImpl() { delete Widget; }
  // The smallest size that shows the whole content; 0 in a dimension that need not grow.
  QSize Needed() const {
    if (auto* label = qobject_cast<QLabel*>(Widget)) return label->sizeHint();
    if (auto* edit = qobject_cast<QLineEdit*>(Widget)) return {0, edit->minimumSizeHint().height()};
    if (auto* button = qobject_cast<QToolButton*>(Widget)) return button->iconSize() + QSize(4, 4);
    return {0, 0};
  }
};

double TForm::ScreenScale() const { return Native->Widget.logicalDpiX() / 96.0; }

TBounds TForm::NeededSize(TControl& control) const {
  const QSize need = control.Impl().Needed();
  return {0, 0, need.width(), need.height()};
}

void TForm::PlaceControl(TControl& control, const TBounds& r) {
  control.Impl().Widget->setGeometry(r.Left, r.Top, r.Width, r.Height);
}

void TForm::SetClientPixels(int width, int height) { Native->Widget.setFixedSize(width, height); }

TBounds TForm::WorkArea() const {
  const QWidget& w = Native->Widget;
  QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  if (!screen) return Frame();
  const QRect area = screen->availableGeometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

TBounds TForm::Frame() const {
  const QWidget& w = Native->Widget;
  return {w.x(), w.y(), w.width(), w.height()};
}

void TForm::MoveFrame(int left, int top) { Native->Widget.move(left, top); }

TForm::TForm() : Native(std::make_unique<TImpl>()) {
  TFormWidget& w = Native->Widget;
  w.Form = this;
  w.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
  w.setFont(FormFont());
  w.setBackgroundRole(QPalette::Window);
  w.setAutoFillBackground(true);
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
  Native->Widget.setWindowTitle(FromLocal(caption));
}
std::string TForm::GetCaption() const { return ToLocal(Native->Widget.windowTitle()); }

void TForm::Show() {
  QWidget& w = Native->Widget;
  PlaceOnScreen();
  w.show();
  w.raise();
  w.activateWindow();
}

void TForm::Close() { Native->Widget.close(); }
bool TForm::Visible() const { return Native->Widget.isVisible(); }

TControl::TImpl* TControl::NewImpl(TForm& owner) {
  auto* impl = new TImpl;
  impl->Form = &owner.Impl();
  return impl;
}

void TControl::TImplDeleter::operator()(TImpl* impl) const { delete impl; }

namespace {
template <class W>
W* Attach(TControl::TImpl& impl, TForm::TImpl& form, const std::string& name) {
  auto* widget = new W(&form.Widget);
  widget->setObjectName(QString::fromStdString(name));
  impl.Widget = widget;
  return widget;
}
}  // namespace

TLabel::TLabel(TForm& owner, std::string name) : TControl(owner, std::move(name)) {
  auto* label = Attach<QLabel>(*Native, owner.Impl(), GetName());
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const std::string& caption) {
  static_cast<QLabel*>(Native->Widget)->setText(FromLocal(caption));
  Native->Form->ApplyLayout();
}
std::string TLabel::GetCaption() const {
  return ToLocal(static_cast<QLabel*>(Native->Widget)->text());
}

void TLabel::SetFontColor(TColor color) {
  QPalette palette = Native->Widget->palette();
  QColor qt = color == clWindowText
                  ? QGuiApplication::palette().color(QPalette::WindowText)
                  : QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
  palette.setColor(QPalette::WindowText, qt);
  Native->Widget->setPalette(palette);
}

TEdit::TEdit(TForm& owner, std::string name) : TControl(owner, std::move(name)) {
  // No drop target of its own, as a Windows edit control: a drag over the box belongs to the form.
  // A QLineEdit otherwise takes any drag that offers text/plain, which file managers and Qt drag
  // sources add to their file URLs, and pastes the URLs into the box instead of dropping files.
  Attach<QLineEdit>(*Native, owner.Impl(), GetName())->setAcceptDrops(false);
}
std::string TEdit::GetText() const {
  const QString text = static_cast<QLineEdit*>(Native->Widget)->text();
  return text == Native->Shown ? Native->Bytes : ToLocal(text);
}
void TEdit::SetText(const std::string& text) {
  Native->Bytes = text;
  Native->Shown = FromLocal(text);
  static_cast<QLineEdit*>(Native->Widget)->setText(Native->Shown);
}

TSpeedButton::TSpeedButton(TForm& owner, std::string name) : TControl(owner, std::move(name)) {
  auto* button = Attach<QToolButton>(*Native, owner.Impl(), GetName());
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  QObject::connect(button, &QToolButton::clicked, [this] {
    try {
      if (OnClick) OnClick(this);
    } catch (const std::exception& error) {
      Application.ShowException(error);
    }
  });
}

void TSpeedButton::SetGlyph(const TBitmap& glyph) {
  QImage image(glyph.Width, glyph.Height, QImage::Format_RGB32);
  for (int y = 0; y < glyph.Height; ++y)
    for (int x = 0; x < glyph.Width; ++x)
      image.setPixel(x, y, 0xFF000000u | glyph.Pixels[std::size_t(y * glyph.Width + x)]);
  auto* button = static_cast<QToolButton*>(Native->Widget);
  button->setIcon(QIcon(QPixmap::fromImage(image)));
  button->setIconSize(image.size());
}

void TDropFileTarget::Register(TForm& target) {
  if (Target) Unregister();  // one form at a time, as on Windows
  auto& widget = target.Impl().Widget;
  widget.DropTarget = this;
  widget.setAcceptDrops(true);
  Target = &target;
}

void TDropFileTarget::Unregister() {
  if (!Target) return;
  auto& widget = Target->Impl().Widget;
  widget.setAcceptDrops(false);
  widget.DropTarget = nullptr;
  Target = nullptr;
}

struct TApplication::TImpl {
  std::unique_ptr<QApplication> Own;  // only when Initialize started Qt itself
};

TApplication::TApplication() : Native(std::make_unique<TImpl>()) {}
TApplication::~TApplication() = default;

void TApplication::Initialize(int& argc, char** argv) {
  if (!QApplication::instance()) Native->Own = std::make_unique<QApplication>(argc, argv);
}

void TApplication::SetTitle(const std::string& title) {
  // Not Qt's display name: on Linux that would be appended to every window title.
  Title = title;
}

void TApplication::Run() {
  if (TForm* main = MainForm()) {
    QEventLoop loop;
    main->Impl().Widget.Closed = [&loop] { loop.quit(); };
    main->Show();
    if (main->Visible()) loop.exec();
    main->Impl().Widget.Closed = nullptr;
  }
  DestroyForms();
  Native->Own.reset();
}

void TApplication::ShowException(const std::exception& error) {
  QWidget* owner = MainForm() ? &MainForm()->Impl().Widget : nullptr;
  QMessageBox box(QMessageBox::Critical, FromLocal(Title), FromLocal(ErrorBoxText(error.what())),
                  QMessageBox::Ok, owner && owner->isVisible() ? owner : nullptr);
  box.exec();
}

}  // namespace skarvel
