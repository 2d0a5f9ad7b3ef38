#include "kit/DestructiveQuestion.h"

#include "base/L.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox *buildDestructiveQuestion(QWidget *parent, const DestructiveQuestion::Text &text, QPushButton **confirm)
{
    auto *box = new QMessageBox(QMessageBox::Warning, text.title, text.message, QMessageBox::NoButton, parent);
    box->setObjectName(text.objectName);
    if (!text.informative.isEmpty())
        box->setInformativeText(text.informative);
    *confirm = box->addButton(text.confirm, QMessageBox::DestructiveRole);
    (*confirm)->setObjectName(QStringLiteral("confirmDelete"));
    QPushButton *cancel = box->addButton(L::Common::cancel(), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}
} // namespace

bool DestructiveQuestion::ask(QWidget *parent, const Text &text)
{
    QPushButton *confirm = nullptr;
    QMessageBox *box = buildDestructiveQuestion(parent, text, &confirm);
    // A box is a window of its own: it takes the theme of the view it opens over.
    box->setAttribute(Qt::WA_WindowPropagation);
    box->setWindowModality(Qt::WindowModal);
    box->exec();
    const bool confirmed = box->clickedButton() == confirm;
    delete box;
    return confirmed;
}

QMessageBox *DestructiveQuestion::open(QWidget *owner, const Text &text, std::function<void()> onConfirm)
{
    QPushButton *confirm = nullptr;
    QMessageBox *box = buildDestructiveQuestion(owner->window(), text, &confirm);
    // A box is a window of its own: it takes the theme of the view it opens over.
    box->setAttribute(Qt::WA_WindowPropagation);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [confirm, onConfirm = std::move(onConfirm)](QAbstractButton *b) {
        if (b == confirm && onConfirm)
            onConfirm();
    });
    box->open();
    return box;
}
