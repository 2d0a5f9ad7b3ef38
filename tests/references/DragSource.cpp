// A small program that starts a real drag when the mouse is pressed in its
// window, for the drag and drop tests under X (xdotool moves the pointer but
// cannot carry data). Usage:
//   reference_drag_source X Y [--url URL]... [--text TEXT] [--data MIME FILE]...
// It places its 200x150 window at X,Y, prints "ready" once the window is
// exposed, "dragging" when the drag starts and "done" when it ends; it runs
// until it is terminated, since the target reads the data after the drop.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdio>

namespace {
class DragSourceWindow : public QLabel
{
public:
    explicit DragSourceWindow(QMimeData *prototype)
        : QLabel(QStringLiteral("drag me"))
        , m_prototype(prototype)
    {
        setAlignment(Qt::AlignCenter);
        setWindowFlag(Qt::X11BypassWindowManagerHint);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *mime = new QMimeData;
        for (const QString &format : m_prototype->formats())
            mime->setData(format, m_prototype->data(format));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        std::printf("dragging\n");
        std::fflush(stdout);
        drag->exec(Qt::CopyAction | Qt::LinkAction);
        // The drop target asks for the data after the drag has ended here,
        // so the program keeps serving it until it is told to end.
        std::printf("done\n");
        std::fflush(stdout);
    }
    void showEvent(QShowEvent *) override
    {
        // Ready once the X server shows the window, so that a press there
        // reaches it.
        auto *exposed = new QTimer(this);
        connect(exposed, &QTimer::timeout, this, [this, exposed] {
            if (!windowHandle() || !windowHandle()->isExposed())
                return;
            exposed->stop();
            exposed->deleteLater();
            std::printf("ready\n");
            std::fflush(stdout);
        });
        exposed->start(10);
    }

private:
    QMimeData *m_prototype;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    auto *prototype = new QMimeData;
    QList<QUrl> urls;
    for (int i = 3; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--url") && i + 1 < args.size()) {
            urls.append(QUrl(args[++i]));
        } else if (args[i] == QLatin1String("--text") && i + 1 < args.size()) {
            prototype->setText(args[++i]);
        } else if (args[i] == QLatin1String("--data") && i + 2 < args.size()) {
            const QString format = args[++i];
            QFile file(args[++i]);
            if (!file.open(QIODevice::ReadOnly))
                return 3;
            prototype->setData(format, file.readAll());
        }
    }
    if (!urls.isEmpty())
        prototype->setUrls(urls);
    DragSourceWindow window(prototype);
    window.setGeometry(args[1].toInt(), args[2].toInt(), 200, 150);
    window.show();
    return app.exec();
}
