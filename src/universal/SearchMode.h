#pragma once

#include "universal/SearchView.h"
#include "universal/WindowMode.h"

#include <QPointer>



// The universal window's search mode. Its state lives in the search view
// its content() builds; the mode keeps a guarded pointer to that view, so
// the keys it is handed act on the view model on screen.
class SearchMode : public WindowMode
{
public:
    // `store` is the application's GTD store, handed to the view.
    explicit SearchMode(QObject *store = nullptr);

    QString modeIdentifier() const override;
    QString title() const override;
    QString icon() const override;
    QWidget *content() override;
    // j, k, Enter and Esc, each a new binding.
    QList<KeyBinding> keyBindings() const override;
    // j (or J) selects the next hit, k (or K) the previous, Return opens the
    // selected hit; every other key is declined.
    bool onKeyPress(const KeyEvent &event) override;

    SearchView *view() const { return m_view; }

private:
    QPointer<QObject> m_store;
    QPointer<SearchView> m_view;
};
