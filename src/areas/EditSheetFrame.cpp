/*
 * Builds the parts an edit sheet has around its body and leaves the middle to the subclass, which
 * hands it over through setBody(). Every route to saving ends in submit(), while a refused or
 * outdated save comes back through the shared error line, with Reload beside it when offerReload()
 * is used.
 */
#include "areas/EditSheetFrame.h"

#include "base/L.h"
#include "kit/SheetHeader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

EditSheetFrame::EditSheetFrame(const QString &title, const QString &namePrefix, QWidget *parent)
    : Sheet(parent)
{
    setWindowTitle(title);

    QVBoxLayout *column = Sheet::column(this);
    column->addWidget(new SheetHeader(nullptr, title, this));
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(14, 12, 14, 0);
    column->addLayout(m_layout, 1);

    QHBoxLayout *footer = Sheet::addFooterRow(column);
    m_error = addErrorLine(footer, namePrefix + QStringLiteral("Error"));
    m_reload = new QPushButton(L::text(QStringLiteral("common.reload")), this);
    m_reload->setObjectName(namePrefix + QStringLiteral("Reload"));
    // In a dialog, Enter can press an auto-default button; Reload must take a deliberate click.
    m_reload->setAutoDefault(false);
    m_reload->hide();
    footer->addWidget(m_reload);
    // Both are hidden before reload() runs, so a message that reload() shows itself stays visible.
    connect(m_reload, &QPushButton::clicked, this, [this] {
        m_reload->hide();
        m_error->hide();
        reload();
    });
    m_save = addButtons(footer, L::text(QStringLiteral("capture.save")), namePrefix + QStringLiteral("Save"),
                        namePrefix + QStringLiteral("Cancel"));
    m_save->setAccessibleName(m_save->text());
    m_cancel = Sheet::cancelButton();
    m_cancel->setAccessibleName(m_cancel->text());

    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    // The shortcut calls submit() without going through the button, so a disabled Save does not
    // stop it; submit() has to check for itself.
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(saveKey, &QShortcut::activated, this, [this] { submit(); });
}

void EditSheetFrame::setBody(QWidget *body)
{
    m_layout->addWidget(body, 1);
}

QScrollArea *EditSheetFrame::scrollingForm(QWidget *parent, QVBoxLayout *&form)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    // QScrollArea needs the content's layout in place before setWidget(), or the content stays
    // invisible.
    scroll->setWidget(body);
    return scroll;
}

void EditSheetFrame::offerReload(const QString &message)
{
    showError(message);
    m_reload->show();
}

#include "moc_EditSheetFrame.cpp"
