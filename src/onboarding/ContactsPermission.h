#pragma once

#include "onboarding/FolderPermission.h"

// Access to the contacts folders of halvorn-bridge ("contacts").
class ContactsPermission : public FolderPermission
{
public:
    ContactsPermission();
};
