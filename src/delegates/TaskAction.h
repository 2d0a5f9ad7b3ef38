#pragma once

// What a delegate task row asks of the delegate detail.
enum class TaskAction { markDone, openInEditor, reschedule };
