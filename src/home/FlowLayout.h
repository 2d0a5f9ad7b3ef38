#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

// Places its items left to right in rows, starting a new row when the next
// item would cross the available width, like words in a paragraph; each row
// sits at the leading edge, the centre or the trailing edge. Items keep their
// ideal size.
class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    struct Result
    {
        QSize size;             // width: the available width (or the widest need when unbounded)
        QList<QRect> frames;    // one per item, relative to the top-left corner
        QList<int> rowWidths;   // the width each row's items and gaps take
        QList<int> rowIndices;  // the row of each item
    };

    // A width below 0 means unbounded: everything lands in one row.
    static Result compute(const QList<QSize> &sizes, int spacing, int availableWidth);
    // The horizontal offset of a row of `rowWidth` in `boundsWidth`.
    static int rowOffset(Qt::Alignment alignment, int boundsWidth, int rowWidth);

    explicit FlowLayout(int spacing, Qt::Alignment alignment, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    // Whether each row's items share its spare width (as a row of tabs
    // fills its bar), instead of keeping their ideal widths.
    void setFillsRows(bool fills) { m_fillsRows = fills; }

private:
    QList<QSize> itemSizes() const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
    Qt::Alignment m_flowAlignment;
    bool m_fillsRows = false;
};
