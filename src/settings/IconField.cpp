/*
 * Shows a line edit's text as a small picture or plain text in a label beside it, redrawn on each
 * edit and on palette or style changes. The edit holds the only copy of the text, so text() and
 * the preview read the same value.
 */
#include "settings/IconField.h"

#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "settings/SettingsRowDelegate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

IconField::IconField(const QString &text, const QString &fallbackSymbol, QWidget *parent)
    : QWidget(parent), m_fallback(fallbackSymbol)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(text, this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("iconPreview"));
    m_preview->setFixedSize(28, 24);
    m_preview->setAlignment(Qt::AlignCenter);
    row->addWidget(m_edit, 1);
    row->addWidget(m_preview);
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &IconField::updatePreview);
    updatePreview();
}

QString IconField::text() const
{
    return m_edit->text();
}

// The pixmap has the theme's text colour painted in, so it keeps the old colour until it is drawn
// again.
void IconField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updatePreview();
}

void IconField::updatePreview()
{
    const QString text = m_edit->text();
    // A label holds either a pixmap or text, and setting one drops the other, so nothing is left
    // over when the text changes from a symbol to a plain letter.
    if (const auto symbol = SettingsRowDelegate::symbolFor(text, m_fallback)) {
        m_preview->setPixmap(SymbolIcon::pixmap(*symbol, ThemeAwareView::themeFor(this).text(), 18, devicePixelRatioF()));
    } else {
        m_preview->setPixmap(QPixmap());
        m_preview->setFont(TextStyle::scaled(16));
        m_preview->setText(text);
    }
}

#include "moc_IconField.cpp"
