#pragma once

#include <QString>

#include <functional>

class QMessageBox;

// Tells the user that "Open in Editor" could not start the terminal, naming
// it, with a button to the General settings where the terminal is chosen.
// One notice at a time: a second failure while it is up brings it forward.
class EditorFailureNotice
{
public:
    static QMessageBox *show(const QString &terminal, std::function<void()> openGeneralSettings);
};
