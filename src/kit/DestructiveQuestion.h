#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// The question asked before something is removed for good: a warning with
// the destructive button and Cancel, Cancel being the default and the
// Escape button. The buttons are named "confirmDelete" and "cancelDelete".
class DestructiveQuestion
{
public:
    struct Text {
        QString title;
        QString message;
        QString informative; // under the message; none when empty
        QString confirm;     // the destructive button's label
        QString objectName;  // the box's, for tests
    };

    // Asks and waits; true when the user confirmed.
    static bool ask(QWidget *parent, const Text &text);
    // Opens the question window-modal over `owner`'s window and returns at
    // once; `onConfirm` runs when the user confirms. The box deletes itself
    // when closed.
    static QMessageBox *open(QWidget *owner, const Text &text, std::function<void()> onConfirm);
};
