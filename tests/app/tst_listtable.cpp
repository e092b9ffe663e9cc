/*
 * Opens a window on one five-entry list and checks its columns from three sides: the model's data,
 * the accessible table and the point on the screen where a cell stands. The tests drive header
 * clicks, header keys, column actions and typed letters, then compare names or cells with fixed
 * tables. A section keeps its logical number wherever it is moved, 0 for Program to 4 for Serial.
 * The column actions leave Program out, so action i belongs to section i + 1, which many lines
 * below rely on.
 */
#include "app/ListController.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>

// The lists as tables: the columns a user chooses, sorting by any of them, and finding a
// row by typing the first letters of its name.
class TestListTable : public QObject
{
    Q_OBJECT
private slots:
    void cellsShowTheirFields();
    // Qt Test feeds a test from the slot of the same name with _data at its end, so the two must
    // be renamed together; each newRow there is one run of the test with a window of its own.
    void headerSortsByEachColumn_data();
    void headerSortsByEachColumn();
    void chosenColumnsAndWidthsSurviveARestart();
    void programStaysFirst();
    void tableReadsWhatIsPainted_data();
    void tableReadsWhatIsPainted();
    void headerKeysSortByShownColumns();
    void typingFindsTheNextName_data();
    void typingFindsTheNextName();
    void typingInTheResults();
};

namespace {
// Entries of none to six fields; a serial of two lines; equal companies and an empty one.
const QByteArray List("NRQ^gamma~s3~zeta^beta^Delta~s4~Acme~Win~1.0~extra~more"
                      "^Alpha~S1\r\nS2~Acme~Linux~2.0^alpha2~x~~Mac\xA8");

// setChecked emits toggled but not triggered, so the columns have to follow the checked state of
// their action. An action that is checked already is left as it is.
void showAllColumns(TForm1& w)
{
    for (QAction* action : w.columnActions())
        action->setChecked(true);
}

// Every section of every row, in section order (Program, Company, OS, Version, Serial).
QList<QStringList> cells(const EntryListView* view)
{
    // Asks the model by logical section, so hidden and moved columns come out like any other. A
    // field the entry lacks gives an empty string: beta, a bare name in the file, reads as its
    // name and four empty cells.
    QList<QStringList> out;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString();
        out << row;
    }
    return out;
}

// What a screen reader is told: every cell, column by column as shown.
QList<QStringList> spokenCells(EntryListView* view)
{
    // Goes through the accessible table and not the model, so c is a place on the screen: hidden
    // columns are missing here and moved ones come at their new place. Comparing the result with
    // cells() works only while all columns are shown in section order.
    QList<QStringList> out;
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(view)->tableInterface();
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c)
            row << table->cellAt(r, c)->text(QAccessible::Name);
        out << row;
    }
    return out;
}

// insert() puts the text at the cursor without any key event. The click on Shift then delivers a
// key press and release to the widget without adding a character; a widget that is no QLineEdit
// gets that click alone.
void typeInto(QWidget* w, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->insert(text);
    QTest::keyClick(w, Qt::Key_Shift);
}
} // namespace

void TestListTable::cellsShowTheirFields()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    EntryListView* view = f.list();
    QCOMPARE(w.columnActions().size(), 4);
    showAllColumns(w);
    // The file keeps the serial second and the table shows it last: Alpha~S1, S2~Acme~Linux~2.0
    // becomes Alpha, Acme, Linux, 2.0, S1, with only the first line of the serial. Delta's last
    // two fields, extra and more, have no column. Rows go by name with letter case aside, so Delta
    // stands between beta and gamma.
    const QList<QStringList> expected{{"Alpha", "Acme", "Linux", "2.0", "S1"},
                                      {"alpha2", "", "Mac", "", "x"},
                                      {"beta", "", "", "", ""},
                                      {"Delta", "Acme", "Win", "1.0", "s4"},
                                      {"gamma", "zeta", "", "", "s3"}};
    QCOMPARE(cells(view), expected);
    QCOMPARE(spokenCells(view), expected);
    QCOMPARE(QAccessible::queryAccessibleInterface(view)->tableInterface()->columnDescription(4),
             QStringLiteral("Serial"));

    // An applied field shows at once, before the list is saved.
    f.click(4);
    // Row 4 is gamma, which has no OS, so the inserted text is the whole new value.
    typeInto(f.child<QLineEdit>("EditOS"), "BeOS");
    QVERIFY(w.BitBtnApplyClick());
    QCOMPARE(cells(view)[4], (QStringList{"gamma", "zeta", "BeOS", "", "s3"}));

    // A hidden column is neither drawn nor read out.
    w.columnActions()[1]->setChecked(false); // OS
    QVERIFY(view->header()->isSectionHidden(2));
    // The row shrinks to four cells and what followed OS moves up: the version is now read at
    // place 2, though its section is still 3.
    QCOMPARE(spokenCells(view)[0], (QStringList{"Alpha", "Acme", "2.0", "S1"}));
}

void TestListTable::headerSortsByEachColumn_data()
{
    // Both lists hold the names from top to bottom, ascending after the first click on the section
    // and descending after the second.
    QTest::addColumn<int>("section");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");
    // Equal and empty fields stand by name in both directions.
    QTest::newRow("company") << 1 << QStringList{"alpha2", "beta", "Alpha", "Delta", "gamma"}
                             << QStringList{"gamma", "Alpha", "Delta", "alpha2", "beta"};
    // Beta and gamma have no OS. They come first ascending and last descending, but beta stays
    // ahead of gamma both times, so the descending list is not simply the ascending one reversed.
    QTest::newRow("os") << 2 << QStringList{"beta", "gamma", "Alpha", "alpha2", "Delta"}
                        << QStringList{"Delta", "alpha2", "Alpha", "beta", "gamma"};
    QTest::newRow("version") << 3 << QStringList{"alpha2", "beta", "gamma", "Delta", "Alpha"}
                             << QStringList{"Alpha", "Delta", "alpha2", "beta", "gamma"};
    // Alpha sorts as S1, after beta's empty serial and before gamma's s3; its second line S2 plays
    // no part.
    QTest::newRow("serial, its first line")
        << 4 << QStringList{"beta", "Alpha", "gamma", "Delta", "alpha2"}
        << QStringList{"alpha2", "Delta", "gamma", "Alpha", "beta"};
    // No two names are equal, so here the one list is the exact reverse of the other.
    QTest::newRow("program") << 0 << QStringList{"Alpha", "alpha2", "beta", "Delta", "gamma"}
                             << QStringList{"gamma", "Delta", "beta", "alpha2", "Alpha"};
}

void TestListTable::headerSortsByEachColumn()
{
    QFETCH(int, section);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    showAllColumns(w);
    QHeaderView* header = f.list()->header();
    // From another column's sort, so that the first click always sorts ascending.
    emit header->sectionClicked(section == 1 ? 2 : 1);
    // The list opens in ascending name order, so for section 0 a click made straight away would
    // turn it to descending. Coming from section 1, it counts as the first click on a new column.
    emit header->sectionClicked(section);
    QCOMPARE(f.captions(), ascending);
    QCOMPARE(header->sortIndicatorSection(), section);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    emit header->sectionClicked(section);
    QCOMPARE(f.captions(), descending);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Fields stay with their rows.
    f.click(0);
    // The edit field is filled from the entry behind the clicked row, so a sort that moved the
    // shown names without their entries would fail here.
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), descending[0]);
    // The order is the one saving writes.
    QVERIFY(w.SaveList(false));
    QFile saved(w.document().CurrentPath());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QStringList names;
    // chopped(1) takes off the closing byte of the file and mid(1) the NRQ before the first ^.
    // What is left are the entries in file order, each with its name before the first ~.
    for (const QByteArray& entry : saved.readAll().chopped(1).split('^').mid(1))
        names << QString::fromLatin1(entry.split('~').first());
    QCOMPARE(names, descending);
}

void TestListTable::chosenColumnsAndWidthsSurviveARestart()
{
    WindowFixture f;
    const QString path = f.listFile("l.nrq", List);
    {
        // The reference must not outlive this block, since the window it refers to is destroyed at
        // the end of it.
        TForm1& w = f.start({path});
        // Program alone at first.
        for (QAction* action : w.columnActions())
            QVERIFY(!action->isChecked());
        // Four of the five sections are hidden, which leaves Program.
        QCOMPARE(f.list()->header()->hiddenSectionCount(), 4);
        w.columnActions()[0]->setChecked(true); // Company
        w.columnActions()[3]->setChecked(true); // Serial
        // Two different widths, so that a width given back to the wrong section would show.
        f.list()->header()->resizeSection(0, 123);
        f.list()->header()->resizeSection(1, 77);
        // Closing comes first, as when a user ends the program, and reset() then destroys the
        // window. The second start builds a new one, which can know the columns only from what was
        // stored.
        f.form->close();
        f.form.reset();
    }
    TForm1& w = f.start({path});
    QHeaderView* header = f.list()->header();
    QCOMPARE(w.columnActions()[0]->isChecked(), true);
    QCOMPARE(w.columnActions()[1]->isChecked(), false);
    QCOMPARE(w.columnActions()[3]->isChecked(), true);
    QVERIFY(!header->isSectionHidden(1));
    QVERIFY(header->isSectionHidden(2));
    QVERIFY(!header->isSectionHidden(4));
    QCOMPARE(header->sectionSize(0), 123);
    QCOMPARE(header->sectionSize(1), 77);
    // The result list shows the same columns.
    QVERIFY(!f.child<EntryListView>("ListView2")->header()->isSectionHidden(4));
    // One section shown and one hidden are checked, so a result list that shows all its columns,
    // or Program alone, would not pass.
    QVERIFY(f.child<EntryListView>("ListView2")->header()->isSectionHidden(3));
}

void TestListTable::programStaysFirst()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    showAllColumns(w);
    QHeaderView* header = f.list()->header();
    // moveSection takes visual places, not section numbers, hence the lookup by visualIndex. The
    // move to place 3 must leave Program where it was.
    header->moveSection(header->visualIndex(0), 3);
    QCOMPARE(header->visualIndex(0), 0);
    header->moveSection(header->visualIndex(4), 0);
    QCOMPARE(header->visualIndex(0), 0);
    // Serial was dropped on place 0 and ends at place 1: it goes as far forward as Program allows
    // and is not sent back to place 4.
    QCOMPARE(header->visualIndex(4), 1);
    for (QAction* action : w.columnActions())
        QVERIFY(action->objectName() != QStringLiteral("actionColumnProgram"));
    // Finding Company's action shows that names of this form are in use, so the loop above
    // searched for a name that could have existed.
    QVERIFY(w.findChild<QAction*>(QStringLiteral("actionColumnCompany")));
}

void TestListTable::tableReadsWhatIsPainted_data()
{
    QTest::addColumn<QList<int>>("shown"); // sections shown besides Program, in order
    QTest::addColumn<bool>("results");
    QTest::newRow("program alone") << QList<int>{} << false;
    QTest::newRow("all, as they come") << QList<int>{1, 2, 3, 4} << false;
    QTest::newRow("company and serial") << QList<int>{1, 4} << false;
    QTest::newRow("moved: serial before os") << QList<int>{4, 2} << false;
    QTest::newRow("moved and hidden") << QList<int>{3, 1} << false;
    QTest::newRow("results, moved") << QList<int>{4, 1, 3} << true;
}

// What a tool reads cell by cell and header by header is what is drawn there, whichever
// columns are shown and in whatever order; read once before the change too, so that
// nothing read earlier stands for another place afterwards.
void TestListTable::tableReadsWhatIsPainted()
{
    QFETCH(QList<int>, shown);
    QFETCH(bool, results);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    // The checks below compare screen positions, so the window has to be up before any rectangle
    // is read.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (results) {
        w.btnSearchClick();
        f.child<QComboBox>("ComboBox1")->setEditText("a");
        w.SpeedButton1Click();
    }
    EntryListView* view = f.child<EntryListView>(results ? "ListView2" : "ListView1");
    view->resize(900, 300);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = list->tableInterface();
    spokenCells(view);
    QHeaderView* header = view->header();
    // Program holds place 0, so the sections go to the places from 1 on. For {4, 2}, Serial is
    // checked through action 3 and moved to place 1, then OS through action 1 and moved to place
    // 2; the columns read Program, Serial, OS.
    for (int place = 0; place < shown.size(); ++place) {
        w.columnActions()[shown[place] - 1]->setChecked(true);
        header->moveSection(header->visualIndex(shown[place]), place + 1);
    }
    // Lets events still waiting after the column changes be handled before the rectangles are
    // read.
    QCoreApplication::processEvents();
    QCOMPARE(table->columnCount(), 1 + shown.size());
    // The headings count as a row of children ahead of the cells: five rows in three columns make
    // (5 + 1) * 3 = 18 children, of which 0 to 2 are headings.
    QCOMPARE(list->childCount(), (table->rowCount() + 1) * table->columnCount());
    const QPoint viewportAt = view->viewport()->mapToGlobal(QPoint(0, 0));
    for (int c = 0; c < table->columnCount(); ++c) {
        // The heading drawn over the column, found by where the header cell stands.
        QAccessibleInterface* head = list->child(c);
        QVERIFY(head);
        QCOMPARE(head->role(), QAccessible::ColumnHeader);
        // rect() is in screen coordinates and logicalIndexAt wants a position within the header,
        // so the header's own screen position is taken off. The section found there is the one
        // drawn, whatever the accessible side says.
        const int x = head->rect().center().x() - header->viewport()->mapToGlobal(QPoint()).x();
        const QString drawn =
            view->model()->headerData(header->logicalIndexAt(x), Qt::Horizontal).toString();
        QCOMPARE(head->text(QAccessible::Name), drawn);
        QCOMPARE(table->columnDescription(c), drawn);
        QCOMPARE(list->indexOfChild(head), c);
        for (int r = 0; r < table->rowCount(); ++r) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            QVERIFY(cell);
            // Same idea for the cells: the middle of the reported rectangle is looked up in the
            // view, and the text painted there must be the text read out.
            const QModelIndex at = view->indexAt(cell->rect().center() - viewportAt);
            QCOMPARE(cell->text(QAccessible::Name), at.data().toString());
            QCOMPARE(at.row(), r);
            // Interfaces are compared as pointers, so asking twice for the same heading or cell
            // has to give the same object and not an equal new one.
            QCOMPARE(cell->tableCellInterface()->columnHeaderCells(), QList{head});
            QCOMPARE(list->child(list->indexOfChild(cell)), cell);
            // In three columns, the cell in row 0 at place 1 is child (0 + 1) * 3 + 1 = 4.
            QCOMPARE(list->indexOfChild(cell), (r + 1) * table->columnCount() + c);
        }
    }
    // The header control is named after its focused column, whose header cell it stands at.
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(header);
    QCOMPARE(control->text(QAccessible::Name),
             list->child(list->indexOfChild(control))->text(QAccessible::Name));
}

void TestListTable::headerKeysSortByShownColumns()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.columnActions()[0]->setChecked(true); // Company
    w.columnActions()[3]->setChecked(true); // Serial
    // header() returns a plain QHeaderView; the cast relies on the list having an EntryListHeader
    // as its header, and is needed for focusedSection().
    auto* header = static_cast<EntryListHeader*>(f.list()->header());
    QCOMPARE(header->focusedSection(), 0);
    QTest::keyClick(header, Qt::Key_Right);
    QCOMPARE(header->focusedSection(), 1);
    QTest::keyClick(header, Qt::Key_Right); // OS and Version are hidden
    QCOMPARE(header->focusedSection(), 4);
    QTest::keyClick(header, Qt::Key_Right); // the last stays
    QCOMPARE(header->focusedSection(), 4);
    // Space does what a click on the focused heading does. Serial was not the sorted column
    // before, so the order is ascending.
    QTest::keyClick(header, Qt::Key_Space);
    QCOMPARE(header->sortIndicatorSection(), 4);
    QCOMPARE(f.captions(), (QStringList{"beta", "Alpha", "gamma", "Delta", "alpha2"}));
    QTest::keyClick(header, Qt::Key_Left);
    QCOMPARE(header->focusedSection(), 1);
}

void TestListTable::typingFindsTheNextName_data()
{
    QTest::addColumn<int>("sortSection");
    QTest::addColumn<int>("clicks");    // on that section: 1 ascending, 2 descending
    QTest::addColumn<QString>("start"); // the current row's name
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // empty: the current row stays
    // The search begins below the current row: Alpha fits the letter too, but the next fitting
    // name is wanted.
    QTest::newRow("a letter, next row") << 0 << 0 << "Alpha"
                                        << "a"
                                        << "alpha2";
    QTest::newRow("wraps to the top") << 0 << 0 << "alpha2"
                                      << "a"
                                      << "Alpha";
    QTest::newRow("letter case aside") << 0 << 0 << "beta"
                                       << "GA"
                                       << "gamma";
    // From gamma the letter a alone leads to a name that starts with it, yet the full prefix fits
    // only alpha2. The row may change again just when the longer prefix no longer fits it.
    QTest::newRow("more letters keep the row") << 0 << 0 << "gamma"
                                               << "alpha2"
                                               << "alpha2";
    QTest::newRow("no such name") << 0 << 0 << "beta"
                                  << "q"
                                  << "";
    QTest::newRow("descending") << 0 << 2 << "Delta"
                                << "a"
                                << "alpha2";
    QTest::newRow("descending, wraps") << 0 << 2 << "Alpha"
                                       << "g"
                                       << "gamma";
    // Next means next as sorted: by company the rows are alpha2, beta, Alpha, Delta, gamma, so the
    // search passes beta and stops at Alpha.
    QTest::newRow("by company") << 1 << 1 << "alpha2"
                                << "al"
                                << "Alpha";
    QTest::newRow("by company, wraps") << 1 << 1 << "Alpha"
                                       << "ALP"
                                       << "alpha2";
    // Descending by serial gives alpha2, Delta, gamma, Alpha, beta. Nothing below gamma starts
    // with d, so the search wraps and finds Delta above it.
    QTest::newRow("by serial, descending") << 4 << 2 << "gamma"
                                           << "d"
                                           << "Delta";
}

void TestListTable::typingFindsTheNextName()
{
    QFETCH(int, sortSection);
    QFETCH(int, clicks);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    EntryListView* view = f.list();
    // The list opens sorted by section 0, ascending, which stands for the first click there. With
    // clicks at 2, section 0 gets one click and any other section two; both end descending.
    if (sortSection != 0)
        emit view->header()->sectionClicked(sortSection);
    for (int i = 1; i < clicks; ++i)
        emit view->header()->sectionClicked(sortSection);
    // The row is looked up only now, because the sort above has moved the entries.
    f.click(f.rowOf(start));
    view->setFocus();
    QTest::keyClicks(view, typed);
    const QString expected = found.isEmpty() ? start : found;
    QCOMPARE(view->currentIndex().data().toString(), expected);
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), expected);
    // The row found must replace the selection, not add to it, and be the current row as well.
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0].row(), view->currentIndex().row());
    if (!found.isEmpty())
        QVERIFY(view->visualRect(view->currentIndex()).intersects(view->viewport()->rect()));
    // After a pause the next letter starts a new prefix.
    view->forgetTypedPrefix();
    // The prefix is dropped by a direct call, so the test need not wait for the pause to pass.
    QVERIFY(view->typedPrefix().isEmpty());
    Q_UNUSED(w);
}

void TestListTable::typingInTheResults()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.btnSearchClick();
    f.child<QComboBox>("ComboBox1")->setEditText("a");
    w.SpeedButton1Click();
    auto* results = f.child<EntryListView>("ListView2");
    // Guards the rest of the test: with fewer results, the typed letters would have little to
    // choose from.
    QVERIFY(results->model()->rowCount() >= 3);
    f.selectRows({0}, "ListView2");
    // Selecting a row from code is followed by the click handler, so that the edit fields belong
    // to the result list before the letters are typed.
    w.ListView2Click();
    results->setFocus();
    QTest::keyClicks(results, "ga");
    QCOMPARE(results->currentIndex().data().toString(), QStringLiteral("gamma"));
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), QStringLiteral("gamma"));
    // The key follows without a pause and so lengthens the prefix; taken as a new one, the letter
    // a would have looked for another name.
    QTest::keyClick(results, Qt::Key_A); // "gaa": no name, the row stays
    QCOMPARE(results->currentIndex().data().toString(), QStringLiteral("gamma"));
}

QTEST_MAIN(TestListTable)
#include "tst_listtable.moc"
