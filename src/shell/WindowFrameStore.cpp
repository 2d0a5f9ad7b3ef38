#include "shell/WindowFrameStore.h"

#include "platform/Defaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>
#include <QWidget>
#include <optional>

namespace {

const char *const restoredFrameProperty = "tarselRestoredFrame";

std::optional<double> number(const QVariantMap &entry, const QString &key)
{
    const QVariant value = entry.value(key);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

void centre(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

WindowFrameStore &WindowFrameStore::shared()
{
    static WindowFrameStore *store = new WindowFrameStore;
    return *store;
}

void WindowFrameStore::save(QWidget *window, const QString &autosaveName)
{
    if (!window || autosaveName.isEmpty())
        return;
    const QRect frame = window->frameGeometry();
    const bool zoomed = window->isMaximized();
    m_queue.async([autosaveName, frame, zoomed] {
        Defaults &defaults = Defaults::standard();
        QVariantMap states = defaults.map(windowStateKey).value_or(QVariantMap());
        states.insert(autosaveName, QVariantMap{{QStringLiteral("x"), double(frame.x())},
                                                {QStringLiteral("y"), double(frame.y())},
                                                {QStringLiteral("width"), double(frame.width())},
                                                {QStringLiteral("height"), double(frame.height())},
                                                {QStringLiteral("isZoomed"), zoomed}});
        defaults.setValue(windowStateKey, states);
        defaults.sync();
    });
}

void WindowFrameStore::restore(QWidget *window, const QString &autosaveName)
{
    if (!window || autosaveName.isEmpty())
        return;
    flush(); // a save still queued must be seen
    const std::optional<QVariantMap> states = Defaults::standard().map(windowStateKey);
    if (!states || !states->contains(autosaveName)
        || states->value(autosaveName).typeId() != QMetaType::QVariantMap) {
        centre(window);
        return;
    }
    const QVariantMap entry = states->value(autosaveName).toMap();
    const auto x = number(entry, QStringLiteral("x"));
    const auto y = number(entry, QStringLiteral("y"));
    const auto width = number(entry, QStringLiteral("width"));
    const auto height = number(entry, QStringLiteral("height"));
    if (!x || !y || !width || !height)
        return;
    const QRect frame(qRound(*x), qRound(*y), qRound(*width), qRound(*height));
    if (!isFrameOnScreen(frame, screenAreas())) {
        centre(window);
        return;
    }
    // The stored frame includes the title bar; place the outer frame there.
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const int extraWidth = outer.width() - inner.width();
    const int extraHeight = outer.height() - inner.height();
    window->resize(frame.width() - extraWidth, frame.height() - extraHeight);
    window->move(frame.topLeft());
    window->setProperty(restoredFrameProperty, frame);
}

void WindowFrameStore::fitRestoredFrame(QWidget *window)
{
    const QVariant wanted = window->property(restoredFrameProperty);
    if (!wanted.isValid())
        return;
    window->setProperty(restoredFrameProperty, QVariant());
    const QRect frame = wanted.toRect();
    const QRect outer = window->frameGeometry();
    if (outer.size() != frame.size())
        window->resize(window->size() + (frame.size() - outer.size()));
    window->move(frame.topLeft());
}

void WindowFrameStore::flush()
{
    m_queue.sync([] {});
}

bool WindowFrameStore::isFrameOnScreen(const QRect &frame, const QList<QRect> &screens)
{
    const qint64 area = qint64(frame.width()) * frame.height();
    if (area <= 0)
        return false;
    for (const QRect &screen : screens) {
        const QRect overlap = screen.intersected(frame);
        if (overlap.isEmpty())
            continue;
        if (2 * qint64(overlap.width()) * overlap.height() >= area)
            return true;
    }
    return false;
}

QList<QRect> WindowFrameStore::screenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}
