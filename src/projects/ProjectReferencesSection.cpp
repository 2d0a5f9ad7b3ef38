/*
 * Shows a heading and, below it, a view made by a factory that other code registers, so this class
 * needs no knowledge of that view. The factory is shared by the whole program and is asked once
 * per section, in the constructor.
 */
#include "projects/ProjectReferencesSection.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Created at first use, so registering a factory works even during static initialisation.
ProjectReferencesSection::ViewFactory &referencesFactory()
{
    static ProjectReferencesSection::ViewFactory factory;
    return factory;
}
} // namespace

// Register before building sections: one that already exists does not pick up a later factory.
void ProjectReferencesSection::setViewFactory(ViewFactory factory)
{
    referencesFactory() = std::move(factory);
}

ProjectReferencesSection::ProjectReferencesSection(const QString &projectId, const QString &areaId, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(areaId); // only the project filter applies
    setObjectName(QStringLiteral("projectReferences"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    auto *title = new QHBoxLayout;
    auto *glyph = new QLabel(this);
    glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("doc.text"), NamedColor::blue(), 14, devicePixelRatioF()));
    title->addWidget(glyph);
    auto *text = new QLabel(L::text(QStringLiteral("projects.references")), this);
    text->setFont(TextStyle::scaled(12));
    text->setForegroundRole(QPalette::PlaceholderText);
    title->addWidget(text);
    title->addStretch(1);
    layout->addLayout(title);
    // Calling an empty std::function would throw. The factory may also return null, which leaves
    // m_view null and the heading alone.
    if (referencesFactory()) {
        m_view = referencesFactory()(projectId, this);
        if (m_view) {
            m_view->setMinimumHeight(300);
            layout->addWidget(m_view, 1);
        }
    }
}

#include "moc_ProjectReferencesSection.cpp"
