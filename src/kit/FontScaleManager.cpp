/*
 * Keeps one multiplier for text sizes in memory and mirrors it in the defaults store. A change
 * made through the setters goes to the member first, then to the store, then out as a signal. A
 * change made by another writer arrives as the store's change notice and is read back from there.
 * Both paths end in scaleChanged, so a listener needs no other source to know when to size its
 * texts again.
 */
#include "kit/FontScaleManager.h"

#include "platform/Defaults.h"

#include <algorithm>

FontScaleManager &FontScaleManager::shared()
{
    // Created on the first call and not deleted, so it stays usable while other statics are torn
    // down at exit.
    static FontScaleManager *manager = new FontScaleManager;
    return *manager;
}

FontScaleManager::FontScaleManager(QObject *parent)
    : QObject(parent)
    , m_scale(storedScale())
{
    // Another writer of the key (a second manager, the settings) is followed.
    connect(&Defaults::standard(), &Defaults::changed, this, &FontScaleManager::onDefaultsChanged);
}

double FontScaleManager::storedScale()
{
    const Defaults &defaults = Defaults::standard();
    const QString key = QString::fromLatin1(scaleKey);
    if (std::optional<double> stored = defaults.number(key))
        return *stored;
    // A whole number written to the JSON store reads back as an integer.
    if (std::optional<qint64> whole = defaults.integer(key))
        return double(*whole);
    return defaultScale;
}

double FontScaleManager::scale() const
{
    return m_scale;
}

void FontScaleManager::setScale(double scale)
{
    // Set before the store is written, so a change notice for this key finds equal values and does
    // not announce the scale twice.
    m_scale = scale;
    Defaults::standard().setValue(QString::fromLatin1(scaleKey), scale);
    Q_EMIT scaleChanged(m_scale);
}

void FontScaleManager::increase()
{
    // The bound applies to the result, so a stored 2.0 comes down to 1.5 here; decrease() likewise
    // lifts a stored 0.5 to 0.7.
    setScale(std::min(m_scale + step, maxScale));
}

void FontScaleManager::decrease()
{
    setScale(std::max(m_scale - step, minScale));
}

void FontScaleManager::reset()
{
    setScale(defaultScale);
}

double FontScaleManager::scaled(double size) const
{
    return size * m_scale;
}

FontScaleManager::ContentSizeCategory FontScaleManager::dynamicTypeSize() const
{
    return contentSizeCategory(m_scale);
}

FontScaleManager::ContentSizeCategory FontScaleManager::contentSizeCategory(double scale)
{
    // Each range includes its lower end and excludes its upper one: 0.95 is Medium, exactly 1.0 is
    // Large.
    if (scale < 0.8)
        return ContentSizeCategory::ExtraSmall;
    if (scale >= 0.8 && scale < 0.9)
        return ContentSizeCategory::Small;
    if (scale >= 0.9 && scale < 1.0)
        return ContentSizeCategory::Medium;
    if (scale >= 1.0 && scale < 1.1)
        return ContentSizeCategory::Large;
    if (scale >= 1.1 && scale < 1.2)
        return ContentSizeCategory::ExtraLarge;
    if (scale >= 1.2 && scale < 1.3)
        return ContentSizeCategory::ExtraExtraLarge;
    if (scale >= 1.3)
        return ContentSizeCategory::ExtraExtraExtraLarge;
    return ContentSizeCategory::Large; // not a number
}

void FontScaleManager::onDefaultsChanged(const QString &key)
{
    if (key != QLatin1String(scaleKey))
        return;
    const double stored = storedScale();
    if (stored == m_scale)
        return;
    m_scale = stored;
    Q_EMIT scaleChanged(m_scale);
}

#include "moc_FontScaleManager.cpp"
