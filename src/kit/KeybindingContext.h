#pragma once

// The list the keys act on. The task list, the project detail, the area
// dashboard and the inbox list pass the first four; the list navigation
// carries the context and changes nothing by it.
enum class KeybindingContext { taskList, projectList, areaList, inbox, agenda, archive, search, capture };
