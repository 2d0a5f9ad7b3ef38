#pragma once

#include "settings/SettingsFieldSheet.h"

// The sheet that adds a context tag: tag, name and icon. "Add" stays off
// while the tag or the name is empty; the owner sends the change and either
// closes the sheet or shows halvornd's reason in it.
class AddContextSheet : public SettingsFieldSheet
{
    Q_OBJECT
public:
    AddContextSheet(const QString &tag, const QString &name, const QString &icon, QWidget *parent = nullptr);

    QLineEdit *tagField() const { return m_tag; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *iconField() const { return m_icon; }

    // While a request runs the fields and "Add" are off.
    void setBusy(bool busy) override;

Q_SIGNALS:
    void addRequested();

protected:
    void addClicked() override { Q_EMIT addRequested(); }

private:
    QLineEdit *m_tag = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_icon = nullptr;
};
