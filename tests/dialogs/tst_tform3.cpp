#include "dialogs/TForm3.h"
#include "entries/EntryHandOver.h"
#include "support/FakePrompts.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <memory>

// One showing of the dialog, as the main window makes it: a new window that keeps
// its outcome in the shared instance.
struct DialogFixture
{
    FakePrompts prompts;
    EntryHandOver handOver{"before", "before", "before", "before", "before"};
    TForm3 shared;
    TForm3 dialog{handOver, prompts, &shared};

    template <typename T> T* child(const char* name)
    {
        T* w = dialog.findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
};

// How far a laid-out control may stand from its customary place: the layout follows
// the font (the label column is as wide as the widest caption), so the pixels are not
// fixed.
constexpr int PlaceTolerance = 12;

bool nearPlace(const QRect& actual, const QRect& customary)
{
    return qAbs(actual.left() - customary.left()) <= PlaceTolerance &&
           qAbs(actual.top() - customary.top()) <= PlaceTolerance &&
           qAbs(actual.right() - customary.right()) <= PlaceTolerance &&
           qAbs(actual.bottom() - customary.bottom()) <= PlaceTolerance;
}

class TestTForm3 : public QObject
{
    Q_OBJECT
private slots:
    void window();
    void fieldsHaveTheirPlacesAndLabels_data();
    void fieldsHaveTheirPlacesAndLabels();
    void buttons_data();
    void buttons();
    void tabOrderFollowsTheFields();
    void osListHoldsTheFixedItems();

    void readFormInfo_data();
    void readFormInfo();

    void outcome_data();
    void outcome();
    void enterInTheSerialStartsANewLine();
    void newWindowStartsWithCancelAndEmptyFields();
    void sharedInstanceHandsNothingOver();

    void refusesTextAListCannotHold_data();
    void refusesTextAListCannotHold();
};

void TestTForm3::window()
{
    DialogFixture f;
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Add a Program/Serial Entry"));
    QCOMPARE(f.dialog.size(), QSize(431, 275));
    QCOMPARE(f.dialog.pos(), QPoint(195, 168));
    QVERIFY(f.dialog.windowFlags() & Qt::WindowCloseButtonHint);

    auto* memo = f.child<QPlainTextEdit>("MemoSerial");
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestTForm3::fieldsHaveTheirPlacesAndLabels_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("labelPos");
    QTest::newRow("program") << "EditProgram" << QRect(64, 8, 345, 21) << "LabelProgram"
                             << "Program:" << QPoint(8, 8);
    QTest::newRow("serial") << "MemoSerial" << QRect(64, 40, 345, 89) << "LabelSerial"
                            << "Serial:" << QPoint(8, 40);
    QTest::newRow("company") << "EditCompany" << QRect(64, 144, 345, 21) << "LabelCompany"
                             << "Company:" << QPoint(8, 144);
    QTest::newRow("os") << "ComboBoxOS" << QRect(64, 176, 145, 21) << "LabelOS"
                        << "OS:" << QPoint(8, 176);
    QTest::newRow("version") << "EditVersion" << QRect(272, 176, 137, 21) << "LabelVersion"
                             << "Version:" << QPoint(224, 176);
}

void TestTForm3::fieldsHaveTheirPlacesAndLabels()
{
    QFETCH(QString, field);
    QFETCH(QRect, geometry);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QPoint, labelPos);
    DialogFixture f;
    auto* w = f.child<QWidget>(qPrintable(field));
    auto* l = f.child<QLabel>(qPrintable(label));
    f.dialog.show();
    // Laid out, the fields stay within a few pixels of their customary places at the
    // customary size, each with its label to its left on the same line.
    QVERIFY2(nearPlace(w->geometry(), geometry),
             qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                            .arg(field)
                            .arg(w->x())
                            .arg(w->y())
                            .arg(w->width())
                            .arg(w->height())));
    QCOMPARE(l->text(), caption);
    QVERIFY(qAbs(l->x() - labelPos.x()) <= PlaceTolerance);
    QVERIFY(l->geometry().right() < w->x());
    const int labelMiddle = l->geometry().center().y();
    QVERIFY(labelMiddle > w->y() && labelMiddle < w->y() + w->height());
    QCOMPARE(l->buddy(), w);
}

void TestTForm3::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("OK") << "BitBtnOK"
                        << "OK" << QRect(336, 216, 75, 25) << true;
    QTest::newRow("Bounce") << "BitBtnBounce"
                            << "Bounce" << QRect(240, 216, 73, 25) << false;
    QTest::newRow("Cancel") << "BitBtnCancel"
                            << "Cancel" << QRect(144, 216, 75, 25) << false;
}

void TestTForm3::buttons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(bool, isDefault);
    DialogFixture f;
    auto* b = f.child<QPushButton>(qPrintable(name));
    QCOMPARE(b->text(), caption);
    f.dialog.show();
    QVERIFY2(nearPlace(b->geometry(), geometry),
             qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                            .arg(name)
                            .arg(b->x())
                            .arg(b->y())
                            .arg(b->width())
                            .arg(b->height())));
    QCOMPARE(b->isDefault(), isDefault);
    QVERIFY(!b->icon().isNull());
    QVERIFY(!b->icon().pixmap(16, 16).isNull());
}

void TestTForm3::tabOrderFollowsTheFields()
{
    DialogFixture f;
    const QStringList expected{"EditProgram", "MemoSerial", "EditCompany",  "ComboBoxOS",
                               "EditVersion", "BitBtnOK",   "BitBtnBounce", "BitBtnCancel"};
    QStringList order;
    QWidget* w = f.child<QWidget>("EditProgram");
    do {
        if (expected.contains(w->objectName()) && !order.contains(w->objectName()))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != f.child<QWidget>("EditProgram"));
    QCOMPARE(order, expected);
    // Tab leaves the serial rather than typing a tab into it.
    QVERIFY(f.child<QPlainTextEdit>("MemoSerial")->tabChangesFocus());
}

void TestTForm3::osListHoldsTheFixedItems()
{
    DialogFixture f;
    auto* box = f.child<QComboBox>("ComboBoxOS");
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    QCOMPARE(items,
             (QStringList{"Windows (all)",        "Windows 3.x",      "Windows 95",
                          "Windows 98",           "Windows NT",       "Windows NT 3.51",
                          "Windows NT 4.0",       "Windows 2000",     "Windows ME",
                          "Windows 3.x/95/98",    "Windows 95/98/NT", "Windows 95/98/NT/2000",
                          "Windows 98/NT/2000",   "Windows NT/2000",  "Windows 3.x/95",
                          "Windows 95/98",        "Windows 95/NT",    "Windows 98/NT",
                          "Windows 3.x/95/98/ME", "Windows 95/98/ME"}));
    QVERIFY(box->isEditable());
    QCOMPARE(box->currentText(), QString());
    QCOMPARE(f.dialog.os(), QString());

    // Typed text and Enter in the box leave the list as it was.
    f.dialog.show();
    box->setFocus();
    QTest::keyClicks(box, "Linux");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->count(), 20);
}

void TestTForm3::readFormInfo_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("os");
    QTest::addColumn<int>("osItem"); // picked from the list instead of typed; -1: typed
    QTest::addColumn<QByteArray>("entryProgram");
    QTest::addColumn<QByteArray>("entrySerial");
    QTest::addColumn<QByteArray>("entryOS");
    QTest::addColumn<bool>("wrapsOnScreen");

    QTest::newRow("two lines without final line break")
        << "Zip"
        << "AB-12\nCD-34"
        << "Windows 95" << -1 << QByteArray("Zip") << QByteArray("AB-12\r\nCD-34\r\n")
        << QByteArray("Windows 95") << false;
    QTest::newRow("two lines with final line break")
        << "Zip"
        << "AB-12\nCD-34\n"
        << "Windows 95" << -1 << QByteArray("Zip") << QByteArray("AB-12\r\nCD-34\r\n")
        << QByteArray("Windows 95") << false;
    QTest::newRow("empty middle line counts")
        << "Zip"
        << "one\n\nthree"
        << "" << -1 << QByteArray("Zip") << QByteArray("one\r\n\r\nthree\r\n") << QByteArray()
        << false;
    QTest::newRow("empty memo gives an empty serial")
        << "Zip"
        << ""
        << "" << -1 << QByteArray("Zip") << QByteArray() << QByteArray() << false;
    QTest::newRow("a memo of one empty line")
        << "Zip"
        << "\n"
        << "" << -1 << QByteArray("Zip") << QByteArray("\r\n") << QByteArray() << false;
    QTest::newRow("free-text OS is stored as typed")
        << "Zip"
        << "1"
        << "Debian 12 / wine" << -1 << QByteArray("Zip") << QByteArray("1\r\n")
        << QByteArray("Debian 12 / wine") << false;
    QTest::newRow("OS picked from the list") << "Zip"
                                             << "1"
                                             << "" << 11 << QByteArray("Zip") << QByteArray("1\r\n")
                                             << QByteArray("Windows 95/98/NT/2000") << false;
    QTest::newRow("blanks are kept") << "  Zip "
                                     << " 1 "
                                     << " x " << -1 << QByteArray("  Zip ") << QByteArray(" 1 \r\n")
                                     << QByteArray(" x ") << false;
    QTest::newRow("code-page letters and the euro sign")
        << QString::fromUtf8("Caf\u00e9 \u20ac") << QString::fromUtf8("\u00ff\u0160")
        << QString::fromUtf8("\u00a0NT") << -1 << QByteArray("Caf\xE9 \x80")
        << QByteArray("\xFF\x8A\r\n") << QByteArray("\xA0NT") << false;
    const QString longLine = QString("ABCDE-").repeated(30);
    QTest::newRow("a long line that wraps on screen stays one line")
        << "Zip" << longLine << "" << -1 << QByteArray("Zip") << longLine.toLatin1() + "\r\n"
        << QByteArray() << true;
    QTest::newRow("long words between blanks wrap and stay one line")
        << "Zip" << QString("word ").repeated(40).trimmed() << "" << -1 << QByteArray("Zip")
        << QString("word ").repeated(40).trimmed().toLatin1() + "\r\n"
        << QByteArray() << true;
}

void TestTForm3::readFormInfo()
{
    QFETCH(QString, program);
    QFETCH(QString, serial);
    QFETCH(QString, os);
    QFETCH(int, osItem);
    QFETCH(QByteArray, entryProgram);
    QFETCH(QByteArray, entrySerial);
    QFETCH(QByteArray, entryOS);
    QFETCH(bool, wrapsOnScreen);

    DialogFixture f;
    f.dialog.setProgram(program);
    f.dialog.setSerial(serial);
    f.dialog.setCompany(QStringLiteral("Acme"));
    if (osItem >= 0)
        f.child<QComboBox>("ComboBoxOS")->setCurrentIndex(osItem);
    else
        f.dialog.setOS(os);
    f.dialog.setVersion(QStringLiteral("2.0"));

    if (wrapsOnScreen) {
        f.dialog.show();
        auto* memo = f.child<QPlainTextEdit>("MemoSerial");
        const QTextBlock block = memo->document()->firstBlock();
        memo->document()->documentLayout()->blockBoundingRect(block); // lays the block out
        QVERIFY2(block.layout()->lineCount() > 1, "the line should wrap on screen");
    }

    QVERIFY(f.dialog.ReadFormInfo());
    QCOMPARE(f.handOver.EntryProgram, entryProgram);
    QCOMPARE(f.handOver.EntrySerial, entrySerial);
    QCOMPARE(f.handOver.EntryCompany, QByteArray("Acme"));
    QCOMPARE(f.handOver.EntryOS, entryOS);
    QCOMPARE(f.handOver.EntryVersion, QByteArray("2.0"));
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestTForm3::outcome_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK button") << "click BitBtnOK" << 1 << true;
    QTest::newRow("Bounce button") << "click BitBtnBounce" << 2 << true;
    QTest::newRow("Cancel button") << "click BitBtnCancel" << 0 << false;
    QTest::newRow("close box") << "close" << 0 << false;
    QTest::newRow("Esc") << "key Escape EditProgram" << 0 << false;
    QTest::newRow("Enter in the program name") << "key Return EditProgram" << 1 << true;
    QTest::newRow("Enter in the company") << "key Return EditCompany" << 1 << true;
    QTest::newRow("Enter in the OS box") << "key Return ComboBoxOS" << 1 << true;
    QTest::newRow("Enter in the version") << "key Return EditVersion" << 1 << true;
    QTest::newRow("OK method") << "BitBtnOKClick" << 1 << true;
    QTest::newRow("Bounce method") << "BitBtnBounceClick" << 2 << true;
    QTest::newRow("Cancel method") << "BitBtnCancelClick" << 0 << false;
}

void TestTForm3::outcome()
{
    QFETCH(QString, action);
    QFETCH(int, tag);
    QFETCH(bool, accepted);

    DialogFixture f;
    f.dialog.setProgram(QStringLiteral("Zip"));
    f.dialog.setSerial(QStringLiteral("123"));
    f.dialog.show();
    f.shared.Tag = -1; // whatever an earlier showing left

    const QStringList words = action.split(' ');
    if (words[0] == "click") {
        QTest::mouseClick(f.child<QPushButton>(qPrintable(words[1])), Qt::LeftButton);
    } else if (words[0] == "key") {
        auto* target = f.child<QWidget>(qPrintable(words[2]));
        target->setFocus();
        QTest::keyClick(target, words[1] == "Return" ? Qt::Key_Return : Qt::Key_Escape);
    } else if (action == "close") {
        QVERIFY(f.dialog.close());
    } else {
        QVERIFY(QMetaObject::invokeMethod(&f.dialog, qPrintable(action)));
    }

    QCOMPARE(f.shared.Tag, tag);
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(f.dialog.Tag, 0); // the showing window keeps nothing itself
    if (accepted) {
        QCOMPARE(f.handOver.EntryProgram, QByteArray("Zip"));
        QCOMPARE(f.handOver.EntrySerial, QByteArray("123\r\n"));
    } else {
        QCOMPARE(f.handOver.EntryProgram, QByteArray("before"));
        QCOMPARE(f.handOver.EntrySerial, QByteArray("before"));
    }
}

void TestTForm3::enterInTheSerialStartsANewLine()
{
    DialogFixture f;
    f.dialog.show();
    f.shared.Tag = -1;
    auto* memo = f.child<QPlainTextEdit>("MemoSerial");
    memo->setFocus();
    QTest::keyClicks(memo, "AB");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "CD");
    QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(memo, "EF");

    QVERIFY(f.dialog.isVisible());
    QCOMPARE(f.shared.Tag, -1);
    QCOMPARE(f.dialog.serial(), QStringLiteral("AB\nCD\nEF"));

    QTest::keyClicks(f.child<QLineEdit>("EditProgram"), "Zip");
    QTest::keyClick(f.child<QLineEdit>("EditProgram"), Qt::Key_Return);
    QCOMPARE(f.shared.Tag, 1);
    QCOMPARE(f.handOver.EntrySerial, QByteArray("AB\r\nCD\r\nEF\r\n"));
}

void TestTForm3::newWindowStartsWithCancelAndEmptyFields()
{
    FakePrompts prompts;
    EntryHandOver handOver;
    TForm3 shared;
    {
        TForm3 first(handOver, prompts, &shared);
        first.setProgram(QStringLiteral("Zip"));
        first.setOS(QStringLiteral("Windows 95"));
        first.BitBtnBounceClick();
        QCOMPARE(shared.Tag, 2);
    }
    // After a Bounce, a showing ended by nothing but closing the window is a Cancel,
    // also when the window was never pressed at all.
    TForm3 next(handOver, prompts, &shared);
    QCOMPARE(shared.Tag, 0);
    QCOMPARE(next.program(), QString());
    QCOMPARE(next.serial(), QString());
    QCOMPARE(next.company(), QString());
    QCOMPARE(next.os(), QString());
    QCOMPARE(next.version(), QString());
    QCOMPARE(prompts.execDialog(next), int(QDialog::Rejected));
    QCOMPARE(shared.Tag, 0);
    // The hand-over keeps the last values between showings.
    QCOMPARE(handOver.EntryProgram, QByteArray("Zip"));
}

void TestTForm3::sharedInstanceHandsNothingOver()
{
    TForm3 shared;
    shared.setProgram(QStringLiteral("Zip"));
    shared.Tag = -1;
    QVERIFY(!shared.ReadFormInfo());
    shared.BitBtnOKClick();
    QCOMPARE(shared.Tag, -1);
}

void TestTForm3::refusesTextAListCannotHold_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("focused");
    QTest::newRow("^ in the name") << "program"
                                   << "Zip^2"
                                   << "^"
                                   << "Program"
                                   << "EditProgram";
    QTest::newRow("~ in the second serial line") << "serial"
                                                 << "123\n45~6"
                                                 << "~"
                                                 << "Serial"
                                                 << "MemoSerial";
    QTest::newRow("~ in the company") << "company"
                                      << "A~B"
                                      << "~"
                                      << "Company"
                                      << "EditCompany";
    QTest::newRow("diaeresis in the OS")
        << "os" << QString::fromUtf8("Win\u00a8") << QString::fromUtf8("\u00a8") << "OS"
        << "ComboBoxOS";
    QTest::newRow("Greek omega in the version")
        << "version" << QString::fromUtf8("1.0\u03a9") << QString::fromUtf8("\u03a9") << "Version"
        << "EditVersion";
    QTest::newRow("character outside the basic plane in the serial")
        << "serial" << QString::fromUtf8("key \U0001F511") << QString::fromUtf8("\U0001F511")
        << "Serial"
        << "MemoSerial";
}

void TestTForm3::refusesTextAListCannotHold()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, character);
    QFETCH(QString, fieldName);
    QFETCH(QString, focused);

    DialogFixture f;
    const QStringList good{"Zip", "123", "Acme", "Windows 95", "1.0"};
    const QStringList fields{"program", "serial", "company", "os", "version"};
    QStringList typed = good;
    typed[fields.indexOf(field)] = text;
    f.dialog.setProgram(typed[0]);
    f.dialog.setSerial(typed[1]);
    f.dialog.setCompany(typed[2]);
    f.dialog.setOS(typed[3]);
    f.dialog.setVersion(typed[4]);
    f.dialog.show();
    f.shared.Tag = -1;
    f.child<QWidget>(fieldName == "Program" ? "EditVersion" : "EditProgram")->setFocus();

    QTest::mouseClick(f.child<QPushButton>("BitBtnOK"), Qt::LeftButton);
    f.dialog.BitBtnBounceClick();

    const QString message = QStringLiteral("The character \"%1\" cannot be stored in a list "
                                           "file. Please change the %2 field.")
                                .arg(character, fieldName);
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Error), QStringList(2, message));
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(f.shared.Tag, -1);
    QCOMPARE(f.handOver.EntryProgram, QByteArray("before"));
    QCOMPARE(f.handOver.EntrySerial, QByteArray("before"));
    QCOMPARE(f.dialog.focusWidget(), f.child<QWidget>(qPrintable(focused)));
    const QStringList kept{f.dialog.program(), f.dialog.serial(), f.dialog.company(), f.dialog.os(),
                           f.dialog.version()};
    QCOMPARE(kept, typed);

    // Once the field is changed, OK goes through.
    typed[fields.indexOf(field)] = good[fields.indexOf(field)];
    f.dialog.setProgram(typed[0]);
    f.dialog.setSerial(typed[1]);
    f.dialog.setCompany(typed[2]);
    f.dialog.setOS(typed[3]);
    f.dialog.setVersion(typed[4]);
    f.dialog.BitBtnOKClick();
    QCOMPARE(f.shared.Tag, 1);
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.handOver.EntryProgram, QByteArray("Zip"));
}

QTEST_MAIN(TestTForm3)
#include "tst_tform3.moc"
