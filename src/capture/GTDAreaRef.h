#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

// One area the capture forms offer, built from one row of halvornd's area
// list ("config"/"areas" or the "areas" of "config"/"get"). Building never
// fails: a value of another type than expected counts as missing.
struct GTDAreaRef
{
    QString id;
    QString name;
    QString icon;
    int sortOrder = 999;
    QColor color;

    static GTDAreaRef fromJson(const QJsonObject &row);
    // "#FF8800", "ff8800" and " #00FF00 " are read as hexadecimal RGB; a
    // text that does not scan gives black, an empty one the accent colour.
    static QColor colorFromText(const QString &text);
    // The accent colour used for areas without a colour of their own.
    static QColor accentColor();
    // Stable sort by sortOrder, smallest first; equal orders keep their
    // places.
    static QList<GTDAreaRef> sorted(QList<GTDAreaRef> areas);
    // The text an area choice shows: icon, `gap` and name.
    QString label(const QString &gap = QStringLiteral(" ")) const { return icon + gap + name; }
};
