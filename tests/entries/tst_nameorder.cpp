/*
 * Checks the sign of NameOrder::compare for pairs of names: a-z count as A-Z, other bytes go by
 * their unsigned value, and a name comes before a longer one that it starts.
 */
#include "entries/NameOrder.h"

#include <QtTest>

class TestNameOrder : public QObject
{
    Q_OBJECT
private slots:
    void compare_data();
    void compare();
};

void TestNameOrder::compare_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("abc = ABC") << QByteArray("abc") << QByteArray("ABC") << 0;
    QTest::newRow("abc < abcd") << QByteArray("abc") << QByteArray("abcd") << -1;
    // The underscore, 0x5F, lies between Z (0x5A) and a (0x61). Folding to small letters instead
    // of capitals would turn this order round.
    QTest::newRow("Z1 < _a: underscore follows the letters")
        << QByteArray("Z1") << QByteArray("_a") << -1;
    QTest::newRow("zeta < name starting above 0x7F")
        << QByteArray("zeta") << QByteArray("\xC9tude") << -1;
    QTest::newRow("accented capital before its small letter, by bytes")
        << QByteArray("\xC9") << QByteArray("\xE9") << -1;
    QTest::newRow("accented small letter not folded")
        << QByteArray("\xE9t\xE9") << QByteArray("\xC9T\xC9") << 1;
    QTest::newRow("empty before anything") << QByteArray() << QByteArray("a") << -1;
    QTest::newRow("bytes compare unsigned") << QByteArray("\x01") << QByteArray("\xFF") << -1;
}

void TestNameOrder::compare()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, sign);
    const auto sgn = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(sgn(NameOrder::compare(a, b)), sign);
    // Swapping the arguments must swap the sign, as a sort relies on it.
    QCOMPARE(sgn(NameOrder::compare(b, a)), -sign);
}

QTEST_GUILESS_MAIN(TestNameOrder)
#include "tst_nameorder.moc"
