/*
 * Owns the themes and tracks which one is current. The constructor picks the starting theme from
 * the stored id, and setTheme carries a later choice to signal slots, the defaults and
 * notification observers, in that order. The shared manager additionally restyles the application
 * on each change, which a separately constructed manager does not do.
 */
#include "kit/ThemeManager.h"

#include "kit/LightTheme.h"
#include "kit/ThemeStyle.h"
#include "kit/TokyoNightTheme.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <QDebug>

namespace {
ThemeManager *madeSharedManager = nullptr;
} // namespace

ThemeManager *ThemeManager::sharedIfMade()
{
    return madeSharedManager;
}

ThemeManager &ThemeManager::shared()
{
    // The application's manager also gives the whole application its theme's
    // style and palette, so windows outside any themed view (sheets, menus,
    // message boxes) follow it as well.
    static ThemeManager *manager = [] {
        auto *created = new ThemeManager;
        // Set before the style is applied: widgets reacting to it may look up their theme through
        // sharedIfMade(), and calling shared() again during this initialisation would be undefined
        // behaviour.
        madeSharedManager = created;
        ThemeStyle::applyToApplication(*created->currentTheme());
        // The first theme was chosen in the constructor, before this connection existed, hence the
        // direct call above. Connecting here, before shared() returns, puts the application's
        // restyling ahead of slots its callers connect later.
        QObject::connect(created, &ThemeManager::currentThemeChanged, created,
                         [](Theme *theme) { ThemeStyle::applyToApplication(*theme); });
        return created;
    }();
    return *manager;
}

ThemeManager::ThemeManager(QObject *parent)
    : QObject(parent)
{
    m_availableThemes = {new TokyoNightTheme(this), new LightTheme(this)};
    // The first theme is the fallback, so m_currentTheme is not null even when the stored id
    // matches nothing; in that case the default id also replaces the stored one.
    m_currentTheme = m_availableThemes.first();

    Defaults &defaults = Defaults::standard();
    const QString key = QString::fromLatin1(selectedThemeIdKey);
    const QString storedId = defaults.string(key).value_or(QString::fromLatin1(defaultThemeId));
    if (Theme *stored = theme(storedId))
        m_currentTheme = stored;
    else
        defaults.setValue(key, QString::fromLatin1(defaultThemeId));
}

Theme *ThemeManager::currentTheme() const
{
    return m_currentTheme;
}

const QList<Theme *> &ThemeManager::availableThemes() const
{
    return m_availableThemes;
}

void ThemeManager::setTheme(Theme *theme)
{
    if (!theme)
        return;
    qInfo().noquote() << QStringLiteral("🎨 [ThemeManager] setTheme() called - Old: %1, New: %2")
                             .arg(m_currentTheme->id(), theme->id());
    // Assigned before the signal because slots such as ThemeAwareView's read currentTheme() again.
    // While they run, the defaults still hold the previous id.
    m_currentTheme = theme;
    Q_EMIT currentThemeChanged(theme);
    Defaults::standard().setValue(QString::fromLatin1(selectedThemeIdKey), theme->id());
    qInfo().noquote() << QStringLiteral("🎨 [ThemeManager] Theme changed to: %1 (%2)").arg(theme->name(), theme->id());
    qInfo().noquote() << QStringLiteral("🎨 [ThemeManager] Background color: %1")
                             .arg(theme->background().name(QColor::HexArgb));
    // Posted last, so observers find both the current theme and the stored id updated.
    NotificationCenter::instance().post(QString::fromLatin1(themeDidChangeNotification), theme);
}

bool ThemeManager::setThemeById(const QString &id)
{
    Theme *found = theme(id);
    if (!found)
        return false;
    setTheme(found);
    return true;
}

Theme *ThemeManager::theme(const QString &id) const
{
    for (Theme *candidate : m_availableThemes) {
        if (candidate->id() == id)
            return candidate;
    }
    return nullptr;
}

#include "moc_ThemeManager.cpp"
