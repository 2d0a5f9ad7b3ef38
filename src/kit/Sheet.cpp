/*
 * Builds the parts of a sheet and runs its write cycle. A subclass lays out its column, form and
 * footer with the static helpers, then adds the error line and the buttons. beginWrite() hides the
 * old error and turns busy on; endWrite() turns busy off and either accepts the dialog or shows
 * the message. Both go through setBusy(), which stores the flag and calls updateState(), the hook
 * where a subclass enables or disables its controls.
 */
#include "kit/Sheet.h"

#include "base/L.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

Sheet::Sheet(QWidget *parent, Qt::WindowFlags extra)
    : QDialog(parent, flags() | extra)
{
    setWindowModality(Qt::WindowModal);
}

Qt::WindowFlags Sheet::flags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

// Call this before the dialog is shown: setWindowFlags() hides a visible window, and a change of
// modality takes effect only when the window is next shown.
void Sheet::frame(QDialog *dialog)
{
    dialog->setWindowFlags(flags());
    dialog->setWindowModality(Qt::WindowModal);
}

QVBoxLayout *Sheet::column(QDialog *sheet)
{
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QVBoxLayout *Sheet::addScrollingForm(QVBoxLayout *column, QWidget *form)
{
    auto *scroll = new QScrollArea(column->parentWidget());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    // The form's layout is installed before this call because QScrollArea needs it in place by
    // then. The scroll area takes ownership of the form.
    scroll->setWidget(form);
    column->addWidget(scroll, 1);
    return layout;
}

QHBoxLayout *Sheet::addFooterRow(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 10, 14, 10);
    column->addLayout(row);
    return row;
}

void Sheet::setBusy(bool busy)
{
    // The flag is stored first so that updateState() reads the new value through isBusy().
    m_busy = busy;
    updateState();
}

void Sheet::showError(const QString &message)
{
    if (!m_error)
        return;
    // Coloured again for each message, so a theme change since the line was created is picked up.
    colourErrorLine();
    m_error->setText(message);
    m_error->show();
    // Measured after show(), since a layout leaves hidden widgets out of its size.
    growToFit();
}

void Sheet::growToFit()
{
    // A message of several lines in a window sized before it was shown
    // would squeeze the fields above it: the window grows to hold both.
    if (!isWindow() || !layout())
        return;
    // Recomputes the layout now instead of at the next event, so the sizes read below include the
    // message.
    layout()->activate();
    // A wrapped label's height depends on its width, so the current width decides. In a window 300
    // high, a need of 340 grows it to 340, while a need of 280 leaves it alone.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                     : layout()->totalSizeHint().height();
    if (needed > height())
        resize(width(), needed);
}

void Sheet::colourErrorLine()
{
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, ThemeAwareView::themeFor(this).statusError());
    m_error->setPalette(palette);
}

QLabel *Sheet::addErrorLine(QBoxLayout *layout, const QString &objectName)
{
    m_error = new QLabel(this);
    m_error->setObjectName(objectName);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    // Ignoring the width hint keeps a long message from widening the sheet; it wraps in the room
    // it is given.
    m_error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_error->hide();
    colourErrorLine();
    layout->addWidget(m_error, 1);
    return m_error;
}

void Sheet::placeButtons(QHBoxLayout *row, QPushButton *cancel, const QList<QPushButton *> &others)
{
    QWidget *host = row->parentWidget();
    // A row not yet placed in a widget's layout has no host, so the application's style answers
    // instead.
    const int layout = (host ? host->style() : QApplication::style())->styleHint(QStyle::SH_DialogButtonLayout);
    const bool cancelFirst = layout == QDialogButtonBox::GnomeLayout || layout == QDialogButtonBox::MacLayout;
    // The room to spare stays left of the buttons (a message beside them
    // with a stretch of its own takes it first).
    row->addStretch(0);
    if (cancelFirst && cancel)
        row->addWidget(cancel);
    for (QPushButton *button : others)
        row->addWidget(button);
    if (!cancelFirst && cancel)
        row->addWidget(cancel);
}

QPushButton *Sheet::addButtons(QHBoxLayout *row, const QString &confirmText, const QString &confirmName,
                               const QString &cancelName)
{
    // The lambda reads m_busy at each click, not once when the button is made.
    m_cancel = makeCancel(cancelName, [this] { return m_busy; });
    auto *confirm = new QPushButton(confirmText, this);
    confirm->setObjectName(confirmName);
    confirm->setDefault(true);
    placeButtons(row, m_cancel, {confirm});
    return confirm;
}

QPushButton *Sheet::makeCancel(const QString &objectName, std::function<bool()> busy)
{
    auto *cancel = new QPushButton(L::Common::cancel(), this);
    cancel->setObjectName(objectName);
    cancel->setAccessibleName(cancel->text());
    // Push buttons in a dialog are auto-default, so without this Return would press Cancel while
    // it has the focus.
    cancel->setAutoDefault(false);
    // The key belongs to the sheet, so it works wherever the focus is in it.
    auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
    // Goes through click(), so the key obeys the same busy check as the mouse and does nothing
    // while the button is disabled.
    connect(key, &QShortcut::activated, cancel, &QPushButton::click);
    connect(cancel, &QPushButton::clicked, this, [this, busy = std::move(busy)] {
        if (!busy || !busy())
            reject();
    });
    return cancel;
}

void Sheet::beginWrite()
{
    if (m_error)
        m_error->hide();
    setBusy(true);
}

void Sheet::endWrite(bool ok, const QString &error)
{
    // Busy ends before the outcome is handled, so a refused sheet has its controls back when the
    // message appears.
    setBusy(false);
    if (ok) {
        accept();
        return;
    }
    showError(error);
}
