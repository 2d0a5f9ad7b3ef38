#pragma once

#include <QString>

class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The building blocks of the settings tabs' grouped forms.
class SettingsForm
{
public:
    // A titled group appended to `content`'s vertical layout; its form.
    static QFormLayout *section(QWidget *content, const QString &title);
    // A labelled text field in the form, named for tests and screen readers.
    static QLineEdit *lineEdit(QFormLayout *form, const QString &label, const QString &objectName);
    // A caption in the secondary text colour.
    static QLabel *caption(const QString &text, QWidget *parent);
};
