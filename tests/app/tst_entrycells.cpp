/*
 * Checks that EntryCellDelegate paints a list cell pixel for pixel as a plain QStyledItemDelegate
 * does under the same style. The data function supplies rows of style, text, width and state; the
 * test function runs once per row, builds a view and a cell option from it, and paints that option
 * with both delegates into equal images. It also checks what drawsItself() answers for the row, so
 * a cell that looks right but took the unexpected path still fails.
 */
#include "app/EntryCellDelegate.h"
#include "app/EntryListView.h"

#include <QImage>
#include <QPainter>
#include <QStringListModel>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

namespace {
// The list view, with the option it gives its cells within reach.
class CellView : public EntryListView
{
public:
    using EntryListView::initViewItemOption;
};

enum class State { Plain, Selected, SelectedInactive, Disabled, Focused };
} // namespace
// Lets State be stored in a test data column and fetched back; the macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(State)

// A cell drawn by the entry lists' delegate must look exactly as the style draws it; the
// style's own drawing is the independent reading.
class TestEntryCells : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with the test by its name plus "_data", so the two must be renamed
    // together.
    void cellLooksAsTheStyleDrawsIt_data();
    void cellLooksAsTheStyleDrawsIt();
};

void TestEntryCells::cellLooksAsTheStyleDrawsIt_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width"); // 0: the text's own width and its margins, plus slack
    QTest::addColumn<int>("slack");
    QTest::addColumn<State>("state");
    // The answer expected from drawsItself(). It is false for the focused and empty rows, whose
    // pixels are compared all the same.
    QTest::addColumn<bool>("drawnItself");

    const QString longName = QStringLiteral("Splitter Professional Suite Deluxe Edition 2000");
    for (const QString& style : {QStringLiteral("fusion"), QStringLiteral("windows")}) {
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s %s", qPrintable(style), name);
        };
        row("short") << style << QStringLiteral("Arar") << 120 << 0 << State::Plain << true;
        row("cut") << style << longName << 82 << 0 << State::Plain << true;
        row("cut narrow") << style << longName << 24 << 0 << State::Plain << true;
        row("wide") << style << longName << 600 << 0 << State::Plain << true;
        row("spaces") << style << QStringLiteral("  two  spaces  ") << 200 << 0 << State::Plain
                      << true;
        row("tab") << style << QStringLiteral("a\tb") << 200 << 0 << State::Plain << true;
        row("letters") << style << QStringLiteral("Größe €5 – Œuvre™") << 90 << 0 << State::Plain
                       << true;
        row("just fits") << style << longName << 0 << 1 << State::Plain << true;
        row("barely cut") << style << longName << 0 << -2 << State::Plain << true;
        row("selected") << style << longName << 150 << 0 << State::Selected << true;
        row("inactive") << style << longName << 150 << 0 << State::SelectedInactive << true;
        row("disabled") << style << QStringLiteral("Arar") << 120 << 0 << State::Disabled << true;
        row("focused") << style << longName << 150 << 0 << State::Focused << false;
        row("empty") << style << QString() << 120 << 0 << State::Plain << false;
    }
}

void TestEntryCells::cellLooksAsTheStyleDrawsIt()
{
    QFETCH(QString, style);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, slack);
    QFETCH(State, state);
    QFETCH(bool, drawnItself);

    // Declared before the view because setStyle() takes no ownership: the style must outlive the
    // view that uses it.
    std::unique_ptr<QStyle> chosen(QStyleFactory::create(style));
    QVERIFY(chosen);
    QStringListModel model({text});
    CellView view;
    view.setStyle(chosen.get());
    view.setModel(&model);
    const QModelIndex index = model.index(0);

    QStyleOptionViewItem option;
    view.initViewItemOption(&option);
    switch (state) {
    case State::Plain:
        break;
    case State::Selected:
        // The view is never shown, so the active flag is set or cleared by hand to tell the two
        // selected cases apart.
        option.state |= QStyle::State_Selected | QStyle::State_Active;
        break;
    case State::SelectedInactive:
        option.state |= QStyle::State_Selected;
        option.state &= ~QStyle::State_Active;
        break;
    case State::Disabled:
        option.state &= ~QStyle::State_Enabled;
        break;
    case State::Focused:
        option.state |= QStyle::State_HasFocus;
        break;
    }
    QStyledItemDelegate styleOwn;
    EntryCellDelegate delegate;
    const int height = styleOwn.sizeHint(option, index).height();
    // With a text 300 pixels wide and a focus frame margin of 2, "just fits" gets 300 + 2 * (2 +
    // 1) + 1 = 307 and "barely cut" gets 304, one on each side of the 306 needed.
    if (width == 0)
        width = QFontMetrics(option.font).horizontalAdvance(text) +
                2 * (chosen->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + slack;
    // The offset leaves a white border, 3 pixels at the sides and 2 above and below, so that paint
    // spilling out of the cell shows up in the comparison.
    option.rect = QRect(3, 2, width, height);
    // Paints the cell on a fresh white image; a null delegate gives the blank image.
    const auto drawn = [&](const QAbstractItemDelegate* by) {
        QImage image(width + 6, height + 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        if (by) {
            QPainter painter(&image);
            by->paint(&painter, option, index);
        }
        return image;
    };

    QCOMPARE(delegate.drawsItself(option, index), drawnItself);
    const QImage expected = drawn(&styleOwn);
    // Guards against two blank images passing as equal; an empty text is exempt, as it may leave
    // nothing to see.
    if (!text.isEmpty())
        QVERIFY(expected != drawn(nullptr)); // the style drew something to compare with
    QCOMPARE(drawn(&delegate), expected);
}

QTEST_MAIN(TestEntryCells)
#include "tst_entrycells.moc"
