/*
 * Lets the user pick the GTD folder by demo switch, typing or dialog, and keeps the text field as
 * the single source of the choice. The switch and the dialog write into the field, and the field's
 * change signal passes the text to store(), which saves it and clears an old refusal. The folder
 * is checked only when checkFolder() is called, so a refused path can already be in the defaults.
 */
#include "onboarding/views/GTDSetupStepView.h"

#include "onboarding/GTDFolderCheck.h"
#include "onboarding/views/OnboardingStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "platform/Defaults.h"
#include "base/L.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One chooser for all pages, created at first use. While it is empty, selectDirectory() opens the
// folder dialog.
GTDSetupStepView::FolderChooser &folderChooserSlot()
{
    static GTDSetupStepView::FolderChooser chooser;
    return chooser;
}
} // namespace

void GTDSetupStepView::setFolderChooser(FolderChooser chooser)
{
    folderChooserSlot() = std::move(chooser);
}

GTDSetupStepView::GTDSetupStepView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GTDSetupStepView"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addWidget(OnboardingStyle::symbol(QStringLiteral("folder.fill"), NamedColor::yellow(), 48, this));
    auto *title = OnboardingStyle::label(L::Onboarding::gtdSetup(), OnboardingStyle::font(20, QFont::DemiBold),
                                         OnboardingStyle::Tone::Primary, this);
    title->setObjectName(QStringLiteral("stepTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *description = OnboardingStyle::label(L::Onboarding::gtdSetupDescription(), OnboardingStyle::font(13),
                                               OnboardingStyle::Tone::Secondary, this);
    description->setAlignment(Qt::AlignCenter);
    description->setContentsMargins(16, 0, 16, 0);
    column->addWidget(description);

    auto *controls = new QVBoxLayout;
    controls->setContentsMargins(20, 10, 20, 0);
    controls->setSpacing(12);
    m_demo = new QCheckBox(L::Onboarding::useDemo(), this);
    m_demo->setObjectName(QStringLiteral("useDemo"));
    m_demo->setAccessibleName(L::Onboarding::useDemo());
    m_demo->setFont(OnboardingStyle::font(13));
    m_demo->setChecked(true);
    // A box that shows in both themes, ticked or not.
    m_demo->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid palette(mid); border-radius: 3px;"
        " background: palette(base); }"
        "QCheckBox::indicator:checked { background: palette(highlight); border-color: palette(highlight);"
        " image: url(:/kit/icons/checkmark.svg); }"
        "QCheckBox:focus { color: palette(highlight); }"));
    controls->addWidget(m_demo);

    m_folderRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_folderRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(m_folderRow);
    m_field->setObjectName(QStringLiteral("gtdDirectory"));
    m_field->setPlaceholderText(L::Onboarding::gtdDirectory());
    m_field->setAccessibleName(L::Onboarding::gtdDirectory());
    // A stored folder shows as it was saved; the demo folder stands in when there is none.
    m_field->setText(Defaults::standard().string(QLatin1String(gtdDirectoryKey)).value_or(QLatin1String(demoDirectory)));
    row->addWidget(m_field, 1);
    m_choose = new QToolButton(m_folderRow);
    m_choose->setObjectName(QStringLiteral("chooseGtdDirectory"));
    m_choose->setIcon(SymbolIcon::icon(QStringLiteral("folder")));
    m_choose->setToolTip(L::Onboarding::chooseFolder());
    m_choose->setAccessibleName(L::Onboarding::chooseFolder());
    m_choose->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_choose);
    // Matches the switch, which starts ticked. Its handler is not connected yet, so the row is
    // hidden by hand.
    m_folderRow->setVisible(false);
    controls->addWidget(m_folderRow);
    // Under the field, also when the demo switch hides it: the demo folder
    // can be refused too.
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("gtdDirectoryError"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(OnboardingStyle::font(12));
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, NamedColor::red());
    m_error->setPalette(errorPalette);
    m_error->hide();
    controls->addWidget(m_error);
    column->addLayout(controls);

    // Connected after the field and the switch have their first values, so building the page
    // stores nothing and a saved folder is not overwritten by the demo preset.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { store(text); });
    connect(m_demo, &QCheckBox::toggled, this, [this](bool on) {
        m_folderRow->setVisible(!on);
        // The field sends no change signal when it is given the text it already has. If it holds
        // "~/Documents/GTD" when the switch goes off, the preset is therefore stored directly.
        const QString preset = QLatin1String(on ? demoDirectory : defaultDirectory);
        if (m_field->text() == preset)
            store(preset);
        else
            m_field->setText(preset); // stored by the field's change
        // The row must be visible before its field can take the focus, hence after setVisible()
        // above.
        if (!on)
            m_field->setFocus();
    });
    connect(m_choose, &QToolButton::clicked, this, &GTDSetupStepView::selectDirectory);
}

QString GTDSetupStepView::gtdDirectory() const
{
    return m_field->text();
}

bool GTDSetupStepView::useDemo() const
{
    return m_demo->isChecked();
}

void GTDSetupStepView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing may store the default. Waiting for it, and not storing in the
    // constructor, leaves the defaults untouched when the page is built but never reached.
    if (m_storedOnShow)
        return;
    m_storedOnShow = true;
    if (!Defaults::standard().contains(QLatin1String(gtdDirectoryKey)))
        store(m_field->text());
}

bool GTDSetupStepView::checkFolder()
{
    // An empty reason means the folder is accepted.
    const QString reason = GTDFolderCheck::refusal(m_field->text());
    if (reason.isEmpty()) {
        m_error->hide();
        return true;
    }
    m_error->setText(reason);
    m_error->show();
    // Lets a screen reader give the reason together with the field.
    m_field->setAccessibleDescription(reason);
    // With the demo switch on the field is hidden and cannot take the focus.
    if (!m_demo->isChecked())
        m_field->setFocus();
    return false;
}

void GTDSetupStepView::store(const QString &text)
{
    // An earlier refusal was about the old text, so it goes with every change.
    m_error->hide();
    m_field->setAccessibleDescription(QString());
    Defaults &defaults = Defaults::standard();
    defaults.setValue(QLatin1String(gtdDirectoryKey), text);
    defaults.sync();
}

void GTDSetupStepView::selectDirectory()
{
    QString start = m_field->text();
    // The dialog needs a real path: with the home folder /home/me, "~/Work" becomes
    // "/home/me/Work" and "~" becomes "/home/me". A form such as "~other/Work" is passed on
    // unchanged.
    if (start == QLatin1String("~") || start.startsWith(QLatin1String("~/")))
        start = QDir::homePath() + start.mid(1);
    QString chosen;
    if (folderChooserSlot())
        chosen = folderChooserSlot()(this, start);
    else
        chosen = QFileDialog::getExistingDirectory(this, L::Onboarding::chooseFolder(), start,
                                                   QFileDialog::ShowDirsOnly);
    // Cancelling leaves the field and the stored folder alone. Otherwise the path is tidied,
    // "/data/GTD/" to "/data/GTD", and the field's change stores it.
    if (!chosen.isEmpty())
        m_field->setText(QDir::cleanPath(chosen));
}

#include "moc_GTDSetupStepView.cpp"
