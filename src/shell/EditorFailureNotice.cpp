/*
 * Puts up a non-modal warning box and returns at once with a pointer to it. While that box exists,
 * another call rewrites its text and raises it.
 */
#include "shell/EditorFailureNotice.h"

#include "base/L.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

QMessageBox *EditorFailureNotice::show(const QString &terminal, std::function<void()> openGeneralSettings)
{
    // Becomes null by itself once the box is deleted on closing, so the next failure builds a new
    // one.
    static QPointer<QMessageBox> shown;
    if (shown) {
        // Only the text is renewed: the settings button keeps the callback of the call that
        // created the box.
        shown->setInformativeText(L::Error::editorFailedMessage(terminal));
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, L::Error::editorFailedTitle(), L::Error::editorFailedTitle(),
                                QMessageBox::Close);
    box->setObjectName(QStringLiteral("editorFailedNotice"));
    // The standard button's own text is Qt's English one.
    box->button(QMessageBox::Close)->setText(L::Common::close());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(L::Error::editorFailedMessage(terminal));
    QPushButton *settings = box->addButton(L::Error::editorFailedSettings(), QMessageBox::AcceptRole);
    settings->setObjectName(QStringLiteral("openGeneralSettings"));
    QObject::connect(settings, &QAbstractButton::clicked, box, [openGeneralSettings] {
        if (openGeneralSettings)
            openGeneralSettings();
    });
    shown = box;
    box->show();
    return box;
}
