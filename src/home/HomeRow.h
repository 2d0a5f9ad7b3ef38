#pragma once

#include "data/TaskItem.h"
#include "data/agenda/ProjectInfo.h"
#include "home/DeduplicatedCalendarEvent.h"
#include "home/HomeSection.h"
#include "home/NavigationItem.h"

#include <QString>

#include <optional>

// One row of the home page's list. Rows that hold controls (the inbox
// squares, the section headers) are widgets placed over their row;
// the others are painted.
struct HomeRow {
    enum class Kind {
        Inbox,
        Divider,
        SectionHeader,
        Loading,
        Empty,
        Event,
        Task,
        ShowAll,
        ProjectHeader,
        MoreTasks,
        StuckProject,
        Spacer,
    };

    Kind kind = Kind::Spacer;
    HomeSection section = HomeSection::Calendar;
    // Loading, Empty, MoreTasks, ShowAll: the text; Empty: its symbol too.
    QString text;
    QString symbol;
    // Divider: its vertical padding.
    int padding = 4;
    // Task rows under an active project are indented.
    bool indented = false;
    // ShowAll: where it leads.
    NavigationItem target = NavigationItem::Tasks;
    // ProjectHeader: the project's task count and whether it is open.
    // SectionHeader: the count its badge shows; unknownCount when the
    // section's source could not be read.
    static constexpr qint64 unknownCount = -1;
    qint64 taskCount = 0;
    bool expanded = false;

    std::optional<TaskItem> task;
    std::optional<ProjectInfo> project;
    std::optional<DeduplicatedCalendarEvent> event;
    // Event rows show their date unless the calendar shows today only.
    bool showDate = false;
};
