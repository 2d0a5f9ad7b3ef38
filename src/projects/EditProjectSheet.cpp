#include "projects/EditProjectSheet.h"

#include "base/L.h"
#include "capture/CaptureHorizonPicker.h"
#include "data/GTDOps.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "projects/ProjectListOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyle::scaled(12));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QWidget *captionWithSymbol(const QString &symbol, const QColor &color, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *glyph = new QLabel(row);
    glyph->setPixmap(SymbolIcon::pixmap(symbol, color, 12, row->devicePixelRatioF()));
    layout->addWidget(glyph);
    layout->addWidget(caption(text, row));
    layout->addStretch(1);
    return row;
}

QFrame *editDivider(QWidget *parent, QFrame::Shape shape = QFrame::HLine)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A calendar day from a picker as a moment at the time of day of `base`.
QDateTime dayAt(const QDate &day, const QDateTime &base)
{
    return QDateTime(day, base.toLocalTime().time());
}
} // namespace

EditProjectSheet::EditProjectSheet(const ProjectItem &project, const QList<AreaOption> &areas, QWidget *parent)
    : Sheet(parent)
    , m_project(project)
    , m_created(QDateTime::currentDateTime())
    , m_isFocus(project.isFocus)
{
    setObjectName(QStringLiteral("editProjectSheet"));
    setWindowTitle(L::text(QStringLiteral("projects.editProject")));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(850, 600);
    setMaximumHeight(800);
    resize(900, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: title, focus pill, close button.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("editProjectHeader"));
    header->setAutoFillBackground(true);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    auto *folder = new QLabel(header);
    folder->setPixmap(SymbolIcon::pixmap(QStringLiteral("folder.fill"), NamedColor::pink(), 18, devicePixelRatioF()));
    headerRow->addWidget(folder);
    auto *heading = new QLabel(L::text(QStringLiteral("projects.editProject")), header);
    heading->setFont(TextStyle::scaled(17, QFont::DemiBold));
    headerRow->addWidget(heading);
    headerRow->addStretch(1);
    m_focus = new QToolButton(header);
    m_focus->setObjectName(QStringLiteral("focusPill"));
    m_focus->setFocusPolicy(Qt::NoFocus);
    m_focus->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_focus->setAutoRaise(true);
    headerRow->addWidget(m_focus);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeEditSheet"));
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill")));
    close->setAutoRaise(true);
    close->setAccessibleName(L::text(QStringLiteral("common.cancel")));
    headerRow->addWidget(close);
    layout->addWidget(header);

    // Body: the text fields on the left, area, horizon, dates, links and
    // properties on the right.
    auto *body = new QHBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(24);
    body->addWidget(buildLeftColumn(), 1);
    body->addWidget(editDivider(this, QFrame::VLine));
    body->addWidget(buildRightColumn(areas));
    layout->addLayout(body, 1);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("editError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1; padding: 0 20px 8px 20px").arg(NamedColor::red().name()));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addWidget(editDivider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 12, 16, 12);
    if (!project.file.isEmpty()) {
        m_openInEditor = new QPushButton(SymbolIcon::icon(QStringLiteral("doc.text")),
                                         L::text(QStringLiteral("projects.openInEditor")), this);
        m_openInEditor->setObjectName(QStringLiteral("openProjectInEditor"));
        m_openInEditor->setFlat(true);
        m_openInEditor->setAutoDefault(false);
        footer->addWidget(m_openInEditor);
        connect(m_openInEditor, &QPushButton::clicked, this, [this] {
            GTDOps::shared().openInEditor(m_project.file, m_project.line);
            reject();
        });
    }
    footer->addStretch(1);
    m_reload = new QPushButton(L::text(QStringLiteral("common.reload")), this);
    m_reload->setObjectName(QStringLiteral("reloadProject"));
    m_reload->setAutoDefault(false);
    m_reload->hide();
    connect(m_reload, &QPushButton::clicked, this, &EditProjectSheet::reloadRequested);
    footer->addWidget(m_reload);
    auto *cancel = new QPushButton(L::text(QStringLiteral("common.cancel")), this);
    cancel->setObjectName(QStringLiteral("cancelEdit"));
    cancel->setAutoDefault(false);
    m_save = new QPushButton(L::text(QStringLiteral("common.save")), this);
    m_save->setObjectName(QStringLiteral("saveProject"));
    m_save->setMinimumWidth(80);
    m_save->setDefault(true);
    m_save->setStyleSheet(
        QStringLiteral("QPushButton:enabled { background: %1; color: %2; border-radius: 5px; padding: 4px 12px; }")
            .arg(NamedColor::orange().name(), Contrast::textOn(NamedColor::orange()).name()));
    footer->addWidget(cancel);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &EditProjectSheet::save);
    connect(m_focus, &QToolButton::clicked, this, [this] {
        m_isFocus = !m_isFocus;
        updateFocusPill();
    });
    connect(m_title, &QLineEdit::textChanged, this, &EditProjectSheet::updateEnabled);
    connect(m_title, &QLineEdit::returnPressed, this, &EditProjectSheet::save);
    updateFocusPill();
    updateEnabled();
}

QWidget *EditProjectSheet::buildLeftColumn()
{
    auto *column = new QWidget(this);
    column->setMinimumWidth(350);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    layout->addWidget(caption(L::text(QStringLiteral("projects.titleLabel")), column));
    m_title = new QLineEdit(m_project.title, column);
    m_title->setObjectName(QStringLiteral("editTitle"));
    m_title->setPlaceholderText(L::text(QStringLiteral("projects.projectTitle")));
    m_title->setAccessibleName(L::text(QStringLiteral("projects.titleLabel")));
    m_title->setFont(TextStyle::title3());
    layout->addWidget(m_title);
    layout->addSpacing(12);

    auto *outcomeCaption = captionWithSymbol(QStringLiteral("target"), NamedColor::green(),
                                             L::text(QStringLiteral("projects.outcome")) + QStringLiteral("  ·  ")
                                                 + L::text(QStringLiteral("projects.outcomeHint")),
                                             column);
    layout->addWidget(outcomeCaption);
    m_outcome = new QPlainTextEdit(m_project.properties.value(QStringLiteral("OUTCOME")), column);
    m_outcome->setObjectName(QStringLiteral("editOutcome"));
    m_outcome->setPlaceholderText(L::text(QStringLiteral("projects.successfulOutcome")));
    m_outcome->setAccessibleName(L::text(QStringLiteral("projects.outcome")));
    m_outcome->setTabChangesFocus(true);
    const int line = QFontMetrics(m_outcome->font()).lineSpacing();
    m_outcome->setFixedHeight(3 * line + 14);
    layout->addWidget(m_outcome);
    layout->addStretch(1);

    layout->addWidget(caption(L::text(QStringLiteral("projects.notes")), column));
    m_notes = new QPlainTextEdit(m_project.description, column);
    m_notes->setObjectName(QStringLiteral("editNotes"));
    m_notes->setAccessibleName(L::text(QStringLiteral("projects.notes")));
    m_notes->setFont(TextStyle::scaled(15));
    m_notes->setTabChangesFocus(true);
    m_notes->setMinimumHeight(80);
    layout->addWidget(m_notes, 1);
    return column;
}

QWidget *EditProjectSheet::buildRightColumn(const QList<AreaOption> &areas)
{
    auto *column = new QWidget(this);
    column->setFixedWidth(280);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    layout->addWidget(captionWithSymbol(QStringLiteral("tray.2.fill"), NamedColor::purple(),
                                        L::text(QStringLiteral("projects.areaOfFocus")), column));
    m_area = new QComboBox(column);
    m_area->setObjectName(QStringLiteral("editArea"));
    m_area->setAccessibleName(L::text(QStringLiteral("projects.areaOfFocus")));
    m_area->addItem(L::text(QStringLiteral("projects.noneProjectsRoot")), QString());
    for (const AreaOption &area : areas)
        m_area->addItem(area.icon + QLatin1Char(' ') + area.name, area.id);
    const int areaIndex = m_area->findData(m_project.areaId);
    if (areaIndex >= 0) {
        m_area->setCurrentIndex(areaIndex);
    } else {
        // An area that is not configured stays chosen as it is.
        m_area->addItem(m_project.area.isEmpty() ? m_project.areaId : m_project.area, m_project.areaId);
        m_area->setCurrentIndex(m_area->count() - 1);
    }
    layout->addWidget(m_area);
    layout->addWidget(editDivider(column));

    m_horizon = new CaptureHorizonPicker(column);
    m_horizon->setObjectName(QStringLiteral("editHorizon"));
    m_horizon->setHorizon(m_project.horizon ? std::optional<int>(int(*m_project.horizon)) : std::nullopt);
    layout->addWidget(m_horizon);
    layout->addWidget(editDivider(column));

    layout->addWidget(caption(L::text(QStringLiteral("projects.dates")), column));
    auto *dates = new QGridLayout;
    m_hasScheduled = new QCheckBox(L::text(QStringLiteral("projects.defer")), column);
    m_hasScheduled->setObjectName(QStringLiteral("editHasScheduled"));
    m_hasScheduled->setIcon(SymbolIcon::icon(QStringLiteral("calendar")));
    m_hasScheduled->setChecked(m_project.scheduled.has_value());
    m_scheduled = new QDateEdit(m_project.scheduled.value_or(m_created).toLocalTime().date(), column);
    m_scheduled->setObjectName(QStringLiteral("editScheduled"));
    m_scheduled->setCalendarPopup(true);
    m_hasDeadline = new QCheckBox(L::text(QStringLiteral("projects.due")), column);
    m_hasDeadline->setObjectName(QStringLiteral("editHasDeadline"));
    m_hasDeadline->setIcon(SymbolIcon::icon(QStringLiteral("flag.fill")));
    m_hasDeadline->setChecked(m_project.deadline.has_value());
    m_deadline = new QDateEdit(m_project.deadline.value_or(m_created).toLocalTime().date(), column);
    m_deadline->setObjectName(QStringLiteral("editDeadline"));
    m_deadline->setCalendarPopup(true);
    dates->addWidget(m_hasScheduled, 0, 0);
    dates->addWidget(m_scheduled, 0, 1);
    dates->addWidget(m_hasDeadline, 1, 0);
    dates->addWidget(m_deadline, 1, 1);
    layout->addLayout(dates);
    auto showPickers = [this] {
        m_scheduled->setVisible(m_hasScheduled->isChecked());
        m_deadline->setVisible(m_hasDeadline->isChecked());
    };
    showPickers();
    connect(m_hasScheduled, &QCheckBox::toggled, this, showPickers);
    connect(m_hasDeadline, &QCheckBox::toggled, this, showPickers);

    if (!m_project.links.isEmpty()) {
        m_linksBlock = new QWidget(column);
        m_linksBlock->setObjectName(QStringLiteral("editLinks"));
        auto *links = new QVBoxLayout(m_linksBlock);
        links->setContentsMargins(0, 0, 0, 0);
        links->addWidget(editDivider(m_linksBlock));
        links->addWidget(captionWithSymbol(QStringLiteral("link"), NamedColor::blue(), L::text(QStringLiteral("projects.links")),
                                           m_linksBlock));
        auto *text = new QLabel(m_project.links, m_linksBlock);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("color: %1").arg(NamedColor::blue().name()));
        links->addWidget(text);
        layout->addWidget(m_linksBlock);
    }
    const auto properties = ProjectListOrder::editSheetProperties(m_project.properties);
    if (!properties.isEmpty()) {
        m_propertiesBlock = new QWidget(column);
        m_propertiesBlock->setObjectName(QStringLiteral("editProperties"));
        auto *block = new QVBoxLayout(m_propertiesBlock);
        block->setContentsMargins(0, 0, 0, 0);
        block->addWidget(editDivider(m_propertiesBlock));
        block->addWidget(captionWithSymbol(QStringLiteral("list.bullet.rectangle.fill"), NamedColor::secondary(),
                                           L::text(QStringLiteral("projects.properties")), m_propertiesBlock));
        auto *grid = new QGridLayout;
        grid->setVerticalSpacing(4);
        int row = 0;
        for (const auto &[key, value] : properties) {
            auto *k = new QLabel(key, m_propertiesBlock);
            k->setFont(TextStyle::scaled(11, QFont::Medium));
            k->setForegroundRole(QPalette::PlaceholderText);
            k->setFixedWidth(80);
            auto *v = new QLabel(value, m_propertiesBlock);
            v->setFont(TextStyle::scaled(12));
            v->setWordWrap(true);
            v->setMaximumHeight(2 * QFontMetrics(v->font()).lineSpacing() + 2);
            grid->addWidget(k, row, 0, Qt::AlignTop);
            grid->addWidget(v, row, 1, Qt::AlignTop);
            ++row;
        }
        block->addLayout(grid);
        layout->addWidget(m_propertiesBlock);
    }
    layout->addStretch(1);
    return column;
}

ProjectEdit EditProjectSheet::edit() const
{
    ProjectEdit edit;
    ProjectItem &copy = edit.project;
    copy = m_project;
    copy.title = m_title->text();
    copy.description = m_notes->toPlainText();
    edit.descriptionChanged = copy.description != m_project.description;
    copy.areaId = m_area->currentData().toString();
    copy.isFocus = m_isFocus;
    // The picker keeps a horizon it does not offer until another is chosen.
    const std::optional<int> horizon = m_horizon->horizon();
    if (horizon)
        copy.horizon = *horizon;
    else
        copy.horizon.reset();
    copy.scheduled = m_hasScheduled->isChecked()
        ? std::optional<QDateTime>(dayAt(m_scheduled->date(), m_project.scheduled.value_or(m_created)))
        : std::nullopt;
    copy.deadline = m_hasDeadline->isChecked()
        ? std::optional<QDateTime>(dayAt(m_deadline->date(), m_project.deadline.value_or(m_created)))
        : std::nullopt;
    const QString outcome = m_outcome->toPlainText();
    if (outcome.isEmpty())
        copy.properties.remove(QStringLiteral("OUTCOME"));
    else
        copy.properties.insert(QStringLiteral("OUTCOME"), outcome);
    if (copy.horizon)
        copy.properties.insert(QStringLiteral("HORIZON"), QString::number(*copy.horizon));
    else
        copy.properties.remove(QStringLiteral("HORIZON"));
    return edit;
}

void EditProjectSheet::save()
{
    if (m_busy || m_title->text().isEmpty())
        return;
    m_busy = true;
    m_error->hide();
    m_reload->hide();
    updateEnabled();
    // Once told of a clash, a second Save writes the user's values over it.
    const bool overwrite = std::exchange(m_overwriteAllowed, false);
    Q_EMIT saveRequested(edit(), !overwrite);
}

void EditProjectSheet::showConflict(const QStringList &fields)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("title"), QStringLiteral("Title")},     {QStringLiteral("focus"), QStringLiteral("Focus")},
        {QStringLiteral("notes"), QStringLiteral("Notes")},     {QStringLiteral("deadline"), QStringLiteral("Due")},
        {QStringLiteral("scheduled"), QStringLiteral("Defer")}, {QStringLiteral("OUTCOME"), QStringLiteral("Outcome")},
        {QStringLiteral("HORIZON"), QStringLiteral("Horizon")}, {QStringLiteral("area"), QStringLiteral("Area")},
    };
    QStringList shown;
    for (const QString &field : fields)
        shown.append(L::literal(names.value(field, field)));
    m_busy = false;
    m_overwriteAllowed = true;
    updateEnabled();
    m_error->setText(L::format(QStringLiteral("common.changedElsewhere"), {shown.join(QStringLiteral(", "))}));
    m_error->show();
    m_reload->show();
}

void EditProjectSheet::finishSave(bool ok, const QString &error)
{
    m_busy = false;
    updateEnabled();
    if (ok) {
        accept();
        return;
    }
    m_error->setText(error);
    m_error->show();
}

void EditProjectSheet::updateFocusPill()
{
    const QString text = L::text(m_isFocus ? QStringLiteral("projects.focused") : QStringLiteral("projects.focus"));
    m_focus->setText(text);
    m_focus->setAccessibleName(text);
    m_focus->setIcon(SymbolIcon::icon(m_isFocus ? QStringLiteral("star.fill") : QStringLiteral("star")));
    m_focus->setCheckable(true);
    m_focus->setChecked(m_isFocus);
}

void EditProjectSheet::updateEnabled()
{
    m_save->setEnabled(!m_busy && !m_title->text().isEmpty());
}

#include "moc_EditProjectSheet.cpp"
