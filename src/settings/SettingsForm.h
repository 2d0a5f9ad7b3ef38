#pragma once

#include <QString>

class QCheckBox;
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
    // A check box whose box shows while it is unticked, in both themes (the
    // style draws its outline from the window colour, which the dark theme
    // makes nearly black).
    static QCheckBox *checkBox(const QString &text, QWidget *parent);
    // A caption in the secondary text colour.
    static QLabel *caption(const QString &text, QWidget *parent);
};
