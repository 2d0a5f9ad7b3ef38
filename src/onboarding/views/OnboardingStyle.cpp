/*
 * Creates the styled widgets and tags them with dynamic properties, so that restyle can later find
 * them under a root and colour them again without a list of its own. Colours are copied into
 * palettes and style sheets when a widget is made, so they do not follow the theme until restyle
 * runs.
 */
#include "onboarding/views/OnboardingStyle.h"

#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {
// Written when a widget is styled and read back by restyle; both sides must use the same names.
constexpr const char *toneProperty = "onboardingTone";
constexpr const char *prominentProperty = "onboardingProminent";
} // namespace

QFont OnboardingStyle::font(double size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // Rounds to whole pixels: 13 at a scale of 1.25 is 16.25, so 16. The lower bound is there
    // because Qt rejects a pixel size of zero or less.
    font.setPixelSize(qMax(1, qRound(size * FontScaleManager::shared().scale())));
    font.setWeight(weight);
    return font;
}

QColor OnboardingStyle::color(const QWidget *widget, Tone tone)
{
    const Theme &theme = ThemeAwareView::themeFor(widget);
    return tone == Tone::Primary ? theme.text() : theme.textSecondary();
}

QLabel *OnboardingStyle::label(const QString &text, const QFont &font, Tone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // Stored as a plain int, which restyle casts back to a Tone.
    label->setProperty(toneProperty, int(tone));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color(parent, tone));
    label->setPalette(palette);
    return label;
}

QLabel *OnboardingStyle::symbol(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Without a parent there is no screen to ask, so the pixmap is made for a ratio of 1.
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    label->setPixmap(SymbolIcon::pixmap(name, color, size, ratio));
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(name);
    return label;
}

// Run again by restyle on the same button, so each step here must set a value outright and not add
// to the old one.
void OnboardingStyle::makeProminent(QPushButton *button)
{
    button->setProperty(prominentProperty, true);
    // Qt itself acts on default buttons only in dialogs; on the onboarding pages the host's Return
    // shortcut does that work.
    button->setDefault(true);
    button->setAutoDefault(true);
    button->setMinimumHeight(30);
    // Bold through the font, not the style sheet, so the button is measured
    // with the font it draws with.
    QFont font = button->font();
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    // The colours go into the style sheet as text. The disabled background is written with its
    // alpha, as #3c808080, because a plain name() would drop it and make the grey solid.
    const QColor accent = ThemeAwareView::themeFor(button).accent();
    const QColor text = Contrast::textOn(accent);
    // The border is always there (clear until focused), so the focus ring
    // takes no room from the title.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid transparent;"
                                         " border-radius: 6px; padding: 4px 14px; }"
                                         "QPushButton:focus { border-color: %3; }"
                                         "QPushButton:disabled { background: %4; color: %5; }")
                              .arg(accent.name(), text.name(), accent.lighter(140).name(),
                                   QColor(128, 128, 128, 60).name(QColor::HexArgb),
                                   QColor(128, 128, 128).name()));
}

void OnboardingStyle::restyle(QWidget *root)
{
    // Searches all levels below root, but root itself is not restyled.
    for (QLabel *label : root->findChildren<QLabel *>()) {
        const QVariant tone = label->property(toneProperty);
        // Tests for a missing tag before the conversion, because toInt() gives 0 for it, which is
        // also Tone::Primary. Untagged labels, such as the symbols, keep their colours.
        if (!tone.isValid())
            continue;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color(label, Tone(tone.toInt())));
        label->setPalette(palette);
    }
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->property(prominentProperty).toBool())
            makeProminent(button);
    }
}
