/*
 * Doubles ampersands on a copy; escaping twice would show two.
 */
#include "kit/UserText.h"

QString UserText::forControl(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
