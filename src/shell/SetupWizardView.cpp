#include "shell/SetupWizardView.h"

#include "base/L.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A wrench drawn in orange, 40 pixels high.
QPixmap wrench()
{
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor orange(255, 149, 0);
    p.translate(22, 22);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawRoundedRect(QRectF(-3.5, -4, 7, 22), 3, 3);
    p.drawEllipse(QPointF(0, -10), 9, 9);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(-3.5, -22, 7, 11));
    return pixmap;
}

} // namespace

SetupWizardView::SetupWizardView(std::function<void()> onComplete, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_onComplete(std::move(onComplete))
{
    setObjectName(QStringLiteral("SetupWizardView"));
    setWindowTitle(L::Setup::setupRequired());
    setWindowModality(Qt::WindowModal);
    // The sheet's own surface, in the window colour of the theme: nothing of
    // the page under it shows through.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = m_card = new QWidget(this);
    card->setObjectName(QStringLiteral("setupCard"));
    card->setFixedSize(320, 240);
    outer->addWidget(card, 0, Qt::AlignCenter);
    setFixedSize(320, 240);

    auto *layout = new QVBoxLayout(card);
    // Narrower at the sides than above and below, so that the title fits
    // its width in every language ("Opsætning påkrævet").
    layout->setContentsMargins(16, 32, 16, 32);
    layout->setSpacing(20);
    auto *icon = new QLabel(card);
    icon->setPixmap(wrench());
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(L::Setup::setupRequired(), card);
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setObjectName(QStringLiteral("setupTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(L::Setup::componentsNeedConfig(), card);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QPalette secondary = text->palette();
    QColor c = secondary.color(QPalette::WindowText);
    c.setAlpha(160);
    secondary.setColor(QPalette::WindowText, c);
    text->setPalette(secondary);
    auto *button = new QPushButton(L::Common::continue_(), card);
    button->setObjectName(QStringLiteral("continueButton"));
    button->setDefault(true);
    button->setAutoDefault(true);
    connect(button, &QPushButton::clicked, this, &SetupWizardView::complete);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(text);
    m_failures = new QLabel(card);
    m_failures->setObjectName(QStringLiteral("setupFailures"));
    m_failures->setAlignment(Qt::AlignCenter);
    m_failures->setWordWrap(true);
    m_failures->setTextFormat(Qt::PlainText);
    m_failures->hide();
    layout->addWidget(m_failures);
    layout->addWidget(button, 0, Qt::AlignCenter);
    button->setFocus();
    // The window manager does not carry a dialog along with its window: the
    // sheet follows the main window's resizes and moves itself.
    if (parent)
        parent->window()->installEventFilter(this);
}

void SetupWizardView::complete()
{
    if (m_completed)
        return;
    m_completed = true;
    accept();
    if (m_onComplete)
        m_onComplete();
}

void SetupWizardView::addFailure(const QString &line)
{
    const QStringList lines = m_failures->text().isEmpty() ? QStringList() : m_failures->text().split(QLatin1Char('\n'));
    if (lines.contains(line))
        return;
    m_failures->setText((lines + QStringList{line}).join(QLatin1Char('\n')));
    m_failures->show();
    const int extra = m_failures->heightForWidth(m_card->width() - 32) + 20;
    const int height = 240 + extra;
    m_card->setFixedSize(320, height);
    setFixedSize(320, height);
    if (isVisible())
        centreOverWindow();
}

void SetupWizardView::reject()
{
    // Escape leaves the sheet open: Continue is its one way out.
}

void SetupWizardView::closeEvent(QCloseEvent *event)
{
    // The window manager's close button leaves it open too; a close the
    // application asks for (it is quitting) is never refused, or the quit
    // would be.
    if (event->spontaneous() && !m_completed)
        event->ignore();
    else
        event->accept();
}

void SetupWizardView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOverWindow();
}

bool SetupWizardView::eventFilter(QObject *watched, QEvent *event)
{
    if (isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        centreOverWindow();
    // A click on the window behind makes the window manager activate that
    // window, whose page takes no keys while the sheet is open: the sheet
    // comes back to the front with the keys, where the user sees them go.
    if (isVisible() && !m_completed && event->type() == QEvent::WindowActivate) {
        QMetaObject::invokeMethod(this, [this] {
            if (isVisible() && !m_completed && !isActiveWindow()) {
                raise();
                activateWindow();
            }
        }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void SetupWizardView::centreOverWindow()
{
    const QWidget *over = parentWidget() ? parentWidget()->window() : nullptr;
    if (!over)
        return;
    const QPoint centre = over->mapToGlobal(QPoint(over->width() / 2, over->height() / 2));
    // The sheet's own area, without the frame the window manager adds.
    setGeometry(QRect(centre - QPoint(width() / 2, height() / 2), size()));
}

#include "moc_SetupWizardView.cpp"
