/*
 * Builds the search mode out of widgets and connects them to a view model that holds the query,
 * scope, hits and selection. Input goes one way: typing, clicks and the field's next and previous
 * requests call the view model. What is shown comes back through its signals, which lead to
 * showResults(), showSelection() and showCounts(). The store is handed over on the first showing,
 * not in the constructor. restyle() renews colours, fonts and icons after a palette or scale
 * change and needs the widgets to be built already.
 */
#include "universal/SearchView.h"

#include "base/L.h"
#include "data/GTDDataService.h"
#include "kit/FontScaleManager.h"
#include "kit/ThemeAwareView.h"
#include "universal/SearchField.h"
#include "universal/SearchModeViewModel.h"
#include "universal/SearchResultDelegate.h"
#include "universal/SearchResultsModel.h"
#include "universal/SymbolTabButton.h"
#include "universal/UniversalStyle.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QFrame *searchDivider(QWidget *parent, bool vertical)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}
} // namespace

SearchView::SearchView(QObject *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("searchMode"));
    // The view model has to exist before buildScopeBar(), which reads its scope and connects to
    // it. The three build methods in turn have to run before the connections further down, which
    // use the field and the buttons they make.
    m_viewModel = new SearchModeViewModel(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSearchBar());
    layout->addWidget(buildScopeBar());
    QFrame *line = searchDivider(this, false);
    m_dividers.append(line);
    layout->addWidget(line);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_model = new SearchResultsModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("searchResults"));
    m_list->setAccessibleName(L::UniversalWindow::results());
    m_list->setModel(m_model);
    // The delegate gets the model itself, since it needs whole hits and the selected id, and
    // data() gives out just the title.
    m_list->setItemDelegate(new SearchResultDelegate(m_model, m_list));
    m_list->setFixedWidth(300);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The chosen row belongs to the view model: it reaches the list as an id in the results model,
    // and the delegate draws it. A second selection kept by the list could disagree with it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Thousands of hits lay out in batches, so the window stays responsive.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    // The list never takes the focus: a click on a row gives it to the
    // window's key view, so j and k move through the hits from there.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->viewport()->setFocusPolicy(Qt::NoFocus);
    m_list->viewport()->setAutoFillBackground(false);
    body->addWidget(m_list);
    QFrame *column = searchDivider(this, true);
    m_dividers.append(column);
    body->addWidget(column);
    body->addWidget(buildPreview(), 1);
    layout->addLayout(body, 1);

    connect(m_field, &QLineEdit::textChanged, m_viewModel, &SearchModeViewModel::setQuery);
    connect(m_field, &SearchField::nextRequested, m_viewModel, &SearchModeViewModel::selectNext);
    connect(m_field, &SearchField::previousRequested, m_viewModel, &SearchModeViewModel::selectPrevious);
    // Clearing the field emits textChanged, so the empty query reaches the view model the same way
    // as a typed one.
    connect(m_clear, &QToolButton::clicked, m_field, [this] { m_field->clear(); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            m_viewModel->setSelectedResult(m_model->result(index.row()));
    });
    connect(m_open, &QPushButton::clicked, m_viewModel, &SearchModeViewModel::openSelected);
    connect(m_viewModel, &SearchModeViewModel::queryChanged, this, [this] {
        // A list that never loaded, or whose last load failed, is asked for
        // again as the user types.
        GTDDataService &data = GTDDataService::shared();
        // The last condition keeps quick typing from starting one load per key. With a load on
        // record that did not fail, typing asks for nothing.
        if ((!data.lastRefresh() || data.lastLoadFailed()) && !data.isLoading())
            data.refresh();
        // Matters when the query was changed from elsewhere. For typed text both sides are equal
        // already, and skipping setText() keeps the cursor in its place, since setText() moves it
        // to the end.
        if (m_field->text() != m_viewModel->query())
            m_field->setText(m_viewModel->query());
        m_clear->setVisible(!m_viewModel->query().isEmpty());
    });
    connect(m_viewModel, &SearchModeViewModel::resultsChanged, this, &SearchView::showResults);
    connect(m_viewModel, &SearchModeViewModel::selectedResultChanged, this, &SearchView::showSelection);
    connect(m_viewModel, &SearchModeViewModel::scopeCountsChanged, this, &SearchView::showCounts);
    connect(m_viewModel, &SearchModeViewModel::selectedScopeChanged, this, [this] {
        for (auto it = m_scopeButtons.cbegin(); it != m_scopeButtons.cend(); ++it)
            it.value()->setChosen(it.key() == m_viewModel->selectedScope());
    });
    // New data: the same query searches again.
    connect(&GTDDataService::shared(), &GTDDataService::tasksChanged, m_viewModel, &SearchModeViewModel::performSearch);
    // Before the first showing this view has not handed over the store, so the index is left alone
    // until then.
    connect(&GTDDataService::shared(), &GTDDataService::tasksChanged, m_viewModel, [this] {
        if (m_started)
            m_viewModel->prepareIndex();
    });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &SearchView::restyle);
    restyle();
    showSelection();
}

QWidget *SearchView::buildSearchBar()
{
    m_searchBar = new QWidget(this);
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    auto *row = new QHBoxLayout(m_searchBar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    m_searchIcon = new QLabel(m_searchBar);
    m_field = new SearchField(m_searchBar);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setAccessibleName(L::UniversalWindow::searchPlaceholder());
    m_field->setPlaceholderText(L::UniversalWindow::searchPlaceholder());
    m_field->setFrame(false);
    m_clear = new QToolButton(m_searchBar);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setAccessibleName(L::UniversalWindow::clearSearch());
    m_clear->setToolTip(L::UniversalWindow::clearSearch());
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->hide();
    row->addWidget(m_searchIcon);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    return m_searchBar;
}

QWidget *SearchView::buildScopeBar()
{
    auto *scroll = new QScrollArea(this);
    m_scopeBar = scroll;
    scroll->setObjectName(QStringLiteral("scopeBar"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto *strip = new QWidget(scroll);
    strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    for (SearchScope scope : SearchScopes::shownCases()) {
        auto *button = new SymbolTabButton(SearchScopes::symbol(scope), SearchScopes::displayLabel(scope), strip);
        // The object name uses the fixed label, so it stays the same whatever language the
        // button's text is in.
        button->setObjectName(QStringLiteral("scope-") + SearchScopes::label(scope));
        button->setMetrics(13, 13, 12, 6, QFont::Normal);
        button->setChosen(scope == m_viewModel->selectedScope());
        // The click does not mark the button itself. The view model takes the scope and its signal
        // sets the marks, so a scope changed from elsewhere is shown the same way.
        connect(button, &SymbolTabButton::clicked, m_viewModel, [this, scope] { m_viewModel->setSelectedScope(scope); });
        m_scopeButtons.insert(scope, button);
        row->addWidget(button);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return scroll;
}

// Makes two pages, one for no selection and one for a hit, between which showSelection() switches.
// The hit's labels stay empty here, as their texts come with the selection.
QWidget *SearchView::buildPreview()
{
    m_preview = new QStackedWidget(this);
    m_preview->setObjectName(QStringLiteral("searchPreview"));

    m_previewEmpty = new QWidget(m_preview);
    auto *empty = new QVBoxLayout(m_previewEmpty);
    empty->setSpacing(12);
    m_emptyIcon = new QLabel(m_previewEmpty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyText = new QLabel(L::UniversalWindow::selectToPreview(), m_previewEmpty);
    m_emptyText->setObjectName(QStringLiteral("previewEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    empty->addStretch(1);
    empty->addWidget(m_emptyIcon);
    empty->addWidget(m_emptyText);
    empty->addStretch(1);
    m_preview->addWidget(m_previewEmpty);

    m_previewResult = new QWidget(m_preview);
    auto *column = new QVBoxLayout(m_previewResult);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    m_previewIcon = new QLabel(m_previewResult);
    m_previewIcon->setObjectName(QStringLiteral("previewIcon"));
    m_previewTitle = new QLabel(m_previewResult);
    m_previewTitle->setObjectName(QStringLiteral("previewTitle"));
    m_previewTitle->setWordWrap(true);
    m_previewTitle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    heading->addWidget(m_previewIcon, 0, Qt::AlignTop);
    heading->addWidget(m_previewTitle, 1);
    column->addLayout(heading);
    m_previewSubtitle = new QLabel(m_previewResult);
    m_previewSubtitle->setObjectName(QStringLiteral("previewSubtitle"));
    m_previewSubtitle->setWordWrap(true);
    column->addWidget(m_previewSubtitle);
    QFrame *line = searchDivider(m_previewResult, false);
    m_dividers.append(line);
    column->addWidget(line);
    auto *scroll = new QScrollArea(m_previewResult);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_previewText = new QLabel(scroll);
    m_previewText->setObjectName(QStringLiteral("previewText"));
    m_previewText->setWordWrap(true);
    m_previewText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_previewText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // setWidget() makes the scroll area the label's owner. Being resizable, the label takes the
    // area's width, which is where its word wrap breaks the lines.
    scroll->setWidget(m_previewText);
    scroll->viewport()->setAutoFillBackground(false);
    m_previewText->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    m_open = new QPushButton(L::UniversalWindow::open(), m_previewResult);
    m_open->setObjectName(QStringLiteral("previewOpen"));
    m_open->setAccessibleName(L::UniversalWindow::open());
    // A button's shortcut works only while the button is visible, so these keys open nothing while
    // the page for no selection is up.
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    m_open->setToolTip(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText));
    m_open->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_open, 0, Qt::AlignLeft);
    m_preview->addWidget(m_previewResult);
    return m_preview;
}

// The reset drops back to the first page of rows, and the id is set after it so that the lookup
// runs on the new rows. A selection beyond that page stays without a row here; showSelection() is
// what grows the rows.
void SearchView::showResults()
{
    m_model->setResults(m_viewModel->results());
    const auto &selected = m_viewModel->selectedResult();
    m_model->setSelectedId(selected ? selected->id : QString());
}

// Brings the list and the preview in line with the selected hit. It runs on a change of selection
// and also from restyle(), so it has to bear being called again with the same hit.
void SearchView::showSelection()
{
    const auto &selected = m_viewModel->selectedResult();
    m_model->setSelectedId(selected ? selected->id : QString());
    if (!selected) {
        m_preview->setCurrentWidget(m_previewEmpty);
        return;
    }
    int row = m_model->rowOf(selected->id);
    if (row < 0) {
        // A selection moved past the rows shown: the rows grow to it.
        const qsizetype rank = m_viewModel->results().indexOf(*selected);
        // The rank counts from 0 and showRows() wants a number of rows: with 100 rows shown and
        // the hit at rank 249, 250 are asked for and row 249 exists afterwards. A hit not among
        // the results gives -1; the list then stays where it is, and the preview still shows the
        // hit.
        if (rank >= 0) {
            m_model->showRows(int(rank) + 1);
            row = int(rank);
        }
    }
    if (row >= 0)
        m_list->scrollTo(m_model->index(row));
    m_previewIcon->setPixmap(UniversalStyle::symbol(selected->icon(), selected->iconColor(ThemeAwareView::themeFor(this)),
                                                    20, this));
    m_previewTitle->setText(selected->title);
    // A missing subtitle and an empty one are treated alike: the label is hidden, and a hidden
    // widget takes no room in the layout, so no gap is left under the title.
    const QString subtitle = selected->subtitle.value_or(QString());
    m_previewSubtitle->setText(subtitle);
    m_previewSubtitle->setVisible(!subtitle.isEmpty());
    m_previewText->setText(selected->preview());
    m_preview->setCurrentWidget(m_previewResult);
}

void SearchView::showCounts()
{
    for (auto it = m_scopeButtons.cbegin(); it != m_scopeButtons.cend(); ++it)
        it.value()->setCount(m_viewModel->count(it.key()));
}

// The icons are pixmaps with the colour drawn in, so a new palette or scale does not reach them by
// itself; they have to be made again here.
void SearchView::restyle()
{
    const QColor secondary = UniversalStyle::secondary(this);
    UniversalStyle::fill(m_searchBar, UniversalStyle::controlBackground(this));
    UniversalStyle::fill(m_scopeBar, UniversalStyle::windowBackground(this));
    m_searchIcon->setPixmap(UniversalStyle::symbol(QStringLiteral("magnifyingglass"), secondary, 16, this));
    m_field->setFont(UniversalStyle::font(15));
    // The field sits on the bar's own colour, without a box of its own.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, UniversalStyle::controlBackground(this));
    m_field->setPalette(fieldPalette);
    m_clear->setIcon(QIcon(UniversalStyle::symbol(QStringLiteral("xmark.circle.fill"), secondary, 14, this)));
    m_emptyIcon->setPixmap(UniversalStyle::symbol(QStringLiteral("doc.text.magnifyingglass"), secondary, 48, this));
    m_emptyText->setFont(UniversalStyle::font(13));
    UniversalStyle::setLabelColor(m_emptyText, secondary);
    m_previewTitle->setFont(UniversalStyle::font(20, QFont::DemiBold));
    UniversalStyle::setLabelColor(m_previewTitle, UniversalStyle::primary(this));
    m_previewSubtitle->setFont(UniversalStyle::font(13));
    UniversalStyle::setLabelColor(m_previewSubtitle, secondary);
    m_previewText->setFont(UniversalStyle::font(13));
    for (SymbolTabButton *button : std::as_const(m_scopeButtons))
        button->update();
    // The cast relies on buildScopeBar() having made the bar as a QScrollArea. The bar's height is
    // fixed to what the strip asks for, so it has to be set again once the buttons' font has a new
    // size.
    if (QWidget *strip = static_cast<QScrollArea *>(m_scopeBar)->widget())
        m_scopeBar->setFixedHeight(strip->sizeHint().height());
    // Called for the preview's icon, which takes its colour from the theme and is made there. The
    // rows read their colours as they are painted, so a repaint is enough for them.
    showSelection();
    m_list->viewport()->update();
}

void SearchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The search reads the list the data service holds, which follows every
    // announced change; each time the window shows it the list is loaded
    // anew, so one that failed or went stale is mended by opening again.
    GTDDataService::shared().refresh();
    // The rest is for the first showing; later ones just reload the list and leave the focus where
    // it is.
    if (m_started)
        return;
    m_started = true;
    m_viewModel->setStore(m_store);
    m_viewModel->performSearch();
    m_viewModel->prepareIndex();
    m_field->setFocus(Qt::OtherFocusReason);
}

void SearchView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive while the constructor is still building. Of the widgets
    // restyle() touches none is made later than m_open, so once it is set the others exist too.
    if (event->type() == QEvent::PaletteChange && m_open)
        restyle();
}

#include "moc_SearchView.cpp"
