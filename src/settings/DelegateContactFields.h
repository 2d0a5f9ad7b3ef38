#pragma once

#include <QList>

class QFormLayout;
class QLineEdit;

// The contact rows of the delegate sheets: name, e-mail, phone and
// organisation, appended to a form whose layout already sits in its widget.
struct DelegateContactFields
{
    explicit DelegateContactFields(QFormLayout *form);

    QList<QLineEdit *> all() const { return {name, email, phone, organization}; }

    QLineEdit *name = nullptr;
    QLineEdit *email = nullptr;
    QLineEdit *phone = nullptr;
    QLineEdit *organization = nullptr;
};
