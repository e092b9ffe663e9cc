// Writes the stored inputs of the journal fuzzers into the corpus folder given: its journal
// and sealed folders.
#include "FuzzChecks.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    FuzzChecks::writeJournalSeeds(corpus + QStringLiteral("/journal"));
    FuzzChecks::writeSealedJournalSeeds(corpus + QStringLiteral("/sealed"));
    return 0;
}
