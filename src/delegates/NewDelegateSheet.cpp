/*
 * Builds a modal form for a name and an optional area and turns it into a Delegate that is handed
 * to the save action. The button and the Ctrl+Return shortcut both end in create(), which blocks a
 * second submission through m_saving until the outcome comes back. Success accepts the sheet; a
 * refusal or a missing answer unlocks Create, with the input intact and a message in the error
 * line.
 */
#include "delegates/NewDelegateSheet.h"

#include "base/L.h"
#include "data/HalvornWriteScope.h"
#include "delegates/DelegateRules.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/TextStyle.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

NewDelegateSheet::NewDelegateSheet(const QList<AreaEntry> &areas, const QSet<QString> &takenIds, SaveAction onSave,
                                   QWidget *parent)
    : Sheet(parent)
    , m_takenIds(takenIds)
    , m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("newDelegateSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L::Delegates::newDelegate());
    setMinimumSize(350, 200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(new SheetHeader(nullptr, L::Delegates::newDelegate(), this));

    auto *form = new QFormLayout;
    form->setContentsMargins(16, 16, 16, 8);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("newDelegateName"));
    m_name->setAccessibleName(L::Delegates::name());
    form->addRow(L::Delegates::name(), m_name);
    m_area = new QComboBox(this);
    m_area->setObjectName(QStringLiteral("newDelegateArea"));
    m_area->setAccessibleName(L::Delegates::primaryArea());
    // The entry without an area carries an empty string as its data, which newDelegate() reads as
    // no area.
    m_area->addItem(L::Common::none(), QString());
    for (const AreaEntry &area : areas)
        m_area->addItem(area.icon + QLatin1Char(' ') + area.name, area.id);
    form->addRow(L::Delegates::primaryArea(), m_area);
    layout->addLayout(form);

    layout->addStretch(1);
    QHBoxLayout *footer = Sheet::addFooterRow(layout);
    m_error = addErrorLine(footer, QStringLiteral("newDelegateError"));
    m_cancel = makeCancel(QStringLiteral("newDelegateCancel"), {});
    m_create = new QPushButton(L::Delegates::create(), this);
    m_create->setObjectName(QStringLiteral("newDelegateCreate"));
    m_create->setDefault(true);
    m_create->setEnabled(false);
    Sheet::placeButtons(footer, m_cancel, {m_create});

    // Typing during a save must not enable Create again, hence the check of m_saving next to the
    // one for an empty name.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_create->setEnabled(!text.isEmpty() && !m_saving); });
    connect(m_create, &QPushButton::clicked, this, &NewDelegateSheet::create);
    auto *createKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(createKey, &QShortcut::activated, this, [this] {
        if (m_create->isEnabled())
            create();
    });
}

// Empty as long as the error line is not on screen, whatever text the label still holds; that
// includes the time when the sheet itself is not shown.
QString NewDelegateSheet::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

Delegate NewDelegateSheet::newDelegate() const
{
    Delegate delegate;
    delegate.name = m_name->text();
    delegate.id = DelegateRules::newDelegateId(delegate.name, m_takenIds);
    const QString area = m_area->currentData().toString();
    if (!area.isEmpty())
        delegate.areaId = area;
    return delegate;
}

void NewDelegateSheet::create()
{
    if (m_saving || m_name->text().isEmpty())
        return;
    const Delegate delegate = newDelegate();
    // Without a save action nothing is stored: the sheet closes as accepted, and newDelegate()
    // still yields the input.
    if (!m_onSave) {
        accept();
        return;
    }
    // Set before m_onSave runs: an outcome delivered from within that call resets the flag, and
    // setting it afterwards would leave Create blocked.
    m_saving = true;
    m_create->setEnabled(false);
    m_error->hide();
    // The outcome may arrive after the sheet is gone; the guarded pointer is null then and the
    // callback does nothing.
    QPointer<NewDelegateSheet> self(this);
    // The add goes out with the sheet's action key: Create pressed again
    // after a time-out repeats the same request, answered with its first
    // outcome instead of a refusal of the id it made.
    HalvornWriteScope scope(HalvornWriteScope::keyOf(this));
    m_onSave(delegate, [self, id = delegate.id](const HalvornOutcome &outcome) {
        if (!self)
            return;
        self->m_saving = false;
        // The name can have been edited or cleared while the save ran, so the button follows the
        // current text.
        self->m_create->setEnabled(!self->m_name->text().isEmpty());
        if (outcome.success) {
            HalvornWriteScope::actionSucceeded(self);
            self->accept();
            return;
        }
        // Not answered is not refused: halvornd may still add it.
        if (outcome.unanswered)
            self->m_error->setText(L::text(QStringLiteral("delegates.createUnanswered")));
        else
            self->m_error->setText(L::Delegates::saveFailed(outcome.error.value_or(L::text(QStringLiteral("common.unknownError")))));
        self->m_error->show();
    });
}

#include "moc_NewDelegateSheet.cpp"
