#pragma once

#include "data/Delegate.h"
#include "data/HalvornOutcome.h"
#include "delegates/AreaEntry.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QSet>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet in which the user creates a delegate from a name and an
// optional primary area. The id is the name lower-cased with blanks as
// underscores, made unique against the ids already taken. The sheet closes
// once the delegate is stored; when it is not, it stays open with the
// user's input and the reason.
class NewDelegateSheet : public Sheet
{
    Q_OBJECT
public:
    using WriteDone = std::function<void(const HalvornOutcome &outcome)>;
    using SaveAction = std::function<void(const Delegate &delegate, WriteDone done)>;

    NewDelegateSheet(const QList<AreaEntry> &areas, const QSet<QString> &takenIds, SaveAction onSave,
                     QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QComboBox *areaPicker() const { return m_area; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString errorText() const;

    // The delegate Create would hand on now.
    Delegate newDelegate() const;
    void create();

private:
    QSet<QString> m_takenIds;
    SaveAction m_onSave;
    bool m_saving = false;
    QLineEdit *m_name = nullptr;
    QComboBox *m_area = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_error = nullptr;
};
