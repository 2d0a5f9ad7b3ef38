#pragma once

#include "settings/ConfigAreaItem.h"

#include <QDialog>

class IconField;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that adds an area: id, name, icon and folder ("Areas/" and the
// name when left empty). "Add" stays off while the id or the name is
// empty; a name, id or folder the area rules refuse is named in the sheet
// and nothing is sent. halvornd's refusal stays in the sheet with the input;
// on success the sheet reports the area and closes.
class AddAreaSheet : public QDialog
{
    Q_OBJECT
public:
    // `existing`: the listed areas, against which names and ids are checked.
    explicit AddAreaSheet(const QList<ConfigAreaItem> &existing, QWidget *parent = nullptr);

    // The folder used for what was typed.
    static QString folderFor(const QString &dir, const QString &name);

    QLineEdit *idField() const { return m_id; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *iconField() const;
    QLineEdit *dirField() const { return m_dir; }
    QPushButton *addButton() const { return m_add; }
    QLabel *errorLabel() const { return m_error; }

    void add();

Q_SIGNALS:
    void added(const ConfigAreaItem &area);
    void addFailed(const QString &message);

private:
    void updateState();
    void showError(const QString &message);

    QList<ConfigAreaItem> m_existing;
    QLineEdit *m_id = nullptr;
    QLineEdit *m_name = nullptr;
    IconField *m_icon = nullptr;
    QLineEdit *m_dir = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_add = nullptr;
    bool m_busy = false;
};
