#pragma once

#include "settings/SettingsSheet.h"

#include <QList>

class QFormLayout;
class QLineEdit;

// The settings tabs' add sheets: a form of text fields under the headline,
// the error line, and Cancel / Add. Add stays off while a required field is
// empty or a request runs; typing hides the error. A click on an enabled
// Add runs addClicked().
//
// `kind` names the controls for tests and screen readers: "add<kind>Sheet",
// "cancel<kind>", "add<kind>Button" and "add<kind>Error".
class SettingsFieldSheet : public SettingsSheet
{
    Q_OBJECT
public:
    QPushButton *addButton() const { return m_add; }

protected:
    SettingsFieldSheet(const QString &title, const QString &kind, int minimumWidth, QWidget *parent);

    // A row of the form: `edit`, shown as `shown` (the edit itself, or a
    // control around it).
    void addField(QLineEdit *edit, QWidget *shown, const QString &label, const QString &placeholder,
                  const QString &objectName);
    // Ends the sheet after its fields (so they come first in the tab order):
    // the error line and the buttons; Add needs the `required` fields filled.
    void finish(const QList<QLineEdit *> &required);
    void updateState() override;

    virtual void addClicked() = 0;

private:
    QString m_kind;
    QFormLayout *m_form = nullptr;
    QPushButton *m_add = nullptr;
    QList<QLineEdit *> m_required;
};
