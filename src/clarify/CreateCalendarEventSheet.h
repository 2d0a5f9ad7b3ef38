#pragma once

#include "clarify/CalendarEventForm.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// A sheet that creates one event in the user's calendars through
// halvorn-bridge: title, calendar, all day, start and end, invitees (with a
// chip per person of halvornd's configuration) and notes. Create runs on a
// worker; a failure shows halvorn-bridge's reason and keeps the sheet open.
class CreateCalendarEventSheet : public Sheet
{
    Q_OBJECT

public:
    CreateCalendarEventSheet(const QStringList &availableCalendars, const QString &defaultTitle,
                             QWidget *parent = nullptr);

    // Opens the sheet window-modal over `parent`'s window; `onCreated` runs
    // after the event was created. It deletes itself when closed.
    static CreateCalendarEventSheet *present(const QStringList &availableCalendars, const QString &defaultTitle,
                                             QWidget *parent, std::function<void()> onCreated = {});

    const CalendarEventForm &form() const { return m_form; }
    bool isCreating() const { return m_creating; }
    bool hasLoadedDelegates() const { return m_delegatesLoaded; }
    QString errorText() const;
    void createEvent();

protected:
    void changeEvent(QEvent *event) override;

Q_SIGNALS:
    void delegatesLoaded();
    void createFinished(bool ok);

private:
    // The sheet's sections, each a group box on `body`.
    QWidget *buildDetails(QWidget *body);
    QWidget *buildWhen(QWidget *body);
    QWidget *buildPeople(QWidget *body);
    QWidget *buildNotes(QWidget *body);
    void loadDelegates();
    void showDelegates(const QList<QJsonObject> &people);
    void refresh();

    QStringList m_calendars;
    CalendarEventForm m_form;
    bool m_creating = false;
    bool m_filling = false;
    bool m_delegatesLoaded = false;
    QList<QPair<QString, QString>> m_people; // name, address

    QLineEdit *m_title = nullptr;
    QComboBox *m_calendar = nullptr;
    QCheckBox *m_allDay = nullptr;
    QDateTimeEdit *m_start = nullptr;
    QDateTimeEdit *m_end = nullptr;
    QWidget *m_endRow = nullptr;
    QLineEdit *m_invitees = nullptr;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_create = nullptr;
};
