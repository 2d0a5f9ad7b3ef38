/*
 * Turns an alert description into a message box, waits for the answer and returns the index of the
 * chosen title in alert.buttons. install hands run to PermissionAlerts as its presenter.
 */
#include "onboarding/views/PermissionAlertDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

void PermissionAlertDialog::install()
{
    PermissionAlerts::setPresenter(&PermissionAlertDialog::run);
}

int PermissionAlertDialog::run(const PermissionAlerts::Alert &alert)
{
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("permissionAlert"));
    box.setIcon(alert.style == PermissionAlerts::Style::Warning ? QMessageBox::Warning : QMessageBox::Information);
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    // Filled in the order of alert.buttons, so a position here is the answer's index.
    QList<QPushButton *> buttons;
    for (const QString &title : alert.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(buttons.first());
    // Escape answers the last button ("Not Now", "Cancel"), as on a dialog.
    if (buttons.size() > 1)
        box.setEscapeButton(buttons.last());
    box.exec();
    // The second title gives 1. A button outside the list gives -1, as with an alert without
    // titles, where Qt adds its own OK.
    return int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
}
