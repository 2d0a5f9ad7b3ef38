#include "projects/ProjectEmailFoldersSection.h"

#include "base/L.h"
#include "data/ProjectSettingsStore.h"
#include "data/mail/IMAPCache.h"
#include "data/mail/IMAPService.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/sections/IMAPFolderPicker.h"
#include "platform/Dispatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

ProjectEmailFoldersSection::ProjectEmailFoldersSection(const QString &projectId, QWidget *parent)
    : QFrame(parent)
    , m_projectId(projectId)
{
    setObjectName(QStringLiteral("projectEmailFolders"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("emailFoldersToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setText(L::text(QStringLiteral("projects.emailFolders")));
    m_toggle->setAccessibleName(L::text(QStringLiteral("projects.emailFolders")));
    m_toggle->setFont(TextStyle::scaled(12));
    header->addWidget(m_toggle);
    auto *envelope = new QLabel(this);
    envelope->setPixmap(SymbolIcon::pixmap(QStringLiteral("envelope"), NamedColor::blue(), 14, devicePixelRatioF()));
    header->insertWidget(0, envelope);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("emailUnreadBadge"));
    m_badge->setFont(TextStyle::scaled(11, QFont::Medium));
    m_badge->setStyleSheet(QStringLiteral("color: %2; background: %1; border-radius: 8px; padding: 2px 6px;")
                               .arg(NamedColor::blue().name(), Contrast::textOn(NamedColor::blue()).name()));
    header->addWidget(m_badge);
    header->addStretch(1);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("linkEmailFolder"));
    m_add->setAutoRaise(true);
    m_add->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), NamedColor::blue(), 16, devicePixelRatioF())));
    m_add->setToolTip(L::text(QStringLiteral("projects.linkEmailFolder")));
    m_add->setAccessibleName(L::text(QStringLiteral("projects.linkEmailFolder")));
    header->addWidget(m_add);
    layout->addLayout(header);

    m_body = new QWidget(this);
    m_rows = new QVBoxLayout(m_body);
    m_rows->setContentsMargins(20, 0, 0, 0);
    m_rows->setSpacing(4);
    layout->addWidget(m_body);

    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(m_add, &QToolButton::clicked, this, [this] {
        auto *picker = new IMAPFolderPicker([this](const IMAPLinkedFolder &folder) { addFolder(folder.id()); }, this);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->open();
    });

    const QStringList stored = ProjectSettingsStore::shared().getIMAPFolderIds(m_projectId);
    m_linked = QSet<QString>(stored.begin(), stored.end());
    rebuild();
}

QStringList ProjectEmailFoldersSection::linkedFolderIds() const
{
    QStringList ids(m_linked.begin(), m_linked.end());
    ids.sort();
    return ids;
}

QList<IMAPLinkedFolder> ProjectEmailFoldersSection::linkedFolders() const
{
    QList<IMAPLinkedFolder> out;
    for (const IMAPLinkedFolder &folder : m_folders) {
        if (m_linked.contains(folder.id()))
            out.append(folder);
    }
    return out;
}

quint64 ProjectEmailFoldersSection::totalUnread() const
{
    quint64 total = 0;
    for (const IMAPLinkedFolder &folder : linkedFolders())
        total += folder.mailbox.unreadCount;
    return total;
}

void ProjectEmailFoldersSection::setExpanded(bool expanded)
{
    m_expanded = expanded;
    rebuild();
}

void ProjectEmailFoldersSection::addFolder(const QString &id)
{
    m_linked.insert(id);
    store();
    rebuild();
}

void ProjectEmailFoldersSection::removeFolder(const QString &id)
{
    m_linked.remove(id);
    store();
    rebuild();
}

void ProjectEmailFoldersSection::setFolders(const QList<IMAPLinkedFolder> &folders)
{
    m_folders = folders;
    m_loaded = true;
    rebuild();
    Q_EMIT loaded();
}

void ProjectEmailFoldersSection::paintEvent(QPaintEvent *)
{
    // The panel is a faint tint of the theme's secondary text, as the
    // project's other panels are: a fixed black wash greyed the light
    // theme's surface until its placeholder text no longer read on it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor panel = ThemeAwareView::themeFor(this).textSecondary();
    panel.setAlphaF(0.1);
    p.setBrush(panel);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

void ProjectEmailFoldersSection::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    loadData();
}

void ProjectEmailFoldersSection::loadData()
{
    const QStringList stored = ProjectSettingsStore::shared().getIMAPFolderIds(m_projectId);
    m_linked = QSet<QString>(stored.begin(), stored.end());
    rebuild();
    QPointer<ProjectEmailFoldersSection> self(this);
    runInBackground([self] {
        QList<IMAPLinkedFolder> folders = IMAPCache::shared().getAllLinkedFolders();
        if (folders.isEmpty()) {
            IMAPCache::shared().performRefresh();
            folders = IMAPCache::shared().getAllLinkedFolders();
        }
        if (folders.isEmpty())
            folders = IMAPService::getAllLinkedFolders();
        runOnMain(self, [self, folders] {
            if (self)
                self->setFolders(folders);
        });
    });
}

void ProjectEmailFoldersSection::store()
{
    ProjectSettingsStore::shared().setIMAPFolderIds(linkedFolderIds(), m_projectId);
}

void ProjectEmailFoldersSection::rebuild()
{
    m_toggle->setIcon(QIcon(SymbolIcon::pixmap(m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                               NamedColor::secondary(), 12, devicePixelRatioF())));
    const quint64 unread = totalUnread();
    m_badge->setText(QString::number(unread));
    m_badge->setVisible(unread >= 1);
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_body->setVisible(m_expanded);
    const QList<IMAPLinkedFolder> folders = linkedFolders();
    if (folders.isEmpty()) {
        auto *empty = new QLabel(L::text(QStringLiteral("projects.noEmailFolders")), m_body);
        empty->setObjectName(QStringLiteral("noEmailFolders"));
        empty->setFont(TextStyle::scaled(12));
        empty->setForegroundRole(QPalette::PlaceholderText);
        m_rows->addWidget(empty);
        return;
    }
    for (const IMAPLinkedFolder &folder : folders) {
        auto *row = new QWidget(m_body);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto *glyph = new QLabel(row);
        glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("folder"), NamedColor::blue(), 12, devicePixelRatioF()));
        h->addWidget(glyph);
        auto *name = new QLabel(folder.mailbox.name, row);
        name->setFont(TextStyle::scaled(12));
        h->addWidget(name);
        auto *account = new QLabel(folder.account.displayName(), row);
        account->setFont(TextStyle::scaled(11, QFont::Medium));
        account->setForegroundRole(QPalette::PlaceholderText);
        h->addWidget(account);
        h->addStretch(1);
        if (folder.mailbox.unreadCount != 0) {
            auto *count = new QLabel(L::format(QStringLiteral("projects.unreadCount"), {qint64(folder.mailbox.unreadCount)}), row);
            count->setFont(TextStyle::scaled(11, QFont::Medium));
            count->setStyleSheet(QStringLiteral("color: %1").arg(NamedColor::blue().name()));
            h->addWidget(count);
        }
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("unlinkEmailFolder"));
        remove->setAutoRaise(true);
        QColor red = NamedColor::red();
        red.setAlphaF(0.7);
        remove->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("minus.circle"), red, 14, devicePixelRatioF())));
        remove->setAccessibleName(L::text(QStringLiteral("projects.unlinkEmailFolder")));
        const QString id = folder.id();
        connect(remove, &QToolButton::clicked, this, [this, id] { removeFolder(id); });
        h->addWidget(remove);
        m_rows->addWidget(row);
    }
}

#include "moc_ProjectEmailFoldersSection.cpp"
