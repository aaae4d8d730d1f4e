#pragma once
// The receive box's document layout: a column of paragraphs (no tables or
// frames), each laid out only when something needs it (painted, hit, asked
// for its rectangle). Until then a paragraph counts with the height its
// first font and its length give it. A burst of lines that scrolls past
// unseen is never shaped; the lines in view are, and their true height
// replaces the estimate. Paragraph margins collapse as between adjacent
// paragraphs of a rich text document.

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

#include <map>
#include <vector>

class ChatLogLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit ChatLogLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Lays out the last paragraphs until they fill this height, so that a
    // box shown at its end scrolls to where it will stay.
    void LayOutTail(qreal height);
    bool IsLaidOut(const QTextBlock& block) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void resizeInlineObject(QTextInlineObject item, int position, const QTextFormat& format) override;

private:
    struct Row
    {
        // The gap above the paragraph: the larger of its top margin and the
        // previous paragraph's bottom margin.
        qreal lead = 0;
        qreal height = 0;
        // From the page's left edge to the text (margin and indent).
        qreal left = 0;
        qreal right = 0;
        qreal bottom = 0;
        bool laidOut = false;
    };

    void Rebuild(int first, int last) const;
    Row Estimate(const QTextBlock& block, const Row* previous) const;
    qreal LineHeight(const QTextBlock& block) const;
    const Row& Margins(const QTextBlock& block) const;
    // Lays the paragraph out (when it is not) and places it; true when its
    // height changed.
    bool LayOut(int row, const QTextBlock& block) const;
    void Place(int row, const QTextBlock& block) const;
    // The top of row's text, past its lead.
    qreal Top(int row) const;
    void EnsureStarts(size_t upTo) const;
    int RowAt(qreal y) const;
    qreal PageWidth() const;
    void HeightsChanged(int from) const;

    mutable std::vector<Row> m_rows;
    // m_starts[i]: where row i's lead begins, valid below m_validStarts.
    mutable std::vector<qreal> m_starts;
    mutable size_t m_validStarts = 0;
    // By paragraph format index: a burst's paragraphs share a few formats.
    mutable std::map<int, qreal> m_lineHeights;
    mutable std::map<int, Row> m_margins;
    mutable bool m_bSizeNoticePending = false;
};
