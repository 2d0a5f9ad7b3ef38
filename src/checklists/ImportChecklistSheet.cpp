/*
 * Runs the import dialog as a stack of three pages: loading, form and empty. The first show starts
 * loadProjects(), which fetches the list on a background thread and fills the picker back on the
 * GUI thread; importChecklist() hands its request out the same way. m_isLoading, m_isImporting and
 * m_projects are changed on the GUI thread only, and updateState() derives the page and the state
 * of the controls from them, so it has to run after each change.
 */
#include "checklists/ImportChecklistSheet.h"

#include "base/L.h"
#include "checklists/ChecklistCaption.h"
#include "checklists/ChecklistGlyph.h"
#include "checklists/ChecklistService.h"
#include "data/HalvornWriteScope.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

ImportChecklistSheet::ImportChecklistSheet(std::function<void()> onImport, QWidget *parent)
    : Sheet(parent)
    , m_onImport(std::move(onImport))
{
    setObjectName(QStringLiteral("ImportChecklistSheet"));
    setWindowTitle(L::Checklist::importTitle());
    setWindowModality(Qt::WindowModal);
    setFixedSize(450, 350);
    // A dialog is a window of its own: it takes the palette of the themed view
    // it opens over (the application's theme palette without one), and the
    // view passes later theme changes on while it is open.
    setAttribute(Qt::WA_WindowPropagation);
    const Theme &theme = ThemeAwareView::themeFor(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(new SheetHeader(nullptr, L::Checklist::importTitle(), this));

    // The order in which pages are added fixes their indexes, which updateState() relies on: 0 is
    // loading, 1 the form and 2 the empty notice.
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    auto *loading = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new QProgressBar(loading);
    // An empty range makes the bar show a busy indicator, since the length of the wait is not
    // known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);

    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("importChecklistForm"));
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(20, 16, 20, 16);
    formLayout->setSpacing(16);
    auto *pickerRow = new QFormLayout;
    m_picker = new QComboBox(form);
    m_picker->setObjectName(QStringLiteral("importChecklistProject"));
    m_picker->setAccessibleName(L::Common::select());
    pickerRow->addRow(L::Common::select(), m_picker);
    formLayout->addLayout(pickerRow);
    m_slug = new QLineEdit(form);
    m_slug->setObjectName(QStringLiteral("importChecklistSlug"));
    m_slug->setPlaceholderText(L::Placeholder::checklistSlug());
    m_slug->setAccessibleName(L::Placeholder::checklistSlug());
    formLayout->addWidget(m_slug);
    m_title = new QLineEdit(form);
    m_title->setObjectName(QStringLiteral("importChecklistTitle"));
    m_title->setPlaceholderText(L::Placeholder::checklistTitleOptional());
    m_title->setAccessibleName(L::Placeholder::checklistTitleOptional());
    formLayout->addWidget(m_title);
    m_error = new ChecklistCaption(QString(), form, ChecklistCaption::Tone::Error);
    m_error->setObjectName(QStringLiteral("importChecklistError"));
    m_error->setWordWrap(true);
    m_error->hide();
    formLayout->addWidget(m_error);
    formLayout->addStretch(1);
    m_import = new QPushButton(ChecklistGlyph::icon(QStringLiteral("square.and.arrow.down"), theme.text()),
                               L::Checklist::importChecklist(), form);
    m_import->setObjectName(QStringLiteral("importChecklistButton"));
    m_import->setAccessibleName(L::Checklist::importChecklist());
    m_import->setDefault(true);
    m_stack->addWidget(form);

    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("importChecklistEmpty"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(20, 16, 20, 16);
    emptyLayout->setSpacing(12);
    emptyLayout->addStretch(1);
    auto *folder = new QLabel(empty);
    // Rendered at the device pixel ratio so that the 40 pixel glyph stays sharp on high-density
    // screens.
    folder->setPixmap(ChecklistGlyph::pixmap(QStringLiteral("folder.badge.questionmark"), theme.textSecondary(), 40,
                                             devicePixelRatioF()));
    emptyLayout->addWidget(folder, 0, Qt::AlignCenter);
    auto *none = new QLabel(L::Checklist::noCompletedProjects(), empty);
    emptyLayout->addWidget(none, 0, Qt::AlignCenter);
    auto *hint = new ChecklistCaption(L::Checklist::completeProjectHint(), empty);
    hint->setFont(TextStyle::caption());
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyLayout->addWidget(hint);
    emptyLayout->addStretch(1);
    m_stack->addWidget(empty);

    QPushButton *cancel = makeCancel(QStringLiteral("importChecklistCancel"), {});
    QHBoxLayout *footer = Sheet::addFooterRow(layout);
    footer->addStretch(1);
    Sheet::placeButtons(footer, cancel, {m_import});

    // Connected once every control exists, because updateState() uses the stack, picker, both
    // fields and the button without null checks.
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this] { updateState(); });
    connect(m_import, &QPushButton::clicked, this, &ImportChecklistSheet::importChecklist);
    updateState();
}

std::optional<QString> ImportChecklistSheet::selectedProject() const
{
    const QVariant data = m_picker->currentData();
    // Row 0 is the prompt to choose a project, and the index is -1 while the picker is empty, so
    // neither counts as a choice.
    if (m_picker->currentIndex() <= 0 || !data.isValid())
        return std::nullopt;
    return data.toString();
}

void ImportChecklistSheet::selectProject(const std::optional<QString> &projectId)
{
    // findData() gives -1 for an unknown id, which is raised to 0 so that the picker falls back to
    // the prompt row.
    m_picker->setCurrentIndex(projectId ? std::max(0, m_picker->findData(*projectId)) : 0);
}

QString ImportChecklistSheet::errorText() const
{
    // isHidden() reflects the label's own hide() and show(), so the text is reported even while
    // the sheet itself is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void ImportChecklistSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. The flag also keeps a later show from loading again, though a direct call to
    // loadProjects() still does.
    if (!event->spontaneous() && !m_loadStarted)
        loadProjects();
}

void ImportChecklistSheet::loadProjects()
{
    m_loadStarted = true;
    m_isLoading = true;
    updateState();
    // The sheet may be destroyed while the request runs, so the closures hold a guarded pointer
    // and check it on the GUI thread before touching any member.
    QPointer<ImportChecklistSheet> self(this);
    runInBackground([self] {
        const QList<ConvertibleProject> projects = ChecklistService::shared().listConvertibleProjects(3);
        runOnMain(self, [self, projects] {
            if (!self)
                return;
            self->m_projects = projects;
            self->m_isLoading = false;
            // Clearing and refilling the picker would otherwise run updateState() on a half-built
            // list; it is called once below instead. Only the picker's signals are blocked, so
            // projectsLoaded still goes out.
            const QSignalBlocker block(self->m_picker);
            self->m_picker->clear();
            // Added without data, so selectedProject() has no id to return for it. A reload also
            // ends on this row and drops the earlier choice.
            self->m_picker->addItem(L::Checklist::chooseProject());
            // The project id travels as the row's data, so projects with the same title and task
            // count remain distinct.
            for (const ConvertibleProject &p : projects)
                self->m_picker->addItem(p.title + QStringLiteral(" (") + QString::number(p.taskCount) + QLatin1Char(' ')
                                            + L::Tasks::tasks() + QLatin1Char(')'),
                                        p.projectId);
            self->updateState();
            Q_EMIT self->projectsLoaded();
        });
    });
}

void ImportChecklistSheet::updateState()
{
    // Loading comes first, so a reload shows the busy page even while m_projects still holds the
    // earlier list.
    m_stack->setCurrentIndex(m_isLoading ? 0 : m_projects.isEmpty() ? 2 : 1);
    // The button is placed in the footer, outside the stack, so it does not disappear with the
    // form page and has to be hidden separately.
    m_import->setVisible(m_stack->currentIndex() == 1);
    const bool chosen = selectedProject().has_value();
    // Hiding the fields does not clear them, so typed text survives a change of project.
    m_slug->setVisible(chosen);
    m_title->setVisible(chosen);
    m_import->setEnabled(chosen && !m_isImporting);
    m_picker->setEnabled(!m_isImporting);
}

void ImportChecklistSheet::importChecklist()
{
    const auto projectId = selectedProject();
    // The second test keeps a direct call from starting another request while one is running.
    if (!projectId || m_isImporting)
        return;
    // An empty field is sent as no value at all rather than as an empty string.
    const std::optional<QString> slug = m_slug->text().isEmpty() ? std::nullopt : std::optional(m_slug->text());
    const std::optional<QString> title = m_title->text().isEmpty() ? std::nullopt : std::optional(m_title->text());
    m_isImporting = true;
    m_error->hide();
    updateState();
    QPointer<ImportChecklistSheet> self(this);
    const QString project = *projectId;
    // Import pressed again after a time-out repeats the request, which
    // halvornd answers with the first checklist instead of making a second.
    const QString key = HalvornWriteScope::keyOf(this);
    // The fields were read above because widgets may be used only on the GUI thread; the
    // background work uses copies.
    runInBackground([self, project, slug, title, key] {
        QString reason;
        bool imported = false;
        bool unanswered = false;
        {
            HalvornWriteScope scope(key);
            imported = ChecklistService::shared().createChecklistFromProject(project, slug, title, &reason).has_value();
            // Asked while the scope is still alive, and counted only when no checklist came back.
            unanswered = !imported && scope.unanswered();
        }
        runOnMain(self, [self, imported, reason, unanswered] {
            if (!self)
                return;
            self->m_isImporting = false;
            if (imported) {
                HalvornWriteScope::actionSucceeded(self);
                // The callback and importFinished run before accept(), so both see the sheet still
                // open.
                if (self->m_onImport)
                    self->m_onImport();
                Q_EMIT self->importFinished(true);
                self->accept();
                return;
            }
            // A stated reason takes precedence. Without one, the text tells a request that went
            // unanswered from the other failures.
            if (!reason.isEmpty())
                self->m_error->setText(L::Checklist::importFailed(reason));
            else
                self->m_error->setText(unanswered ? L::text(QStringLiteral("checklist.importUnanswered")) : L::Checklist::importNoAnswer());
            self->m_error->show();
            // Enables the picker and button again, with the choice and typed text untouched, so
            // the user can correct them and retry.
            self->updateState();
            Q_EMIT self->importFinished(false);
        });
    });
}

#include "moc_ImportChecklistSheet.cpp"
