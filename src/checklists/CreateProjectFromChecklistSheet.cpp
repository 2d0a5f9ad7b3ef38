/*
 * Shows a form that turns a checklist into a project, with a preview of the tasks it would make.
 * Loading, previewing and creating all go through run(), which lets one operation run at a time,
 * copies the form into the model and calls the model on a worker. The outcome travels back as a
 * Result to apply(), which updates the widgets on the GUI thread. The load has to come first:
 * until it has been applied, previews and Create do nothing.
 */
#include "checklists/CreateProjectFromChecklistSheet.h"

#include "base/L.h"
#include "checklists/ChecklistCaption.h"
#include "checklists/ChecklistItemRowDelegate.h"
#include "checklists/ChecklistService.h"
#include "data/HalvornWriteScope.h"
#include "kit/SheetHeader.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

CreateProjectFromChecklistSheet::CreateProjectFromChecklistSheet(const QString &checklistId, QWidget *parent)
    : CreateProjectFromChecklistSheet(ChecklistService::shared(), checklistId, parent)
{
}

CreateProjectFromChecklistSheet::CreateProjectFromChecklistSheet(ChecklistService &service, const QString &checklistId,
                                                                 QWidget *parent)
    : ChecklistOperationSheet(parent)
    // The model outlives the sheet while an operation still runs on it; it
    // is then let go on the main thread.
    , m_model(new CreateProjectFromChecklistViewModel(service, checklistId),
              [](CreateProjectFromChecklistViewModel *model) { model->deleteLater(); })
{
    setObjectName(QStringLiteral("CreateProjectFromChecklistSheet"));
    setWindowTitle(L::Checklist::createProjectTitle());
    setWindowModality(Qt::WindowModal);
    resize(560, 620);
    setAttribute(Qt::WA_WindowPropagation);

    QVBoxLayout *column = Sheet::column(this);
    column->addWidget(new SheetHeader(nullptr, L::Checklist::createProjectTitle(), this));
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(16, 12, 16, 12);
    column->addLayout(layout, 1);

    layout->addWidget(buildBody(), 1);

    m_error = new ChecklistCaption(QString(), this, ChecklistCaption::Tone::Error);
    m_error->setObjectName(QStringLiteral("createProjectError"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    layout->addLayout(buildButtons());

    // The signals are connected after the form is built, so checking the first radio button in
    // buildItemsBox() starts no preview.
    connect(m_title, &QLineEdit::textChanged, this, &CreateProjectFromChecklistSheet::updateControls);
    // The two radio buttons exclude each other, so watching this one catches a switch in either
    // direction, and once per switch.
    connect(m_withBranches, &QRadioButton::toggled, this, [this] {
        updateControls();
        run(Step::Preview);
    });
    // Nothing is loaded yet, so this leaves Create disabled.
    updateControls();
}

// The form scrolls as a whole while the error line and the buttons stay outside it, so added
// branches and context rows cannot push Create out of the sheet.
QWidget *CreateProjectFromChecklistSheet::buildBody()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(buildForm(body));
    bodyLayout->addWidget(buildItemsBox(body));
    bodyLayout->addWidget(buildContextBox(body));
    bodyLayout->addWidget(buildPreviewBox(body), 1);
    scroll->setWidget(body);
    return scroll;
}

QLayout *CreateProjectFromChecklistSheet::buildForm(QWidget *body)
{
    auto *form = new QFormLayout;
    m_title = new QLineEdit(body);
    m_title->setObjectName(QStringLiteral("createProjectTitle"));
    form->addRow(L::Common::title(), m_title);
    m_area = new QComboBox(body);
    m_area->setObjectName(QStringLiteral("createProjectArea"));
    m_area->addItem(L::Common::none(), QString());
    form->addRow(L::Common::area(), m_area);
    return form;
}

QWidget *CreateProjectFromChecklistSheet::buildItemsBox(QWidget *body)
{
    auto *itemsBox = new QGroupBox(L::Checklist::items(), body);
    auto *itemsLayout = new QVBoxLayout(itemsBox);
    m_initialOnly = new QRadioButton(L::Checklist::initialOnly(), itemsBox);
    m_initialOnly->setObjectName(QStringLiteral("createProjectInitialOnly"));
    m_initialOnly->setChecked(true);
    m_withBranches = new QRadioButton(L::Checklist::withBranches(), itemsBox);
    m_withBranches->setObjectName(QStringLiteral("createProjectWithBranches"));
    auto *choice = new QButtonGroup(itemsBox);
    choice->addButton(m_initialOnly);
    choice->addButton(m_withBranches);
    itemsLayout->addWidget(m_initialOnly);
    itemsLayout->addWidget(m_withBranches);
    // Stays empty until showBranches() fills it after the load; the left margin sets the branches
    // in under their radio button.
    m_branchLayout = new QVBoxLayout;
    m_branchLayout->setContentsMargins(24, 0, 0, 0);
    itemsLayout->addLayout(m_branchLayout);
    m_optional = new QCheckBox(L::Checklist::includeOptional(), itemsBox);
    m_optional->setObjectName(QStringLiteral("createProjectOptional"));
    itemsLayout->addWidget(m_optional);
    return itemsBox;
}

QWidget *CreateProjectFromChecklistSheet::buildContextBox(QWidget *body)
{
    auto *contextBox = new QGroupBox(L::Checklist::contextFields(), body);
    auto *contextOuter = new QVBoxLayout(contextBox);
    // The rows have a layout of their own, so that new ones are added above the button and not
    // below it.
    m_contextLayout = new QVBoxLayout;
    contextOuter->addLayout(m_contextLayout);
    auto *addField = new QPushButton(L::Checklist::addContextField(), contextBox);
    addField->setObjectName(QStringLiteral("createProjectAddField"));
    // Push buttons in a dialog are auto-default, so without this Enter could add a field where
    // Create is meant.
    addField->setAutoDefault(false);
    contextOuter->addWidget(addField, 0, Qt::AlignLeft);
    connect(addField, &QPushButton::clicked, this, [this] { addContextField(); });
    return contextBox;
}

QWidget *CreateProjectFromChecklistSheet::buildPreviewBox(QWidget *body)
{
    auto *previewBox = new QGroupBox(L::Common::willBeCreated(), body);
    auto *previewLayout = new QVBoxLayout(previewBox);
    m_previewList = new QListWidget(previewBox);
    m_previewList->setObjectName(QStringLiteral("createProjectPreview"));
    m_previewList->setSelectionMode(QAbstractItemView::NoSelection);
    m_previewList->setMinimumHeight(160);
    previewLayout->addWidget(m_previewList);
    return previewBox;
}

QLayout *CreateProjectFromChecklistSheet::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *cancel = makeCancel(QStringLiteral("createProjectCancel"), {});
    m_create = new QPushButton(L::Common::create(), this);
    m_create->setObjectName(QStringLiteral("createProjectCreate"));
    m_create->setDefault(true);
    Sheet::placeButtons(buttons, cancel, {m_create});
    connect(m_create, &QPushButton::clicked, this, &CreateProjectFromChecklistSheet::createProject);
    return buttons;
}

CreateProjectFromChecklistSheet::~CreateProjectFromChecklistSheet() = default;

// The sheet is window-modal and open() returns at once, so the outcome comes through
// projectCreated. The sheet deletes itself on closing; a caller that keeps the pointer longer
// needs a QPointer.
CreateProjectFromChecklistSheet *CreateProjectFromChecklistSheet::present(const QString &checklistId, QWidget *parent)
{
    auto *sheet = new CreateProjectFromChecklistSheet(checklistId, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

QString CreateProjectFromChecklistSheet::errorText() const
{
    // Hiding the label leaves its old text in place, so the text counts only while the label is
    // shown. isHidden() asks about the label itself and gives the right answer even when the sheet
    // is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void CreateProjectFromChecklistSheet::startLoading()
{
    run(Step::Load);
}

void CreateProjectFromChecklistSheet::addContextField(const QString &key, const QString &value)
{
    // The rows' layout is nested in another, and parentWidget() climbs to the group box around
    // both, which then owns the row.
    auto *row = new QWidget(m_contextLayout->parentWidget());
    row->setObjectName(QStringLiteral("createProjectContextRow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *keyField = new QLineEdit(key, row);
    keyField->setPlaceholderText(L::Checklist::contextKey());
    auto *valueField = new QLineEdit(value, row);
    valueField->setPlaceholderText(L::Checklist::contextValue());
    rowLayout->addWidget(keyField, 1);
    rowLayout->addWidget(valueField, 2);
    m_contextLayout->addWidget(row);
    // These are plain pointers that copyFieldsToModel() reads on each run, so a row that is ever
    // deleted must leave this list too.
    m_contextRows.append(std::make_pair(keyField, valueField));
    keyField->setFocus();
}

void CreateProjectFromChecklistSheet::createProject()
{
    // The same test as in updateControls(), repeated for callers that do not come through the
    // button.
    if (m_title->text().trimmed().isEmpty())
        return;
    run(Step::Create);
}

// Writes the whole form anew each time, so nothing from an earlier run stays behind. It may run
// only while no worker uses the model, which run() ensures by checking m_busy first.
void CreateProjectFromChecklistSheet::copyFieldsToModel()
{
    CreateProjectFromChecklistViewModel &model = *m_model;
    model.projectTitle = m_title->text().trimmed();
    model.selectedAreaId = m_area->currentData().toString();
    model.initialOnly = !m_withBranches->isChecked();
    model.includeOptional = m_optional->isChecked();
    model.selectedBranches.clear();
    // Box i belongs to branch i, as showBranches() makes them in the branches' order. Checked
    // boxes are copied even when they are disabled; initialOnly tells the model which choice
    // holds.
    for (int i = 0; i < m_branchBoxes.size() && i < m_branches.size(); ++i)
        if (m_branchBoxes.at(i)->isChecked())
            model.selectedBranches.insert(m_branches.at(i).id);
    model.contextFields.clear();
    // Each copy gives the fields new ids, so an id does not identify a row from one run to the
    // next. Rows left blank are passed on as well.
    for (const auto &[keyField, valueField] : m_contextRows)
        model.contextFields.append({QUuid::createUuid(), keyField->text().trimmed(), valueField->text().trimmed()});
}

void CreateProjectFromChecklistSheet::run(Step step)
{
    // Three changes during one preview set the same flag and lead to one further preview, which
    // reads the form as it then stands. A load or a create asked for meanwhile is dropped, not
    // kept for later.
    if (m_busy) {
        // The form changed while halvornd worked out the last preview: work
        // it out again once that one is in.
        if (step == Step::Preview)
            m_previewAgain = true;
        return;
    }
    if (step != Step::Load && !m_loaded)
        return;
    // The model's fields are written here, on the GUI thread, before the
    // worker reads them; nothing writes them while it runs.
    if (step != Step::Load)
        copyFieldsToModel();
    // From here until apply() clears it, this flag keeps a second worker off the shared model and,
    // through updateControls(), Create disabled.
    m_busy = true;
    // Only a new attempt takes the last refusal away; a preview in between leaves it readable.
    if (step == Step::Create)
        m_error->hide();
    updateControls();
    QPointer<CreateProjectFromChecklistSheet> self(this);
    std::shared_ptr<CreateProjectFromChecklistViewModel> model = m_model;
    // Create pressed again after a time-out repeats the request, which
    // halvornd answers with the first project instead of making a second.
    const QString key = step == Step::Create ? HalvornWriteScope::keyOf(this) : QString();
    runInBackground([self, model, step, key] {
        Result result;
        if (step == Step::Load)
            model->load();
        else if (step == Step::Preview)
            model->updatePreview();
        else {
            HalvornWriteScope scope(key);
            result.projectId = model->createProject();
            result.created = result.projectId.has_value();
            result.createError = model->createError();
            // This is asked while the scope still exists, and only for a failure; apply() uses it
            // to choose between the two messages for a failure without a reason.
            result.unanswered = !result.created && scope.unanswered();
        }
        // The model is read here on the worker, straight after its call, so apply() can work from
        // the result alone and leave the model untouched.
        result.title = model->projectTitle;
        result.branches = model->availableBranches();
        result.areas = model->areas();
        result.preview = model->preview();
        runOnMain(self, [self, step, result] { self->apply(step, result); });
    });
}

void CreateProjectFromChecklistSheet::apply(Step step, const Result &result)
{
    // Cleared before anything else: with it still set, updateControls() would keep Create disabled
    // and the run() at the end would only ask for yet another preview.
    m_busy = false;
    ++m_operations;
    if (step == Step::Load) {
        // Opens the way for previews and Create, which run() turns away until now.
        m_loaded = true;
        m_title->setText(result.title);
        m_branches = result.branches;
        m_areas = result.areas;
        // Clearing also removes the entry for no area, so it is put back first.
        m_area->clear();
        m_area->addItem(L::Common::none(), QString());
        for (const auto &area : m_areas)
            m_area->addItem(area.name, area.id);
        showBranches();
    }
    // Every step brings the model's preview along, so the list is drawn again after a load or a
    // create too.
    m_preview = result.preview;
    showPreview();
    if (step == Step::Create && !result.created) {
        // halvornd refused (with its reason) or did not answer: the form
        // keeps its input.
        if (!result.createError.isEmpty())
            m_error->setText(L::Checklist::createRefused(result.createError));
        else
            m_error->setText(result.unanswered ? L::Capture::projectUnanswered() : L::Checklist::createFailed());
        m_error->show();
    }
    updateControls();
    // Goes out once the widgets show the outcome, so receivers see the finished state, but before
    // a successful sheet closes.
    Q_EMIT operationFinished();
    if (step == Step::Create && result.created) {
        // The order matters: the project is reported while the sheet is still open, because
        // accept() closes it and may set off its deletion. The return also drops a preview that
        // was still waiting, as there is no form left to show it.
        HalvornWriteScope::actionSucceeded(this);
        // An empty id still means halvornd confirmed the project.
        Q_EMIT projectCreated(result.projectId.value_or(QString()));
        accept();
        return;
    }
    if (m_previewAgain) {
        // Reset before the run, so that a change made during the new preview can ask for one more.
        m_previewAgain = false;
        run(Step::Preview);
    }
}

// Replaces the branch boxes after a load; deleting a box also takes it out of its layout. New
// boxes start unchecked, and the updateControls() that follows in apply() enables or disables them
// to match the radio button.
void CreateProjectFromChecklistSheet::showBranches()
{
    qDeleteAll(m_branchBoxes);
    m_branchBoxes.clear();
    QWidget *box = m_initialOnly->parentWidget();
    for (const ChecklistBranch &branch : m_branches) {
        // A branch without a title goes by its id, so the box is never left with a bare count.
        QString text = branch.title.isEmpty() ? branch.id : branch.title;
        text += QStringLiteral(" (") + QString::number(branch.itemCount) + QLatin1Char(' ') + L::Common::items()
                + QLatin1Char(')');
        auto *check = new QCheckBox(text, box);
        check->setObjectName(QStringLiteral("createProjectBranch"));
        check->setToolTip(branch.description);
        connect(check, &QCheckBox::toggled, this, [this] { run(Step::Preview); });
        m_branchLayout->addWidget(check);
        m_branchBoxes.append(check);
    }
    // A checklist without branches offers no choice, so the second radio button disappears.
    m_withBranches->setVisible(!m_branches.isEmpty());
}

void CreateProjectFromChecklistSheet::showPreview()
{
    m_previewList->clear();
    // Without a preview the list gets a single line of explanation instead of staying blank.
    if (!m_preview) {
        auto *row = new QListWidgetItem(m_busy ? L::Checklist::previewLoading() : L::Checklist::failedToLoad(),
                                        m_previewList);
        row->setFlags(Qt::ItemIsEnabled);
        return;
    }
    for (const ProjectPreview::PreviewTask &task : m_preview->wouldCreate) {
        // The indentation for the task's level is turned into leading spaces, one for every 4
        // units: an indentation of 20 gives 5 spaces. The title alone goes into the accessible
        // text, so screen readers get it without the spaces.
        const int indent = ChecklistItemRowDelegate::indentation(task.level);
        auto *row = new QListWidgetItem(QString(indent / 4, QLatin1Char(' ')) + task.title, m_previewList);
        row->setData(Qt::AccessibleTextRole, task.title);
        row->setFlags(Qt::ItemIsEnabled);
    }
    // Skipped titles come after the tasks under a heading of their own, which is left out when
    // there are none.
    if (!m_preview->wouldSkip.isEmpty()) {
        auto *heading = new QListWidgetItem(L::Checklist::skipped(), m_previewList);
        heading->setFont(TextStyle::headline());
        heading->setFlags(Qt::ItemIsEnabled);
        for (const QString &title : m_preview->wouldSkip) {
            auto *row = new QListWidgetItem(title, m_previewList);
            row->setForeground(palette().color(QPalette::PlaceholderText));
            row->setFlags(Qt::ItemIsEnabled);
        }
    }
}

// Has to follow each change of m_loaded, m_busy, the title or the radio buttons. Disabled branch
// boxes keep their check marks, so switching back restores the selection. The title is trimmed as
// in createProject(), so one made of spaces leaves Create disabled.
void CreateProjectFromChecklistSheet::updateControls()
{
    for (QCheckBox *check : m_branchBoxes)
        check->setEnabled(m_withBranches->isChecked());
    m_create->setEnabled(m_loaded && !m_busy && !m_title->text().trimmed().isEmpty());
}

#include "moc_CreateProjectFromChecklistSheet.cpp"
