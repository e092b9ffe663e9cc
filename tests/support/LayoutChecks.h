#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Whether a laid-out window shows every control whole: the named controls of `top`
// must not overlap one another, must lie inside their parent and inside `top`, and
// a label's or button's text must fit the room it was given. Returns one line per
// fault, empty when the layout is sound.
inline QStringList layoutFaults(QWidget* top, const QStringList& names)
{
    QStringList faults;
    QList<QPair<QString, QRect>> placed;
    for (const QString& name : names) {
        auto* w = top->findChild<QWidget*>(name);
        if (!w) {
            faults << name + QStringLiteral(": missing");
            continue;
        }
        if (!w->isVisibleTo(top))
            continue;
        const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
        if (!top->rect().contains(r))
            faults << name + QStringLiteral(": outside the window");
        if (w->parentWidget() != top && !w->parentWidget()->rect().contains(w->geometry()))
            faults << name + QStringLiteral(": cut by its parent");
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            const QSize need = w->sizeHint();
            if (need.width() > w->width() || need.height() > w->height())
                faults << QStringLiteral("%1: text needs %2x%3, has %4x%5")
                              .arg(name)
                              .arg(need.width())
                              .arg(need.height())
                              .arg(w->width())
                              .arg(w->height());
        }
        for (const auto& [other, otherRect] : placed)
            if (r.intersects(otherRect))
                faults << name + QStringLiteral(" overlaps ") + other;
        placed.append({name, r});
    }
    return faults;
}

// Fails the test with every fault found, one after another.
#define expectNoFaults(faults)                                                                     \
    do {                                                                                           \
        const QStringList found = (faults);                                                        \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));                   \
    } while (false)

// Every label and button shown inside `top` that is given less room than its text needs
// (cut or elided), one line each; empty when every text fits.
inline QStringList cutTexts(QWidget* top)
{
    QStringList faults;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top->window()) || !w->isVisible() ||
            !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            continue;
        const QSize need = w->sizeHint();
        if (need.width() > w->width() || need.height() > w->height())
            faults << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                          .arg(w->objectName(), qobject_cast<QLabel*>(w)
                                                    ? qobject_cast<QLabel*>(w)->text()
                                                    : qobject_cast<QAbstractButton*>(w)->text())
                          .arg(need.width())
                          .arg(need.height())
                          .arg(w->width())
                          .arg(w->height());
    }
    return faults;
}

// Whether a label stands beside its field as a reader expects: to the field's left,
// not overlapping it, level with the field's first line, and named as its buddy so that
// its shortcut and its text reach the field. Returns the fault, empty when sound.
inline QString labelBesideFault(const QLabel* label, const QWidget* field)
{
    const QString name = label->objectName();
    if (label->buddy() != field)
        return name + QStringLiteral(": not the buddy of ") + field->objectName();
    if (label->text().isEmpty())
        return name + QStringLiteral(": no text");
    const QWidget* top = field->window();
    const QRect l(label->mapTo(top, QPoint(0, 0)), label->size());
    const QRect w(field->mapTo(top, QPoint(0, 0)), field->size());
    if (l.right() >= w.left())
        return name + QStringLiteral(": not left of ") + field->objectName();
    const int level = l.center().y();
    const int firstLineEnd = std::min(w.bottom(), w.top() + 2 * label->fontMetrics().lineSpacing());
    if (level <= w.top() || level >= firstLineEnd)
        return name + QStringLiteral(": not level with ") + field->objectName();
    return {};
}

// Runs the pending layout requests of a window and its children.
inline void settleLayout(QWidget* top)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    if (top->layout())
        top->layout()->activate();
}

// The application font scaled for the lifetime of the object, as a larger text size
// or a scaled screen would make it.
class ScaledFont
{
public:
    explicit ScaledFont(qreal factor) : old_(QApplication::font())
    {
        QFont f = old_;
        f.setPointSizeF(old_.pointSizeF() * factor);
        QApplication::setFont(f);
    }
    ~ScaledFont() { QApplication::setFont(old_); }
    ScaledFont(const ScaledFont&) = delete;
    ScaledFont& operator=(const ScaledFont&) = delete;

private:
    QFont old_;
};

// A dark palette of the kind a dark desktop theme gives, with a link colour that no
// style would pick by itself.
inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x20, 0x22, 0x25), text(0xEE, 0xEE, 0xEE), base(0x14, 0x15, 0x17);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Link, QColor(0x4F, 0xC3, 0xF7));
    return p;
}

// The WCAG contrast ratio of two colours: 1 (none) to 21 (black on white).
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto lum = [](const QColor& c) {
        const auto ch = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
