/*
 * Checks copying an entry's serial to the clipboard from a running main window, by button, by key
 * and by direct call. A test starts a window on a small list, clicks a row, copies, then compares
 * the clipboard, the status line or the timer that clears the clipboard later. The clipboard is
 * shared by the whole process and outlasts each window, so a known text is put there before each
 * run.
 */
#include "app/SerialClipboard.h"
#include "settings/StoredSettings.h"
#include "support/WindowFixture.h"

#include <QClipboard>
#include <QMimeData>
#include <QPushButton>

class TestCopySerial : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void copiedAsASecret_data();
    void copiedAsASecret();
    void clearedAfterTheDelayIfStillThere_data();
    void clearedAfterTheDelayIfStillThere();
    void delayFromTheSettings_data();
    void delayFromTheSettings();
    void nothingToCopyWithoutAnEntry();
};

// A ^ starts an entry and a ~ starts a field. The serial is the first field after the name, K-1
// for "one", and "bare" has no field at all. The \r\n in "two" is expected to come out of the copy
// as a plain \n.
const QByteArray List("NRQ^one~K-1~c~o~v^two~line 1\r\nline 2~c^bare\xA8");

static QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

static SerialClipboard& serialClipboard(WindowFixture& f)
{
    // The object is looked up below the form, so the window must be started first. QVERIFY cannot
    // be used here because it returns without a value, and a reference cannot stand for "not
    // found".
    auto* s = f.form->findChild<SerialClipboard*>();
    if (!s)
        qFatal("no serial clipboard");
    return *s;
}

void TestCopySerial::init()
{
    // This runs before each data row, so an untouched clipboard can be told from a K-1 left by the
    // row before.
    clipboard()->setText(QStringLiteral("before"));
}

void TestCopySerial::copiedAsASecret_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("byKey"); // Ctrl+Shift+C, else the button
    QTest::addColumn<QString>("copied");
    QTest::newRow("button") << "one" << false << "K-1";
    QTest::newRow("Ctrl+Shift+C") << "one" << true << "K-1";
    QTest::newRow("serial of two lines") << "two" << true << "line 1\nline 2";
}

void TestCopySerial::copiedAsASecret()
{
    QFETCH(QString, entry);
    QFETCH(bool, byKey);
    QFETCH(QString, copied);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    f.click(f.rowOf(entry));
    auto* button = f.child<QPushButton>("CopySerial");
    QVERIFY(button->isEnabled());
    // The button tells the key that does the same.
    QVERIFY(!button->text().isEmpty());
    const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    QVERIFY2(button->toolTip().contains(key.toString(QKeySequence::NativeText)),
             qPrintable(button->toolTip()));
    if (byKey) {
        w.show();
        // Qt acts on a shortcut only in an active window, so the key must wait for this. The
        // button click needs no shown window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keySequence(f.list(), key);
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    const QMimeData* data = clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), copied);
    QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    // Without a setting, the clipboard is cleared after the default delay, and the status
    // line says when.
    QCOMPARE(w.statusText(), QStringLiteral("Serial copied. The clipboard is cleared in %1 "
                                            "second(s).")
                                 .arg(StoredSettings::DefaultClearClipboardSeconds));
    // The showing's line break after the serial is not part of it; the panel is unchanged.
    QVERIFY(!f.child<QPushButton>("BitBtnApply")->isEnabled());
}

void TestCopySerial::clearedAfterTheDelayIfStillThere_data()
{
    QTest::addColumn<QString>("copiedMeanwhile"); // empty: nothing
    QTest::addColumn<QString>("left");
    QTest::newRow("still the serial") << ""
                                      << "";
    QTest::newRow("something else copied since") << "other text"
                                                 << "other text";
    // setText() replaces the whole content, mark included. K-1 must therefore stay, though its
    // text equals the serial: comparing the text alone would clear it.
    QTest::newRow("the same text copied without the mark") << "K-1"
                                                           << "K-1";
}

void TestCopySerial::clearedAfterTheDelayIfStillThere()
{
    QFETCH(QString, copiedMeanwhile);
    QFETCH(QString, left);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    f.click(f.rowOf("one"));
    w.copySerial();
    QCOMPARE(clipboard()->text(), QStringLiteral("K-1"));
    if (!copiedMeanwhile.isEmpty())
        clipboard()->setText(copiedMeanwhile);
    QTimer& timer = serialClipboard(f).clearTimer();
    QVERIFY(timer.isActive());
    QVERIFY(timer.isSingleShot());
    QCOMPARE(timer.interval(), StoredSettings::DefaultClearClipboardSeconds * 1000);
    // Emits the timer's signal at once, so the test need not wait out the delay.
    QMetaObject::invokeMethod(&timer, "timeout");
    QCOMPARE(clipboard()->text(), left);
}

void TestCopySerial::delayFromTheSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("interval"); // 0: no timer
    QTest::addColumn<QString>("status");
    QTest::newRow("five seconds") << QByteArray("ClearClipboardSeconds=5\n") << 5000
                                  << "Serial copied. The clipboard is cleared in 5 second(s).";
    QTest::newRow("never") << QByteArray("ClearClipboardSeconds=0\n") << 0 << "Serial copied.";
}

void TestCopySerial::delayFromTheSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, interval);
    QFETCH(QString, status);
    WindowFixture f;
    // The row's line lands in the [Main] section because it follows that header. It is written
    // before start(), so the window finds it: 5 gives an interval of 5000 ms.
    f.dir.write("prog/Numira.ini", "[Main]\nReggedFileTypes=1\n" + ini);
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    f.click(f.rowOf("one"));
    w.copySerial();
    QCOMPARE(clipboard()->text(), QStringLiteral("K-1"));
    QCOMPARE(w.statusText(), status);
    // The timer is reached through a child of the form, so this reference must not be used after
    // the form is reset below.
    QTimer& timer = serialClipboard(f).clearTimer();
    QCOMPARE(timer.isActive(), interval > 0);
    if (interval > 0)
        QCOMPARE(timer.interval(), interval);
    // A serial still there goes with the window, unless it is kept for good.
    f.form.reset();
    QCOMPARE(clipboard()->text(), interval > 0 ? QString() : QStringLiteral("K-1"));
}

void TestCopySerial::nothingToCopyWithoutAnEntry()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    auto* button = f.child<QPushButton>("CopySerial");
    QVERIFY(!button->isEnabled());
    // A direct call bypasses the disabled button, so copySerial() itself has to cope with no entry
    // being selected.
    w.copySerial();
    QCOMPARE(clipboard()->text(), QStringLiteral("before"));
    // An entry without fields has no serial to copy.
    f.click(f.rowOf("bare"));
    w.copySerial();
    QCOMPARE(clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(w.statusText(), QStringLiteral("The entry has no serial to copy."));
    // The About panel shows no entry either.
    w.ShowAbout();
    QVERIFY(!button->isEnabled());
    w.copySerial();
    QCOMPARE(clipboard()->text(), QStringLiteral("before"));
}

QTEST_MAIN(TestCopySerial)
#include "tst_copyserial.moc"
