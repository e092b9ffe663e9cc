// Writes the stored inputs of the journal fuzzer into the folder given.
#include "FuzzChecks.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    FuzzChecks::writeJournalSeeds(QString::fromLocal8Bit(argv[1]));
    return 0;
}
