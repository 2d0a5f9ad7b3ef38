#pragma once

#include "onboarding/FolderPermission.h"

// Access to the calendar folders of halvorn-bridge ("calendar").
class CalendarPermission : public FolderPermission
{
public:
    CalendarPermission();
};
