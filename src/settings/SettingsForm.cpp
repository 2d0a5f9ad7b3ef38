/*
 * Creates the groups, fields and captions of settings forms, with Qt parents owning what is
 * returned.
 */
#include "settings/SettingsForm.h"

#include "settings/SecondaryLabel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

QFormLayout *SettingsForm::section(QWidget *content, const QString &title)
{
    auto *group = new QGroupBox(title, content);
    auto *form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // Needs a box layout already set on content. With another layout or none, the group is still a
    // child of content but is not placed in a layout.
    if (auto *column = qobject_cast<QBoxLayout *>(content->layout()))
        column->addWidget(group);
    return form;
}

QLineEdit *SettingsForm::lineEdit(QFormLayout *form, const QString &label, const QString &objectName)
{
    // For a form from section() the parent widget is its group box.
    auto *edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    form->addRow(label, edit);
    return edit;
}

QLabel *SettingsForm::caption(const QString &text, QWidget *parent)
{
    return new SecondaryLabel(text, parent);
}
