#include "cli/Output.h"

#include "entries/NameOrder.h"
#include "exchange/Utf8Text.h"
#include "format/FileError.h"
#include "format/WriteAll.h"

#include <algorithm>

namespace NumiraCli {
namespace {
constexpr qsizetype BlockBytes = 1 << 20;

bool nameOrder(QByteArrayView a, QByteArrayView b)
{
    return NameOrder::compare(a, b) < 0;
}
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

void printNames(Printer& out, std::vector<QByteArrayView>& names)
{
    std::stable_sort(names.begin(), names.end(), nameOrder);
    for (const QByteArrayView name : names) {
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
