#pragma once

#include "universal/SearchScope.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SearchField;
class SearchModeViewModel;
class SearchResultsModel;
class SymbolTabButton;

// The search mode's content: the search bar, the scope buttons with their
// hit counts, the hits ranked by the fuzzy matcher and the preview of the
// selected hit. It owns its view model, which starts with an empty query,
// the scope All and nothing selected each time the view is built. The search
// reads the data service's task list; the first time a window shows the
// search and that list has never been loaded, it asks for a load, and each
// published change of the list searches again.
class SearchView : public QWidget
{
    Q_OBJECT

public:
    // `store` is the application's GTD store, the sign that the view is
    // ready to search.
    explicit SearchView(QObject *store, QWidget *parent = nullptr);

    SearchModeViewModel *viewModel() const { return m_viewModel; }
    SearchField *searchField() const { return m_field; }
    QListView *resultList() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildSearchBar();
    QWidget *buildScopeBar();
    QWidget *buildPreview();
    void showResults();
    void showSelection();
    void showCounts();
    void restyle();

    QObject *m_store = nullptr;
    bool m_started = false;
    SearchModeViewModel *m_viewModel = nullptr;
    SearchResultsModel *m_model = nullptr;

    QWidget *m_searchBar = nullptr;
    QLabel *m_searchIcon = nullptr;
    SearchField *m_field = nullptr;
    QToolButton *m_clear = nullptr;
    QWidget *m_scopeBar = nullptr;
    QHash<SearchScope, SymbolTabButton *> m_scopeButtons;
    QListView *m_list = nullptr;
    QStackedWidget *m_preview = nullptr;
    QWidget *m_previewEmpty = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_previewResult = nullptr;
    QLabel *m_previewIcon = nullptr;
    QLabel *m_previewTitle = nullptr;
    QLabel *m_previewSubtitle = nullptr;
    QLabel *m_previewText = nullptr;
    QPushButton *m_open = nullptr;
    QList<QWidget *> m_dividers;
};
