/*
 * Connects the universal window to the search: it supplies the mode's name, icon and key list,
 * builds the view and turns key presses into calls on that view's model. The mode holds no query
 * or hits itself, so content has to run before a key can have an effect.
 */
#include "universal/SearchMode.h"

#include "base/L.h"
#include "universal/SearchModeViewModel.h"
#include "universal/SearchView.h"
#include "universal/WindowModeType.h"

SearchMode::SearchMode(QObject *store)
    : m_store(store)
{
}

QString SearchMode::modeIdentifier() const
{
    return WindowModeTypes::rawValue(WindowModeType::search);
}

QString SearchMode::title() const
{
    return L::UniversalWindow::search();
}

QString SearchMode::icon() const
{
    return QStringLiteral("magnifyingglass");
}

QWidget *SearchMode::content()
{
    // Each call builds a new view, and the keys act on the latest one only.
    auto *view = new SearchView(m_store);
    m_view = view;
    return view;
}

QList<KeyBinding> SearchMode::keyBindings() const
{
    return {
        KeyBinding(QStringLiteral("j"), Qt::NoModifier, L::UniversalWindow::nextResult()),
        KeyBinding(QStringLiteral("k"), Qt::NoModifier, L::UniversalWindow::previousResult()),
        KeyBinding(QStringLiteral("Enter"), Qt::NoModifier, L::UniversalWindow::openSelected()),
        KeyBinding(QStringLiteral("Esc"), Qt::NoModifier, L::UniversalWindow::close()),
    };
}

bool SearchMode::onKeyPress(const KeyEvent &event)
{
    const QString characters = event.characters.toLower();
    // Null before content has run and after the view is destroyed. The keys below are still
    // reported as handled then.
    SearchModeViewModel *model = m_view ? m_view->viewModel() : nullptr;
    if (characters == QLatin1String("j")) {
        if (model)
            model->selectNext();
        return true;
    }
    if (characters == QLatin1String("k")) {
        if (model)
            model->selectPrevious();
        return true;
    }
    if (characters == QStringLiteral("\r")) {
        if (model)
            model->openSelected();
        return true;
    }
    // Esc ends up here too: it is listed in keyBindings but left to the caller.
    return false;
}
