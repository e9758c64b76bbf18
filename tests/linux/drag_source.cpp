// A drag source for the window tests on X: a small window that, when pressed, drags the files
// named on its command line the way a file manager does (text/uri-list, copy or move offered,
// copy preferred), or with --text a text the way a browser drags a selection (text/plain only,
// which Qt offers as UTF8_STRING, text/plain;charset=utf-8 and text/plain) and then also holds
// that text on the clipboard. It prints the action the drop target chose and, as a file manager,
// stays open (it must still answer the target's requests for the data after the drop).
// Usage: drag_source [--at X,Y] FILE...  |  drag_source [--at X,Y] --text TEXT
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class TSource : public QWidget {
 public:
  TSource(QList<QUrl> urls, QString text) : Urls(std::move(urls)), Text(std::move(text)) {
    setWindowTitle("Skarvel drag source");
    setFixedSize(160, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || Dragging) return;
    Dragging = true;
    auto* data = new QMimeData;  // owned by the drag
    if (Urls.isEmpty())
      data->setText(Text);
    else
      data->setUrls(Urls);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    const char* name = action == Qt::CopyAction   ? "copy"
                       : action == Qt::MoveAction ? "move"
                       : action == Qt::LinkAction ? "link"
                                                  : "ignore";
    std::printf("action: %s\n", name);
    std::fflush(stdout);
  }

 private:
  QList<QUrl> Urls;
  QString Text;
  bool Dragging = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QPoint at(0, 0);
  if (args.size() >= 2 && args.front() == "--at") {
    const QStringList xy = args.at(1).split(',');
    if (xy.size() == 2) at = QPoint(xy[0].toInt(), xy[1].toInt());
    args = args.mid(2);
  }
  const bool text = args.size() == 2 && args.front() == "--text";
  if (args.isEmpty() || (args.front() == "--text" && !text)) {
    std::fprintf(stderr, "usage: drag_source [--at X,Y] FILE... | --text TEXT\n");
    return 2;
  }
  QList<QUrl> urls;
  if (text)
    QGuiApplication::clipboard()->setText(args.at(1));
  else
    for (const QString& file : args)
      urls.append(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
  TSource source(urls, text ? args.at(1) : QString());
  source.move(at);
  source.show();
  return app.exec();
}
