/*
 * Lets the user fill in a profile and sends it to halvornd. Each edit of the name or directory
 * runs updateState(), which decides whether Save is enabled and what the directory line says. The
 * button and Ctrl+Return both lead to save(), which locks the form through m_isSaving, runs the
 * query in the background and returns to the main thread with the outcome. Success emits the reply
 * and closes the sheet; failure unlocks it for another try.
 */
#include "settings/ProfileEditorSheet.h"

#include "base/L.h"
#include "data/HalvornClient.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"
#include "settings/SecondaryLabel.h"
#include "settings/SettingsForm.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Upper-cases the first character of each dot-separated part and joins the parts again:
// "building.2" becomes "Building.2", since a digit has no upper case. Empty parts are skipped
// because they have no first character to change.
QString capitalizedSymbolName(const QString &symbol)
{
    QStringList words = symbol.split(QLatin1Char('.'));
    for (QString &word : words)
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    return words.join(QLatin1Char('.'));
}

// Replaces a leading "~" by the home folder. mid(1) keeps the slash, so with the home /home/u,
// "~/gtd" becomes "/home/u/gtd". Other forms, such as "~name/gtd", come back unchanged. The result
// serves the existence check and the folder dialog; save() sends the path as typed.
QString expandedHome(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}
} // namespace

// The order here is the order in the picker, and the first entry is what a new profile starts
// with.
const QStringList &ProfileEditorSheet::iconOptions()
{
    static const QStringList options = {QStringLiteral("folder"), QStringLiteral("briefcase"), QStringLiteral("house"),
                                        QStringLiteral("building.2"), QStringLiteral("person"), QStringLiteral("star"),
                                        QStringLiteral("heart"), QStringLiteral("flag")};
    return options;
}

ProfileEditorSheet::ProfileEditorSheet(const std::optional<ProfileData> &profile, QWidget *parent)
    : Sheet(parent), m_profile(profile)
{
    setObjectName(QStringLiteral("ProfileEditorSheet"));
    setWindowModality(Qt::WindowModal);
    const QString title = profile ? L::Settings::editProfile() : L::Settings::newProfile();
    setWindowTitle(title);
    resize(450, 400);

    QVBoxLayout *column = Sheet::column(this);
    column->addWidget(new SheetHeader(nullptr, title, this));

    auto *content = new QWidget(this);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(20, 16, 20, 16);
    column->addWidget(content, 1);
    QFormLayout *info = SettingsForm::section(content, L::Common::info());
    m_name = SettingsForm::lineEdit(info, L::Common::name(), QStringLiteral("profileName"));
    m_description = SettingsForm::lineEdit(info, L::Common::description(), QStringLiteral("profileDescription"));
    m_icon = new QComboBox(content);
    m_icon->setObjectName(QStringLiteral("profileIcon"));
    m_icon->setAccessibleName(L::Settings::icon());
    // The symbol name travels as item data beside the capitalized label, so that findData() and
    // save() work with the name halvornd stores and not with the shown text.
    for (const QString &symbol : iconOptions())
        m_icon->addItem(SymbolIcon::icon(symbol), capitalizedSymbolName(symbol), symbol);
    info->addRow(L::Settings::icon(), m_icon);

    QFormLayout *directory = SettingsForm::section(content, L::Settings::gtdDirectory());
    auto *directoryRow = new QWidget(content);
    auto *directoryLayout = new QHBoxLayout(directoryRow);
    directoryLayout->setContentsMargins(0, 0, 0, 0);
    m_gtdRoot = new QLineEdit(directoryRow);
    m_gtdRoot->setObjectName(QStringLiteral("profileDirectory"));
    m_gtdRoot->setAccessibleName(L::Settings::gtdDirectory());
    auto *browse = new QPushButton(L::Common::browse(), directoryRow);
    browse->setObjectName(QStringLiteral("browse"));
    directoryLayout->addWidget(m_gtdRoot, 1);
    directoryLayout->addWidget(browse);
    directory->addRow(L::Settings::gtdDirectory(), directoryRow);
    m_directoryStatus = new QLabel(content);
    m_directoryStatus->setObjectName(QStringLiteral("directoryStatus"));
    directory->addRow(m_directoryStatus);
    contentColumn->addStretch(1);
    QHBoxLayout *footer = Sheet::addFooterRow(column);
    m_error = addErrorLine(footer, QStringLiteral("profileError"));
    m_save = addButtons(footer, L::Common::save(), QStringLiteral("save"), QStringLiteral("cancel"));

    if (profile) {
        m_name->setText(profile->name);
        m_description->setText(profile->description);
        m_gtdRoot->setText(profile->gtdRoot);
        m_icon->setCurrentIndex(m_icon->findData(profile->icon));
    } else {
        m_icon->setCurrentIndex(0);
    }

    connect(m_save, &QPushButton::clicked, this, &ProfileEditorSheet::save);
    connect(browse, &QPushButton::clicked, this, &ProfileEditorSheet::selectDirectory);
    // The shortcut belongs to the sheet, not to the button, so a disabled Save does not stop it;
    // hence the check.
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_save->isEnabled())
            save();
    });
    connect(m_name, &QLineEdit::textChanged, this, &ProfileEditorSheet::updateState);
    connect(m_gtdRoot, &QLineEdit::textChanged, this, &ProfileEditorSheet::updateState);
    // The fields were filled before textChanged was connected, so the first state has to be set by
    // hand. For a new profile this disables Save and hides the directory line.
    updateState();
}

// Derives the whole state from the fields and m_isSaving, so it can be called at any time; save()
// calls it after each change of that flag.
void ProfileEditorSheet::updateState()
{
    // Texts are not trimmed: a name of blanks is a name.
    m_save->setEnabled(!m_name->text().isEmpty() && !m_gtdRoot->text().isEmpty() && !m_isSaving);
    const QString root = m_gtdRoot->text();
    m_directoryStatus->setVisible(!root.isEmpty());
    if (root.isEmpty())
        return;
    // A missing folder only changes the hint to orange and does not hold back Save.
    const bool exists = QFileInfo::exists(expandedHome(root));
    const QColor color = exists ? QColor(0x34, 0xC7, 0x59) : QColor(0xFF, 0x95, 0x00);
    const QString text = exists ? L::Common::directoryExists() : L::Common::willBeCreated();
    // The label shows this as rich text, so the wording is escaped before it goes in. The
    // accessible name below gets the plain wording without mark or markup.
    m_directoryStatus->setText(QStringLiteral("<span style=\"color:%1\">%2</span> <small>%3</small>")
                                   .arg(color.name(), exists ? QStringLiteral("✓") : QStringLiteral("⚠"),
                                        text.toHtmlEscaped()));
    m_directoryStatus->setAccessibleName(text);
}

void ProfileEditorSheet::save()
{
    // Repeats the conditions of the button because save() is public and can be called without it.
    // A second call while a reply is pending does nothing.
    if (m_name->text().isEmpty() || m_gtdRoot->text().isEmpty() || m_isSaving)
        return;
    // Set before updateState(), which reads it to disable Save for the duration of the request.
    m_isSaving = true;
    m_error->hide();
    updateState();
    QJsonObject params{{QStringLiteral("action"), m_profile ? QStringLiteral("update") : QStringLiteral("add")},
                       {QStringLiteral("name"), m_name->text()},
                       {QStringLiteral("description"), m_description->text()},
                       {QStringLiteral("gtd_root"), m_gtdRoot->text()},
                       {QStringLiteral("icon"), m_icon->currentData().toString()}};
    // Only an update names an existing profile; an add goes out without an id.
    if (m_profile)
        params.insert(QStringLiteral("id"), m_profile->id);
    // The sheet can be destroyed while the query runs. The background part therefore works on a
    // copy of params and only passes the pointer on; it is tested and used on the main thread,
    // where widgets live.
    QPointer<ProfileEditorSheet> self(this);
    runInBackground([self, params] {
        const auto data = HalvornClient::query(QStringLiteral("config"), QStringLiteral("profiles"), params);
        // No reply, a reply that is not an object, and an object without a true "success" all
        // count as failure.
        const bool ok = data && data->isObject() && data->toObject().value(QStringLiteral("success")).toBool();
        runOnMain(self, [self, ok, reply = data ? data->toObject() : QJsonObject()] {
            if (!self)
                return;
            if (ok) {
                // Emitted before accept(), so receivers get the reply before the sheet closes.
                // m_isSaving stays set on this path, which keeps save() from running again.
                Q_EMIT self->saved(reply);
                self->accept();
                return;
            }
            self->m_isSaving = false;
            self->m_error->setText(L::Settings::failedToSaveProfile());
            self->m_error->show();
            self->updateState();
            Q_EMIT self->saveFailed();
        });
    });
}

// Opens at the folder in the field, or at home when the field is empty. A cancelled dialog returns
// an empty string and leaves the field alone; a chosen folder goes through setText(), whose
// textChanged refreshes the directory line and Save.
void ProfileEditorSheet::selectDirectory()
{
    const QString start = m_gtdRoot->text().isEmpty() ? QDir::homePath() : expandedHome(m_gtdRoot->text());
    const QString chosen = QFileDialog::getExistingDirectory(this, L::Settings::selectGtdDirectory(), start,
                                                             QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty())
        m_gtdRoot->setText(chosen);
}

#include "moc_ProfileEditorSheet.cpp"
