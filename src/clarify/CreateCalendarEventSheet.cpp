/*
 * Collects a new calendar event and has it created through the bridge. m_form holds the values:
 * the handlers write the user's input into it, and refresh() writes dates, tick box, chip colours
 * and the Create button back from it. m_filling is raised during that write so that the signals it
 * causes are not taken for input. Two jobs run on workers and return to the main thread, loading
 * the delegates and creating the event; both hold the sheet through a QPointer, since it may be
 * closed before they finish.
 */
#include "clarify/CreateCalendarEventSheet.h"

#include "base/L.h"
#include "clarify/EditorWidgets.h"
#include "data/BridgeClient.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "kit/DateField.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace EditorWidgets;

namespace {

// A title shown as written: "&" is not a keyboard mnemonic.
QString mnemonicFree(QString text)
{
    // Qt draws a doubled ampersand as a single one, so "Date & Time" has to be passed as "Date &&
    // Time".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

CreateCalendarEventSheet::CreateCalendarEventSheet(const QStringList &availableCalendars, const QString &defaultTitle,
                                                   QWidget *parent)
    : Sheet(parent)
    , m_calendars(availableCalendars)
{
    setObjectName(QStringLiteral("CreateCalendarEventSheet"));
    setWindowTitle(L::CalendarEvent::newEvent());
    setFixedSize(450, 550);
    m_form.title = defaultTitle;
    // With no calendars the choice stays empty, and canCreate() then keeps Create disabled.
    if (!availableCalendars.isEmpty())
        m_form.selectedCalendar = availableCalendars.first();

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SheetHeader(nullptr, L::CalendarEvent::newEvent(), content));
    QPushButton *cancel = makeCancel(QStringLiteral("eventCancel"), {});
    m_create = new QPushButton(L::Common::create(), content);
    m_create->setObjectName(QStringLiteral("eventCreate"));
    // Push buttons in a dialog are auto-default, so Enter in the title or invitees line could
    // press Create. This turns that off for the button; Ctrl+Return below is the keyboard way.
    m_create->setAutoDefault(false);
    // The prominent button in the theme's accent, its text in the colour
    // that reads on it; again whenever the theme changes (changeEvent).
    tintButton(m_create, ThemeAwareView::themeFor(this).accent());
    connect(m_create, &QPushButton::clicked, this, &CreateCalendarEventSheet::createEvent);
    auto *createKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(createKey, &QShortcut::activated, this, &CreateCalendarEventSheet::createEvent);

    auto *body = new QWidget(content);
    auto *sections = new QVBoxLayout(body);
    sections->setContentsMargins(16, 8, 16, 8);
    sections->addWidget(buildDetails(body));
    sections->addWidget(buildWhen(body));
    sections->addWidget(buildPeople(body));
    sections->addWidget(buildNotes(body));
    m_error = caption(QString(), NamedColor::red(), body);
    m_error->setObjectName(QStringLiteral("eventError"));
    m_error->setWordWrap(true);
    m_error->hide();
    sections->addWidget(m_error);
    sections->addStretch(1);
    layout->addWidget(body, 1);
    layout->addWidget(divider(content));
    QHBoxLayout *footer = Sheet::addFooterRow(layout);
    footer->addStretch(1);
    Sheet::placeButtons(footer, cancel, {m_create});

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ThemeAwareView(content, nullptr, this));

    m_filling = true;
    m_title->setText(m_form.title);
    // findData() gives -1 for a calendar that is not in the box; the maximum turns that into 0,
    // the "select a calendar" entry.
    m_calendar->setCurrentIndex(std::max(0, m_calendar->findData(m_form.selectedCalendar)));
    m_filling = false;
    // Has to come after the four build steps, because refresh() reaches into widgets from several
    // of them. The delegates are requested last, as their reply adds chips to the finished row.
    refresh();
    loadDelegates();
}

QWidget *CreateCalendarEventSheet::buildDetails(QWidget *body)
{
    auto *details = new QGroupBox(mnemonicFree(L::CalendarEvent::eventDetails()), body);
    auto *detailsForm = new QFormLayout(details);
    m_title = new QLineEdit(details);
    m_title->setObjectName(QStringLiteral("eventTitle"));
    m_title->setAccessibleName(L::Common::title());
    m_title->setPlaceholderText(L::Common::title());
    // textEdited reports typing and not setText(), so this handler needs no test of m_filling. The
    // refresh() lets Create follow the title as it becomes empty or filled.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_form.title = text;
        refresh();
    });
    detailsForm->addRow(L::Common::title(), m_title);
    m_calendar = new QComboBox(details);
    m_calendar->setObjectName(QStringLiteral("eventCalendar"));
    m_calendar->setAccessibleName(L::CalendarEvent::calendar());
    m_calendar->addItem(L::CalendarEvent::selectCalendar(), QString());
    for (const QString &c : m_calendars)
        m_calendar->addItem(c, c);
    // Like textEdited, activated stands for the user's choice alone. Going back to the first entry
    // stores an empty calendar, which disables Create again.
    connect(m_calendar, &QComboBox::activated, this, [this](int index) {
        m_form.selectedCalendar = m_calendar->itemData(index).toString();
        refresh();
    });
    detailsForm->addRow(L::CalendarEvent::calendar(), m_calendar);
    m_allDay = new QCheckBox(L::CalendarEvent::allDay(), details);
    m_allDay->setObjectName(QStringLiteral("eventAllDay"));
    // toggled is also emitted when refresh() sets the box in code, hence the test of m_filling.
    connect(m_allDay, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_form.isAllDay = on;
        refresh();
    });
    detailsForm->addRow(m_allDay);
    return details;
}

QWidget *CreateCalendarEventSheet::buildWhen(QWidget *body)
{
    auto *when = new QGroupBox(mnemonicFree(L::CalendarEvent::dateTime()), body);
    auto *whenForm = new QFormLayout(when);
    m_start = new QDateTimeEdit(when);
    m_start->setObjectName(QStringLiteral("eventStart"));
    m_start->setAccessibleName(L::CalendarEvent::start());
    DateField::dress(m_start, true);
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &value) {
        if (m_filling)
            return;
        // setStart() may push the end forward, so the refresh() afterwards is what makes the new
        // end show in its field.
        m_form.setStart(value);
        refresh();
    });
    whenForm->addRow(L::CalendarEvent::start(), m_start);
    m_end = new QDateTimeEdit(when);
    m_end->setObjectName(QStringLiteral("eventEnd"));
    m_end->setAccessibleName(L::CalendarEvent::end());
    DateField::dress(m_end, true);
    // Nothing else on the sheet is drawn from the end, so storing it is enough and no refresh()
    // follows.
    connect(m_end, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &value) {
        if (!m_filling)
            m_form.endDate = value;
    });
    whenForm->addRow(L::CalendarEvent::end(), m_end);
    m_endRow = m_end;
    return when;
}

QWidget *CreateCalendarEventSheet::buildPeople(QWidget *body)
{
    auto *people = new QGroupBox(mnemonicFree(L::CalendarEvent::invitees()), body);
    auto *peopleLayout = new QVBoxLayout(people);
    m_invitees = new QLineEdit(people);
    m_invitees->setObjectName(QStringLiteral("eventInvitees"));
    m_invitees->setPlaceholderText(L::CalendarEvent::emailAddresses());
    m_invitees->setAccessibleName(L::CalendarEvent::invitees());
    m_invitees->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Refreshing on each edit recolours the chips to match the text while the user types.
    connect(m_invitees, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_form.invitees = text;
        refresh();
    });
    peopleLayout->addWidget(m_invitees);
    // The delegates' chips, hidden until they have loaded.
    auto *scroll = new QScrollArea(people);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(34);
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("eventPeople"));
    m_chipRow = new QHBoxLayout(m_chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(8);
    m_chipRow->addStretch(1);
    scroll->setWidget(m_chips);
    peopleLayout->addWidget(scroll);
    // The scroll area places m_chips inside its viewport, so the parent's parent is the scroll
    // area itself. Hiding that removes the whole 34-pixel strip and not just its contents. It
    // works only after setWidget(), and showDelegates() takes the same path to show the strip
    // again.
    m_chips->parentWidget()->parentWidget()->hide();
    return people;
}

QWidget *CreateCalendarEventSheet::buildNotes(QWidget *body)
{
    auto *notesBox = new QGroupBox(mnemonicFree(L::CalendarEvent::notesOptional()), body);
    auto *notesLayout = new QVBoxLayout(notesBox);
    m_notes = new QPlainTextEdit(notesBox);
    m_notes->setObjectName(QStringLiteral("eventNotes"));
    m_notes->setPlaceholderText(L::CalendarEvent::addNotes());
    m_notes->setAccessibleName(L::CalendarEvent::notesOptional());
    // Room for four lines plus 12 pixels: a line spacing of 16 gives a height of 76.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 4 + 12);
    m_notes->setTabChangesFocus(true);
    // The notes have no say in whether Create is enabled, so they are stored without a refresh().
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_form.notes = m_notes->toPlainText();
    });
    notesLayout->addWidget(m_notes);
    return notesBox;
}

void CreateCalendarEventSheet::changeEvent(QEvent *event)
{
    Sheet::changeEvent(event);
    // A palette change can arrive before the constructor has made the button, hence the null test.
    if (event->type() == QEvent::PaletteChange && m_create)
        tintButton(m_create, ThemeAwareView::themeFor(this).accent());
}

// Opens the sheet and returns at once. The sheet deletes itself when it closes, so a caller that
// keeps the pointer has to expect it to go stale. onCreated hangs on accepted, which createEvent()
// triggers after a success, so cancelling does not call it.
CreateCalendarEventSheet *CreateCalendarEventSheet::present(const QStringList &availableCalendars,
                                                            const QString &defaultTitle, QWidget *parent,
                                                            std::function<void()> onCreated)
{
    auto *sheet = new CreateCalendarEventSheet(availableCalendars, defaultTitle, parent ? parent->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks just the parent's window; without a parent there is none to block, so
    // the whole application is.
    sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (onCreated)
        connect(sheet, &QDialog::accepted, sheet, [onCreated] { onCreated(); });
    sheet->open();
    return sheet;
}

QString CreateCalendarEventSheet::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void CreateCalendarEventSheet::loadDelegates()
{
    QPointer<CreateCalendarEventSheet> self(this);
    runInBackground([self] {
        QList<QJsonObject> people;
        // ok records that a list of people was received, even an empty one. A failed query and a
        // config without that list both leave it false.
        bool ok = false;
        if (const auto config = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"))) {
            const QJsonValue list = config->toObject().value(QStringLiteral("people"));
            if (list.isArray()) {
                ok = true;
                for (const QJsonValue &entry : list.toArray()) {
                    if (entry.isObject())
                        people.append(entry.toObject());
                }
            }
        }
        runOnMain(self, [self, people, ok] {
            if (!self)
                return;
            if (ok)
                self->showDelegates(people);
            // Flag and signal follow a failed load too, so a listener is not left waiting; the
            // strip of chips simply stays hidden.
            self->m_delegatesLoaded = true;
            Q_EMIT self->delegatesLoaded();
        });
    });
}

void CreateCalendarEventSheet::showDelegates(const QList<QJsonObject> &people)
{
    m_people.clear();
    for (const QJsonObject &person : people) {
        const QJsonValue name = person.value(QStringLiteral("name"));
        const QJsonValue email = person.value(QStringLiteral("email"));
        // An entry needs a text for both name and email, and the email must not be empty, since
        // the address is what a click on the chip adds.
        if (name.isString() && email.isString() && !email.toString().isEmpty())
            m_people.append({name.toString(), email.toString()});
    }
    int index = 0;
    for (const auto &[name, email] : m_people) {
        auto *chip = new QToolButton(m_chips);
        chip->setObjectName(QStringLiteral("eventPerson-") + email);
        chip->setText(name);
        chip->setAccessibleName(name);
        // The tooltip is more than a hint: refresh() reads the chip's address from it to decide
        // whether the chip is drawn as selected.
        chip->setToolTip(email);
        chip->setIcon(SymbolIcon::icon(QStringLiteral("person.2.fill")));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setCaptionFont(chip);
        // The lambda outlives this loop, so it captures a copy of the address and not a reference
        // into m_people.
        const QString address = email;
        connect(chip, &QToolButton::clicked, this, [this, address] {
            m_form.addInvitee(address);
            // setText() does not emit textEdited, so the field's handler stays silent and
            // refresh() has to be called here.
            m_invitees->setText(m_form.invitees);
            refresh();
        });
        // Inserting at 0, 1, 2 and so on keeps the order of m_people and leaves the stretch from
        // buildPeople() at the end of the row.
        m_chipRow->insertWidget(index++, chip);
    }
    m_chips->parentWidget()->parentWidget()->setVisible(!m_people.isEmpty());
    refresh();
}

// Writes m_form into the widgets. Without m_filling, setting a changed start would come back
// through its handler into setStart() and another refresh(). Title, invitees and notes are not
// rewritten here, because replacing their text during typing would move the cursor.
void CreateCalendarEventSheet::refresh()
{
    m_filling = true;
    DateField::showTime(m_start, !m_form.isAllDay);
    m_start->setDateTime(m_form.startDate);
    m_end->setDateTime(m_form.endDate);
    m_end->setVisible(!m_form.isAllDay);
    // Hiding the field alone would leave its label standing; setRowVisible() takes the label
    // along.
    if (auto *form = qobject_cast<QFormLayout *>(m_end->parentWidget()->layout()))
        form->setRowVisible(m_end, !m_form.isAllDay);
    m_allDay->setChecked(m_form.isAllDay);
    for (QToolButton *chip : m_chips->findChildren<QToolButton *>()) {
        const bool selected = m_form.invitees.contains(chip->toolTip());
        chip->setStyleSheet(selected ? QStringLiteral("background: %1; color: white; border-radius: 12px; padding: 4px 8px;")
                                           .arg(NamedColor::blue().name())
                                     : QStringLiteral("background: rgba(128,128,128,51); border-radius: 12px; padding: 4px 8px;"));
    }
    m_create->setEnabled(m_form.canCreate(m_creating));
    m_filling = false;
}

void CreateCalendarEventSheet::createEvent()
{
    // The shortcut gets here even while the button is disabled, so the condition is tested again.
    // It also stops a second request while one is running.
    if (!m_form.canCreate(m_creating))
        return;
    m_creating = true;
    m_error->hide();
    refresh();
    // Built before the worker starts and handed over as a copy, so edits made while the request
    // runs do not change what is sent.
    const QJsonObject params = m_form.createParams();
    QPointer<CreateCalendarEventSheet> self(this);
    // Create pressed again after a time-out repeats the request id, which
    // halvorn-bridge answers with the first outcome: no second event.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, params, key] {
        std::optional<QJsonObject> reply;
        bool unanswered = false;
        {
            HalvornWriteScope scope(key);
            reply = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("create"), params);
            // Read while the scope still exists, and kept for the choice of message below.
            unanswered = scope.unanswered();
        }
        // A reply alone is not enough: a success value that is missing or not true counts as a
        // failure.
        const bool ok = reply && reply->value(QStringLiteral("success")).toBool();
        QString error;
        if (!ok) {
            const QJsonValue text = reply ? reply->value(QStringLiteral("error")) : QJsonValue();
            // A missing answer is reported first, because the event may have been created all the
            // same. After that the bridge's own error text is preferred, and the general message
            // covers a missing or empty one.
            error = unanswered ? L::text(QStringLiteral("calendarEvent.createUnanswered"))
                : text.isString() && !text.toString().isEmpty() ? text.toString()
                                                                : L::CalendarEvent::createFailed();
        }
        runOnMain(self, [self, ok, error] {
            if (!self)
                return;
            self->m_creating = false;
            if (ok) {
                HalvornWriteScope::actionSucceeded(self);
                // The signal goes out while the sheet is still open; accept() then closes it and
                // sets off onCreated.
                Q_EMIT self->createFinished(true);
                self->accept();
                return;
            }
            self->m_error->setText(error);
            self->m_error->show();
            // m_creating is false again by now, so this enables Create for another try with the
            // user's entries intact.
            self->refresh();
            Q_EMIT self->createFinished(false);
        });
    });
}

#include "moc_CreateCalendarEventSheet.cpp"
