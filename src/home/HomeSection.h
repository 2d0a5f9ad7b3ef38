#pragma once

// The four foldable sections of the home page.
enum class HomeSection { Calendar, TodayWork, ActiveProjects, StuckProjects };
