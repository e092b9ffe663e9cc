#pragma once

#include "exchange/ExchangeError.h"

#include <QString>
#include <QStringList>

#include <vector>

// What a reader of a table tells its caller beside the entries, for the summary of an
// import: nothing there is silent.
struct ImportNotes
{
    ExchangeError::Place::Unit unit = ExchangeError::Place::Unit::None; // lines or rows
    // Rows without a program name, skipped as the request asked.
    std::vector<qint64> skipped;
    // The sheets of a workbook that were not read, in the workbook's order.
    QStringList otherSheets;
};
