/*
 * Shows the contexts of the shared configuration record and changes them through halvornd. Adding
 * and removing follow one path: a background request goes out, and its callback edits the record
 * only on success. The list itself is not touched by these callbacks; it is rebuilt when the
 * record signals a change. Text typed into a cancelled sheet is kept in three draft members, which
 * also fill the next sheet.
 */
#include "settings/ContextsSettingsTab.h"

#include "base/L.h"
#include "settings/AddContextSheet.h"
#include "settings/ConfigBinding.h"
#include "settings/ConfigWrite.h"
#include "settings/SettingsListTab.h"
#include "settings/SettingsRowDelegate.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

ContextsSettingsTab::ContextsSettingsTab(ConfigBinding &config, std::function<void()> onSave, QWidget *parent)
    : QWidget(parent), m_config(config), m_onSave(std::move(onSave)), m_newIcon(defaultIcon())
{
    setObjectName(QStringLiteral("ContextsSettingsTab"));
    const SettingsListTab body(this,
                               {L::Settings::gtdContexts(), L::Settings::contextsDescription(), L::Settings::addContext(),
                                QStringLiteral("addContext"), QStringLiteral("contextList"),
                                QStringLiteral("contextsError")},
                               SettingsRowDelegate::Layout::Inline);
    m_list = body.list;
    m_error = body.error;
    auto *add = body.add;
    auto *delegate = body.rows;

    connect(add, &QPushButton::clicked, this, [this] { openAddSheet(); });
    connect(delegate, &SettingsRowDelegate::buttonClicked, this, [this](const QModelIndex &index, const QString &) {
        // A row number is also the position in `contexts`, because showContexts() adds one item
        // per context in the same order. The range check covers an index that no longer fits the
        // record.
        const int row = index.row();
        if (row >= 0 && row < m_config.value().contexts.size())
            removeContext(m_config.value().contexts.at(row));
    });
    connect(&m_config, &ConfigBinding::changed, this, &ContextsSettingsTab::showContexts);
    showContexts();
}

QString ContextsSettingsTab::formTag(const QString &typed)
{
    // "home" becomes "@home" and "@home" stays as it is. An empty text becomes "@", so the result
    // is never empty.
    return typed.startsWith(u'@') ? typed : QStringLiteral("@") + typed;
}

QString ContextsSettingsTab::defaultIcon()
{
    // A pin from the colour emoji font Tarsel installs with it, so a new
    // context's icon draws on any desktop (a Nerd Font glyph would not).
    return QString::fromUcs4(U"\U0001F4CD", 1);
}

void ContextsSettingsTab::showContexts()
{
    // The whole list is rebuilt on each change, so item pointers taken earlier do not survive it.
    m_list->clear();
    for (const ContextItem &context : m_config.value().contexts) {
        auto *item = new QListWidgetItem(context.tag, m_list);
        item->setData(SettingsRowDelegate::GlyphRole, context.icon);
        item->setData(SettingsRowDelegate::GlyphFallbackRole, QStringLiteral("tag"));
        item->setData(SettingsRowDelegate::SubtitleRole, context.name);
        item->setData(SettingsRowDelegate::AccentTitleRole, true);
        item->setData(SettingsRowDelegate::ButtonsRole, QStringList{QStringLiteral("trash")});
        item->setData(SettingsRowDelegate::KeyRole, context.tag);
        item->setData(Qt::AccessibleTextRole, context.tag + QLatin1Char(' ') + context.name);
    }
}

AddContextSheet *ContextsSettingsTab::openAddSheet()
{
    // One sheet at a time: a second request raises the open one. The sheet deletes itself on
    // closing, and the QPointer then turns null by itself.
    if (m_sheet) {
        m_sheet->raise();
        return m_sheet;
    }
    auto *sheet = new AddContextSheet(m_newTag, m_newName, m_newIcon, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // What was typed stays for the next opening when the sheet is cancelled.
    connect(sheet, &QDialog::rejected, this, [this, sheet] {
        m_newTag = sheet->tagField()->text();
        m_newName = sheet->nameField()->text();
        m_newIcon = sheet->iconField()->text();
    });
    connect(sheet, &AddContextSheet::addRequested, this, &ContextsSettingsTab::addContext);
    sheet->open();
    return sheet;
}

void ContextsSettingsTab::addContext()
{
    if (!m_sheet)
        return;
    const QString tag = formTag(m_sheet->tagField()->text());
    const QString name = m_sheet->nameField()->text();
    const QString icon = m_sheet->iconField()->text();
    // The typed text is tested, not `tag`, which holds at least the "@". An empty icon is let
    // through.
    if (m_sheet->tagField()->text().isEmpty() || name.isEmpty())
        return;
    m_sheet->setBusy(true);
    ConfigWrite::sendInBackground(
        this, QStringLiteral("contexts"),
        {{QStringLiteral("action"), QStringLiteral("add")}, {QStringLiteral("tag"), tag}, {QStringLiteral("name"), name},
         {QStringLiteral("icon"), icon}},
        [this, tag, name, icon](const ConfigWrite &result) {
            if (!result.ok) {
                // The sheet may have been closed while the request ran. The outcome is then still
                // handled, only without a sheet to show it in.
                if (m_sheet) {
                    m_sheet->setBusy(false);
                    m_sheet->showError(result.message());
                }
                Q_EMIT contextAdded(false);
                return;
            }
            // halvornd keeps the tag to org tag characters; list what it stored.
            const QString stored = result.data.value(QStringLiteral("tag")).toString(tag);
            // When the reply has no text "tag", the tag that was sent is listed instead.
            m_config.edit([&](ConfigData &config) { config.contexts.append(ContextItem(stored, name, icon)); });
            // Drafts are emptied only after a success, so a failed add loses nothing. This also
            // clears what a sheet cancelled during the request had stored.
            m_newTag.clear();
            m_newName.clear();
            m_newIcon = defaultIcon();
            if (m_sheet)
                m_sheet->accept();
            Q_EMIT contextAdded(true);
        });
}

void ContextsSettingsTab::removeContext(const ContextItem &item)
{
    m_error->hide();
    // The callback needs its own copy: `item` may refer to an entry of the very list that is
    // edited below.
    const QString tag = item.tag;
    ConfigWrite::sendInBackground(
        this, QStringLiteral("contexts"), {{QStringLiteral("action"), QStringLiteral("remove")}, {QStringLiteral("tag"), tag}},
        [this, tag](const ConfigWrite &result) {
            if (result.ok) {
                m_config.edit([&](ConfigData &config) {
                    // Matched by tag, not by row, since the list may have changed while the
                    // request ran. Entries sharing the tag all go.
                    config.contexts.removeIf([&](const ContextItem &c) { return c.tag == tag; });
                });
            } else {
                m_error->setText(result.message());
                m_error->show();
            }
            Q_EMIT contextRemoved(result.ok);
        });
}

#include "moc_ContextsSettingsTab.cpp"
