#include "tasks/TasksPageWarmup.h"

#include "tasks/TasksView.h"

#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// About the part of the main window a page has at its default size.
constexpr QSize pageSize(780, 640);

} // namespace

TasksPageWarmup::TasksPageWarmup(QObject *parent)
    : QObject(parent)
{
}

TasksPageWarmup::~TasksPageWarmup()
{
    delete m_page;
}

void TasksPageWarmup::start()
{
    if (m_step != Step::idle)
        return;
    m_step = Step::make;
    QTimer::singleShot(0, this, &TasksPageWarmup::runStep);
}

void TasksPageWarmup::runStep()
{
    switch (m_step) {
    case Step::idle:
    case Step::done:
        return;
    case Step::make:
        // Never shown: a page loads its tasks when it is shown, so this one
        // asks halvornd for nothing.
        m_page = new TasksView;
        m_page->setAttribute(Qt::WA_DontShowOnScreen);
        m_page->resize(pageSize);
        m_step = Step::layOut;
        break;
    case Step::layOut:
        if (m_page) {
            m_page->ensurePolished();
            for (QWidget *child : m_page->findChildren<QWidget *>())
                child->ensurePolished();
            if (QLayout *layout = m_page->layout())
                layout->activate();
        }
        m_step = Step::draw;
        break;
    case Step::draw:
        if (m_page) {
            const QScreen *screen = QGuiApplication::primaryScreen();
            const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
            // Opaque, as a window's backing store: text is drawn with the
            // glyphs a window uses.
            QImage image(pageSize * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(m_page->palette().color(QPalette::Window));
            QPainter painter(&image);
            m_page->render(&painter);
        }
        m_step = Step::letGo;
        break;
    case Step::letGo:
        delete m_page;
        m_step = Step::done;
        return;
    }
    QTimer::singleShot(0, this, &TasksPageWarmup::runStep);
}

#include "moc_TasksPageWarmup.cpp"
