/*
 * Checks how a stored cell value is turned into text by a number format, given as a format code or
 * as a built-in id. The table-driven tests put one value through show() for each row and compare
 * the whole text, so rounding, grouping, exponents and dates are pinned down digit by digit. Dates
 * and times are expected in ISO form whatever order the code asks for. The last test has no table:
 * it feeds in codes of about a million characters and bounds the length of the result.
 */
#include "exchange/NumberFormat.h"

#include <QtTest>

// Number formats against what a spreadsheet shows for the same cell, worked out by hand.
class TestNumberFormat : public QObject
{
    Q_OBJECT
private slots:
    void showsAsTheSheet_data();
    void showsAsTheSheet();
    void builtinFormats_data();
    void builtinFormats();
    void craftedCodesStayShort();
};

void TestNumberFormat::showsAsTheSheet_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value"); // as the file stores it
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("shown");
    // The date system defaults to 1900, so just the 1904 row has to name it.
    const auto row = [](const char* name, const char* code, const char* value, const char* shown,
                        bool date1904 = false) {
        QTest::newRow(name) << QString::fromUtf8(code) << QString::fromUtf8(value) << date1904
                            << QString::fromUtf8(shown);
    };

    row("general integer", "General", "123", "123");
    row("general fraction", "General", "0.1", "0.1");
    row("general: trailing zero dropped", "General", "2.10", "2.1");
    row("general negative", "General", "-0.5", "-0.5");
    row("general huge", "General", "1E+300", "1E+300");
    // Together with the 1.5E-8 row this fixes where small numbers switch: that one is written out
    // in full, this one keeps its exponent.
    row("general tiny", "General", "1.5E-10", "1.5E-10");
    row("general small, no exponent", "General", "1.5E-8", "0.000000015");
    row("general: 15 digits, every one", "General", "123456789012345", "123456789012345");
    row("general: the sheet's 15 digits of 19, none invented", "General", "1.23456789012346E+18",
        "1234567890123460000");
    // Fifteen significant digits are kept: 123456789012345|6 rounds up to 123456789012346, and a
    // zero fills the last place.
    row("general: a 16th digit rounded as the sheet shows it", "General", "1234567890123456",
        "1234567890123460");
    row("general: 17 stored digits shown as 15", "General", "0.30000000000000004", "0.3");
    row("general: the shortest digits that read back", "General", "0.1000000000000000055511",
        "0.1");
    // With the next row this sets the upper limit: 1E+20 is still written out as 21 digits, 10^21
    // is not.
    row("general: exponent from 10^21", "General", "-1.5E+21", "-1.5E+21");
    row("general: no exponent below", "General", "1E+20", "100000000000000000000");
    row("general: zero without a sign", "General", "-0", "0");
    row("empty code is general", "", "42", "42");
    // The value is still taken as a number, so its leading zeros go.
    row("text format", "@", "0042", "42");
    row("no number: as it stands", "0.00", "n/a", "n/a");
    row("infinity: as it stands", "General", "inf", "inf");

    row("leading zeros", "00000", "123", "00123");
    row("two decimals", "0.00", "1.5", "1.50");
    row("optional decimals kept", "0.0#", "2.567", "2.57");
    row("optional decimals dropped", "0.0#", "2.5", "2.5");
    row("a half rounded away from zero", "0", "2.5", "3");
    row("a negative half too", "0", "-2.5", "-3");
    // As a double 1.005 lies slightly below the half, so rounding the binary value would give
    // 1.00. The decimal digits have to be rounded instead.
    row("a half of the shown decimals, not of the binary value", "0.00", "1.005", "1.01");
    // Grouping has to follow rounding: 999999.5 becomes 1000000, which needs a second comma.
    row("rounding carries into a new digit", "#,##0", "999999.5", "1,000,000");
    row("digits of a large number: the sheet's, none invented", "0", "1.23456789012346E+18",
        "1234567890123460000");
    row("below the last decimal: zero", "0.0", "0.04", "0.0");
    // 0.0005 is 0.05 per cent, which rounds to 0.1. Rounding to one decimal before the shift would
    // give 0.0%.
    row("per cent shifted, then rounded", "0.0%", "0.0005", "0.1%");
    row("grouping", "#,##0.00", "1234567.891", "1,234,567.89");
    row("grouping negative", "#,##0", "-1234567", "-1,234,567");
    row("per cent", "0.00%", "0.125", "12.50%");
    row("scientific", "0.00E+00", "12345", "1.23E+04");
    // 9.9999 rounds to 10.00, which must be brought back to 1.00 with the exponent raised from 4
    // to 5.
    row("scientific rounding carries into the exponent", "0.00E+00", "99999", "1.00E+05");
    row("scientific of a small number", "0.0E+00", "-0.00012", "-1.2E-04");
    row("scientific zero", "0.00E+00", "0", "0.00E+00");
    row("an exponent of the format's digits", "0.0E+0", "12345", "1.2E+4");
    row("an exponent without a plus", "0.00E-00", "12345", "1.23E04");
    // The exponent stays a multiple of three, so one to three digits stand before the point: 12345
    // is 12.345E+3, shown as 12.3E+3.
    row("engineering: exponents in threes", "##0.0E+0", "12345", "12.3E+3");
    row("engineering below one", "##0.0E+0", "0.00012", "120.0E-6");
    row("literal text and colour left out", "[Red]\"SN-\"000", "7", "007");
    // A negative number uses the first section too and gets a plain minus sign, not the brackets
    // of the second.
    row("second section not read", "0.0;(0.0)", "-3", "-3.0");

    row("date", "yyyy-mm-dd", "45352", "2024-03-01");
    row("date of another order, ISO all the same", "dd.mm.yyyy", "45352", "2024-03-01");
    row("time", "hh:mm:ss", "0.5625", "13:30:00");
    // 0.75 of a day is 18:00. Seconds are shown although the code has none.
    row("date and time", "yyyy-mm-dd hh:mm", "45352.75", "2024-03-01 18:00:00");
    row("a clock time wraps at a day", "h:mm", "1.5", "12:00:00");
    row("elapsed hours go past a day", "[h]:mm:ss", "1.5", "36:00:00");
    // 0.0625 of a day is 90 minutes, shown as hours, minutes and seconds even though the code
    // counts minutes.
    row("elapsed minutes", "[mm]:ss", "0.0625", "01:30:00");
    row("first day of 1900", "yyyy-mm-dd", "1", "1900-01-01");
    // Day 60 is the 29 February that 1900 did not have, so day numbers above it are one too high
    // and the two sides need different offsets.
    row("before the 29 February 1900 that never was", "yyyy-mm-dd", "59", "1900-02-28");
    row("after it", "yyyy-mm-dd", "61", "1900-03-01");
    row("1904 system", "yyyy-mm-dd", "0", "1904-01-01", true);
    // The time is less than a millisecond short of midnight. Rounding it to 24:00:00 must carry
    // into the date.
    row("seconds rounded into the next day", "yyyy-mm-dd hh:mm:ss", "45352.999999999",
        "2024-03-02 00:00:00");
    row("no date before the first day: a number", "yyyy-mm-dd", "-1", "-1");
}

void TestNumberFormat::showsAsTheSheet()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(bool, date1904);
    QFETCH(QString, shown);
    QCOMPARE(NumberFormat::ofCode(code).show(value, date1904), shown);
}

void TestNumberFormat::builtinFormats_data()
{
    // Built-in formats are known by number alone, with no code in the row; the row names spell out
    // what each stands for.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char* name, int id, const char* value, const char* shown) {
        QTest::newRow(name) << id << QString::fromUtf8(value) << QString::fromUtf8(shown);
    };
    row("0: General", 0, "2.50", "2.5");
    row("1: 0", 1, "2.5", "3");
    row("2: 0.00", 2, "2.5", "2.50");
    row("4: #,##0.00", 4, "1234.5", "1,234.50");
    row("9: 0%", 9, "0.25", "25%");
    row("11: 0.00E+00", 11, "0.000123", "1.23E-04");
    row("48: ##0.0E+0", 48, "1234567", "1.2E+6");
    row("14: a date", 14, "45352", "2024-03-01");
    row("20: a time", 20, "0.25", "06:00:00");
    row("22: date and time", 22, "45352.5", "2024-03-01 12:00:00");
    // An id that isn't known falls back to General and doesn't fail.
    row("unknown: General", 999, "7.0", "7");
}

void TestNumberFormat::builtinFormats()
{
    QFETCH(int, id);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    // The 1900 date system is used for all ids.
    QCOMPARE(NumberFormat::builtin(id).show(value, false), shown);
}

void TestNumberFormat::craftedCodesStayShort()
{
    // A format code no spreadsheet writes, as long as a crafted styles part allows: the
    // cells it formats stay as short as a real code makes them.
    for (const QString& code :
         {QString(1 << 20, u'0'), QStringLiteral("0.") + QString(1 << 20, u'0'),
          QStringLiteral("0E+") + QString(1 << 20, u'0'),
          QString(1 << 20, u'#') + QStringLiteral("0.0E+0")}) {
        // The four codes stretch a different part each: integer digits, decimals, exponent digits
        // and the optional digits before an engineering format.
        const QString shown = NumberFormat::ofCode(code).show(QStringLiteral("12345.678"), false);
        // The limit is 510 characters against codes of over a million. A failure prints just the
        // first 40, or the message itself would be huge.
        QVERIFY2(shown.size() <= 2 * 255, qPrintable(shown.left(40)));
        // Guards against meeting the limit by showing nothing or mere zeros: the leading 1 of
        // 12345.678 must survive.
        QVERIFY(shown.contains(u'1'));
    }
}

// No widgets are used, so a QCoreApplication will do.
QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
