#include "kit/ThemeAwareView.h"

#include <QApplication>
#include <QStyle>

#include "kit/Theme.h"
#include "kit/ThemeManager.h"
#include "kit/ThemePalette.h"
#include "kit/TokyoNightTheme.h"

#include <QDebug>
#include <QVBoxLayout>

namespace {
// Marks a window whose palette this wrapper set, so it follows later changes.
constexpr const char *themedWindowProperty = "tarselThemedWindow";
} // namespace

ThemeAwareView::ThemeAwareView(QWidget *content, ThemeManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager ? manager : &ThemeManager::shared())
    , m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_content)
        layout->addWidget(m_content);
    setAutoFillBackground(true);

    qInfo().noquote() << QStringLiteral("🎨 [ThemeAwareView] init - currentTheme: %1").arg(theme()->id());
    m_appliedThemeId = theme()->id();
    apply();
    connect(m_manager, &ThemeManager::currentThemeChanged, this, &ThemeAwareView::onCurrentThemeChanged);
}

QWidget *ThemeAwareView::content() const
{
    return m_content;
}

ThemeManager *ThemeAwareView::themeManager() const
{
    return m_manager;
}

Theme *ThemeAwareView::theme() const
{
    return m_manager ? m_manager->currentTheme() : nullptr;
}

const Theme &ThemeAwareView::defaultTheme()
{
    static TokyoNightTheme *fallback = new TokyoNightTheme;
    return *fallback;
}

const Theme &ThemeAwareView::themeFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<const ThemeAwareView *>(w)) {
            if (Theme *t = view->theme())
                return *t;
        }
    }
    // Widgets are often coloured while being built, before they are placed
    // in their window's wrapper: they get the theme the window will have.
    if (ThemeManager *application = ThemeManager::sharedIfMade()) {
        if (Theme *t = application->currentTheme())
            return *t;
    }
    return defaultTheme();
}

ThemeManager *ThemeAwareView::themeManagerFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<const ThemeAwareView *>(w))
            return view->themeManager();
    }
    return nullptr;
}

void ThemeAwareView::apply()
{
    Theme *current = theme();
    qInfo().noquote() << QStringLiteral("🎨 [ThemeAwareView] body computed - theme: %1").arg(current->id());
    const QPalette palette = ThemePalette::build(*current);
    setPalette(palette);
    // Widgets that paint with theme colours repaint on the palette change;
    // an unchanged palette (the same theme set again) still repaints them.
    // Windows opened from this view (sheets, popups) inherit no palette:
    // those that draw in the application's palette, or that were given the
    // theme here before, get the new theme now.
    update();
    for (QWidget *child : findChildren<QWidget *>()) {
        // A widget styled by a style sheet (its own or an ancestor's) keeps
        // the palette it had when its style was resolved; resolving it
        // again gives it the text colours of the new theme.
        if (!child->styleSheet().isEmpty() || child->style() != QApplication::style()) {
            child->style()->unpolish(child);
            child->style()->polish(child);
        }
        const bool followsTheme =
            !child->testAttribute(Qt::WA_SetPalette) || child->property(themedWindowProperty).toBool();
        if (child->isWindow() && followsTheme) {
            child->setPalette(palette);
            child->setProperty(themedWindowProperty, true);
        }
        child->update();
    }
}

void ThemeAwareView::onCurrentThemeChanged(Theme *theme)
{
    apply();
    const QString newId = theme->id();
    if (newId != m_appliedThemeId) {
        qInfo().noquote() << QStringLiteral("🎨 [ThemeAwareView] onChange detected: %1 → %2").arg(m_appliedThemeId, newId);
        m_appliedThemeId = newId;
    }
    Q_EMIT themeChanged(theme);
}

#include "moc_ThemeAwareView.cpp"
