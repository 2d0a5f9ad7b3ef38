#pragma once

#include "settings/ConfigWrite.h"

#include "kit/Sheet.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// What the settings tabs' sheets share: a window-modal dialog with a centred
// headline over a column, a line for errors, Cancel and a confirming button,
// and the sending of a configuration change off the GUI thread while the
// sheet is busy, whose refusal stays in the sheet with the user's input.
class SettingsSheet : public Sheet
{
    Q_OBJECT
public:
    QLabel *errorLabel() const { return m_error; }
    void showError(const QString &message);
    bool isBusy() const { return m_busy; }
    // While a request runs the confirming button is off.
    virtual void setBusy(bool busy);

protected:
    SettingsSheet(const QString &title, const QString &objectName, QWidget *parent);

    QVBoxLayout *column() const { return m_column; }
    // Appends the (hidden) error line to the column.
    void addErrorLine(const QString &objectName);
    // Appends Cancel and the confirming button, which is returned (the
    // dialog's default). Cancel rejects the sheet.
    enum class ButtonOrder { cancelBesideConfirm, cancelOnTheLeft };
    QPushButton *addButtons(const QString &cancelName, const QString &confirmText, const QString &confirmName,
                            ButtonOrder order = ButtonOrder::cancelBesideConfirm);
    // Runs `write` on a worker thread while the sheet is busy; back on the
    // main thread, and only while the sheet exists, shows a refusal in the
    // sheet and hands the outcome to `done`.
    void sendConfigWrite(std::function<ConfigWrite()> write, std::function<void(const ConfigWrite &)> done);
    // Enables the controls for the sheet's state.
    virtual void updateState() {}

private:
    QVBoxLayout *m_column = nullptr;
    QLabel *m_error = nullptr;
    bool m_busy = false;
};
