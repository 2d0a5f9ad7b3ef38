/*
 * Records window geometry in the stored defaults and puts it back fitted to the screens attached
 * now. The save path reads the widget at once and leaves the stored map to a queued job; the
 * restore path drains that queue, reads the entry and either centres the window or fits the saved
 * rectangle. A separate timer-driven pass corrects the position after showing, when the frame
 * margins have become known. The rectangle helpers touch no window and are shared by both passes.
 */
#include "shell/WindowFrameStore.h"

#include "platform/Defaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Accepts only the listed number types. A missing key yields an invalid variant and ends in the
// default case, as does text such as "12", so neither turns into a 0 coordinate.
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

// Centres by the outer frame, since move() also positions the frame's corner, not the content's.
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
    // Never deleted, so the queue is not torn down among the static destructors at exit.
    static WindowFrameStore *store = new WindowFrameStore;
    return *store;
}

void WindowFrameStore::save(QWidget *window, const QString &autosaveName)
{
    if (!window || autosaveName.isEmpty())
        return;
    // A zoomed window keeps the frame it returns to when unzoomed.
    const bool zoomed = window->isMaximized();
    const QRect frame = (zoomed || window->isFullScreen()) && window->normalGeometry().isValid()
                            ? window->normalGeometry()
                            : window->geometry();
    // The job captures copies, not the widget, which may be gone by the time it runs.
    m_queue.async([autosaveName, frame, zoomed] {
        Defaults &defaults = Defaults::standard();
        // The map is read inside the job, not before it: two saves queued together would otherwise
        // start from the same old map.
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
    // An entry of another type than a map counts as absent, and the window is centred.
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
    const QList<QRect> screens = screenAreas();
    if (!isFrameOnScreen(frame, screens)) {
        centre(window);
        return;
    }
    // Wholly on the screen that holds most of it, and never smaller than
    // the window allows.
    QRect area;
    // Starting below zero lets even a screen without overlap be chosen over none; on a tie the
    // earlier screen stays.
    qint64 best = -1;
    for (const QRect &screen : screens) {
        const QRect overlap = screen.intersected(frame);
        const qint64 size = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (size > best) {
            best = size;
            area = screen;
        }
    }
    QRect fitted = fitInto(frame, area);
    // The window's own limits are applied after the fit and win over it; where they conflict, the
    // maximum wins over the minimum.
    fitted.setSize(fitted.size().expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
    window->setGeometry(fitted);
}

// Shrinks first, so the moves that follow can satisfy both edges of an axis. With an area 1920
// wide from 0, a frame at x 1500 and 1000 wide ends at 2499; its right edge moves to 1919 and its
// left edge to 920.
QRect WindowFrameStore::fitInto(const QRect &frame, const QRect &area)
{
    QRect fitted = frame;
    fitted.setWidth(std::min(frame.width(), area.width()));
    fitted.setHeight(std::min(frame.height(), area.height()));
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    return fitted;
}

void WindowFrameStore::keepOnScreen(QWidget *window)
{
    // The frame arrives a moment after the window is mapped, with no event
    // of its own: look for it for up to two seconds.
    auto *timer = new QTimer(window);
    // Shared because the connected lambda is copied, while the count must last from tick to tick.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer, tries] {
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        const bool framed = frame != inner;
        // 40 ticks of 50 ms make the two seconds: the first 39 unframed ticks return here, the
        // 40th falls through and ends the timer.
        if (!framed && ++*tries < 40)
            return;
        // Deferred, since this runs inside the timer's own signal.
        timer->deleteLater();
        if (!framed || !window->isVisible() || window->isMaximized() || window->isFullScreen())
            return;
        // The centre may lie on no screen, hence the fallback to the window's own.
        const QScreen *screen = QGuiApplication::screenAt(frame.center());
        if (!screen)
            screen = window->screen();
        if (!screen)
            return;
        // Some window managers place the frame where Qt believes the window's
        // own area starts, so the frame may lie where Qt says or one margin
        // further right and down: fit the box that holds both.
        const QRect both = frame.united(QRect(inner.topLeft(), frame.size()));
        const QRect fitted = fitInto(both, screen->availableGeometry());
        if (fitted == both)
            return;
        // The content gives up exactly what the box lost: a box 765 high fitted into 745 takes 20
        // from the content height, and the margins keep their size.
        window->resize(inner.size() - (both.size() - fitted.size()));
        window->move(fitted.topLeft()); // the frame's position
    });
    timer->start(50);
}

void WindowFrameStore::flush()
{
    // Jobs run in order, so an empty synchronous one returns only after those queued before it.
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
        // Doubling the overlap avoids a rounded half: 500x700 of a 1000x700 frame gives 700000
        // against 700000 and passes. The 64-bit products cannot overflow.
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
