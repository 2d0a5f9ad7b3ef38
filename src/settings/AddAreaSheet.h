#pragma once

#include "settings/ConfigAreaItem.h"
#include "settings/SettingsFieldSheet.h"

class IconField;

// The sheet that adds an area: id, name, icon and folder ("Areas/" and the
// name when left empty). "Add" stays off while the id or the name is
// empty; a name, id or folder the area rules refuse is named in the sheet
// and nothing is sent. halvornd's refusal stays in the sheet with the input;
// on success the sheet reports the area and closes.
class AddAreaSheet : public SettingsFieldSheet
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

    void add();

Q_SIGNALS:
    void added(const ConfigAreaItem &area);
    void addFailed(const QString &message);

protected:
    void addClicked() override { add(); }

private:
    // Shows the reason in the sheet and reports it.
    void refuse(const QString &message);

    QList<ConfigAreaItem> m_existing;
    QLineEdit *m_id = nullptr;
    QLineEdit *m_name = nullptr;
    IconField *m_icon = nullptr;
    QLineEdit *m_dir = nullptr;
};
