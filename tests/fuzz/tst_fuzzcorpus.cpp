#include "FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Replays every stored fuzz input through the check its fuzzer runs, in the plain build (and
// under the sanitizers in theirs).
class TestFuzzCorpus : public QObject
{
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

using Check = QString (*)(QByteArrayView);
Q_DECLARE_METATYPE(Check)

void TestFuzzCorpus::replay_data()
{
    QTest::addColumn<Check>("check");
    QTest::addColumn<QString>("input");
    // Every target the build makes a fuzzer of.
    const std::pair<const char*, Check> targets[] = {
#include "FuzzTargets.inc"
    };
    for (const auto& [name, check] : targets) {
        const QDir folder(QStringLiteral(NUMIRA_FUZZ_CORPUS "/") + QLatin1String(name));
        const QStringList inputs = folder.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!inputs.isEmpty(), name);
        for (const QString& input : inputs)
            QTest::addRow("%s/%s", name, qPrintable(input)) << check << folder.filePath(input);
    }
}

void TestFuzzCorpus::replay()
{
    QFETCH(Check, check);
    QFETCH(QString, input);
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString failure = check(file.readAll());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
