#pragma once

#include "data/HalvornOutcome.h"
#include "references/ReferenceFilter.h"
#include "references/ReferencesSnapshot.h"

#include <QWidget>

#include <functional>
#include <optional>

class LinkToTaskSheet;
class QAction;
class QMenu;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class QModelIndex;
class ReferenceDropZone;
class ReferenceListModel;
struct DropPayload;

// The References screen: a search field and a type menu, then the user's
// references in Inbox, Filed and Archived sections (each collapsible, its
// state kept in the defaults), and the drop zone that makes new references
// from dropped files, links, calendar items, mail files and text. Embedded
// for one project or one area it lists only theirs and keeps every section
// open. Everything that waits on halvornd runs off the GUI thread; the
// screen reloads after its own changes and on every GTD change, which
// halvornd's change monitor announces also for references changed by
// another program. A load halvornd did not answer says so in place of the
// empty state, and the screen loads again once the application's counts
// find halvornd answering.
class ReferencesView : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> filterByProjectId;
        std::optional<QString> filterByAreaId;
        bool autoExpandAll = false;
    };

    static constexpr const char *inboxExpandedKey = "references.section.inbox";
    static constexpr const char *filedExpandedKey = "references.section.filed";
    static constexpr const char *archivedExpandedKey = "references.section.archived";

    explicit ReferencesView(QWidget *parent = nullptr);
    explicit ReferencesView(const Options &options, QWidget *parent = nullptr);

    void loadReferences();

    // What the screen shows now, for tests.
    bool isLoading() const { return m_isLoading; }
    QList<GTDReferenceModel> references() const { return m_snapshot.references; }
    QList<GTDReferenceModel> filteredReferences() const;
    ReferenceListModel *listModel() const { return m_model; }
    ReferenceDropZone *dropZone() const { return m_dropZone; }
    QString notice() const;
    int loadCount() const { return m_loadCount; }
    QWidget *currentContent() const;

    // The context menu of a reference, as the rows offer it.
    QMenu *contextMenuFor(const GTDReferenceModel &reference, QWidget *parent);
    void openReference(const GTDReferenceModel &reference, bool recordAccess);
    void handleDrop(const DropPayload &payload);
    void presentLinkToTask(const GTDReferenceModel &reference);
    void linkReferenceToTask(const GTDReferenceModel &reference, const QString &taskId);
    LinkToTaskSheet *linkSheet() const { return m_linkSheet; }

    static bool sectionExpanded(GTDReferenceStatus section);

Q_SIGNALS:
    void loaded();
    // An action's request finished (after its reload was started).
    void actionFinished(bool success);
    void dropFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void buildSearchBar(QVBoxLayout *layout);
    void buildStatePages();
    QWidget *addStatePage(const QString &name, const QString &symbol, const QString &title, const QString &text,
                          QPushButton *button);
    void buildList();
    void buildNotice(QVBoxLayout *layout);
    void buildDropZone(QVBoxLayout *layout);
    // A click or Return on a row: a section header opens or closes, a
    // reference opens.
    void activateRow(const QModelIndex &index);
    void refreshContent();
    void restyle();
    void toggleSection(GTDReferenceStatus section);
    void showNotice(const QString &text);
    // Runs a request off the GUI thread; reloads on success, shows the
    // error otherwise.
    void runAction(std::function<HalvornOutcome()> request);
    void updateLinks(const GTDReferenceModel &reference, const GTDReferenceLinks &links);
    void confirmDelete(const GTDReferenceModel &reference);

    Options m_options;
    ReferencesSnapshot m_snapshot;
    bool m_isLoading = true;
    bool m_everLoaded = false;
    quint64 m_generation = 0;
    int m_loadCount = 0;

    QLabel *m_title = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_clearSearch = nullptr;
    QComboBox *m_typeMenu = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QWidget *m_failedPage = nullptr;
    QWidget *m_noResultsPage = nullptr;
    QListView *m_list = nullptr;
    ReferenceListModel *m_model = nullptr;
    QLabel *m_notice = nullptr;
    QTimer *m_noticeTimer = nullptr;
    QTimer *m_reloadTimer = nullptr;
    ReferenceDropZone *m_dropZone = nullptr;
    LinkToTaskSheet *m_linkSheet = nullptr;
    QList<QLabel *> m_iconLabels;
};
