#pragma once

#include <QString>

#include <optional>

// Which fields the modular capture sheet shows, its presets and the texts of
// its title field; a screen fills one for its own setting.
struct CaptureContext
{
    bool showOutcome = false;
    bool showLocation = false;
    bool showSchedule = false;
    bool showWaitingFor = false;
    bool showTags = false;
    bool showFocus = false;
    bool showEvergreen = false;
    bool showDescription = false;
    std::optional<QString> presetAreaId;
    std::optional<QString> presetProjectId;
    QString titleLabel;
    QString titlePlaceholder;
};
