#pragma once

// What the full capture sheet writes, and how much of it it shows.
enum class CaptureItemType { task, project };
enum class CaptureMode { quickAdd, standard, full, edit };
