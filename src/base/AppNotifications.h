#pragma once

#include <QString>

// The names of the notifications that ask for windows, steer the task lists
// and the sections panel, and announce permission, theme and profile changes:
// the one list every layer that posts or observes them uses. Each name's text
// is the constant's own name.
namespace AppNotifications {

// Window requests.
inline const QString openCapture = QStringLiteral("openCapture");
inline const QString openUniversalWindow = QStringLiteral("openUniversalWindow");
inline const QString openInbox = QStringLiteral("openInbox");
inline const QString openTasks = QStringLiteral("openTasks");
inline const QString openProjects = QStringLiteral("openProjects");
inline const QString openFocus = QStringLiteral("openFocus");
inline const QString openToday = QStringLiteral("openToday");
inline const QString openWelcome = QStringLiteral("openWelcome");
inline const QString openTaskWithId = QStringLiteral("openTaskWithId");
inline const QString openSetupAssistant = QStringLiteral("openSetupAssistant");
inline const QString openTestWindow = QStringLiteral("openTestWindow");
inline const QString openChecklist = QStringLiteral("openChecklist");
inline const QString newChecklist = QStringLiteral("newChecklist");
inline const QString createChecklistFromProject = QStringLiteral("createChecklistFromProject");
inline const QString openChecklistSettings = QStringLiteral("openChecklistSettings");
inline const QString closePopover = QStringLiteral("closePopover");
inline const QString openMainWindow = QStringLiteral("openMainWindow");
// "Open in Editor" could not start the terminal; userInfo "terminal" names it.
inline const QString editorOpenFailed = QStringLiteral("editorOpenFailed");

// Requests to the tasks screen.
inline const QString selectTaskInTasksView = QStringLiteral("selectTaskInTasksView");
inline const QString setFocusFilter = QStringLiteral("setFocusFilter");
inline const QString setTodayFilter = QStringLiteral("setTodayFilter");

// Keyboard navigation of the GTD sections panel.
inline const QString navigateDown = QStringLiteral("navigateDown");
inline const QString navigateUp = QStringLiteral("navigateUp");
inline const QString navigateNextSection = QStringLiteral("navigateNextSection");
inline const QString navigatePrevSection = QStringLiteral("navigatePrevSection");
inline const QString activateSelection = QStringLiteral("activateSelection");
inline const QString toggleFold = QStringLiteral("toggleFold");
inline const QString jumpToTop = QStringLiteral("jumpToTop");
inline const QString jumpToBottom = QStringLiteral("jumpToBottom");
inline const QString focusQuickAdd = QStringLiteral("focusQuickAdd");

// State changes.
inline const QString inboxSourcesDidChange = QStringLiteral("inboxSourcesDidChange");
inline const QString permissionStateChanged = QStringLiteral("permissionStateChanged");
inline const QString themeDidChange = QStringLiteral("themeDidChange");

// Declared by the data layer and the settings window; used here.
inline const QString gtdDataDidChange = QStringLiteral("gtdDataDidChange");
inline const QString gtdProfileChanged = QStringLiteral("gtdProfileChanged");
inline const QString gtdProfileSwitched = QStringLiteral("gtdProfileSwitched");
inline const QString onboardingComplete = QStringLiteral("tarsel.onboarding.complete");

} // namespace AppNotifications
