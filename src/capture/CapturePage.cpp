/*
 * Hosts a capture sheet in a centred grid cell and swaps it for a fresh one when its cancel
 * callback runs complete(). The swap is queued, so m_onComplete is called while the finished sheet
 * is still in place.
 */
#include "capture/CapturePage.h"

#include "capture/UniversalCaptureSheet.h"

#include <QGridLayout>
#include <QPointer>
#include <QTimer>

CapturePage::CapturePage(std::function<void()> onComplete, QWidget *parent)
    : QWidget(parent), m_onComplete(std::move(onComplete))
{
    setObjectName(QStringLiteral("CapturePage"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    buildSheet();
}

void CapturePage::buildSheet()
{
    UniversalCaptureSheet::Options options;
    options.onSave = [] {};
    options.onCancel = [this] { complete(); };
    m_sheet = new UniversalCaptureSheet(std::move(options), this);
    static_cast<QGridLayout *>(layout())->addWidget(m_sheet, 0, 0, Qt::AlignCenter);
}

void CapturePage::complete()
{
    // The finished sheet is replaced once its own call has returned.
    QPointer<UniversalCaptureSheet> finished = m_sheet;
    QTimer::singleShot(0, this, [this, finished] {
        // The sheet may already be gone when the timer fires. Hiding it first keeps it from
        // sharing the cell with its successor until the deferred deletion runs.
        if (finished) {
            finished->hide();
            finished->deleteLater();
        }
        buildSheet();
        if (isVisible())
            m_sheet->show();
    });
    if (m_onComplete)
        m_onComplete();
}

#include "moc_CapturePage.cpp"
