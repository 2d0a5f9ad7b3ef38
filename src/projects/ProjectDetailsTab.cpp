#include "projects/ProjectDetailsTab.h"

#include "base/L.h"
#include "data/GTDOps.h"
#include "kit/NamedColor.h"
#include "kit/ReadableLabel.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "projects/ProjectEmailFoldersSection.h"
#include "projects/ProjectListOrder.h"
#include "projects/ProjectPanelLabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ProjectDetailsTab::ProjectDetailsTab(const ProjectItem &project, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
{
    setObjectName(QStringLiteral("projectDetailsTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    layout->addLayout(buildHeader());
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    if (!project.description.isEmpty())
        layout->addWidget(buildNotes());
    const auto properties = ProjectListOrder::detailsProperties(project.properties);
    if (!properties.isEmpty())
        layout->addWidget(buildProperties(properties));
    m_email = new ProjectEmailFoldersSection(project.taskId, this);
    layout->addWidget(m_email);
    layout->addLayout(buildFileRow());
    layout->addStretch(1);
}

QLayout *ProjectDetailsTab::buildHeader()
{
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(L::text(QStringLiteral("projects.projectInformation")), this);
    title->setFont(TextStyle::scaled(17, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    auto *edit = new QPushButton(SymbolIcon::icon(QStringLiteral("pencil")), L::text(QStringLiteral("common.edit")), this);
    edit->setObjectName(QStringLiteral("detailsEdit"));
    edit->setToolTip(L::text(QStringLiteral("projects.editProjectDetails")));
    header->addWidget(edit);
    auto *open = new QPushButton(SymbolIcon::icon(QStringLiteral("doc.text")), L::text(QStringLiteral("projects.open")), this);
    open->setObjectName(QStringLiteral("detailsOpen"));
    open->setToolTip(L::text(QStringLiteral("projects.openInEditor")));
    open->setEnabled(!m_project.file.isEmpty());
    header->addWidget(open);
    connect(edit, &QPushButton::clicked, this, &ProjectDetailsTab::editRequested);
    connect(open, &QPushButton::clicked, this, [this] { GTDOps::shared().openInEditor(m_project.file, 1); });
    return header;
}

QWidget *ProjectDetailsTab::buildNotes()
{
    m_notes = new QWidget(this);
    m_notes->setObjectName(QStringLiteral("detailsNotes"));
    auto *notes = new QVBoxLayout(m_notes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(4);
    auto *row = new QHBoxLayout;
    auto *caption = new QLabel(L::text(QStringLiteral("projects.notes")), m_notes);
    caption->setFont(TextStyle::scaled(12));
    caption->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(caption);
    row->addStretch(1);
    auto *pencil = new QToolButton(m_notes);
    pencil->setObjectName(QStringLiteral("editNotesButton"));
    pencil->setAutoRaise(true);
    pencil->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("pencil"), NamedColor::secondary(), 14,
                                             devicePixelRatioF())));
    pencil->setToolTip(L::text(QStringLiteral("projects.editNotes")));
    pencil->setAccessibleName(L::text(QStringLiteral("projects.editNotes")));
    connect(pencil, &QToolButton::clicked, this, &ProjectDetailsTab::editRequested);
    row->addWidget(pencil);
    notes->addLayout(row);
    m_notesText = new ProjectPanelLabel(m_project.description, m_notes);
    m_notesText->setObjectName(QStringLiteral("detailsNotesText"));
    m_notesText->setFont(TextStyle::scaled(14));
    m_notesText->installEventFilter(this);
    notes->addWidget(m_notesText);
    return m_notes;
}

QWidget *ProjectDetailsTab::buildProperties(const QList<QPair<QString, QString>> &properties)
{
    m_properties = new QWidget(this);
    m_properties->setObjectName(QStringLiteral("detailsProperties"));
    auto *grid = new QGridLayout(m_properties);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const auto &[key, value] : properties) {
        auto *k = new QLabel(key, m_properties);
        k->setFont(TextStyle::scaled(12));
        k->setForegroundRole(QPalette::PlaceholderText);
        k->setFixedWidth(100);
        auto *v = new QLabel(value, m_properties);
        v->setFont(TextStyle::scaled(12));
        v->setWordWrap(true);
        v->setMaximumHeight(2 * QFontMetrics(v->font()).lineSpacing() + 2);
        grid->addWidget(k, row, 0, Qt::AlignTop);
        grid->addWidget(v, row, 1, Qt::AlignTop);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return m_properties;
}

QLayout *ProjectDetailsTab::buildFileRow()
{
    auto *fileRow = new QHBoxLayout;
    auto *fileCaption = new QLabel(L::text(QStringLiteral("projects.file")), this);
    fileCaption->setFont(TextStyle::scaled(12));
    fileCaption->setForegroundRole(QPalette::PlaceholderText);
    fileRow->addWidget(fileCaption);
    // The link's blue as far as it reads on the page.
    m_path = new ReadableLabel(QString(), [](const QWidget *) { return NamedColor::blue(); }, this);
    m_path->setObjectName(QStringLiteral("detailsFilePath"));
    m_path->setFont(TextStyle::scaled(12));
    m_path->setText(QFontMetrics(m_path->font()).elidedText(m_project.file, Qt::ElideMiddle, 520));
    m_path->setToolTip(m_project.file);
    m_path->setCursor(Qt::PointingHandCursor);
    m_path->installEventFilter(this);
    fileRow->addWidget(m_path, 1);
    return fileRow;
}

bool ProjectDetailsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_notesText && event->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT editRequested();
        return true;
    }
    if (watched == m_path && event->type() == QEvent::MouseButtonRelease && !m_project.file.isEmpty()) {
        GTDOps::shared().openInEditor(m_project.file, 1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_ProjectDetailsTab.cpp"
