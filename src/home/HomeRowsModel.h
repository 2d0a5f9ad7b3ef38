#pragma once

#include "home/HomePageState.h"
#include "home/HomeRow.h"
#include "home/HomeSnapshot.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

class HomeViewModel;

// The home page as one list of rows, made from the view model after every
// change (the calendar section's rows alone when nothing else changed). Only what the page shows becomes a row: at most ten tasks of the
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
    // The rows for the view model's current state: `built` when a load made
    // them in the background; else only the calendar section's rows when
    // nothing else they are made of changed since the last rows (events that
    // came after the page loaded), else all of them made here.
    void update(const HomeViewModel &model, std::optional<QList<HomeRow>> built);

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

    // What the rows were made of besides the calendar: the snapshot's lists
    // (shared with the view model's while it keeps them) and the page state.
    struct MadeOf
    {
        QList<TaskItem> todayTasks;
        QList<ProjectInfo> stuckProjects;
        QList<ActiveProject> activeProjects;
        bool gtdInboxFailed = false;
        HomePageState state;
    };
    static MadeOf madeOf(const HomeViewModel &model);
    // Whether `now` holds the same as `before` but for the calendar.
    static bool sameButTheCalendar(const MadeOf &before, const MadeOf &now);
    // Replaces the calendar section's rows; false when the rows hold none
    // to replace.
    bool replaceCalendar(const HomeViewModel &model);

    QList<HomeRow> m_rows;
    std::optional<MadeOf> m_madeOf;
};
