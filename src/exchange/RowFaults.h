#pragma once

#include "exchange/ExchangeError.h"

#include <QString>
#include <QStringList>

#include <vector>

// The faults of a table's rows, gathered over the whole table so that a refusal names them
// all at once rather than one a run: each refused row with its place and reason, and the
// rows without a program name apart, which the user may choose to skip (see Incomplete).
// A sheet's rows are "Row", a CSV file's "Line", as their places say.
class RowFaults
{
public:
    // Faults named one by one; the rest are counted.
    static constexpr int Listed = 20;

    // The rows without a program name, when they are all that is wrong: an ExchangeError
    // that keeps their numbers, so that a caller can ask the user and read again, skipping
    // them. Nothing was written.
    class Incomplete : public ExchangeError
    {
    public:
        Incomplete(QString file, ExchangeError::Place::Unit unit, std::vector<qint64> rows);
        ExchangeError::Place::Unit unit() const { return unit_; }
        const std::vector<qint64>& rows() const { return rows_; }
        // "3 rows have no program name: 11, 17, 40" ("lines" for a CSV file).
        QString summary() const;

    private:
        ExchangeError::Place::Unit unit_;
        std::vector<qint64> rows_;
    };

    RowFaults(const QString& fileName, ExchangeError::Place::Unit unit);

    void refused(const ExchangeError& error);
    void nameless(qint64 number);
    bool any() const { return refusedCount_ > 0 || !nameless_.empty(); }

    // Throws what was gathered: nothing when nothing was; the one refusal as it was; the
    // nameless rows alone as Incomplete; else one ExchangeError listing every fault (up to
    // Listed, then their count), by row.
    void throwIfAny() const;

    // "11, 17, 40", or "11, 17, … and 5 more" past Listed.
    static QString numbers(const std::vector<qint64>& rows);

private:
    const QString& fileName_;
    ExchangeError::Place::Unit unit_;
    std::vector<ExchangeError> listed_; // in row order, nameless rows among them
    qint64 refusedCount_ = 0;
    qint64 faultCount_ = 0;
    std::vector<qint64> nameless_;
};
