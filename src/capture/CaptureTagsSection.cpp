/*
 * Lets the user choose tags from a menu or type new ones, and shows the chosen ones as chips. Two
 * collections hold the state: m_available, a sorted list of known tags, and m_selected, a set of
 * chosen ones. The menu, the field and the chips' remove buttons all end in select() or
 * deselect(), which change the set and rebuild the chips. The menu is filled only when it is about
 * to open, so changes to either collection need no update of it.
 */
#include "capture/CaptureTagsSection.h"

#include "base/L.h"
#include "capture/CaptureFlowLayout.h"
#include "capture/CaptureStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QColor tagsTeal()
{
    return QColor(0x30, 0xB0, 0xC7);
}
} // namespace

CaptureTagsSection::CaptureTagsSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("captureTags"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(CaptureStyle::symbolText(QStringLiteral("tag.fill"), tagsTeal(), L::Capture::tags(), 12, this));

    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("tagChips"));
    new CaptureFlowLayout(4, m_chips);
    stack->addWidget(m_chips);

    m_addMenu = new QToolButton(this);
    m_addMenu->setObjectName(QStringLiteral("addTagMenu"));
    m_addMenu->setText(L::Capture::addTag());
    m_addMenu->setAccessibleName(L::Capture::addTag());
    m_addMenu->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), tagsTeal(), 14)));
    m_addMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addMenu->setPopupMode(QToolButton::InstantPopup);
    m_addMenu->setAutoRaise(true);
    styleAddMenu();
    // The menu object is created once and stays; only its actions are replaced on each opening.
    m_addMenu->setMenu(new QMenu(m_addMenu));
    connect(m_addMenu->menu(), &QMenu::aboutToShow, this, &CaptureTagsSection::rebuildMenu);
    stack->addWidget(m_addMenu, 0, Qt::AlignLeft);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("newTagField"));
    m_field->setAccessibleName(L::Placeholder::newTag());
    m_field->setPlaceholderText(L::Placeholder::newTag());
    m_field->setMaximumWidth(120);
    CaptureStyle::fillField(m_field, 4, 4, 0.1);
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("newTagAdd"));
    m_addButton->setAccessibleName(L::Capture::addTag());
    m_addButton->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle.fill"), tagsTeal(), 16)));
    m_addButton->setAutoRaise(true);
    m_addButton->hide();
    row->addWidget(m_field);
    row->addWidget(m_addButton);
    row->addStretch(1);
    stack->addLayout(row);

    // The add button shows only while the field holds text, including text that addNewTag() then
    // turns down.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_addButton->setVisible(!text.isEmpty()); });
    connect(m_field, &QLineEdit::returnPressed, this, &CaptureTagsSection::addNewTag);
    connect(m_addButton, &QToolButton::clicked, this, &CaptureTagsSection::addNewTag);
    rebuildChips();
}

void CaptureTagsSection::setAvailableTags(const QStringList &tags)
{
    m_available = tags;
    // Sorting follows character codes, so "@home" comes before "errand".
    std::sort(m_available.begin(), m_available.end());
}

void CaptureTagsSection::select(const QString &tag)
{
    // A set ignores a tag chosen twice. The tag is not added to m_available here, so an unknown
    // one does not turn up in the menu after it is deselected.
    m_selected.insert(tag);
    rebuildChips();
}

void CaptureTagsSection::deselect(const QString &tag)
{
    m_selected.remove(tag);
    rebuildChips();
}

QString CaptureTagsSection::normalizedTag(const QString &text)
{
    // Kept as org keeps tags: "@", "#" and "%" are part of them (contexts
    // are "@…" tags). A text of nothing but "@" is no tag.
    const QString tag = text.trimmed().toLower();
    // Comparing the count of "@" with the length covers two cases: "@@" gives 2 and 2, and an
    // empty text gives 0 and 0, so both return an empty string. " @Home " becomes "@home" and is
    // kept, with a count of 1 against a length of 5.
    return tag.count(QLatin1Char('@')) == tag.size() ? QString() : tag;
}

void CaptureTagsSection::addNewTag()
{
    const QString tag = normalizedTag(m_field->text());
    if (tag.isEmpty())
        return;
    // Typing a known tag just selects it; the check keeps the menu free of a second entry.
    if (!m_available.contains(tag)) {
        m_available.append(tag);
        std::sort(m_available.begin(), m_available.end());
    }
    // Clearing emits textChanged with an empty text, which also hides the add button.
    m_field->clear();
    select(tag);
}

void CaptureTagsSection::rebuildChips()
{
    QLayout *layout = m_chips->layout();
    // takeAt() hands over the layout item without deleting it or its widget, so both are deleted
    // here.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The set has no fixed order, so the chips are sorted to keep their places from one rebuild to
    // the next.
    QStringList chosen(m_selected.begin(), m_selected.end());
    std::sort(chosen.begin(), chosen.end());
    const QString chipStyle = QStringLiteral("background: %1; color: %2; border-radius: 4px;")
                                  .arg(CaptureStyle::rgba(tagsTeal(), 0.2), tagsTeal().name());
    for (const QString &tag : chosen) {
        auto *chip = new QWidget(m_chips);
        chip->setObjectName(QStringLiteral("tagChip:") + tag);
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(chipStyle);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(6, 2, 2, 2);
        row->setSpacing(2);
        auto *label = new QLabel(tag, chip);
        label->setFont(TextStyle::caption());
        // The chip's style sheet has no selector and so applies to its children too. Without the
        // transparent background here and on the button, the translucent teal would be painted a
        // second time over the chip.
        label->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(tagsTeal().name()));
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removeTag"));
        remove->setAccessibleName(tag);
        remove->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark"), tagsTeal(), 8)));
        remove->setAutoRaise(true);
        remove->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        connect(remove, &QToolButton::clicked, this, [this, tag] { deselect(tag); });
        row->addWidget(label);
        row->addWidget(remove);
        layout->addWidget(chip);
    }
    // An empty chip area is hidden so that it takes no room or spacing in the stack.
    m_chips->setVisible(!chosen.isEmpty());
    m_chips->updateGeometry();
}

void CaptureTagsSection::rebuildMenu()
{
    QMenu *menu = m_addMenu->menu();
    menu->clear();
    for (const QString &tag : m_available) {
        // Chosen tags are left out, as they can be removed through their chips.
        if (m_selected.contains(tag))
            continue;
        QAction *action = menu->addAction(tag);
        connect(action, &QAction::triggered, this, [this, tag] { select(tag); });
    }
}

// "Add tag" in the tags' teal as it reads where the section shows, again
// after a change of theme; its icon keeps the teal.
void CaptureTagsSection::styleAddMenu()
{
    // The invalid colour means no tint, so the teal is fitted directly to the surface under the
    // button.
    m_addMenu->setStyleSheet(QStringLiteral("color: %1;").arg(CaptureStyle::readableOn(tagsTeal(), QColor(), m_addMenu).name()));
}

void CaptureTagsSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The restyling is queued so that it runs after the palette change has been handled rather
    // than in the middle of it. The null check covers a change that arrives before the button
    // exists.
    if (event->type() == QEvent::PaletteChange && m_addMenu)
        QMetaObject::invokeMethod(this, &CaptureTagsSection::styleAddMenu, Qt::QueuedConnection);
}

void CaptureTagsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The surface under the button may differ from the one at construction, when the section might
    // not yet have been in its final place, so the colour is worked out again.
    styleAddMenu();
}

#include "moc_CaptureTagsSection.cpp"
