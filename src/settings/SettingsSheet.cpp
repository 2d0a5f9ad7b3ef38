#include "settings/SettingsSheet.h"

#include "base/L.h"
#include "kit/TextStyle.h"
#include "settings/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SettingsSheet::SettingsSheet(const QString &title, const QString &objectName, QWidget *parent)
    : Sheet(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(16);
    auto *headline = new QLabel(title, this);
    headline->setFont(TextStyle::headline());
    headline->setAlignment(Qt::AlignHCenter);
    m_column->addWidget(headline);
}

void SettingsSheet::addErrorLine(const QString &objectName)
{
    m_error = new SecondaryLabel(QString(), this, true);
    m_error->setObjectName(objectName);
    m_error->setWordWrap(true);
    m_error->hide();
    m_column->addWidget(m_error);
}

QPushButton *SettingsSheet::addButtons(const QString &cancelName, const QString &confirmText,
                                       const QString &confirmName, ButtonOrder order)
{
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(L::Common::cancel(), this);
    cancel->setObjectName(cancelName);
    auto *confirm = new QPushButton(confirmText, this);
    confirm->setObjectName(confirmName);
    confirm->setDefault(true);
    if (order == ButtonOrder::cancelOnTheLeft) {
        buttons->addWidget(cancel);
        buttons->addStretch(1);
    } else {
        buttons->addStretch(1);
        buttons->addWidget(cancel);
    }
    buttons->addWidget(confirm);
    m_column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return confirm;
}

void SettingsSheet::showError(const QString &message)
{
    if (!m_error)
        return;
    m_error->setText(message);
    m_error->show();
}

void SettingsSheet::setBusy(bool busy)
{
    m_busy = busy;
    updateState();
}

void SettingsSheet::sendConfigWrite(std::function<ConfigWrite()> write, std::function<void(const ConfigWrite &)> done)
{
    setBusy(true);
    if (m_error)
        m_error->hide();
    ConfigWrite::inBackground(this, std::move(write), [this, done = std::move(done)](const ConfigWrite &result) {
        setBusy(false);
        if (!result.ok)
            showError(result.message());
        done(result);
    });
}

#include "moc_SettingsSheet.cpp"
