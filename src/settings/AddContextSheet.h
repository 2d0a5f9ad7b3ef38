#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that adds a context tag: tag, name and icon. "Add" stays off
// while the tag or the name is empty; the owner sends the change and either
// closes the sheet or shows halvornd's reason in it.
class AddContextSheet : public QDialog
{
    Q_OBJECT
public:
    AddContextSheet(const QString &tag, const QString &name, const QString &icon, QWidget *parent = nullptr);

    QLineEdit *tagField() const { return m_tag; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *iconField() const { return m_icon; }
    QPushButton *addButton() const { return m_add; }
    QLabel *errorLabel() const { return m_error; }

    // While a request runs the fields and "Add" are off.
    void setBusy(bool busy);
    void showError(const QString &message);

Q_SIGNALS:
    void addRequested();

private:
    void updateState();

    QLineEdit *m_tag = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_icon = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_add = nullptr;
    bool m_busy = false;
};
