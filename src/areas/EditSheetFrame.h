#pragma once

#include "kit/Sheet.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The frame the area and project edit sheets share: the kit's sheet with its
// header, a body, and a footer with the line for a refused save, Cancel and
// Save. Save and Ctrl+Return call submit(); Cancel and Ctrl+Escape close
// without saving. A sheet that finds its entry changed elsewhere offers
// Reload beside the error line. Controls are named
// after `namePrefix` ("…Cancel", "…Save", "…Error", "…Reload").
class EditSheetFrame : public Sheet
{
    Q_OBJECT
public:
    EditSheetFrame(const QString &title, const QString &namePrefix, QWidget *parent = nullptr);

    QPushButton *saveButton() const { return m_save; }
    QPushButton *reloadButton() const { return m_reload; }

protected:
    virtual void submit() = 0;
    // Places the body between the header and the footer, taking the room.
    void setBody(QWidget *body);
    // A frameless scroll area whose content grows with it; `form` is the
    // content's column, without margins.
    static QScrollArea *scrollingForm(QWidget *parent, QVBoxLayout *&form);
    // Shows the message with a Reload button beside it, which calls reload().
    void offerReload(const QString &message);
    virtual void reload() {}

    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_reload = nullptr;

private:
    QVBoxLayout *m_layout = nullptr;
};
