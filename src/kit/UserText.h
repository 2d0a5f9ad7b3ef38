#pragma once

#include <QString>

// A user's text (a name, a title) placed on a label, button, check box, tab
// or menu entry: Qt reads "&" there as the mark of a keyboard mnemonic, so
// "Holidays & trips" would show as "Holidays _trips". Escaped, it shows as
// written.
class UserText
{
public:
    static QString forControl(const QString &text);
};
