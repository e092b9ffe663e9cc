/*
 * Runs in one of three modes chosen by the command line: it writes a generated list, measures
 * figures over a list, or acts as the second process that shows a list's first rows. Generating
 * returns before any QApplication exists; the other two modes share the platform choice and
 * message filter made ahead of it. The exit code is 2 for wrong usage, 1 for a list that cannot be
 * written, and otherwise 0 or whatever Benchmark returns.
 */
#include "Benchmark.h"
#include "ListGenerator.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform notes what it cannot do; for a benchmark that is no news.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && (message.contains(QLatin1String("propagateSizeHints")) ||
                                 message.contains(QLatin1String("XDG_RUNTIME_DIR"))))
        return;
    defaultHandler(type, context, message);
}

int usage()
{
    std::fputs("usage: numira-bench [--runs N] [--only FIGURE,...] LIST\n"
               "       numira-bench --generate N OUT\n"
               "FIGURE: a figure's name without _ms, e.g. --only open,save,save_backup\n",
               stderr);
    return 2;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
        long long count = 0;
        try {
            // std::stoll throws when the text does not start with a number or the number does not
            // fit; both end in the usage text.
            count = std::stoll(argv[2]);
        } catch (const std::exception&) {
            return usage();
        }
        if (count < 0)
            return usage();
        QString error;
        if (!ListGenerator().write(QString::fromLocal8Bit(argv[3]), count, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", argv[3], qPrintable(error));
            return 1;
        }
        return 0;
    }

    int runs = 5;
    QStringList only;
    // Index of the first argument not yet taken. Each option takes two, so "--runs 3 LIST" moves
    // it from 1 to 3, and argc 4 then equals first + 1: exactly LIST is left.
    int first = 1;
    try {
        for (;;) {
            if (first + 1 < argc && std::strcmp(argv[first], "--runs") == 0)
                runs = std::stoi(argv[first + 1]);
            else if (first + 1 < argc && std::strcmp(argv[first], "--only") == 0)
                only = QString::fromLocal8Bit(argv[first + 1]).split(QLatin1Char(','));
            else
                break;
            first += 2;
        }
    } catch (const std::exception&) {
        return usage();
    }
    // The bench's second process for first_rows: --first-rows PROGRAM-FOLDER LIST.
    const bool firstRows = argc == 4 && std::strcmp(argv[1], "--first-rows") == 0;
    // --first-rows is no option of the loop above, so `first` is still 1 there and the count test
    // would refuse its four arguments.
    if (!firstRows && (argc != first + 1 || runs < 1))
        return usage();

    // The window is driven, never shown on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The call returns the handler it replaces, to which quietHandler passes on the messages it
    // does not drop.
    defaultHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("numira-bench"));
    if (firstRows)
        return Benchmark::showFirstRows(QString::fromLocal8Bit(argv[2]),
                                        QString::fromLocal8Bit(argv[3]));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Benchmark(QString::fromLocal8Bit(argv[first]), runs, only).run(out, err);
}
