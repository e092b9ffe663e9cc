/*
 * Opens the sample list named by NUMIRA_SAMPLE_LIST through entriesInFile, decodes what comes back
 * and compares it with the text written out here. A single list comparison covers the number of
 * entries, their order and their content.
 */
#include "format/Cp1252.h"
#include "storage/StoredEntries.h"
#include "support/TempDir.h"

#include <QtTest>

// The sample list shipped with the documentation: it must open as the program opens any
// list, with every entry, line break, accented letter and extra field as written.
class TestSampleList : public QObject
{
    Q_OBJECT
private slots:
    void opensWithEveryEntryAndField();
};

void TestSampleList::opensWithEveryEntryAndField()
{
    const QStringList expected = {
        "Astrolabe Star Charts~ASTR-4471-QX09-PLM2~Nordlicht Software~Windows XP~3.2",
        u"B\u00FCcherwurm Library~BW-2210-7781\r\nLicensed to: J\u00F6rg M\u00FCller~"
        u"B\u00FCcherwurm Verlag~Windows 2000~1.0.4"_qs,
        u"Caf\u00E9 Ledger~CL9-PQRS-0042~\u00C9ditions Lumi\u00E8re~Windows 98~2.1"_qs,
        u"Crossword Forge~Name: Ana Pe\u00F1a\r\nKey: CF-88X1-0PQ7\r\nIssued 2003-04-11~"
        u"Pe\u00F1a Puzzles S.L.~Windows ME~5"_qs,
        u"Fjord Backup~FB-0193-\u00D8DG~\u00D8deg\u00E5rd Data AS~Windows XP~7.0.2"_qs,
        u"Glacier Mail Sorter~GMS-0000-1111-2222-3333~Krak\u00F3w Byte~Windows Vista~12"_qs,
        u"Pixel Mosaic~PM-5550-1212~Mosa\u00EFque Studio~Windows 7~4.4~Bought 2004-02-29~"
        u"Price 19,95 \u20AC"_qs,
        u"Sauna Timer\u2122~ST-ONE-USER~H\u00E4yrynen Oy~Windows XP~"_qs,
        "Tide Tables Pro~TTP-2025-0707-AB12\r\nSite licence: 3 seats~Mar\u00E9 Alta "
        "Lda~Windows 10~9.1",
        u"zebra notes~zn-lower-case-key~\u00D1and\u00FA Works~Windows 11~0.9 beta"_qs,
        u"\u0152uvre Composer~OC-3141-5926~Atelier \u0160imek~Windows 2000~2.0"_qs,
        u"Quill & Scroll~QS-00-11-22\r\nQS-33-44-55~Sm\u00F8rrebr\u00F8d Software ApS~"
        u"Windows 8.1~6.3"_qs,
    };

    TempDir dir;
    // toLatin1 turns each character back into a byte, which works up to U+00FF; Cp1252 then gives
    // that byte its meaning, such as the euro sign U+20AC for 0x80.
    QStringList opened;
    for (const QString& entry : entriesInFile(QStringLiteral(NUMIRA_SAMPLE_LIST), dir.file("prog")))
        opened << Cp1252::decode(entry.toLatin1());
    QCOMPARE(opened, expected);
}

QTEST_MAIN(TestSampleList)
#include "tst_samplelist.moc"
