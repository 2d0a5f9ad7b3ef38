#pragma once

#include "data/TasksViewMode.h"

#include <QString>

namespace TasksViewModeText {
// "List" or "Board" in the current language.
QString label(TasksViewMode mode);
} // namespace TasksViewModeText
