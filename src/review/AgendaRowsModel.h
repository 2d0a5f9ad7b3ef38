#pragma once

#include "review/AgendaDay.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>

// One agenda day as a flat list of rows: each section that has something
// to show is a header followed by its rows, in the agenda's order (free
// time, focus projects, inbox zero, calls, calendar, today, overdue, next
// actions, waiting for, stuck projects).
class AgendaRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind {
        header,
        freeSlot,
        focusProject,
        focusAction,
        focusCount,
        mailAccount,
        mailTotal,
        task,
        event,
        moreHint,
        stuckProject,
    };
    struct Row
    {
        Kind kind = Kind::header;
        QString title;   // header title, or the row's main text
        QString symbol;  // header or task symbol
        QColor color;    // header or task colour
        int index = -1;  // into the day's list the row shows
        int sub = -1;    // next action of a focus project
        bool showDaysOverdue = false;
        const TaskItem *task = nullptr;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setDay(const AgendaDay &day);
    const AgendaDay &day() const { return m_day; }
    const Row &row(int index) const { return m_rows.at(index); }
    // The section titles shown, in order (for tests and screen readers).
    QStringList sectionTitles() const;

private:
    void rebuild();

    AgendaDay m_day;
    QList<Row> m_rows;
};
