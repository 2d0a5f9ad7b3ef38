/*
 * Turns an area name into its id, one Unicode code point at a time.
 */
#include "areas/AreaSlug.h"

#include <QChar>
#include <QList>

QString AreaSlug::slugify(const QString &name)
{
    const QString lowered = name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    QString slug;
    slug.reserve(lowered.size());
    // Whole code points keep letters beyond 16 bits intact. "Home & Garden" becomes
    // "home--garden": both spaces turn into hyphens and the "&" is dropped.
    for (const char32_t scalar : lowered.toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        const bool keep = scalar == U'-' || QChar::isLetterOrNumber(scalar) || category == QChar::Mark_NonSpacing
                          || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
        if (keep)
            slug.append(QString::fromUcs4(&scalar, 1));
    }
    return slug;
}
