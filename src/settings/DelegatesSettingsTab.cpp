/*
 * Shows the delegates of the shared configuration record and opens the sheets that add or edit
 * them. The sheets report a finished record through a signal, and this tab only copies it into the
 * record. A removal is sent from here instead, after a confirmation, and edits the record once it
 * has succeeded. Each change of the record rebuilds the list, whose rows stand in the same order
 * as the delegates.
 */
#include "settings/DelegatesSettingsTab.h"

#include "base/L.h"
#include "kit/DestructiveQuestion.h"
#include "settings/AddDelegateSheet.h"
#include "settings/ConfigBinding.h"
#include "settings/ConfigWrite.h"
#include "settings/EditDelegateSheet.h"
#include "settings/SettingsListTab.h"
#include "settings/SettingsRowDelegate.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

DelegatesSettingsTab::DelegatesSettingsTab(ConfigBinding &config, std::function<void()> onSave, QWidget *parent)
    : QWidget(parent), m_config(config), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("DelegatesSettingsTab"));
    const SettingsListTab body(this,
                               {L::Settings::delegatesTitle(), L::Settings::waitingForDescription(),
                                L::Settings::addDelegate(), QStringLiteral("addDelegate"), QStringLiteral("delegateList"),
                                QStringLiteral("delegatesError")},
                               SettingsRowDelegate::Layout::Stacked);
    m_list = body.list;
    m_error = body.error;
    auto *add = body.add;
    auto *delegate = body.rows;

    connect(add, &QPushButton::clicked, this, [this] { openAddSheet(); });
    // Looks up the delegate behind a row and returns a copy, so a sheet or a removal does not
    // depend on the list staying unchanged. A row outside the current list gives nullopt, and the
    // click is ignored.
    const auto at = [this](const QModelIndex &index) -> std::optional<DelegateItem> {
        const int row = index.row();
        if (row < 0 || row >= m_config.value().delegates.size())
            return std::nullopt;
        return m_config.value().delegates.at(row);
    };
    connect(delegate, &SettingsRowDelegate::buttonClicked, this,
            [this, at](const QModelIndex &index, const QString &symbol) {
                const auto item = at(index);
                if (!item)
                    return;
                // The symbols are those set under ButtonsRole in showDelegates(). Whatever is not
                // "trash" opens the edit sheet, so a new button needs its own branch here.
                if (symbol == u"trash")
                    removeDelegate(*item);
                else
                    openEditSheet(*item);
            });
    connect(delegate, &SettingsRowDelegate::rowClicked, this, [this, at](const QModelIndex &index) {
        if (const auto item = at(index))
            openEditSheet(*item);
    });
    connect(&m_config, &ConfigBinding::changed, this, &DelegatesSettingsTab::showDelegates);
    showDelegates();
}

void DelegatesSettingsTab::showDelegates()
{
    m_list->clear();
    for (const DelegateItem &person : m_config.value().delegates) {
        auto *item = new QListWidgetItem(person.name, m_list);
        // One code point above U+FFFF, which takes two QChars; a single QChar could not hold it.
        item->setData(SettingsRowDelegate::GlyphRole, QString::fromUcs4(U"\U000F02D1", 1));
        item->setData(SettingsRowDelegate::GlyphFallbackRole, QStringLiteral("person.fill"));
        item->setData(SettingsRowDelegate::SubtitleRole, person.email);
        item->setData(SettingsRowDelegate::DetailRole, person.phone);
        item->setData(SettingsRowDelegate::ButtonsRole, QStringList{QStringLiteral("pencil"), QStringLiteral("trash")});
        item->setData(SettingsRowDelegate::KeyRole, person.personId);
        item->setData(Qt::AccessibleTextRole, person.name);
    }
}

AddDelegateSheet *DelegatesSettingsTab::openAddSheet()
{
    // Each call makes a new sheet. It deletes itself on closing, so callers must not keep the
    // returned pointer beyond that.
    auto *sheet = new AddDelegateSheet(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &AddDelegateSheet::added, this, [this](const DelegateItem &added) {
        // No request is sent here: the new person is only added to the window's record.
        m_config.edit([&](ConfigData &config) { config.delegates.append(added); });
    });
    sheet->open();
    return sheet;
}

EditDelegateSheet *DelegatesSettingsTab::openEditSheet(const DelegateItem &delegate)
{
    auto *sheet = new EditDelegateSheet(delegate, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &EditDelegateSheet::saved, this, [this](const DelegateItem &updated) {
        m_config.edit([&](ConfigData &config) {
            for (DelegateItem &item : config.delegates) {
                // Replaces the first delegate with the same personId. If there is none, for
                // instance because it was removed while the sheet was open, nothing is added.
                if (item.personId == updated.personId) {
                    item = updated;
                    break;
                }
            }
        });
    });
    sheet->open();
    return sheet;
}

void DelegatesSettingsTab::removeDelegate(const DelegateItem &delegate)
{
    bool confirmed = false;
    // A preset answer is not used up: it holds for later removals too, until it is set to nullopt.
    if (m_confirmationAnswer) {
        confirmed = *m_confirmationAnswer;
    } else {
        confirmed = DestructiveQuestion::ask(this, {L::Delegates::deleteDelegate(), L::Delegates::confirmDelete(),
                                                    delegate.name, L::Common::delete_(),
                                                    QStringLiteral("deleteDelegateConfirmation")});
    }
    // Declining ends here without delegateRemoved, which is sent only for removals that went to
    // halvornd.
    if (!confirmed)
        return;
    m_error->hide();
    // Copied because `delegate` need not outlive this call, while the callback runs later.
    const QString personId = delegate.personId;
    ConfigWrite::sendInBackground(
        this, QStringLiteral("delegates"),
        {{QStringLiteral("action"), QStringLiteral("remove")}, {QStringLiteral("id"), personId}},
        [this, personId](const ConfigWrite &result) {
            if (result.ok) {
                m_config.edit([&](ConfigData &config) {
                    // Matched by id, since rows may have shifted while the request ran.
                    config.delegates.removeIf([&](const DelegateItem &item) { return item.personId == personId; });
                });
            } else {
                m_error->setText(result.message());
                m_error->show();
            }
            Q_EMIT delegateRemoved(result.ok);
        });
}

#include "moc_DelegatesSettingsTab.cpp"
