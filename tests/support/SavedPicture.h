#pragma once

#include "support/TextInkRecorder.h"

#include <QColor>
#include <QDir>
#include <QGraphicsEffect>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdlib>

// A picture of a window saved for people to look at, read back so that the
// test judges it too: the image as saved, and every text a rendering of the
// same window draws, with its ink and its place in the picture.
class SavedPicture
{
public:
    SavedPicture(QWidget *window, const QString &folder, const QString &name)
        : m_window(window)
    {
        QDir().mkpath(folder);
        const QPixmap grabbed = window->grab();
        m_image = grabbed.toImage();
        m_path = folder + QStringLiteral("/") + name + QStringLiteral(".png");
        m_saved = grabbed.save(m_path);
        // A widget drawn through a graphics effect (a shadow) paints into a
        // pixmap of the effect's, where no text can be read: the texts are
        // read with the effects off, the picture keeps them.
        QList<QGraphicsEffect *> effects;
        for (QWidget *child : window->findChildren<QWidget *>()) {
            if (QGraphicsEffect *effect = child->graphicsEffect(); effect && effect->isEnabled()) {
                effect->setEnabled(false);
                effects.append(effect);
            }
        }
        TextInkRecorder recorder(window->size());
        window->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
        m_texts = recorder.texts();
        for (QGraphicsEffect *effect : effects)
            effect->setEnabled(true);
    }

    bool saved() const { return m_saved; }
    const QString &path() const { return m_path; }
    const QImage &image() const { return m_image; }
    const QList<TextInkRecorder::Text> &texts() const { return m_texts; }

    // Where a widget shown in the window lies in the picture.
    QRect rectOf(const QWidget *widget) const
    {
        return QRect(widget->mapTo(m_window, QPoint(0, 0)), widget->size());
    }

    // The colour of the picture at a point of a widget shown in it.
    QColor colorAt(const QWidget *widget, QPoint point) const
    {
        const QPoint at = widget->mapTo(m_window, point) * m_image.devicePixelRatio();
        return m_image.valid(at) ? m_image.pixelColor(at) : QColor();
    }

    // The texts drawn whose middle lies inside `area` (the whole picture
    // when none is given), in the order they were drawn.
    QStringList textsIn(const QRect &area = QRect()) const
    {
        QStringList found;
        for (const TextInkRecorder::Text &text : m_texts) {
            if (area.isNull() || area.contains(text.rect.center().toPoint()))
                found.append(text.text);
        }
        return found;
    }

    // The texts drawn inside a widget shown in the picture.
    QStringList textsOn(const QWidget *widget) const { return textsIn(rectOf(widget)); }

    // The ink of the first text drawn that reads exactly `text`, with its
    // middle inside `area` when one is given (no colour when none is drawn).
    QColor inkOf(const QString &text, const QRect &area = QRect()) const
    {
        for (const TextInkRecorder::Text &drawn : m_texts) {
            if (drawn.text == text && (area.isNull() || area.contains(drawn.rect.center().toPoint())))
                return drawn.ink;
        }
        return QColor();
    }

    // Whether two colours are the same to the eye, allowing for the rounding
    // of blending and antialiasing.
    static bool near(const QColor &a, const QColor &b, int tolerance = 6)
    {
        return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance
            && std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
    }

private:
    QWidget *m_window;
    QImage m_image;
    QString m_path;
    bool m_saved = false;
    QList<TextInkRecorder::Text> m_texts;
};
