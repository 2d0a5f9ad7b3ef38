#pragma once

#include "data/GTDAreaModel.h"
#include "data/GTDProjectModel.h"
#include "data/GTDReferenceModel.h"

#include <QAbstractListModel>
#include <QList>

#include <functional>

// The References screen's list as one flat model: for each non-empty
// section (Inbox, Filed, Archived) a header row, then, while the section is
// expanded, one row per reference.
class ReferenceListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // RowKind
        SectionRole,                 // GTDReferenceStatus of the section
        CountRole,                   // a header's number of references
        ExpandedRole,
        ReferenceIdRole,
    };
    enum RowKind { HeaderRow, ReferenceRow };

    struct Row {
        RowKind kind = HeaderRow;
        GTDReferenceStatus section = GTDReferenceStatus::inbox;
        int count = 0;
        bool expanded = true;
        GTDReferenceModel reference;
    };

    explicit ReferenceListModel(QObject *parent = nullptr);

    // `filtered` in date order; `expanded` says per section whether it shows
    // its rows.
    void setContent(const QList<GTDReferenceModel> &filtered, const std::function<bool(GTDReferenceStatus)> &expanded,
                    bool alwaysExpanded);
    void setLookups(const QList<GTDAreaModel> &areas, const QList<GTDProjectModel> &projects);

    const Row &row(int index) const { return m_rows.at(index); }
    const QList<GTDAreaModel> &areas() const { return m_areas; }
    const QList<GTDProjectModel> &projects() const { return m_projects; }
    bool alwaysExpanded() const { return m_alwaysExpanded; }

    static QString sectionTitle(GTDReferenceStatus section);
    static QString sectionSymbol(GTDReferenceStatus section);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Row> m_rows;
    QList<GTDAreaModel> m_areas;
    QList<GTDProjectModel> m_projects;
    bool m_alwaysExpanded = false;
};
