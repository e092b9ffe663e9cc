#include "app/EntryCellDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// The width a text is measured in when it is sized, as the style measures it: wider than
// any text.
constexpr int Unbounded = std::numeric_limits<int>::max() / 256;

QStyle* styleOf(const QStyleOptionViewItem& cell)
{
    return cell.widget ? cell.widget->style() : QApplication::style();
}

// The styles that draw an item with the common item drawing, unchanged.
bool commonItemDrawing(const QStyle* style)
{
    const char* name = style->metaObject()->className();
    return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0;
}

bool oneLine(const QString& text)
{
    // A line separator or a paragraph break would make a second line; U+009C marks a text
    // with variants for the eliding.
    return !std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator || c == QChar(0x9c);
    });
}
} // namespace

bool EntryCellDelegate::drawsItself(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    return drawsItself(cell);
}

bool EntryCellDelegate::drawsItself(const QStyleOptionViewItem& cell)
{
    const QStyleOptionViewItem::ViewItemFeatures drawn =
        QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate;
    return commonItemDrawing(styleOf(cell)) && (cell.features & ~drawn) == 0 &&
           !(cell.state & (QStyle::State_HasFocus | QStyle::State_Editing)) &&
           cell.direction == Qt::LeftToRight &&
           cell.decorationPosition == QStyleOptionViewItem::Left &&
           cell.textElideMode != Qt::ElideNone && !cell.text.isEmpty() && oneLine(cell.text);
}

void EntryCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QStyle* style = styleOf(cell);
    if (!drawsItself(cell)) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        return;
    }
    // What follows is the common item drawing for a cell of one line of text, in its
    // order and with its sums; the list's test compares the two, pixel for pixel.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, cell.widget) + 1;
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    QTextLayout layout(cell.text, cell.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Sized as the text is measured: its natural width and its line's height.
    line.setLineWidth(Unbounded);
    const QSize textSize(qCeil(line.naturalTextWidth()) + 2 * margin, qCeil(line.height()));
    const QRect textRect =
        cell.showDecorationSelected
            ? cell.rect
            : QStyle::alignedRect(cell.direction, cell.displayAlignment,
                                  textSize.boundedTo(cell.rect.size()), cell.rect);
    const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
    line.setLineWidth(inner.width());
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
                                             layout.boundingRect().size().toSize(), inner);
    const QPointF position(inner.x(), placed.top());

    painter->save();
    painter->setClipRect(cell.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
    QPalette::ColorGroup group =
        cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(cell.palette.color(
        group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    if (line.naturalTextWidth() <= inner.width()) {
        // It fits: the layout that measured it draws it.
        layout.draw(painter, position);
    } else {
        QTextLayout cut(
            QFontMetrics(cell.font).elidedText(cell.text, cell.textElideMode, inner.width()),
            cell.font);
        cut.setTextOption(textOption);
        cut.beginLayout();
        QTextLine cutLine = cut.createLine();
        cutLine.setLineWidth(inner.width());
        cutLine.setPosition(QPointF(0, 0));
        cut.endLayout();
        cut.draw(painter, position);
    }
    painter->restore();
}
