#pragma once

#include "references/DropPayload.h"

#include <QFrame>

class QLabel;
class QTimer;

// The strip that takes drops from other programs: an icon and one line of
// text, a dashed outline that turns solid in the accent colour while a drag
// hovers over it. It accepts whatever is dragged and hands the drop on as a
// DropPayload; what the drop becomes is decided by its owner, which reports
// back through showMessage.
class ReferenceDropZone : public QFrame
{
    Q_OBJECT
public:
    explicit ReferenceDropZone(const QString &idleMessage, QWidget *parent = nullptr);

    QString message() const;
    QString idleMessage() const { return m_idleMessage; }
    bool isDropTargeted() const { return m_targeted; }

    // Shows a line; after resetAfterMs (when above 0) the idle message
    // returns, unless another line was shown meanwhile.
    void showMessage(const QString &text, int resetAfterMs = 0);
    void showIdle();

Q_SIGNALS:
    void dropped(const DropPayload &payload);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setTargeted(bool targeted);
    void restyle();

    QString m_idleMessage;
    QLabel *m_icon = nullptr;
    QLabel *m_message = nullptr;
    QTimer *m_reset = nullptr;
    bool m_targeted = false;
};
