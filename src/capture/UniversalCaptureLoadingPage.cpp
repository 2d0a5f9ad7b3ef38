/*
 * Collects keys while the form loads. event() sorts them into text, gathered in m_typed, and a
 * plain Return, noted in m_createAsked; the two take functions hand these over and reset them, so
 * nothing is applied twice.
 */
#include "capture/UniversalCaptureLoadingPage.h"

#include "base/L.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <utility>

UniversalCaptureLoadingPage::UniversalCaptureLoadingPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("captureLoading"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *spinner = new QProgressBar(this);
    // An empty range makes the bar show activity without a percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(160);
    spinner->setTextVisible(false);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *text = new QLabel(L::Tasks::loading(), this);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

QString UniversalCaptureLoadingPage::takeTyped()
{
    return std::exchange(m_typed, QString());
}

bool UniversalCaptureLoadingPage::takeCreateAsked()
{
    return std::exchange(m_createAsked, false);
}

// Qt offers a key as ShortcutOverride first; accepting that makes it arrive as a KeyPress instead
// of firing a shortcut. Storing only on KeyPress keeps letters from being recorded twice.
bool UniversalCaptureLoadingPage::event(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QWidget::event(event);
    // Text keys are the title's: no shortcut takes them.
    auto *key = static_cast<QKeyEvent *>(event);
    // Shift is allowed, so capitals count as text.
    const bool text = !key->text().isEmpty() && key->text().at(0).isPrint()
                      && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (text) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_typed += key->text();
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_createAsked = true;
        return true;
    }
    return QWidget::event(event);
}
