#pragma once

// What a delegate project row asks of the delegate detail.
enum class ProjectAction { openInEditor, viewAllTasks, remove };
