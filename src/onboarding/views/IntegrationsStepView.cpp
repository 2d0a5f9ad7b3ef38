/*
 * Offers a terminal in a list and an editor as a row of exclusive buttons, and saves a pick to the
 * defaults as soon as the user makes it. The starting values are read once while the page is built
 * and are only shown, not written back. A terminal pick also renews the warning below the list,
 * and a palette change renews the button colours, which are fixed in their style sheet.
 */
#include "onboarding/views/IntegrationsStepView.h"

#include "base/SystemUtils.h"

#include "onboarding/views/OnboardingStyle.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "base/L.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Serves the terminal as well as the editor; the key tells them apart. Synced at once, so a pick
// does not wait for the end of onboarding.
void storeEditorChoice(const char *key, const QString &value)
{
    Defaults &defaults = Defaults::standard();
    defaults.setValue(QLatin1String(key), value);
    defaults.sync();
}
} // namespace

void IntegrationsStepView::styleSegments()
{
    // The segments name their colours from the theme shown: a style sheet
    // fixes the colours it reads when it is set, so a palette() reference
    // would keep the colours of the theme at hand then (dark text on the dark
    // theme). The chosen segment is in the accent colour.
    const Theme &theme = ThemeAwareView::themeFor(this);
    const QString sheet =
        QStringLiteral("QToolButton { padding: 3px 6px; border: 1px solid %1; background: transparent; color: %2; }"
                       "QToolButton:checked { background: %3; color: %4; }"
                       "QToolButton:focus { border: 1px solid %3; }")
            .arg(theme.divider().name(), theme.text().name(), theme.accent().name(),
                 Contrast::textOn(theme.accent()).name());
    // Setting a style sheet restyles the button even when the text is the same, so buttons that
    // already have this sheet are left alone.
    for (QAbstractButton *segment : m_editor->buttons()) {
        if (segment->styleSheet() != sheet)
            segment->setStyleSheet(sheet);
    }
}

void IntegrationsStepView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A switch of theme arrives here as a palette change, and the sheet has to be built again with
    // the new colours.
    if (event->type() == QEvent::PaletteChange)
        styleSegments();
}

QStringList IntegrationsStepView::terminals()
{
    return SystemUtils::terminalChoices();
}

const QStringList &IntegrationsStepView::editors()
{
    // The order is that of the buttons, and each entry is both the button's text and the value
    // stored.
    static const QStringList list = {QStringLiteral("nvim"),  QStringLiteral("vim"),  QStringLiteral("code"),
                                     QStringLiteral("emacs"), QStringLiteral("nano"), QStringLiteral("hx")};
    return list;
}

IntegrationsStepView::IntegrationsStepView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("IntegrationsStepView"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->addWidget(OnboardingStyle::symbol(QStringLiteral("terminal.fill"), NamedColor::purple(), 48, this));
    auto *title = OnboardingStyle::label(L::Onboarding::integrations(), OnboardingStyle::font(20, QFont::DemiBold),
                                         OnboardingStyle::Tone::Primary, this);
    title->setObjectName(QStringLiteral("stepTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *description = OnboardingStyle::label(L::Onboarding::integrationsDescription(), OnboardingStyle::font(13),
                                               OnboardingStyle::Tone::Secondary, this);
    description->setAlignment(Qt::AlignCenter);
    description->setContentsMargins(16, 0, 16, 0);
    column->addWidget(description);

    const Defaults &defaults = Defaults::standard();
    // The terminal "Open in Editor" would use now: the stored choice, else
    // the first installed one.
    const QString storedTerminal = SystemUtils::chosenTerminal();
    // A stored editor outside editors() matches no button, so none starts checked and
    // shownEditor() returns an empty text.
    const QString storedEditor = defaults.string(QLatin1String(editorKey)).value_or(QStringLiteral("nvim"));

    auto *groups = new QVBoxLayout;
    groups->setContentsMargins(20, 0, 20, 0);
    groups->setSpacing(16);

    auto *terminalGroup = new QVBoxLayout;
    terminalGroup->setSpacing(6);
    auto *terminalLabel = OnboardingStyle::label(L::Onboarding::terminal(), OnboardingStyle::font(12, QFont::Medium),
                                                 OnboardingStyle::Tone::Secondary, this);
    terminalGroup->addWidget(terminalLabel);
    m_terminal = new QComboBox(this);
    m_terminal->setObjectName(QStringLiteral("terminalPicker"));
    m_terminal->setAccessibleName(L::Onboarding::terminal());
    m_terminal->addItems(terminals());
    // A stored terminal outside the list shows as itself until a pick.
    if (!terminals().contains(storedTerminal))
        m_terminal->insertItem(0, storedTerminal);
    m_terminal->setCurrentText(storedTerminal);
    terminalLabel->setBuddy(m_terminal);
    terminalGroup->addWidget(m_terminal);
    // Said here, not first at the first "Open in Editor": the chosen
    // terminal is not installed.
    m_terminalWarning = OnboardingStyle::label(QString(), OnboardingStyle::font(12), OnboardingStyle::Tone::Secondary,
                                               this);
    m_terminalWarning->setObjectName(QStringLiteral("terminalWarning"));
    terminalGroup->addWidget(m_terminalWarning);
    groups->addLayout(terminalGroup);
    // activated comes from a pick by the user, not from setCurrentText() above, so a terminal that
    // is only shown as the fallback is not saved as a choice. Picking the entry already shown does
    // save it.
    connect(m_terminal, &QComboBox::activated, this, [this](int index) {
        storeEditorChoice(terminalKey, m_terminal->itemText(index));
        showTerminalWarning();
    });
    // The signal has not fired yet, so the warning for the starting terminal is set here.
    showTerminalWarning();

    auto *editorGroup = new QVBoxLayout;
    editorGroup->setSpacing(6);
    editorGroup->addWidget(OnboardingStyle::label(L::Onboarding::editor(), OnboardingStyle::font(12, QFont::Medium),
                                                  OnboardingStyle::Tone::Secondary, this));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_editor = new QButtonGroup(this);
    // Checking one button releases the others, and a click on the checked one leaves it checked.
    m_editor->setExclusive(true);
    for (const QString &editor : editors()) {
        auto *segment = new QToolButton(this);
        segment->setObjectName(QStringLiteral("editor.") + editor);
        segment->setText(editor);
        segment->setAccessibleName(L::Onboarding::editor() + QLatin1Char(' ') + editor);
        segment->setCheckable(true);
        segment->setChecked(editor == storedEditor);
        segment->setFocusPolicy(Qt::StrongFocus);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_editor->addButton(segment);
        segments->addWidget(segment);
    }
    editorGroup->addLayout(segments);
    // Must follow the loop, because it styles the buttons found in m_editor.
    styleSegments();
    groups->addLayout(editorGroup);
    // buttonClicked does not fire for the setChecked() calls above, so only a click stores. What
    // is stored is the button's text, which must therefore stay the plain editor name and not be
    // translated.
    connect(m_editor, &QButtonGroup::buttonClicked, this,
            [](QAbstractButton *button) { storeEditorChoice(editorKey, button->text()); });
    column->addLayout(groups);
}

void IntegrationsStepView::showTerminalWarning()
{
    const QString terminal = m_terminal->currentText();
    // With no terminal selected there is nothing to warn about.
    const bool missing = !terminal.isEmpty() && !SystemUtils::isTerminalInstalled(terminal);
    m_terminalWarning->setText(missing ? L::Settings::terminalNotInstalled(terminal) : QString());
    // Hidden and not just emptied, so that the layout keeps no gap for it.
    m_terminalWarning->setVisible(missing);
}

QString IntegrationsStepView::shownTerminal() const
{
    // What the list shows, which may be the fallback and not a stored choice.
    return m_terminal->currentText();
}

QString IntegrationsStepView::shownEditor() const
{
    // Null while no button is checked.
    QAbstractButton *checked = m_editor->checkedButton();
    return checked ? checked->text() : QString();
}

#include "moc_IntegrationsStepView.cpp"
