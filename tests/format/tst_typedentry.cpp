/*
 * Checks how typed Unicode text becomes the stored bytes of an entry, and what is reported when a
 * text cannot be stored. Accepted rows are compared by name and by their fields joined with ~,
 * refused ones by the field, the index, the character and whether it is a separator.
 */
#include "format/TypedEntry.h"

#include <QtTest>

// What the window's Apply, the add dialog and numira-cli add store for typed fields, and
// which field a refusal names.
class TestTypedEntry : public QObject
{
    Q_OBJECT
private slots:
    void stored_data();
    void stored();
    void refused_data();
    void refused();
};

void TestTypedEntry::stored_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QStringList>("beyondFourth");
    QTest::addColumn<QByteArray>("fields"); // joined by "~"
    QTest::addColumn<bool>("asTyped");      // Apply's way: the last line ends as typed
    // CR LF counts as one break, and the Unicode line and paragraph separators count as breaks
    // too, so this is six lines. The last one was typed without an end and gets one.
    QTest::newRow("lines broken every way end in CR LF")
        << "a\r\nb\nc\rd\u2028e\u2029f" << QStringList()
        << QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n~co~os~v") << false;
    QTest::newRow("as typed: breaks become CR LF, the last line keeps its end")
        << "a\nb\rc" << QStringList() << QByteArray("a\r\nb\r\nc~co~os~v") << true;
    QTest::newRow("as typed: a final break stays one")
        << "a\nb\n" << QStringList() << QByteArray("a\r\nb\r\n~co~os~v") << true;
    QTest::newRow("as typed: an empty serial stays empty")
        << "" << QStringList() << QByteArray("~co~os~v") << true;
    // The lines are a, empty, b and empty: the final break ends the fourth line and does not open
    // a fifth.
    QTest::newRow("empty lines between and at the end count, a final break adds none")
        << "a\n\nb\n\n"
        << QStringList() << QByteArray("a\r\n\r\nb\r\n\r\n~co~os~v") << false;
    QTest::newRow("a lone line break is one empty line")
        << "\n"
        << QStringList() << QByteArray("\r\n~co~os~v") << false;
    // An empty field at the end is kept, which the closing ~ shows.
    QTest::newRow("fields after the version are kept apart")
        << "s" << QStringList{"x", ""} << QByteArray("s\r\n~co~os~v~x~") << false;
}

void TestTypedEntry::stored()
{
    QFETCH(QString, serial);
    QFETCH(QStringList, beyondFourth);
    QFETCH(QByteArray, fields);
    QFETCH(bool, asTyped);
    TypedEntry typed{"Caf\u00E9", serial, "co", "os", "v", beyondFourth};
    // Otherwise the default stays, which ends the last line with CR LF even if none was typed.
    if (asTyped)
        typed.serialEnd = TypedEntry::SerialEnd::AsTyped;
    const auto entry = typed.encode();
    QVERIFY(entry);
    // The accented letter takes a single byte in the stored name.
    QCOMPARE(entry->name, QByteArray("Caf\xE9"));
    QCOMPARE(entry->record.joined(), fields);
}

void TestTypedEntry::refused_data()
{
    QTest::addColumn<int>("field"); // the typed field that holds the text
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refusedField");
    QTest::addColumn<int>("beyondFourthIndex");
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("separator");
    using R = TypedEntry::Refusal;
    QTest::newRow("name separator in the name")
        << int(R::Program) << "a^b" << int(R::Program) << 0 << "^" << true;
    // U+00A8 is stored as the byte A8, the list's end byte, so it is refused as a separator. The
    // characters in the rows marked false are refused because the code page has no byte for them.
    QTest::newRow("end byte on a later serial line")
        << int(R::Serial) << "ok\nx\u00A8" << int(R::Serial) << 0 << "\u00A8" << true;
    QTest::newRow("outside the code page in the OS")
        << int(R::OS) << "Linux \u65E5" << int(R::OS) << 0 << "\u65E5" << false;
    QTest::newRow("field separator in the version")
        << int(R::Version) << "1~2" << int(R::Version) << 0 << "~" << true;
    // The text goes into the second of two extra fields, so the index is 1; the other rows expect
    // 0.
    QTest::newRow("the second field after the version")
        << int(R::BeyondFourth) << "\u0394" << int(R::BeyondFourth) << 1 << "\u0394" << false;
}

void TestTypedEntry::refused()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(int, refusedField);
    QFETCH(int, beyondFourthIndex);
    QFETCH(QString, character);
    QFETCH(bool, separator);
    // These texts can all be stored, so the one put in below is the only cause for a refusal.
    TypedEntry typed{"p", "s", "c", "o", "v", {"fine", "fine"}};
    // The rows use the refusal's field numbers as an index here, so this order must match their
    // values. The last place is the second extra field, not the first.
    QString* const texts[] = {&typed.program, &typed.serial,  &typed.company,
                              &typed.os,      &typed.version, &typed.beyondFourth[1]};
    *texts[field] = text;
    TypedEntry::Refusal refusal;
    QVERIFY(!typed.encode(&refusal));
    QCOMPARE(int(refusal.field), refusedField);
    QCOMPARE(refusal.beyondFourthIndex, qsizetype(beyondFourthIndex));
    QCOMPARE(refusal.character, character);
    QCOMPARE(refusal.separator, separator);
}

QTEST_GUILESS_MAIN(TestTypedEntry)
#include "tst_typedentry.moc"
