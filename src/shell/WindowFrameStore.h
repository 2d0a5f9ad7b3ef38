#pragma once

#include "base/SerialQueue.h"

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// Keeps each standard window's frame in the defaults under
// "HalvornWindowStates" (autosave name -> {x, y, width, height, isZoomed})
// and puts it back when the window is built again. The frame kept is the
// window's own area without the window manager's title bar and borders:
// those margins are not known before the window manager has framed the
// window, so a frame saved with them and restored without them would grow
// the window by a title bar on every launch. Frames are read on the main
// thread; the read-modify-write of the stored dictionary runs on one serial
// worker, so saves of different windows never drop each other's entry.
class WindowFrameStore
{
public:
    static inline const QString windowStateKey = QStringLiteral("HalvornWindowStates");

    static WindowFrameStore &shared();

    // Saves the window's frame under its autosave name (its objectName);
    // nothing for a window without one.
    void save(QWidget *window, const QString &autosaveName);
    // Restores the saved frame when it is at least half on one screen,
    // shrunk and moved as needed to lie wholly on that screen; otherwise
    // centres the window. An entry lacking a number leaves the window where
    // it is.
    void restore(QWidget *window, const QString &autosaveName);
    // Once the window manager has framed the shown window (its margins are
    // known), shrinks and moves it so the whole frame, title bar included,
    // lies on its screen. Without a frame nothing changes.
    void keepOnScreen(QWidget *window);
    // Waits until every queued save has been written.
    void flush();

    // True when at least half of the rectangle's area lies on one of the
    // screen areas (parts on several screens are not added up).
    static bool isFrameOnScreen(const QRect &frame, const QList<QRect> &screens);
    // The available areas of the attached screens.
    static QList<QRect> screenAreas();
    // The frame moved and, if larger, shrunk to lie within the area.
    static QRect fitInto(const QRect &frame, const QRect &area);

private:
    SerialQueue m_queue;
};
