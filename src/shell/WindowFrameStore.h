#pragma once

#include "base/SerialQueue.h"

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// Keeps each standard window's outer frame in the defaults under
// "HalvornWindowStates" (autosave name -> {x, y, width, height, isZoomed})
// and puts it back when the window is built again. Frames are read on the
// main thread; the read-modify-write of the stored dictionary runs on one
// serial worker, so saves of different windows never drop each other's entry.
class WindowFrameStore
{
public:
    static inline const QString windowStateKey = QStringLiteral("HalvornWindowStates");

    static WindowFrameStore &shared();

    // Saves the window's frame under its autosave name (its objectName);
    // nothing for a window without one.
    void save(QWidget *window, const QString &autosaveName);
    // Restores the saved frame when it is at least half on one screen;
    // otherwise centres the window. An entry lacking a number leaves the
    // window where it is.
    void restore(QWidget *window, const QString &autosaveName);
    // After the window was shown: makes the outer frame match the restored
    // one, now that the frame's margins are known.
    void fitRestoredFrame(QWidget *window);
    // Waits until every queued save has been written.
    void flush();

    // True when at least half of the rectangle's area lies on one of the
    // screen areas (parts on several screens are not added up).
    static bool isFrameOnScreen(const QRect &frame, const QList<QRect> &screens);
    // The available areas of the attached screens.
    static QList<QRect> screenAreas();

private:
    SerialQueue m_queue;
};
