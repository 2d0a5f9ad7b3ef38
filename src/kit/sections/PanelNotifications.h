#pragma once

#include <QString>

// The notification names the sections panel posts and observes. Their texts
// are the names the application shell declares for the same notifications.
namespace PanelNotifications {

inline const QString openCapture = QStringLiteral("openCapture");
inline const QString openTaskWithId = QStringLiteral("openTaskWithId");
inline const QString closePopover = QStringLiteral("closePopover");

inline const QString navigateDown = QStringLiteral("navigateDown");
inline const QString navigateUp = QStringLiteral("navigateUp");
inline const QString navigateNextSection = QStringLiteral("navigateNextSection");
inline const QString navigatePrevSection = QStringLiteral("navigatePrevSection");
inline const QString activateSelection = QStringLiteral("activateSelection");
inline const QString toggleFold = QStringLiteral("toggleFold");
inline const QString jumpToTop = QStringLiteral("jumpToTop");
inline const QString jumpToBottom = QStringLiteral("jumpToBottom");
inline const QString focusQuickAdd = QStringLiteral("focusQuickAdd");

} // namespace PanelNotifications
