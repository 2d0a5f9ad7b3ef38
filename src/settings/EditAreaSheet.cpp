/*
 * Edits one area: name, icon, description, folder and linked calendars, and can also move
 * references from an old area id to this one. The sheet opens with what the caller passed in,
 * while two background requests fetch the description and the calendars with the root folder.
 * Saving goes from checks, through a question about moving files if the folder changed, to send(),
 * which works on a snapshot in a worker. Workers hold the sheet only through a QPointer and touch
 * it only back on the main thread. `m_busy` keeps saving and migration from overlapping.
 */
#include "settings/EditAreaSheet.h"

#include "base/L.h"
#include "data/InfoLog.h"
#include "kit/NamedColor.h"
#include "kit/ReadableLabel.h"
#include "kit/SheetHeader.h"
#include "kit/TextStyle.h"
#include "kit/UserText.h"
#include "platform/Dispatch.h"
#include "settings/AreaFileMove.h"
#include "settings/AreaInput.h"
#include "settings/ConfigJson.h"
#include "settings/ConfigWrite.h"
#include "settings/HalvornConfig.h"
#include "settings/IconField.h"
#include "settings/SecondaryLabel.h"
#include "settings/SettingsForm.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
void editAreaLog(const QString &line)
{
    InfoLog::log(QStringLiteral("[EditAreaSheet] ") + line);
}
} // namespace

namespace {

// A titled group box at the end of the sheet's column.
QGroupBox *section(QWidget *content, QVBoxLayout *column, const QString &heading)
{
    auto *group = new QGroupBox(heading, content);
    column->addWidget(group);
    return group;
}

} // namespace

// The members start from the given area, and `m_root` from AreaInput's answer for an empty setting
// until loadAvailableCalendars() brings the configured root. The widgets are built first, then
// connected, then loaded: connectFields() and updateState() dereference fields that the build
// steps create.
EditAreaSheet::EditAreaSheet(const ConfigAreaItem &area, const QList<ConfigAreaItem> &others, QWidget *parent)
    : Sheet(parent), m_area(area), m_others(others), m_originalDir(area.dir), m_root(AreaInput::gtdRoot({})),
      m_selectedCalendars(area.calendars)
{
    setObjectName(QStringLiteral("editAreaSheet"));
    setWindowTitle(L::Settings::editAreaTitle(area.name));
    setWindowModality(Qt::WindowModal);
    resize(480, 640);

    QVBoxLayout *outer = Sheet::column(this);
    outer->addWidget(new SheetHeader(nullptr, windowTitle(), this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The order of these calls is the order of the sections on screen.
    buildBasicInfo(content, column);
    buildFolder(content, column);
    buildMigration(content, column);
    m_calendarBox = new QVBoxLayout(section(content, column, L::Settings::calendarsForGTD()));
    // Also tells showCalendars() which widget is to be the parent of the check boxes, so it is
    // hidden later, not deleted.
    m_loadingCalendars = new SecondaryLabel(L::Settings::loadingCalendars(), content);
    m_loadingCalendars->setObjectName(QStringLiteral("loadingCalendars"));
    m_calendarBox->addWidget(m_loadingCalendars);
    m_calendarBox->addWidget(new SecondaryLabel(L::Settings::linkCalendarsDescription(), content));
    column->addStretch(1);

    QHBoxLayout *footer = Sheet::addFooterRow(outer);
    m_error = addErrorLine(footer, QStringLiteral("editAreaError"));
    m_save = addButtons(footer, L::Common::save(), QStringLiteral("saveArea"), QStringLiteral("cancelEditArea"));
    connectFields();
    updateState();
    loadDescription();
    loadAvailableCalendars();
}

void EditAreaSheet::buildBasicInfo(QWidget *content, QVBoxLayout *column)
{
    auto *basic = new QFormLayout(section(content, column, L::Settings::basicInfo()));
    basic->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The id is a plain label: requests find the area by it, so it cannot be edited here.
    basic->addRow(new SecondaryLabel(L::Settings::id(), content), new SecondaryLabel(m_area.id, content));
    m_name = new QLineEdit(m_area.name, content);
    m_name->setObjectName(QStringLiteral("areaNameField"));
    m_name->setAccessibleName(L::Common::name());
    basic->addRow(L::Common::name(), m_name);
    m_icon = new IconField(m_area.icon, QStringLiteral("folder"), content);
    m_icon->lineEdit()->setObjectName(QStringLiteral("areaIconField"));
    m_icon->lineEdit()->setAccessibleName(L::Settings::areaIcon());
    basic->addRow(L::Settings::areaIcon(), m_icon);

    auto *descriptionBox = new QVBoxLayout(section(content, column, L::Common::description()));
    // Starts empty; loadDescription() fills it when the answer arrives.
    m_description = new QPlainTextEdit(content);
    m_description->setObjectName(QStringLiteral("areaDescriptionField"));
    m_description->setAccessibleName(L::Common::description());
    m_description->setFixedHeight(60);
    // Tab moves to the next field instead of typing a tab character.
    m_description->setTabChangesFocus(true);
    descriptionBox->addWidget(m_description);
}

void EditAreaSheet::buildFolder(QWidget *content, QVBoxLayout *column)
{
    auto *folderBox = new QVBoxLayout(section(content, column, L::Settings::directory()));
    auto *folderRow = new QHBoxLayout;
    // Holds the folder relative to `m_root`, not a full path; send() joins the two.
    m_dir = new QLineEdit(m_area.dir, content);
    m_dir->setObjectName(QStringLiteral("areaDirField"));
    m_dir->setAccessibleName(L::Settings::directory());
    m_browse = new QPushButton(L::Common::browse(), content);
    m_browse->setObjectName(QStringLiteral("browseAreaDir"));
    folderRow->addWidget(m_dir, 1);
    folderRow->addWidget(m_browse);
    folderBox->addLayout(folderRow);
    m_dirHint = new ReadableLabel(L::Settings::directoryChanged(), QColor(0xe6, 0x7e, 0x22), content);
    m_dirHint->setFont(TextStyle::caption());
    folderBox->addWidget(m_dirHint);
}

// Builds the row for taking over an old area's references. It works apart from Save: its button
// acts at once, and the status line stays hidden until performMigration() has an outcome.
void EditAreaSheet::buildMigration(QWidget *content, QVBoxLayout *column)
{
    auto *migrateBox = new QVBoxLayout(section(content, column, L::Settings::migrateFromOldArea()));
    auto *migrateRow = new QHBoxLayout;
    m_migrateFrom = new QLineEdit(content);
    m_migrateFrom->setObjectName(QStringLiteral("migrateFromField"));
    m_migrateFrom->setPlaceholderText(L::Settings::oldAreaId());
    m_migrateFrom->setAccessibleName(L::Settings::oldAreaId());
    m_migrate = new QPushButton(L::Settings::migrate(), content);
    m_migrate->setObjectName(QStringLiteral("migrateButton"));
    migrateRow->addWidget(m_migrateFrom, 1);
    migrateRow->addWidget(m_migrate);
    migrateBox->addLayout(migrateRow);
    auto *migrateCaption = new SecondaryLabel(L::Settings::migrateDescription(), content);
    migrateCaption->setWordWrap(true);
    migrateBox->addWidget(migrateCaption);
    m_migrateStatus = new ReadableLabel(QString(), NamedColor::green(), content);
    m_migrateStatus->setObjectName(QStringLiteral("migrateStatus"));
    m_migrateStatus->setFont(TextStyle::caption());
    m_migrateStatus->hide();
    migrateBox->addWidget(m_migrateStatus);
}

void EditAreaSheet::connectFields()
{
    connect(m_save, &QPushButton::clicked, this, &EditAreaSheet::save);
    connect(m_browse, &QPushButton::clicked, this, &EditAreaSheet::selectDirectory);
    // The question is asked here because performMigration() itself does not ask.
    connect(m_migrate, &QPushButton::clicked, this, [this] {
        if (ask(Question::Migrate) == Migrate)
            performMigration();
    });
    // A change in one of these fields makes a shown error stale, and the folder and old id fields
    // also decide the hint and the Migrate button.
    for (QLineEdit *edit : {m_name, m_dir, m_migrateFrom, m_icon->lineEdit()})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            m_error->hide();
            updateState();
        });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // Only the user's typing counts as an edit, not the loaded text.
        if (m_description->property("loading").toBool())
            return;
        // Stays set even if the user types the old text back; send() compares the texts to catch
        // that case.
        m_descriptionEdited = true;
        m_error->hide();
    });
}

QLineEdit *EditAreaSheet::iconField() const
{
    return m_icon->lineEdit();
}

// Puts one of the two questions to the user and returns the choice. When `m_asker` is set it
// answers instead and no box opens. Closing a box without choosing a button counts as Cancel.
int EditAreaSheet::ask(Question question)
{
    if (m_asker)
        return m_asker(question);
    if (question == Question::Migrate) {
        QMessageBox box(QMessageBox::Warning, L::Settings::migrateAreaReferences(),
                        L::Settings::migrateWarning(m_migrateFrom->text(), m_area.id), QMessageBox::NoButton, this);
        QPushButton *migrate = box.addButton(L::Settings::migrate(), QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(L::Common::cancel(), QMessageBox::RejectRole);
        // Enter must not start the migration, so Cancel is the default here. In the other question
        // the default is to move the files.
        box.setDefaultButton(cancel);
        box.exec();
        return box.clickedButton() == migrate ? Migrate : Cancel;
    }
    QMessageBox box(QMessageBox::Question, L::Settings::moveFilesQuestion(),
                    L::Settings::directoryChangedMessage(m_originalDir, m_dir->text()), QMessageBox::NoButton, this);
    QPushButton *move = box.addButton(L::Settings::moveFiles(), QMessageBox::AcceptRole);
    QPushButton *dontMove = box.addButton(L::Settings::dontMove(), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(L::Common::cancel(), QMessageBox::RejectRole);
    box.setDefaultButton(move);
    box.exec();
    if (box.clickedButton() == move)
        return Move;
    if (box.clickedButton() == dontMove)
        return DontMove;
    Q_UNUSED(cancel);
    return Cancel;
}

void EditAreaSheet::loadDescription()
{
    // The sheet may be closed and deleted while the request runs. The QPointer then turns null,
    // and the step on the main thread stops at its check.
    QPointer<EditAreaSheet> self(this);
    // Copied so that the worker reads no member of the sheet.
    const QString id = m_area.id;
    runInBackground([self, id] {
        const std::optional<QJsonObject> detail = HalvornConfig::getAreaDetail(id);
        runOnMain(self, [self, detail] {
            if (!self)
                return;
            // Set even when no answer came, so a failed request does not hold back the loaded
            // state. The field then stays as it is, and `m_loadedDescription` keeps no value.
            self->m_descriptionLoaded = true;
            if (detail) {
                // Remembered even when the user has already typed, because send() compares the
                // typed text with it.
                self->m_loadedDescription = ConfigJson::text(*detail, QStringLiteral("description"));
                // What the user typed meanwhile is kept.
                if (!self->m_descriptionEdited) {
                    // setPlainText() emits textChanged before it returns. The property tells the
                    // handler in connectFields() not to count this as an edit.
                    self->m_description->setProperty("loading", true);
                    self->m_description->setPlainText(*self->m_loadedDescription);
                    self->m_description->setProperty("loading", false);
                }
            }
            self->updateState();
            // Either of the two loaders may finish last, so both make this check.
            if (self->isLoaded())
                Q_EMIT self->loaded();
        });
    });
}

void EditAreaSheet::loadAvailableCalendars()
{
    QPointer<EditAreaSheet> self(this);
    runInBackground([self] {
        const std::optional<QJsonObject> config = HalvornConfig::get();
        runOnMain(self, [self, config] {
            if (!self)
                return;
            self->m_calendarsLoaded = true;
            if (config) {
                const QJsonObject paths = config->value(QStringLiteral("paths")).toObject();
                // From here on the folder paths and the folder dialog use the configured root.
                self->m_root = AreaInput::gtdRoot(ConfigJson::text(paths, QStringLiteral("gtd_root")));
                const QJsonObject calendar = config->value(QStringLiteral("integrations"))
                                                 .toObject()
                                                 .value(QStringLiteral("calendar"))
                                                 .toObject();
                QStringList calendars = ConfigJson::textListOrEmpty(calendar, QStringLiteral("enabled_calendars"));
                calendars.sort();
                self->m_availableCalendars = calendars;
                // Reached only with a configuration; without one the loading label stays on
                // screen.
                self->showCalendars();
            }
            if (self->isLoaded())
                Q_EMIT self->loaded();
        });
    });
}

void EditAreaSheet::showCalendars()
{
    // Deleting a check box also takes it out of its layout, so the sheet can be filled again
    // without leftovers.
    for (QCheckBox *toggle : m_calendarToggles)
        delete toggle;
    m_calendarToggles.clear();
    // Stays visible when the configuration lists no calendars, not only while loading.
    m_loadingCalendars->setVisible(m_availableCalendars.isEmpty());
    int at = 0;
    for (const QString &name : m_availableCalendars) {
        // The box shows the name as prepared for a control, while the selection works with the raw
        // `name`. A selected calendar that is not on offer gets no box, but stays in
        // `m_selectedCalendars` and is saved again.
        auto *toggle = new QCheckBox(UserText::forControl(name), m_loadingCalendars->parentWidget());
        toggle->setObjectName(QStringLiteral("calendarToggle"));
        toggle->setChecked(m_selectedCalendars.contains(name));
        connect(toggle, &QCheckBox::toggled, this, [this, name](bool on) {
            // Removing first keeps a name from being listed twice when its box is ticked.
            m_selectedCalendars.removeAll(name);
            if (on)
                m_selectedCalendars.append(name);
        });
        // Inserting at 0, 1, 2 and so on puts the boxes in sorted order above the loading label
        // and the caption.
        m_calendarBox->insertWidget(at++, toggle);
        m_calendarToggles.append(toggle);
    }
}

void EditAreaSheet::updateState()
{
    // The same condition under which save() looks into moving files: there was a folder and the
    // text now differs from it.
    m_dirHint->setVisible(!m_originalDir.isEmpty() && m_dir->text() != m_originalDir);
    m_migrate->setEnabled(!m_busy && !m_migrateFrom->text().isEmpty());
    // Save is not greyed out for bad input; save() checks the fields and names the problem.
    m_save->setEnabled(!m_busy);
}

void EditAreaSheet::showError(const QString &message)
{
    Sheet::showError(message);
    // Tells listeners about the failure as well; both failed checks and failed requests come
    // through here.
    Q_EMIT saveFailed(message);
}

ConfigAreaItem EditAreaSheet::updatedRecord() const
{
    // Starting from a copy of the original keeps the id and whatever else this sheet does not
    // edit.
    ConfigAreaItem area = m_area;
    area.name = m_name->text();
    area.icon = m_icon->text();
    area.dir = m_dir->text();
    QStringList calendars = m_selectedCalendars;
    // Gives one form whatever the order of clicking: {"Work", "Home", "Work"} becomes {"Home",
    // "Work"}.
    calendars.sort();
    calendars.removeDuplicates();
    area.calendars = calendars;
    return area;
}

void EditAreaSheet::selectDirectory()
{
    const QString path = QFileDialog::getExistingDirectory(this, L::text(QStringLiteral("settings.selectAreaDirectory")), m_root);
    // An empty path means that the dialog was cancelled, so the field keeps its text.
    if (path.isEmpty())
        return;
    m_dir->setText(AreaInput::folderFromChosenPath(path, m_root));
}

// Checks the input, then decides whether files may have to move. With an unchanged folder, or none
// before, it sends at once. Otherwise a worker looks into the old folder first, and the user is
// asked only if something is in it.
void EditAreaSheet::save()
{
    if (m_busy)
        return;
    QStringList names;
    // The area itself is left out, or keeping its own name would count as a duplicate.
    for (const ConfigAreaItem &other : m_others)
        if (other.id != m_area.id)
            names << other.name;
    const QString dir = m_dir->text();
    // An unchanged folder is not checked, so a folder that would fail the check does not stop a
    // change of name.
    const bool dirChanged = dir != m_originalDir;
    for (const QString &problem :
         {AreaInput::nameProblem(m_name->text(), names), dirChanged ? AreaInput::folderProblem(dir) : QString()}) {
        if (!problem.isEmpty()) {
            // The first problem ends the check: a name problem hides a folder problem until it is
            // solved.
            showError(problem);
            return;
        }
    }
    if (m_originalDir.isEmpty() || !dirChanged) {
        send(false);
        return;
    }
    // Ask about moving only when the old folder has something to move.
    m_busy = true;
    updateState();
    const QString oldFolder = m_root + u'/' + m_originalDir;
    QPointer<EditAreaSheet> self(this);
    runInBackground([self, oldFolder] {
        // Reads the disk, so it runs on the worker to keep the window responsive.
        const bool hasFiles = AreaFileMove::hasEntries(oldFolder);
        runOnMain(self, [self, hasFiles] {
            if (!self)
                return;
            // Lifted before the question, so that Cancel leaves a usable sheet with its edits;
            // send() sets it again.
            self->m_busy = false;
            self->updateState();
            if (!hasFiles) {
                self->send(false);
                return;
            }
            const int answer = self->ask(Question::MoveFiles);
            if (answer == Move)
                self->send(true);
            else if (answer == DontMove)
                self->send(false);
        });
    });
}

// Stores the edited area, after moving its files if `moveFiles` is set. The values are collected
// on the main thread, the work runs on a worker in the order move, update, description, and the
// outcome returns to the sheet. A failing step skips those after it.
void EditAreaSheet::send(bool moveFiles)
{
    m_busy = true;
    updateState();
    m_error->hide();
    const ConfigAreaItem area = updatedRecord();
    // With the root "/g", the old folder "work" and the new one "job", files go from "/g/work" to
    // "/g/job".
    const QString from = m_root + u'/' + m_originalDir;
    const QString to = m_root + u'/' + area.dir;
    // Sent only if the user typed and the text really differs from the loaded one. Typing "ab"
    // over a loaded "a" and deleting the "b" again sends nothing. Without a loaded text the
    // comparison is with an empty one.
    const std::optional<QString> description =
        m_descriptionEdited && m_description->toPlainText() != m_loadedDescription.value_or(QString())
        ? std::optional<QString>(m_description->toPlainText())
        : std::nullopt;
    const QString originalDir = m_originalDir;
    QPointer<EditAreaSheet> self(this);
    runInBackground([self, area, from, to, moveFiles, description, originalDir] {
        QString error;
        // Files move before the request, so the configuration does not name the new folder until
        // the move has worked.
        if (moveFiles) {
            // An empty result means success; otherwise it holds the reason.
            const QString moveError = AreaFileMove::run(from, to);
            if (!moveError.isEmpty()) {
                editAreaLog(QStringLiteral("Error moving files: ") + moveError);
                error = L::Settings::moveFilesFailed(moveError);
            } else {
                editAreaLog(QStringLiteral("Moved files from ") + originalDir + QStringLiteral(" to ") + area.dir);
            }
        }
        // After a failed move nothing is sent, and the configuration keeps naming the old folder.
        if (error.isEmpty()) {
            QJsonObject params{{QStringLiteral("action"), QStringLiteral("update")},
                               {QStringLiteral("id"), area.id},
                               {QStringLiteral("name"), area.name},
                               {QStringLiteral("icon"), area.icon},
                               {QStringLiteral("dir"), area.dir},
                               {QStringLiteral("calendars"), QJsonArray::fromStringList(area.calendars)}};
            // The blocking call fits here, since this already runs on a worker.
            ConfigWrite result = ConfigWrite::send(QStringLiteral("areas"), params);
            if (!result.ok) {
                error = result.message();
                // The configuration still names the old folder: put the
                // files back there.
                if (moveFiles)
                    AreaFileMove::run(to, from);
            } else if (description) {
                // A separate request with its own save, made once the update is stored. If it
                // fails, the error is shown, but the update stays and the files are not moved
                // back.
                result = ConfigWrite::send(QStringLiteral("areas"),
                                           {{QStringLiteral("action"), QStringLiteral("update_description")},
                                            {QStringLiteral("id"), area.id},
                                            {QStringLiteral("description"), *description}});
                if (!result.ok)
                    error = result.message();
            }
        }
        runOnMain(self, [self, error, area] {
            // Closing the sheet does not stop the work above; only this report is dropped.
            if (!self)
                return;
            self->m_busy = false;
            self->updateState();
            if (!error.isEmpty()) {
                // The sheet stays open with its edits, so the user can correct them and save
                // again.
                self->showError(error);
                return;
            }
            // Emitted before accept(), so listeners get the new record while the sheet is still
            // open.
            Q_EMIT self->saved(area);
            self->accept();
        });
    });
}

void EditAreaSheet::performMigration()
{
    const QString oldId = m_migrateFrom->text();
    if (oldId.isEmpty())
        return;
    const QString newId = m_area.id;
    // Also disables Save, so no update runs while the references are being renamed.
    m_busy = true;
    updateState();
    QPointer<EditAreaSheet> self(this);
    runInBackground([self, oldId, newId] {
        const bool ok = HalvornConfig::renameAreaID(oldId, newId);
        runOnMain(self, [self, ok, oldId, newId] {
            if (!self)
                return;
            // Must come before clear(), whose textChanged runs updateState() at once.
            self->m_busy = false;
            if (ok) {
                self->m_migrateStatus->setText(L::format(QStringLiteral("settings.areaMigrationComplete"), {oldId, newId}));
                self->m_migrateStatus->setColor(NamedColor::green());
                // An empty field disables the Migrate button, so the same migration is not started
                // twice. After a failure the id stays for another try.
                self->m_migrateFrom->clear();
            } else {
                self->m_migrateStatus->setText(L::text(QStringLiteral("settings.areaMigrationFailed")));
                self->m_migrateStatus->setColor(NamedColor::red());
            }
            self->m_migrateStatus->show();
            // Needed after a failure, where no field changed and the buttons would stay disabled.
            self->updateState();
            Q_EMIT self->migrationFinished(ok);
        });
    });
}

#include "moc_EditAreaSheet.cpp"
