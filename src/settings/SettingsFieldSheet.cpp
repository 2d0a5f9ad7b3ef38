/*
 * Builds an add sheet in steps: the constructor makes the form, the subclass calls addField() for
 * its fields, and finish() closes the sheet with the error line and buttons. m_add stays null
 * until finish() and so marks whether the sheet is complete.
 */
#include "settings/SettingsFieldSheet.h"

#include "base/L.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SettingsFieldSheet::SettingsFieldSheet(const QString &title, const QString &kind, int minimumWidth, QWidget *parent)
    : SettingsSheet(title, QStringLiteral("add") + kind + QStringLiteral("Sheet"), parent), m_kind(kind)
{
    setMinimumWidth(minimumWidth);
    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column()->addLayout(m_form);
}

void SettingsFieldSheet::addField(QLineEdit *edit, QWidget *shown, const QString &label, const QString &placeholder,
                                  const QString &objectName)
{
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(label);
    m_form->addRow(label, shown);
    connect(edit, &QLineEdit::textChanged, this, [this] {
        // The error line and Add are made in finish(), so a text filled in earlier has nothing to
        // update.
        if (!m_add)
            return; // still being built
        errorLabel()->hide();
        updateState();
    });
}

void SettingsFieldSheet::finish(const QList<QLineEdit *> &required)
{
    addErrorLine(QStringLiteral("add") + m_kind + QStringLiteral("Error"));
    m_add = addButtons(QStringLiteral("cancel") + m_kind, L::Common::add(),
                       QStringLiteral("add") + m_kind + QStringLiteral("Button"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_add->isEnabled())
            addClicked();
    });
    m_required = required;
    // Runs after m_required is set, so Add starts disabled if a required field is empty.
    updateState();
}

void SettingsFieldSheet::updateState()
{
    if (!m_add)
        return;
    // With no required fields this stays true and only isBusy() matters. The text is not trimmed,
    // so a single space counts as filled.
    bool filled = true;
    for (const QLineEdit *field : m_required)
        filled = filled && !field->text().isEmpty();
    m_add->setEnabled(!isBusy() && filled);
}

#include "moc_SettingsFieldSheet.cpp"
