#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The modal alerts of the permission layer (the coordinator's explanation,
// the Accessibility guidance), shown by whatever presenter the interface
// installs; this layer has no widgets of its own. Main thread only.
class PermissionAlerts
{
public:
    enum class Style { Informational, Warning };
    struct Alert
    {
        QString message;
        QString informativeText;
        QStringList buttons; // the first is the default
        Style style = Style::Informational;
    };
    // Shows the alert and waits for an answer: the index of the chosen
    // button, or -1 when the alert was dismissed without one.
    using Presenter = std::function<int(const Alert &alert)>;

    // -1 without a presenter (no interface, as in the daemons).
    static int run(const Alert &alert);
    static void setPresenter(Presenter presenter);
    static bool hasPresenter();

    // Where "Open System Settings" leads on this system: Tarsel's own settings
    // at the tab that controls the permission, or the permission's folder
    // (empty when it has none, or it does not exist yet).
    using SettingsOpener = std::function<void(const QString &identifier, const QString &folder)>;
    static void openSettings(const QString &identifier, const QString &folder);
    static void setSettingsOpener(SettingsOpener opener);
};
