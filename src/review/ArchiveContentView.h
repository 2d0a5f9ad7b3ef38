#pragma once

#include "review/ArchiveFilter.h"
#include "review/ArchivedItem.h"

#include <QList>
#include <QWidget>

class ArchiveRowsModel;
class QAction;
class QButtonGroup;
class ListPageBody;
class QLabel;
class QLineEdit;
class QListView;
class QTimer;
class QToolButton;

// The main window's Archive page: the archived tasks and projects halvornd
// lists, narrowed by kind and by a search over titles and areas, each with
// a Restore button that puts the entry back into its file. Loads each time
// it is shown, on its refresh button and after GTD changes; a restore that
// halvornd refuses is reported above the list.
class ArchiveContentView : public QWidget
{
    Q_OBJECT
public:
    explicit ArchiveContentView(QWidget *parent = nullptr);

    const QList<ArchivedItem> &archivedItems() const { return m_items; }
    QList<ArchivedItem> filteredItems() const;
    bool isLoading() const { return m_loading; }
    quint64 finishedLoads() const { return m_finished; }
    ArchiveFilter selectedFilter() const { return m_filter; }
    void setSelectedFilter(ArchiveFilter filter);
    void setSearchText(const QString &text);
    QString errorText() const;

    void loadArchive();
    void restoreItem(const ArchivedItem &item);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void restyle();

    QList<ArchivedItem> m_items;
    ArchiveFilter m_filter = ArchiveFilter::all;
    QString m_search;
    bool m_loading = false;
    bool m_loadFailed = false;
    bool m_hasItems = false;   // the archive has been read at least once
    quint64 m_generation = 0;
    quint64 m_finished = 0;

    QLabel *m_title = nullptr;
    QToolButton *m_refresh = nullptr;
    QLineEdit *m_searchField = nullptr;
    QAction *m_searchIcon = nullptr;
    QButtonGroup *m_segments = nullptr;
    QWidget *m_segmentBox = nullptr;
    ListPageBody *m_body = nullptr;
    QListView *m_list = nullptr;
    ArchiveRowsModel *m_model = nullptr;
    QLabel *m_footer = nullptr;
    QTimer *m_reloadTimer = nullptr;
};
