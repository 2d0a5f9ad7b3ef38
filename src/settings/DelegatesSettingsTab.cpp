#include "settings/DelegatesSettingsTab.h"

#include "base/L.h"
#include "kit/DestructiveQuestion.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"
#include "settings/AddDelegateSheet.h"
#include "settings/ConfigBinding.h"
#include "settings/ConfigWrite.h"
#include "settings/EditDelegateSheet.h"
#include "settings/SecondaryLabel.h"
#include "settings/SettingsRowDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DelegatesSettingsTab::DelegatesSettingsTab(ConfigBinding &config, std::function<void()> onSave, QWidget *parent)
    : QWidget(parent), m_config(config), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("DelegatesSettingsTab"));
    auto *column = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(L::Settings::delegatesTitle(), this);
    title->setFont(TextStyle::headline());
    auto *add = new QPushButton(SymbolIcon::icon(QStringLiteral("plus")), L::Action::add(), this);
    add->setObjectName(QStringLiteral("addDelegate"));
    add->setAccessibleName(L::Settings::addDelegate());
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(add);
    column->addLayout(header);
    column->addWidget(new SecondaryLabel(L::Settings::waitingForDescription(), this));
    column->addSpacing(8);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("delegateList"));
    m_list->setAccessibleName(L::Settings::delegatesTitle());
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    auto *delegate = new SettingsRowDelegate(SettingsRowDelegate::Layout::Stacked, m_list);
    m_list->setItemDelegate(delegate);
    column->addWidget(m_list, 1);
    m_error = new SecondaryLabel(QString(), this, true);
    m_error->setObjectName(QStringLiteral("delegatesError"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    connect(add, &QPushButton::clicked, this, [this] { openAddSheet(); });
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
    auto *sheet = new AddDelegateSheet(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &AddDelegateSheet::added, this, [this](const DelegateItem &added) {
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
    if (m_confirmationAnswer) {
        confirmed = *m_confirmationAnswer;
    } else {
        confirmed = DestructiveQuestion::ask(this, {L::Delegates::deleteDelegate(), L::Delegates::confirmDelete(),
                                                    delegate.name, L::Common::delete_(),
                                                    QStringLiteral("deleteDelegateConfirmation")});
    }
    if (!confirmed)
        return;
    m_error->hide();
    const QString personId = delegate.personId;
    ConfigWrite::sendInBackground(
        this, QStringLiteral("delegates"),
        {{QStringLiteral("action"), QStringLiteral("remove")}, {QStringLiteral("id"), personId}},
        [this, personId](const ConfigWrite &result) {
            if (result.ok) {
                m_config.edit([&](ConfigData &config) {
                    config.delegates.removeIf([&](const DelegateItem &item) { return item.personId == personId; });
                });
            } else {
                m_error->setText(result.message());
                m_error->show();
            }
            Q_EMIT delegateRemoved(result.ok);
        });
}
