/*
 * A drop runs from the zone's dropped signal into handleDrop, which reads it and creates the
 * reference on a background thread, then returns to the main thread, where the widgets are
 * changed. There m_references and m_model grow together, one entry each per created reference.
 * refresh derives the count label and the visible page from m_references alone, so it has to
 * follow every change to that list. restyle depends on labels built in the constructor and runs
 * again whenever the palette changes.
 */
#include "references/ReferenceDropTest.h"

#include "base/L.h"
#include "base/Logger.h"
#include "data/NewRecordId.h"
#include "kit/PageHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"
#include "references/DropTestRowDelegate.h"
#include "references/ReferenceDropCreator.h"
#include "references/ReferenceDropReader.h"
#include "references/ReferenceDropZone.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

ReferenceDropTest::ReferenceDropTest(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReferenceDropTest"));
    setMinimumSize(600, 400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 14);
    m_title = new QLabel(L::Window::referenceDropTest(), this);
    header->addWidget(m_title);
    header->addStretch(1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("dropTestCount"));
    header->addWidget(m_count);
    layout->addLayout(header);
    layout->addWidget(PageHeader::divider(this));
    auto *zoneBox = new QHBoxLayout;
    zoneBox->setContentsMargins(16, 8, 16, 8);
    m_dropZone = new ReferenceDropZone(L::References::dropTestIdle(), this);
    // The signal carries a reference to the payload, and handleDrop is public, so a drop can also
    // be fed in without any drag.
    connect(m_dropZone, &ReferenceDropZone::dropped, this, &ReferenceDropTest::handleDrop);
    zoneBox->addWidget(m_dropZone);
    layout->addLayout(zoneBox);
    layout->addWidget(PageHeader::divider(this));

    m_stack = new QStackedWidget(this);
    m_emptyPage = new QWidget(m_stack);
    m_emptyPage->setObjectName(QStringLiteral("dropTestEmpty"));
    {
        auto *v = new QVBoxLayout(m_emptyPage);
        v->setSpacing(12);
        v->addStretch(1);
        m_emptyIcon = new QLabel(m_emptyPage);
        m_emptyIcon->setAlignment(Qt::AlignCenter);
        v->addWidget(m_emptyIcon);
        auto *title = new QLabel(L::References::dropTestEmpty(), m_emptyPage);
        title->setAlignment(Qt::AlignCenter);
        title->setForegroundRole(QPalette::PlaceholderText);
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        v->addWidget(title);
        auto *hint = new QLabel(L::References::dropTestHint(), m_emptyPage);
        hint->setAlignment(Qt::AlignCenter);
        hint->setForegroundRole(QPalette::PlaceholderText);
        QFont small = hint->font();
        small.setPixelSize(11);
        hint->setFont(small);
        v->addWidget(hint);
        v->addStretch(1);
    }
    m_stack->addWidget(m_emptyPage);
    m_model = new QStandardItemModel(this);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("dropTestList"));
    // A view does not take ownership of its model, so the model is parented to the window instead.
    m_list->setModel(m_model);
    // setItemDelegate takes no ownership either; the list as parent is what deletes the delegate.
    m_list->setItemDelegate(new DropTestRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(1);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Standard items are editable by default, so without this a double click would open an editor
    // on a title.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stack->addWidget(m_list);
    // The stretch factor gives the stack all the height that the header and the drop zone leave
    // over.
    layout->addWidget(m_stack, 1);
    // Both calls use widgets made above, so they come last; refresh also picks the page for the
    // still empty list.
    restyle();
    refresh();
}

// The switch has no default, which lets the compiler warn when a new reference type lacks a case.
// A value outside the enum falls through to the document symbol.
QString ReferenceDropTest::rowSymbol(GTDReferenceType type)
{
    switch (type) {
    case GTDReferenceType::file: return QStringLiteral("doc");
    case GTDReferenceType::url: return QStringLiteral("link");
    case GTDReferenceType::note: return QStringLiteral("note.text");
    case GTDReferenceType::email: return QStringLiteral("envelope");
    case GTDReferenceType::event: return QStringLiteral("calendar");
    }
    return QStringLiteral("doc");
}

void ReferenceDropTest::refresh()
{
    m_count->setText(L::References::dropTestCount(m_references.size()));
    m_stack->setCurrentWidget(m_references.isEmpty() ? m_emptyPage : static_cast<QWidget *>(m_list));
}

// The colours set on the labels and the rendered icon do not follow a palette change by
// themselves. restyle sets a palette on a child label only, which does not send this event to the
// window again, so there is no loop.
void ReferenceDropTest::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

// Every value is set outright rather than derived from the previous one, so repeated calls give
// the same look.
void ReferenceDropTest::restyle()
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QFont title = m_title->font();
    title.setPixelSize(20);
    title.setWeight(QFont::DemiBold);
    m_title->setFont(title);
    QPalette p = m_count->palette();
    p.setColor(QPalette::WindowText, theme.textSecondary());
    m_count->setPalette(p);
    m_emptyIcon->setPixmap(SymbolIcon::pixmap(QStringLiteral("tray"), theme.textSecondary(), 48, devicePixelRatioF()));
}

void ReferenceDropTest::handleDrop(const DropPayload &payload)
{
    // No reset time is given, so this line stays until the main-thread step below replaces it,
    // however long the reading takes.
    m_dropZone->showMessage(L::References::dropProcessing());
    // The payload is captured by value because the reference passed in may not outlive this call.
    // The background part uses no member of the window: `this` is only carried along to the
    // main-thread step, which is handed the guard.
    runInBackground([this, guard = QPointer<ReferenceDropTest>(this), payload] {
        const DropOutcome outcome = ReferenceDropReader::read(payload, ReferenceDropReader::Variant::DropTest);
        // Stays empty when the drop gave no draft. With a draft it is always filled, so the
        // branches below need to tell apart only no draft, created and failed.
        std::optional<HalvornOutcome> result;
        if (outcome.draft) {
            result = ReferenceDropCreator::createUnchanged(*outcome.draft);
            if (!result->success)
                Logger::log(QStringLiteral("[Drop] create_reference failed: ") + result->error.value_or(QString()));
        }
        runOnMain(guard, [this, outcome, result] {
            // Without a draft the outcome itself supplies the text and the time after which the
            // idle line returns.
            if (!outcome.draft) {
                m_dropZone->showMessage(outcome.message, outcome.resetAfterMs);
            } else if (result && result->success && result->refId) {
                const ReferenceDraft &draft = *outcome.draft;
                // The kept record is put together from the draft and the returned id; it is not
                // read back from where the reference was created.
                GTDReferenceModel made;
                made.id = NewRecordId::make();
                // The record's own id is new here and the reference id comes from the creator. If
                // that one is present but empty, both ids are the same; if it is absent, the
                // failure branch runs instead.
                made.refId = result->refId->isEmpty() ? made.id : *result->refId;
                made.type = draft.type;
                made.title = draft.title;
                // An empty draft URI leaves the model's field at its default, while the row below
                // gets the draft's URI even when it is empty.
                if (!draft.uri.isEmpty())
                    made.uri = draft.uri;
                made.tags = draft.tags;
                made.createdAt = QDateTime::currentDateTimeUtc();
                // Copied rather than read from the clock again, so the two times are exactly equal
                // for a new reference.
                made.modifiedAt = made.createdAt;
                m_references.append(made);
                auto *item = new QStandardItem(made.title);
                item->setData(rowSymbol(made.type), DropTestRowDelegate::SymbolRole);
                item->setData(draft.uri, DropTestRowDelegate::UriRole);
                m_model->appendRow(item);
                // Must come after the append, since the count and the choice of page read
                // m_references.
                refresh();
                m_dropZone->showMessage(L::References::dropAdded(draft.title), 3000);
            } else {
                m_dropZone->showMessage(L::References::dropTestFailed(), 3000);
            }
            // Emitted for all three results and after the lists have changed, so a listener that
            // calls references() already sees the new entry. It says that the drop was handled,
            // not that it succeeded.
            Q_EMIT dropFinished();
        });
    });
}

#include "moc_ReferenceDropTest.cpp"
