#pragma once

#include "kit/sections/SectionsPanelRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class GTDStore;
class SelectionState;

// The sections panel's lines built from the store: the inbox-zero block while
// any inbox holds something, then for each section of the store's order that
// has tasks its header and, while it is expanded, its tasks. Rebuilt when the
// store publishes a change (once per event-loop turn); a selection change only
// repaints.
class SectionsPanelModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, SelectedRole };

    SectionsPanelModel(GTDStore *store, SelectionState *selection, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const SectionsPanelRow &row(int i) const { return m_rows.at(i); }
    bool isSelected(int i) const;
    // The list line of a task, -1 when it is not shown.
    int rowOfTask(SectionType section, int index) const;
    int rowOfSection(SectionType section) const;

    static QList<SectionsPanelRow> buildRows(const GTDStore &store);

public Q_SLOTS:
    void rebuild();

private:
    void scheduleRebuild();

    QPointer<GTDStore> m_store;
    QPointer<SelectionState> m_selection;
    QList<SectionsPanelRow> m_rows;
    bool m_rebuildQueued = false;
};
