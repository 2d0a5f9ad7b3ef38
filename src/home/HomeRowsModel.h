#pragma once

#include "home/HomePageState.h"
#include "home/HomeRow.h"
#include "home/HomeSnapshot.h"

#include <QAbstractListModel>
#include <QList>

class HomeViewModel;

// The home page as one list of rows, rebuilt from the view model after every
// change. Only what the page shows becomes a row: at most ten tasks of the
// work section, five tasks per open project and five stuck projects, so the
// list stays short whatever the number of tasks. A section header's row holds
// the count its badge shows (taskCount).
class HomeRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int maxWorkTasks = 10;
    static constexpr int maxProjectTasks = 5;
    static constexpr int maxStuckProjects = 5;

    explicit HomeRowsModel(QObject *parent = nullptr);
    // A large tree's thousands of rows are let go in the background, not
    // while the page that replaces home opens.
    ~HomeRowsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const HomeRow &row(int index) const { return m_rows.at(index); }
    const QList<HomeRow> &rows() const { return m_rows; }
    // The rows replaced are let go in the background: a large tree's page
    // holds thousands of records.
    void setRows(QList<HomeRow> rows);

    // The rows the page shows for the view model's current state.
    static QList<HomeRow> build(const HomeViewModel &model);
    // The same from a snapshot and a page state; any thread may call.
    static QList<HomeRow> build(const HomeSnapshot &snapshot, const HomePageState &state);

private:
    // The sections of the page, each appended in its turn by build.
    static void appendCalendar(QList<HomeRow> &rows, const HomeSnapshot &snapshot, const HomePageState &state);
    static void appendTodayWork(QList<HomeRow> &rows, const HomeSnapshot &snapshot, const HomePageState &state);
    static void appendActiveProjects(QList<HomeRow> &rows, const HomeSnapshot &snapshot, const HomePageState &state,
                                     bool showActive);
    static void appendStuckProjects(QList<HomeRow> &rows, const HomeSnapshot &snapshot, const HomePageState &state);

    QList<HomeRow> m_rows;
};
