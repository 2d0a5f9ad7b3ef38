#include "areas/EditSheetFrame.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"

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
    setWindowModality(Qt::WindowModal);

    m_layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(title, this);
    heading->setFont(TextStyle::scaled(17, QFont::DemiBold));
    header->addWidget(heading);
    header->addStretch(1);
    m_cancel = new QPushButton(L::text(QStringLiteral("capture.cancel")), this);
    m_cancel->setObjectName(namePrefix + QStringLiteral("Cancel"));
    m_cancel->setAccessibleName(m_cancel->text());
    header->addWidget(m_cancel);
    m_save = new QPushButton(L::text(QStringLiteral("capture.save")), this);
    m_save->setObjectName(namePrefix + QStringLiteral("Save"));
    m_save->setAccessibleName(m_save->text());
    m_save->setDefault(true);
    header->addWidget(m_save);
    m_layout->addLayout(header);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    m_layout->addWidget(rule);

    m_error = new QLabel(this);
    m_error->setObjectName(namePrefix + QStringLiteral("Error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::red().name()));
    m_error->hide();
    m_layout->addWidget(m_error);
    m_reload = new QPushButton(L::text(QStringLiteral("common.reload")), this);
    m_reload->setObjectName(namePrefix + QStringLiteral("Reload"));
    m_reload->setAutoDefault(false);
    m_reload->hide();
    m_layout->addWidget(m_reload, 0, Qt::AlignLeft);
    connect(m_reload, &QPushButton::clicked, this, [this] {
        m_reload->hide();
        m_error->hide();
        reload();
    });

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(saveKey, &QShortcut::activated, this, [this] { submit(); });
    auto *cancelKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
    connect(cancelKey, &QShortcut::activated, this, &QDialog::reject);
}

void EditSheetFrame::setBody(QWidget *body)
{
    m_layout->insertWidget(m_layout->indexOf(m_error), body, 1);
}

QScrollArea *EditSheetFrame::scrollingForm(QWidget *parent, QVBoxLayout *&form)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    return scroll;
}

void EditSheetFrame::showError(const QString &message)
{
    m_error->setText(message);
    m_error->show();
}

void EditSheetFrame::offerReload(const QString &message)
{
    showError(message);
    m_reload->show();
}

#include "moc_EditSheetFrame.cpp"
