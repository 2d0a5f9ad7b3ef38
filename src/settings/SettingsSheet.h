#pragma once

#include "settings/ConfigWrite.h"

#include "kit/Sheet.h"

#include <QDialog>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// What the settings tabs' sheets share: the kit's sheet with its header, a
// column for the sheet's fields, its footer with the error line, Cancel and
// a confirming button, and the sending of a configuration change off the GUI
// thread while the sheet is busy, whose refusal stays in the sheet with the
// user's input.
class SettingsSheet : public Sheet
{
    Q_OBJECT
protected:
    SettingsSheet(const QString &title, const QString &objectName, QWidget *parent);

    QVBoxLayout *column() const { return m_column; }
    // Appends the (hidden) error line to the footer.
    void addErrorLine(const QString &objectName);
    // Appends Cancel and the confirming button to the footer and returns the
    // confirming button (the dialog's default). Cancel rejects the sheet.
    QPushButton *addButtons(const QString &cancelName, const QString &confirmText, const QString &confirmName);
    // Runs `write` on a worker thread while the sheet is busy; back on the
    // main thread, and only while the sheet exists, shows a refusal in the
    // sheet and hands the outcome to `done`.
    void sendConfigWrite(std::function<ConfigWrite()> write, std::function<void(const ConfigWrite &)> done);

private:
    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_footer = nullptr;
};
