#pragma once

// The kind of a Tarsel window, as the window-manager integration places it.
enum class HalvornWindowType { main, capture, tasks, projects, lists, settings, welcome, universal };
