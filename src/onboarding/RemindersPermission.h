#pragma once

#include "onboarding/FolderPermission.h"

// Access to the reminders folders of halvorn-bridge ("reminders").
class RemindersPermission : public FolderPermission
{
public:
    RemindersPermission();
};
