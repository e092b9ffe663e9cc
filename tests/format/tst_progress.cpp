#include "format/Progress.h"

#include <QtTest>

// What a long job's receiver is told: the first step at once, then no more often than the
// pace allows, every tell, and a receiver's wish to stop kept to the end of the job.
class TestProgress : public QObject
{
    Q_OBJECT
private slots:
    void nobodyListening();
    void firstStepAtOnceThenPaced();
    void shareOfATotal_data();
    void shareOfATotal();
    void stopIsKept();
};

void TestProgress::nobodyListening()
{
    const Progress none;
    QVERIFY(!none);
    QVERIFY(none.step(5));
    QVERIFY(none.tell(100));
    const Progress fromEmpty{std::function<void(int)>()};
    QVERIFY(!fromEmpty);
}

void TestProgress::firstStepAtOnceThenPaced()
{
    QList<int> told;
    const Progress progress([&](int percent) { told << percent; });
    QVERIFY(progress);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(progress.step(7));
    QCOMPARE(told, QList<int>{7});
    constexpr int Steps = 200000;
    for (int i = 0; i < Steps; ++i)
        QVERIFY(progress.step(50));
    // At most one report for each 30 ms that passed, whatever the machine's speed.
    QVERIFY2(told.size() - 1 <= clock.elapsed() / 30 + 1, qPrintable(QString::number(told.size())));
    QVERIFY(told.size() < Steps);
    QVERIFY(progress.tell(100));
    QCOMPARE(told.last(), 100);
}

void TestProgress::shareOfATotal_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QList<int>>("told");
    QTest::newRow("a quarter") << qint64(1) << qint64(4) << QList<int>{25};
    QTest::newRow("all") << qint64(3) << qint64(3) << QList<int>{100};
    QTest::newRow("beyond a large total") << qint64(3) << qint64(1) << QList<int>{300};
    QTest::newRow("rounded down") << qint64(2) << qint64(3) << QList<int>{66};
    QTest::newRow("of nothing, nothing") << qint64(0) << qint64(0) << QList<int>{};
}

void TestProgress::shareOfATotal()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QList<int>, told);
    QList<int> stepped;
    QVERIFY(Progress([&](int percent) { stepped << percent; }).step(done, total));
    QCOMPARE(stepped, told);
    QList<int> tellings;
    QVERIFY(Progress([&](int percent) { tellings << percent; }).tell(done, total));
    QCOMPARE(tellings, told);
}

void TestProgress::stopIsKept()
{
    int asked = 0;
    const Progress progress([&](int) {
        ++asked;
        return false;
    });
    QVERIFY(!progress.step(1));
    QCOMPARE(asked, 1);
    // Whether or not the next step is due, the answer stands.
    QVERIFY(!progress.step(2));
    QVERIFY(!progress.tell(100));
    QVERIFY(asked >= 2);
}

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
