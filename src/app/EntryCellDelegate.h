#pragma once

#include <QStyledItemDelegate>

// Draws a cell of the entry lists exactly as the style's own item drawing does, in less
// time: a repaint of the list draws some hundred cells, and the style lays each text out
// three or four times (to size it, to see whether it must be cut, after cutting it, to
// draw it), where one layout serves for a text that fits and two for one that is cut.
//
// It draws itself only a cell it can draw as the style would: a single line of text with
// nothing else (no check box, icon or wrapping), not being edited and without the focus
// frame, left to right, under the Fusion or Windows style, whose item drawing is the
// common one. Every other cell goes to the style as it is.
class EntryCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Whether paint() draws this cell itself rather than through the style.
    bool drawsItself(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    static bool drawsItself(const QStyleOptionViewItem& cell);
};
