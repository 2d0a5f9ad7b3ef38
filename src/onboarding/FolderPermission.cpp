/*
 * Turns the status of a folder on disk into a permission state, and asks for access by having
 * PimFolderAccess act on that folder. Nothing is kept here between calls: the root and its status
 * are asked for again on each read. The answer to a request comes later, from the main event loop,
 * after the prompt has been recorded.
 */
#include "onboarding/FolderPermission.h"

#include "onboarding/PermissionAlerts.h"
#include "onboarding/PermissionPreferencesStore.h"
#include "base/Logger.h"

#include <QCoreApplication>
#include <QFileInfo>

FolderPermission::FolderPermission(QString identifier, Text displayName, Text purpose, QString iconName,
                                   PimFolderAccess::Kind kind)
    : BasePermission(std::move(identifier), std::move(displayName), std::move(purpose), std::move(iconName), false)
    , m_kind(kind)
{
}

QString FolderPermission::root() const
{
    return PimFolderAccess::root(m_kind);
}

PermissionState FolderPermission::stateOf(PimFolderAccess::Status status)
{
    // There is no default label: a status not listed would also end as NotDetermined, never as
    // granted.
    switch (status) {
    case PimFolderAccess::Status::Authorized: return PermissionState::Authorized;
    case PimFolderAccess::Status::Denied: return PermissionState::Denied;
    case PimFolderAccess::Status::NotDetermined: break;
    }
    return PermissionState::NotDetermined;
}

PermissionState FolderPermission::currentState() const
{
    return stateOf(PimFolderAccess::status(root()));
}

PermissionState FolderPermission::checkState()
{
    return currentState();
}

void FolderPermission::request(Completion completion)
{
    const QString id = identifier();
    const QString folder = root();
    // Queued, so the caller returns before completion runs. The lambda holds copies of the
    // identifier and folder and not this, so it does not need the permission to be alive, and it
    // acts on the root as it was at the call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [id, folder, completion = std::move(completion)] {
            PermissionPreferencesStore::shared().recordPrompt(id);
            QString reason;
            const PermissionState state = stateOf(PimFolderAccess::request(folder, &reason));
            Logger::log(QStringLiteral("Requested %1 access to %2: %3%4")
                            .arg(id, folder, PermissionStates::rawValue(state),
                                 reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')),
                        LogLevel::Info, LogCategory::Permissions);
            if (state == PermissionState::Authorized)
                PermissionPreferencesStore::shared().clearSkip(id);
            if (completion)
                completion(state);
        },
        Qt::QueuedConnection);
}

void FolderPermission::openSystemSettings()
{
    const QString folder = root();
    PermissionAlerts::openSettings(identifier(), QFileInfo(folder).isDir() ? folder : QString());
}
