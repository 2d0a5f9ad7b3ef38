#pragma once

#include "areas/AreaSave.h"
#include "areas/EditSheetFrame.h"
#include "data/AreaInfo.h"

#include <QSet>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

// The "Edit Area" sheet: the area's name, description, icon and linked
// calendars, and the delegate linked to it (read-only). Saving runs in the
// background and sends only what the user changed; when config.yaml was
// changed elsewhere in a member the user changed too, nothing is written, the
// sheet names the members and offers Reload (a second Save writes the user's
// values over them). A refused or failed save keeps the sheet open with the
// user's input and the message; a save that changes nothing closes without
// sending.
class AreaEditSheet : public EditSheetFrame
{
    Q_OBJECT
public:
    explicit AreaEditSheet(const AreaInfo &area, QWidget *parent = nullptr);

    AreaSave::Values values() const;
    QStringList availableCalendars() const { return m_available; }

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *descriptionField() const { return m_description; }
    QLineEdit *iconField() const { return m_icon; }
    QCheckBox *calendarToggle(const QString &title) const;

    void save();

Q_SIGNALS:
    // After a successful save, with the area's id as it is now.
    void saved(const QString &areaId);
    void calendarsLoaded();

protected:
    void submit() override { save(); }
    // Reads the area again; the user's unsaved input goes.
    void reload() override;

private:
    void loadCalendars();
    void showDelegate();
    void showCalendars(const QStringList &titles);
    void finishSave(const AreaSave::Result &result);
    void showConflict(const QStringList &members);

    AreaInfo m_area;
    QSet<QString> m_selected;
    QStringList m_available;
    bool m_busy = false;
    bool m_overwriteAllowed = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_icon = nullptr;
    QVBoxLayout *m_calendarsBox = nullptr;
    QWidget *m_delegateBox = nullptr;
    QList<QCheckBox *> m_toggles;
};
