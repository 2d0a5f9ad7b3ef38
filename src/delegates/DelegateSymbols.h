#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QWidget;

// The glyphs of the delegates screen. A symbol the kit cannot draw is
// replaced by the nearest one it can (a plain folder for a folder in a
// circle), so no icon of the screen is left blank.
class DelegateSymbols
{
public:
    static QString resolve(const QString &symbol);
    static QPixmap pixmap(const QString &symbol, const QColor &color, int size, const QWidget *widget);
};
