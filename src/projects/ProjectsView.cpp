/*
 * Joins the project list with the detail of the chosen project and opens the sheets that create
 * and edit projects. The view model loads and changes the projects; the sidebar and the detail
 * only signal what the user wants, and this view passes it on. m_selected holds a copy of the
 * chosen project, and selectProject and clearSelection set it, mark the sidebar and have
 * showDetail replace the detail. A change in the model therefore reaches the detail only through
 * another selectProject. Answers can arrive after a sheet or the view has gone, so the callbacks
 * hold QPointers and test them first.
 */
#include "projects/ProjectsView.h"

#include "base/L.h"
#include "data/inboxsources/ReminderListSetting.h"
#include "kit/PageHeader.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"
#include "projects/CreateProjectSheet.h"
#include "projects/EditProjectSheet.h"
#include "projects/ProjectDetailView.h"
#include "projects/ProjectSidebar.h"
#include "projects/ProjectsViewModel.h"

#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

ProjectsView::ProjectsView(bool showOnlyStuck, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new ProjectsViewModel(this))
{
    setObjectName(QStringLiteral("ProjectsView"));
    // Its width is what its sidebar and detail need: it shares the main
    // window with the sidebars (beside the Lists page's own, too).
    setMinimumHeight(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageHeader(L::Nav::projects(), this));
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_sidebar = new ProjectSidebar(m_viewModel, showOnlyStuck, m_splitter);
    m_detailStack = new QStackedWidget(m_splitter);
    m_detailStack->setObjectName(QStringLiteral("projectDetailStack"));

    m_empty = new QWidget(m_detailStack);
    m_empty->setObjectName(QStringLiteral("projectsNoSelection"));
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    auto *glyph = new QLabel(m_empty);
    QColor dim = NamedColor::secondary();
    dim.setAlphaF(0.5);
    // The glyph grows with the text: if a size of 10 is scaled to 12 pixels, it becomes 57 (57.6
    // cut to a whole number). This needs a font sized in pixels, as QFont::pixelSize gives -1 for
    // one sized in points.
    glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("folder"), dim, int(48 * TextStyle::scaled(10).pixelSize() / 10.0),
                                        devicePixelRatioF()));
    glyph->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(glyph);
    auto *text = new QLabel(L::text(QStringLiteral("projects.selectProject")), m_empty);
    text->setAlignment(Qt::AlignCenter);
    text->setForegroundRole(QPalette::PlaceholderText);
    emptyLayout->addWidget(text);
    emptyLayout->addStretch(1);
    // The first widget added to a stack becomes its current one, so the page starts with this hint
    // and needs no showDetail call.
    m_detailStack->addWidget(m_empty);

    // The order of these two calls puts the sidebar at index 0 and the detail at index 1, which
    // the stretch factor and the sizes below rely on.
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detailStack);
    m_splitter->setStretchFactor(1, 1);
    // The sidebar starts at its narrowest beside a detail that needs the room
    // for its five tabs at the main window's default size.
    m_splitter->setSizes({250, 950});
    layout->addWidget(m_splitter);

    connect(m_sidebar, &ProjectSidebar::projectChosen, this, &ProjectsView::selectProject);
    connect(m_sidebar, &ProjectSidebar::createRequested, this, [this] { openCreateSheet(); });
    connect(m_sidebar, &ProjectSidebar::refreshRequested, m_viewModel, &ProjectsViewModel::loadProjects);
    connect(m_sidebar, &ProjectSidebar::editRequested, this, [this](const ProjectItem &p) { openEditSheet(p); });
}

void ProjectsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs each time the page is shown, so changes made elsewhere in the meantime are picked up.
    m_viewModel->loadProjects();
    loadEnabledReminderLists();
}

void ProjectsView::loadEnabledReminderLists()
{
    // The lists are read off the main thread, and the view may be destroyed meanwhile. The
    // background part only hands the pointer on; it is tested and used back on the main thread,
    // where widgets live.
    QPointer<ProjectsView> self(this);
    runInBackground([self] {
        const auto lists = ReminderListSetting::enabledLists();
        runOnMain(self, [self, lists] {
            if (!self)
                return;
            self->m_reminderListsLoaded = true;
            // Without a result the sidebar keeps the lists it has, though the flag above still
            // records that the attempt is over.
            if (lists)
                self->m_sidebar->setEnabledReminderLists(*lists);
        });
    });
}

void ProjectsView::selectProject(const ProjectItem &project)
{
    // Keeps a copy, so the selection does not depend on the list the project came from, which a
    // reload may replace.
    m_selected = project;
    m_sidebar->setSelectedId(project.id);
    showDetail();
}

void ProjectsView::clearSelection()
{
    m_selected.reset();
    m_sidebar->setSelectedId(QString());
    showDetail();
}

void ProjectsView::showDetail()
{
    if (m_detail) {
        m_detailStack->removeWidget(m_detail);
        // Deleted later, not at once: archiving or deleting gets here from a signal of this very
        // detail, which must outlive its own emission.
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    if (!m_selected) {
        m_detailStack->setCurrentWidget(m_empty);
        return;
    }
    m_detail = new ProjectDetailView(*m_selected, m_detailStack);
    m_detailStack->addWidget(m_detail);
    m_detailStack->setCurrentWidget(m_detail);
    connect(m_detail, &ProjectDetailView::editRequested, this, [this] {
        if (m_selected)
            openEditSheet(*m_selected);
    });
    connect(m_detail, &ProjectDetailView::archiveRequested, this, [this] {
        if (!m_selected)
            return;
        // Must come before clearSelection, which resets m_selected. The detail closes right away,
        // without waiting for the outcome.
        m_viewModel->archiveProject(*m_selected);
        clearSelection();
    });
    connect(m_detail, &ProjectDetailView::deleteRequested, this, [this] {
        if (!m_selected)
            return;
        m_viewModel->deleteProject(*m_selected);
        clearSelection();
    });
    connect(m_detail, &ProjectDetailView::refreshRequested, m_viewModel, &ProjectsViewModel::loadProjects);
    connect(m_detail, &ProjectDetailView::toggleFocusRequested, this, [this](const ProjectItem &project) {
        // The detail shows the list's copy once the reload has it.
        const QString id = project.id;
        QPointer<ProjectsView> self(this);
        // Two steps: the answer says whether the change went through, and only then does the view
        // wait for the next `changed` to fetch the updated project. After a failure the detail
        // stays as it is.
        m_viewModel->toggleFocus(project, [self, id](bool ok, const QString &) {
            if (!self || !ok)
                return;
            // Makes a connection that fires once. The lambda needs its own handle to disconnect,
            // but connect returns that only after the lambda has been built, so the handle lives
            // on the heap and the lambda deletes it.
            QMetaObject::Connection *once = new QMetaObject::Connection;
            *once = connect(self->m_viewModel, &ProjectsViewModel::changed, self, [self, id, once] {
                QObject::disconnect(*once);
                delete once;
                // The user may have chosen another project while the change was under way; that
                // choice is kept.
                if (!self || !self->m_selected || self->m_selected->id != id)
                    return;
                for (const ProjectItem &p : self->m_viewModel->projects()) {
                    if (p.id == id) {
                        self->selectProject(p);
                        break;
                    }
                }
            });
        });
    });
}

CreateProjectSheet *ProjectsView::openCreateSheet()
{
    // A repeated request gets the sheet that is already there, so a second one is not stacked on
    // it and input is not lost.
    if (m_createSheet)
        return m_createSheet;
    m_createSheet = new CreateProjectSheet(m_viewModel->areas(), window());
    m_createSheet->setAttribute(Qt::WA_DeleteOnClose);
    // The user can close the sheet, which deletes it, before the model answers; finishCreate is
    // then skipped while the creation itself goes on.
    QPointer<CreateProjectSheet> sheet = m_createSheet;
    connect(m_createSheet, &CreateProjectSheet::createRequested, this, [this, sheet](const NewProject &project) {
        m_viewModel->createProject(project, [sheet](bool ok, const QString &error) {
            if (sheet)
                sheet->finishCreate(ok, error);
        });
    });
    m_createSheet->open();
    return m_createSheet;
}

EditProjectSheet *ProjectsView::openEditSheet(const ProjectItem &project)
{
    if (m_editSheet)
        return m_editSheet;
    m_editSheet = new EditProjectSheet(project, m_viewModel->areas(), window());
    m_editSheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<EditProjectSheet> sheet = m_editSheet;
    // Has to be a copy: `project` may refer to m_selected, which selectProject overwrites, and a
    // save can come long after this function has returned. It is the state the sheet was opened
    // on, handed over with each edit.
    const ProjectItem before = project;
    connect(m_editSheet, &EditProjectSheet::saveRequested, this,
            [this, sheet, before](const ProjectEdit &edit, bool checkDisk) {
        QPointer<ProjectsView> self(this);
        // Stays empty unless the sheet asks for the check, so updateProject gets a conflict
        // handler only for a save with checkDisk set.
        ProjectsViewModel::Conflicted conflicted;
        if (checkDisk) {
            conflicted = [sheet](const QStringList &fields) {
                if (sheet)
                    sheet->showConflict(fields);
            };
        }
        m_viewModel->updateProject(edit, before, [self, sheet, edit](bool ok, const QString &error) {
            if (sheet)
                sheet->finishSave(ok, error);
            // Shows the saved values straight away, without waiting for a reload, but only if the
            // edited project is still the selected one.
            if (ok && self && self->m_selected && self->m_selected->id == edit.project.id)
                self->selectProject(edit.project);
        }, conflicted);
    });
    // Reload: the sheet opens again on the project as halvornd has it now;
    // the user's unsaved input goes.
    connect(m_editSheet, &EditProjectSheet::reloadRequested, this, [this, sheet, id = project.id] {
        QPointer<ProjectsView> self(this);
        // The same one-time connection as for the focus change. It is made before loadProjects is
        // called below, so that a `changed` sent during that call is not missed.
        QMetaObject::Connection *once = new QMetaObject::Connection;
        *once = connect(m_viewModel, &ProjectsViewModel::changed, this, [self, sheet, id, once] {
            QObject::disconnect(*once);
            delete once;
            if (!self)
                return;
            // If the project is no longer in the list, nothing matches and the old sheet stays
            // open with the user's input.
            for (const ProjectItem &p : self->m_viewModel->projects()) {
                if (p.id != id)
                    continue;
                if (sheet)
                    sheet->close();
                // Closing deletes the sheet only later, so the pointer could still be set here,
                // and openEditSheet would return the closing sheet and not build a new one.
                self->m_editSheet = nullptr;
                self->openEditSheet(p);
                break;
            }
        });
        m_viewModel->loadProjects();
    });
    m_editSheet->open();
    return m_editSheet;
}

#include "moc_ProjectsView.cpp"
