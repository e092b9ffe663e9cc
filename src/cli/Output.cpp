#include "cli/Output.h"

#include "entries/NameSorter.h"
#include "exchange/Utf8Text.h"
#include "format/FileError.h"
#include "format/WriteAll.h"

namespace NumiraCli {
namespace {
constexpr qsizetype BlockBytes = 1 << 20;
constexpr std::size_t PrefetchRows = 16;
} // namespace

const QString StandardOutput = QStringLiteral("standard output");

Printer::~Printer()
{
    try {
        flush();
    } catch (const FileError&) {
        // Reported by the flush that the command itself makes at its end.
    }
}

Printer& Printer::operator<<(QByteArrayView bytes)
{
    block_.append(bytes);
    if (block_.size() >= BlockBytes)
        flush();
    return *this;
}

void Printer::listText(QByteArrayView text)
{
    Utf8Text::appendFromList(text, block_);
}

void Printer::flush()
{
    if (!writeAll(device_, block_)) {
        block_.clear();
        throw FileError(StandardOutput,
                        QStringLiteral("Cannot write (%1)").arg(writeFailureReason(device_)));
    }
    block_.resize(0);
}

qint64 PrinterDevice::writeData(const char* data, qint64 length)
{
    printer_ << QByteArrayView(data, length);
    return length;
}

QString counted(qint64 count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

void printNames(Printer& out, const LargeBlocks::Vector<QByteArrayView>& names)
{
    const LargeBlocks::Vector<std::uint32_t> order = NameSorter(names).positions(true);
    for (std::size_t row = 0; row < order.size(); ++row) {
        // In name order the names lie all over the list's bytes: a view and then its bytes
        // are asked for ahead, so that their reads from memory overlap instead of each
        // waiting for the last (without, 0.3 s of 1,000,000 names went in those waits).
        if (row + 2 * PrefetchRows < order.size())
            __builtin_prefetch(&names[order[row + 2 * PrefetchRows]]);
        if (row + PrefetchRows < order.size())
            __builtin_prefetch(names[order[row + PrefetchRows]].data());
        const QByteArrayView name = names[order[row]];
        qsizetype from = 0;
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i] != '\n' && name[i] != '\r')
                continue;
            out.listText(name.sliced(from, i - from));
            out << QByteArrayView(name[i] == '\n' ? "\\n" : "\\r");
            from = i + 1;
        }
        out.listText(name.sliced(from));
        out << '\n';
    }
    out.flush();
}

} // namespace NumiraCli
