#pragma once

#include "data/inboxsources/InboxSource.h"

#include <QWidget>

class InboxSourcesStore;
class QPushButton;
class QVBoxLayout;

// The Inbox Sources tab: the sources of the inbox-sources store in four
// sections that open and close (GTD, Reminders, Email grouped by account,
// and a fixed Coming Soon), each source switched on or off with a click,
// and "Refresh", which discovers the sources again. Sources whose service
// is off (e-mail while Mail is off) are not listed, and keep their choice. Every change goes
// through the store, which saves it; the tab redraws when the store's list
// changes.
class InboxSourcesSettingsTab : public QWidget
{
    Q_OBJECT
public:
    // Shows InboxSourcesStore::shared() unless a store is given.
    explicit InboxSourcesSettingsTab(QWidget *parent = nullptr, InboxSourcesStore *store = nullptr);

    enum class Section { Gtd, Reminders, Email, ComingSoon };
    bool isExpanded(Section section) const;
    void setExpanded(Section section, bool expanded);
    bool isRefreshing() const { return m_isRefreshing; }
    QPushButton *refreshButton() const { return m_refresh; }

    // The email sources grouped by account (their subtitle), the groups in
    // code-point order of the name.
    static QList<QPair<QString, QList<InboxSource>>> emailGroups(const QList<InboxSource> &sources);

    void refreshSources();

private:
    void rebuild();
    QWidget *section(Section section, const QString &title, const QString &symbol, const QColor &color, int count,
                     const std::function<void(QVBoxLayout *)> &fill);

    InboxSourcesStore *m_store = nullptr;
    bool m_isRefreshing = false;
    bool m_expanded[4] = {true, true, false, false};
    QPushButton *m_refresh = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_sections = nullptr;
};
