#include "exchange/RowFaults.h"

#include <QCoreApplication>

namespace {
using Unit = ExchangeError::Place::Unit;

QString namelessText(Unit unit)
{
    return unit == Unit::Line
               ? QCoreApplication::translate("CsvReader", "the line has no program name")
               : QCoreApplication::translate("RowEntries", "the row has no program name");
}

QString summaryText(Unit unit, const std::vector<qint64>& rows)
{
    const int count = int(rows.size());
    return (unit == Unit::Line ? QCoreApplication::translate(
                                     "RowFaults", "%n lines have no program name: %1", nullptr,
                                     count)
                               : QCoreApplication::translate(
                                     "RowFaults", "%n rows have no program name: %1", nullptr,
                                     count))
        .arg(RowFaults::numbers(rows));
}

// One row is named as any refused row is; several are summed up.
ExchangeError::Place placeFor(Unit unit, const std::vector<qint64>& rows)
{
    ExchangeError::Place p;
    if (rows.size() == 1) {
        p.unit = unit;
        p.number = rows.front();
    }
    return p;
}
} // namespace

RowFaults::Incomplete::Incomplete(QString file, Unit unit, std::vector<qint64> rows)
    : ExchangeError(std::move(file), placeFor(unit, rows),
                    rows.size() == 1 ? namelessText(unit) : summaryText(unit, rows)),
      unit_(unit), rows_(std::move(rows))
{
}

QString RowFaults::Incomplete::summary() const
{
    return summaryText(unit_, rows_);
}

RowFaults::RowFaults(const QString& fileName, Unit unit) : fileName_(fileName), unit_(unit) {}

void RowFaults::refused(const ExchangeError& error)
{
    ++refusedCount_;
    if (++faultCount_ <= Listed)
        listed_.push_back(error);
}

void RowFaults::nameless(qint64 number)
{
    nameless_.push_back(number);
    ExchangeError::Place p;
    p.unit = unit_;
    p.number = number;
    if (++faultCount_ <= Listed)
        listed_.emplace_back(fileName_, p, namelessText(unit_));
}

void RowFaults::throwIfAny() const
{
    if (faultCount_ == 0)
        return;
    if (refusedCount_ == 0)
        throw Incomplete(fileName_, unit_, nameless_);
    if (faultCount_ == 1)
        throw listed_.front();
    QStringList lines;
    lines << (unit_ == Unit::Line
                  ? QCoreApplication::translate("RowFaults", "%1 lines cannot be imported:")
                  : QCoreApplication::translate("RowFaults", "%1 rows cannot be imported:"))
                 .arg(faultCount_);
    for (const ExchangeError& e : listed_)
        lines << e.reason();
    if (faultCount_ > Listed)
        lines << QCoreApplication::translate("RowFaults", "… and %1 more").arg(faultCount_ - Listed);
    throw ExchangeError(fileName_, {}, lines.join(QLatin1Char('\n')));
}

QString RowFaults::numbers(const std::vector<qint64>& rows)
{
    QStringList out;
    for (std::size_t i = 0; i < rows.size() && i < std::size_t(Listed); ++i)
        out << QString::number(rows[i]);
    QString text = out.join(QStringLiteral(", "));
    if (rows.size() > std::size_t(Listed))
        text += QCoreApplication::translate("RowFaults", ", … and %1 more")
                    .arg(rows.size() - std::size_t(Listed));
    return text;
}
