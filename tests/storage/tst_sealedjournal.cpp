/*
 * Writes a small sealed journal, then reads it back as a file, with the right key, with a wrong
 * one and after damage. The tests that read a journal go through writeJournal, which returns what
 * went in, so every check compares the file with that copy. Reading takes two steps: read gives
 * what the file shows without a key, and unseal then works on those same contents. The last test
 * leaves journals aside and follows the key itself through locking and opening with a passphrase.
 */
#include "format/LockedFile.h"
#include "format/SealingKey.h"
#include "storage/ChangeJournal.h"
#include "storage/ChangeRecord.h"
#include "support/GnupgHome.h"
#include "support/TempDir.h"

#include <QtTest>

#include <zlib.h>

// A locked list's journal holds none of its text in clear, reads back whole with its key,
// and loses to damage only the records the damage touches.
class TestSealedJournal : public QObject
{
    Q_OBJECT
private slots:
    void recordsReadBackOnlyWithTheirKey();
    void damageCostsOnlyTheRecordsItTouches_data();
    void damageCostsOnlyTheRecordsItTouches();
    void keyIsLockedAsTheListIs();

private:
    // One instance serves all tests of the run, since QtTest calls every slot on the same object.
    GnupgHome gnupg_;
};

namespace {
using Kind = ChangeJournal::Kind;

// Each of these has to occur in what writeJournal writes; a text that is never written would pass
// the search for clear text without proving anything.
const QList<QByteArray> Secrets{"SERIAL-SECRET-1", "Secretco", "Hidden Program",
                                "APPENDED-SERIAL-2"};

// The two vectors run in parallel: extras[i] belongs to records[i] and is empty for every kind but
// Append.
struct Written
{
    std::vector<ChangeRecord> records;
    std::vector<QByteArray> extras;
};

// A sealed journal of a few changes whose texts are the secrets; what was written.
Written writeJournal(const QString& path, const SealingKey& key)
{
    ChangeJournal::Header header;
    header.listPath = QStringLiteral("/lists/keys.nrq.gpg");
    header.baseSize = 40;
    header.baseLastByte = char(0xA8);
    header.keyMessage = "a locked key";
    header.baseFile = header.listPath;
    header.baseHash = QByteArray(32, 'h');
    Written w;
    w.records.push_back(ChangeRecord::of(ChangeRecord::Overlay{
        1, EntryRecord::fromFields({"SERIAL-SECRET-1", "Secretco", "Linux", "1"})}));
    w.records.push_back(ChangeRecord::of(ChangeRecord::Rename{0, "Hidden Program"}));
    w.records.push_back(ChangeRecord::of(ChangeRecord::Append{39, 70, false, false, 7}));
    w.records.push_back(ChangeRecord::of(ChangeRecord::Saved{header.listPath}));
    w.records.push_back(ChangeRecord::of(ChangeRecord::RemoveRows{{0, 2}}));
    w.records.push_back(ChangeRecord::of(ChangeRecord::Sort{false}));
    // Only the append carries bytes beside its payload, so the last secret tests that these are
    // sealed as well.
    for (const ChangeRecord& r : w.records)
        w.extras.push_back(r.kind == Kind::Append ? QByteArray("^Added~APPENDED-SERIAL-2~~~\xA8")
                                                  : QByteArray());
    ChangeJournal journal;
    journal.start(path, header, &key);
    for (std::size_t i = 0; i < w.records.size(); ++i)
        journal.add(w.records[i].kind, w.records[i].payload, w.extras[i]);
    // Failure is asked for once, after closing, so that it covers start, every add and close.
    // qFatal stands in for QVERIFY, which returns without a value and so cannot be used in a
    // function that returns one.
    journal.close();
    if (journal.failed())
        qFatal("journal: %s", qPrintable(journal.error()));
    return w;
}

// Where each record of the journal begins: at its mark, after the two headers.
QList<qsizetype> recordStarts(const QByteArray& bytes)
{
    QList<qsizetype> starts;
    const QByteArray mark("\xC5\x9E\x4E\x72");
    for (qsizetype at = bytes.indexOf(mark); at >= 0; at = bytes.indexOf(mark, at + 1))
        starts << at;
    // The headers begin with the same mark, so the first two hits are dropped. Sealed bytes could
    // contain the mark by chance; the caller therefore compares the number of starts with the
    // number of records.
    return starts.mid(2);
}
} // namespace

void TestSealedJournal::recordsReadBackOnlyWithTheirKey()
{
    TempDir dir;
    const QString path = dir.file("keys.nrq.gpg.sealed");
    const SealingKey key = SealingKey::random();
    const Written w = writeJournal(path, key);

    const QByteArray bytes = TempDir::read(path);
    // The list's path and the key message are not among the secrets: both are expected to be
    // readable without the key.
    for (const QByteArray& secret : Secrets)
        QVERIFY2(!bytes.contains(secret), secret.constData());

    ChangeJournal::Contents contents = ChangeJournal::read(path);
    QVERIFY(contents.readable && contents.sealed && !contents.damaged);
    QCOMPARE(contents.header.listPath, QStringLiteral("/lists/keys.nrq.gpg"));
    QCOMPARE(contents.header.keyMessage, QByteArray("a locked key"));
    // Without the key the journal is summed up all the same: its changes and its save.
    const ChangeJournal::Summary summary = ChangeJournal::summarize(path);
    QVERIFY(summary.sealed);
    // Two records follow the save, RemoveRows and Sort, yet one change is expected, so this is not
    // a plain count of the records after it.
    QCOMPARE(summary.unsavedChanges, 1);
    QCOMPARE(summary.listPath, QStringLiteral("/lists/keys.nrq.gpg"));

    // The wrong key is tried on a copy, so that the right key below starts from contents no failed
    // attempt has touched.
    ChangeJournal::Contents other = contents;
    QVERIFY(!ChangeJournal::unseal(other, SealingKey::random()));

    QVERIFY(ChangeJournal::unseal(contents, key));
    QVERIFY(!contents.damaged);
    // The base's size, hash and file are compared only now, after unsealing, unlike the path and
    // key message above.
    QCOMPARE(contents.header.baseSize, 40);
    QCOMPARE(contents.header.baseHash, QByteArray(32, 'h'));
    QCOMPARE(contents.header.baseFile, QStringLiteral("/lists/keys.nrq.gpg"));
    QCOMPARE(contents.records.size(), w.records.size());
    for (std::size_t i = 0; i < w.records.size(); ++i) {
        QCOMPARE(contents.records[i].kind, w.records[i].kind);
        QCOMPARE(contents.records[i].payload, w.records[i].payload);
        QCOMPARE(contents.records[i].extra, w.extras[i]);
    }
}

void TestSealedJournal::damageCostsOnlyTheRecordsItTouches_data()
{
    // Damage the checksum sees, and a change the checksum was made to fit, which only the
    // seal can tell.
    QTest::addColumn<int>("record");
    QTest::addColumn<bool>("checksumFits");
    // Six is the number of records writeJournal makes, and r is used as an index into them. A
    // record added there needs this bound raised, or it is never damaged; a larger bound would
    // index past the end.
    for (int r = 0; r < 6; ++r) {
        QTest::addRow("record %d flipped", r) << r << false;
        QTest::addRow("record %d altered, checksum fitted", r) << r << true;
    }
}

void TestSealedJournal::damageCostsOnlyTheRecordsItTouches()
{
    QFETCH(int, record);
    QFETCH(bool, checksumFits);
    TempDir dir;
    const QString path = dir.file("keys.nrq.gpg.sealed");
    const SealingKey key = SealingKey::random();
    const Written w = writeJournal(path, key);
    QByteArray bytes = TempDir::read(path);
    const QList<qsizetype> starts = recordStarts(bytes);
    QCOMPARE(starts.size(), qsizetype(w.records.size()));
    // A record reaches to the next one's mark, and the last to the end of the file.
    const qsizetype end = record + 1 < starts.size() ? starts[record + 1] : bytes.size();
    // A byte of the payload, past mark, length, kind and time.
    const qsizetype at = starts[record] + 4 + 4 + 9 + 2;
    // The last four bytes of a record are its checksum. The damaged byte lies 19 bytes in, so a
    // record needs at least 24 bytes for it to fall before the checksum.
    QVERIFY(at < end - 4);
    bytes[at] = char(bytes[at] ^ 0x10);
    if (checksumFits) {
        // The checksum covers everything from the length field up to the checksum itself, but not
        // the four bytes of the mark.
        const qsizetype from = starts[record] + 4;
        const qsizetype length = end - 4 - from;
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + from), uInt(length)));
        // Highest byte first: 0x12345678 is stored as 12 34 56 78.
        for (int b = 0; b < 4; ++b)
            bytes[end - 4 + b] = char(crc >> (24 - 8 * b));
    }
    dir.write("keys.nrq.gpg.sealed", bytes);

    ChangeJournal::Contents contents = ChangeJournal::read(path);
    QVERIFY(contents.readable);
    // Unsealing succeeds in every row: a lost record shows in the damaged flag and the loss
    // counts, not as a refused key.
    QVERIFY(ChangeJournal::unseal(contents, key));
    // A save's record is clear: fitted to its checksum, its altered path is what it says.
    const bool clear = w.records[std::size_t(record)].kind == Kind::Saved;
    if (clear && checksumFits) {
        QCOMPARE(contents.records.size(), w.records.size());
        return;
    }
    QVERIFY(contents.damaged);
    QCOMPARE(contents.records.size(), w.records.size() - 1);
    // The loss may be noted at the end or on a surviving record; only the total is checked.
    int lost = contents.lostAtEnd;
    // k counts the surviving records and falls one behind i after the damaged one. With record 2
    // damaged, written record 3 is compared with read record 2.
    for (std::size_t i = 0, k = 0; i < w.records.size(); ++i) {
        if (int(i) == record)
            continue;
        QCOMPARE(contents.records[k].payload, w.records[i].payload);
        QCOMPARE(contents.records[k].extra, w.extras[i]);
        lost += contents.records[k].lostBefore;
        ++k;
    }
    QCOMPARE(lost, 1);
}

void TestSealedJournal::keyIsLockedAsTheListIs()
{
    const SealingKey key = SealingKey::random();
    QueuedPassphrases ask;
    ask.answers << "list pass";
    const QByteArray message =
        LockedFile::lockSecret("keys.nrq.gpg", key.secret(), Lock{true, {}}, ask);
    QVERIFY(LockedFile::looksLocked(message));
    QVERIFY(!message.contains(QByteArray(key.secret().data(), int(key.secret().size()))));

    // Three wrong passphrases open nothing; the right one gives the key back.
    ask.answers << "a"
                << "b"
                << "c";
    try {
        LockedFile::openSecret("keys.nrq.gpg", message, ask);
        QFAIL("opened with wrong passphrases");
    } catch (const LockError& e) {
        QCOMPARE(e.why(), LockError::Reason::WrongPassphrase);
        QVERIFY(e.file() == "keys.nrq.gpg");
    }
    // One question came from locking and three from opening, so asked[1] is the first try at
    // opening and asked[2] and asked[3] are the repeats.
    QCOMPARE(ask.asked.size(), 4);
    QVERIFY(ask.asked[2].retry && ask.asked[3].retry);

    // One question serves the key and what is opened with it after.
    ask.answers << "list pass";
    HeldPassphrase held(ask);
    Lock how;
    const SecretText opened = LockedFile::openSecret("keys.nrq.gpg", message, held, &how);
    QVERIFY(how.passphrase);
    QCOMPARE(opened.view(), key.secret().view());
    // This request has to be answered from what held already has: the count below stays at five,
    // the four questions before plus the one for openSecret.
    QVERIFY(held.passphrase("keys.nrq.gpg", PassphraseSource::Purpose::Open, false).view() ==
            QByteArrayView("list pass"));
    QCOMPARE(ask.asked.size(), 5);
}

QTEST_GUILESS_MAIN(TestSealedJournal)
#include "tst_sealedjournal.moc"
