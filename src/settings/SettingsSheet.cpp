/*
 * Lays out the frame a settings sheet fills in, and runs its writes. A subclass puts its fields in
 * the column and then builds the footer, where the error line has to come before the buttons. A
 * write marks the sheet busy until its result comes back.
 */
#include "settings/SettingsSheet.h"

#include "kit/SheetHeader.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

SettingsSheet::SettingsSheet(const QString &title, const QString &objectName, QWidget *parent)
    : Sheet(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    QVBoxLayout *outer = Sheet::column(this);
    outer->addWidget(new SheetHeader(nullptr, title, this));
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(20, 16, 20, 16);
    m_column->setSpacing(16);
    outer->addLayout(m_column, 1);
    m_footer = Sheet::addFooterRow(outer);
}

void SettingsSheet::addErrorLine(const QString &objectName)
{
    Sheet::addErrorLine(m_footer, objectName);
}

QPushButton *SettingsSheet::addButtons(const QString &cancelName, const QString &confirmText,
                                       const QString &confirmName)
{
    // The stretch pushes the buttons to the right when no error line was added before them.
    if (!errorLabel())
        m_footer->addStretch(1);
    return Sheet::addButtons(m_footer, confirmText, confirmName, cancelName);
}

void SettingsSheet::sendConfigWrite(std::function<ConfigWrite()> write, std::function<void(const ConfigWrite &)> done)
{
    beginWrite();
    ConfigWrite::inBackground(this, std::move(write), [this, done = std::move(done)](const ConfigWrite &result) {
        // Busy ends and a refusal is shown before `done` runs, so `done` may close the sheet as
        // its last step.
        setBusy(false);
        if (!result.ok)
            showError(result.message());
        done(result);
    });
}

#include "moc_SettingsSheet.cpp"
