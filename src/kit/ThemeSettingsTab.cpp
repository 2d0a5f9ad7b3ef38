/*
 * Builds the appearance page and keeps its radio buttons in step with the theme manager. A click
 * goes through pick to the manager, and the selection comes back through currentThemeChanged to
 * showCurrent, so the manager holds the state and the buttons mirror it. The themeId property on
 * the buttons ties them to their themes in both directions. Caption colours take a separate path:
 * applyColors sets them at construction and again on a palette change.
 */
#include "kit/ThemeSettingsTab.h"

#include "base/L.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/ThemePreview.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A 12-point dot in a theme's own accent colour.
QIcon themeAccentDot(const QColor &accent, qreal ratio)
{
    // Drawn in device pixels, with the ratio set only after painting: at 1.5 the pixmap is 18
    // pixels wide and shows as 12 points. Were the ratio set first, the painter would scale the
    // ellipse a second time, to 27 pixels.
    const int pixels = qRound(12 * ratio);
    QPixmap dot(pixels, pixels);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(QRectF(0, 0, pixels, pixels));
    painter.end();
    dot.setDevicePixelRatio(ratio);
    return QIcon(dot);
}

} // namespace

// m_manager is a QPointer and turns null if the manager is destroyed before this page, which is
// why pick and showCurrent test it.
ThemeSettingsTab::ThemeSettingsTab(ThemeManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager ? manager : &ThemeManager::shared())
{
    setObjectName(QStringLiteral("themeSettingsTab"));
    setAccessibleName(L::Appearance::title());
    using namespace L::Appearance;
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(16);

    auto *intro = new QVBoxLayout;
    intro->setSpacing(8);
    intro->setContentsMargins(0, 0, 0, 8);
    auto *heading = new QLabel(title(), this);
    heading->setObjectName(QStringLiteral("appearanceTitle"));
    heading->setFont(TextStyle::headline());
    auto *subtitle = new QLabel(chooseTheme(), this);
    subtitle->setFont(TextStyle::caption());
    // applyColors recolours only the labels in this list; a caption left out keeps the ordinary
    // text colour.
    m_captions.append(subtitle);
    intro->addWidget(heading);
    intro->addWidget(subtitle);
    form->addLayout(intro);

    auto *themeSection = new QGroupBox(theme(), this);
    themeSection->setObjectName(QStringLiteral("appearanceThemeSection"));
    auto *themeLayout = new QVBoxLayout(themeSection);
    auto *pickerRow = new QFormLayout;
    auto *choices = new QVBoxLayout;
    m_choices = new QButtonGroup(this);
    m_choices->setExclusive(true);
    const qreal ratio = devicePixelRatioF();
    for (const Theme *available : m_manager->availableThemes()) {
        auto *choice = new QRadioButton(available->name(), themeSection);
        choice->setObjectName(QStringLiteral("theme.") + available->id());
        choice->setAccessibleName(available->name());
        choice->setIcon(themeAccentDot(available->accent(), ratio));
        choice->setIconSize(QSize(12, 12));
        // The click handler, showCurrent and selectedThemeId read the id back under this same
        // property name.
        choice->setProperty("themeId", available->id());
        m_choices->addButton(choice);
        choices->addWidget(choice);
    }
    auto *pickerLabel = new QLabel(colorTheme(), themeSection);
    pickerRow->addRow(pickerLabel, choices);
    themeLayout->addLayout(pickerRow);
    auto *note = new QLabel(appliesImmediately(), themeSection);
    note->setFont(TextStyle::caption());
    m_captions.append(note);
    themeLayout->addWidget(note);
    form->addWidget(themeSection);

    auto *previewSection = new QGroupBox(preview(), this);
    previewSection->setObjectName(QStringLiteral("appearancePreviewSection"));
    auto *previewLayout = new QVBoxLayout(previewSection);
    previewLayout->addWidget(new ThemePreview(previewSection));
    form->addWidget(previewSection);
    form->addStretch(1);

    // buttonClicked comes from clicks, not from setChecked, so showCurrent can move the selection
    // without calling pick again.
    connect(m_choices, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton *button) { pick(button->property("themeId").toString()); });
    connect(m_manager, &ThemeManager::currentThemeChanged, this, &ThemeSettingsTab::showCurrent);
    // The signal reports later changes only, so the first selection is made here, once the buttons
    // exist.
    showCurrent();
    applyColors();
}

void ThemeSettingsTab::pick(const QString &themeId)
{
    if (!m_manager)
        return;
    // By the time an id proves unknown the clicked button has already checked itself, so
    // showCurrent moves the mark back to the current theme.
    if (Theme *chosen = m_manager->theme(themeId))
        m_manager->setTheme(chosen);
    else
        showCurrent();
}

QString ThemeSettingsTab::selectedThemeId() const
{
    // Reads the buttons, not the manager; the result is empty while none is checked.
    const QAbstractButton *checked = m_choices->checkedButton();
    return checked ? checked->property("themeId").toString() : QString();
}

void ThemeSettingsTab::showCurrent()
{
    const Theme *current = m_manager ? m_manager->currentTheme() : nullptr;
    // The group is exclusive, so checking one button unchecks the others. With no current theme,
    // or none that matches, the old selection stays.
    for (QAbstractButton *button : m_choices->buttons()) {
        if (current && button->property("themeId").toString() == current->id())
            button->setChecked(true);
    }
}

void ThemeSettingsTab::applyColors()
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    for (QLabel *caption : m_captions) {
        // Changes one role on a copy of the label's own palette. The resulting palette event goes
        // to the label, not to this page, so changeEvent is not entered again.
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, theme.textSecondary());
        caption->setPalette(palette);
    }
}

void ThemeSettingsTab::changeEvent(QEvent *event)
{
    // A text colour set on a label by hand survives a change of the parent's palette, so it has to
    // be set again here.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

#include "moc_ThemeSettingsTab.cpp"
