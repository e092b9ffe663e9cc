#include "Benchmark.h"
#include "ListGenerator.h"

#include <QApplication>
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
    std::fputs("usage: numira-bench [--runs N] LIST\n"
               "       numira-bench --generate N OUT\n",
               stderr);
    return 2;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
        long long count = 0;
        try {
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
    int first = 1;
    if (argc == 4 && std::strcmp(argv[1], "--runs") == 0) {
        try {
            runs = std::stoi(argv[2]);
        } catch (const std::exception&) {
            return usage();
        }
        first = 3;
    }
    if (argc != first + 1 || runs < 1)
        return usage();

    // The window is driven, never shown on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("numira-bench"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Benchmark(QString::fromLocal8Bit(argv[first]), runs).run(out, err);
}
