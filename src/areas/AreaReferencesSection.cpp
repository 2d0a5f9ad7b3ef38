/*
 * Puts an icon and a heading above a ReferencesView that fills the rest of the space. The area is
 * fixed at construction, so showing another area takes a new section.
 */
#include "areas/AreaReferencesSection.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "references/ReferencesView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AreaReferencesSection::AreaReferencesSection(const QString &areaId, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("areaReferences"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    auto *glyph = new QLabel(this);
    // Rendered at the widget's pixel ratio to stay sharp on high-density screens.
    glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("doc.text"), NamedColor::blue(), 14, devicePixelRatioF()));
    title->addWidget(glyph);
    auto *text = new QLabel(L::text(QStringLiteral("projects.references")), this);
    text->setFont(TextStyle::scaled(12));
    text->setForegroundRole(QPalette::PlaceholderText);
    title->addWidget(text);
    title->addStretch(1);
    layout->addLayout(title);
    // Filled in before the view is made, because the view receives its options through the
    // constructor.
    ReferencesView::Options options;
    options.filterByAreaId = areaId;
    options.autoExpandAll = true;
    m_view = new ReferencesView(options, this);
    m_view->setMinimumHeight(300);
    // The stretch gives spare height to the view.
    layout->addWidget(m_view, 1);
}

#include "moc_AreaReferencesSection.cpp"
