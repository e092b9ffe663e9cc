/*
 * Opens the process's standard streams as unbuffered Qt devices, then runs the command line on
 * them and returns its status as exit code.
 */
#include "cli/NumiraCli.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return NumiraCli::Failed;
    return NumiraCli::run(QCoreApplication::arguments(), out, err);
}
