#pragma once

#include "onboarding/BasePermission.h"
#include "platform/PimFolderAccess.h"

// A permission whose Linux form is one of halvorn-bridge's folders
// (PimFolderAccess): granted when its root is a folder Tarsel can read and
// write, denied when the root exists otherwise, not determined when it is
// missing. A request creates a missing root. Calendar, Reminders and
// Contacts are this, each with its own root.
class FolderPermission : public BasePermission
{
public:
    FolderPermission(QString identifier, Text displayName, Text purpose, QString iconName,
                     PimFolderAccess::Kind kind);

    // The folder this permission stands for, as halvorn-bridge is set up now.
    QString root() const;

    PermissionState currentState() const override;
    PermissionState checkState() override;
    // Returns at once; on the main thread it records the request, creates a
    // missing root, reads the state again and calls completion with it.
    void request(Completion completion) override;
    // Shows the folder when it exists, else Tarsel's integrations settings.
    void openSystemSettings() override;

    static PermissionState stateOf(PimFolderAccess::Status status);

private:
    PimFolderAccess::Kind m_kind;
};
