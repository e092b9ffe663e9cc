#pragma once

#include "format/FileError.h"

#include <QString>

// A file in an open format that cannot be read, or whose text a list cannot hold. It is
// an input/output error of the file like any other, so the window shows it in its one
// place; `place` says where in the file, for the user to find it.
class ExchangeError : public FileError
{
public:
    struct Place
    {
        enum class Unit { None, Line, Entry, Row } unit = Unit::None;
        qint64 number = 0;  // line (CSV), entry (JSON) or row (a sheet), from 1
        int column = 0;     // column of a CSV line or a sheet's row, from 1; 0 when not known
        QString columnName; // the column's heading or the JSON key
        // "line 7, column 2 (Serial)", "entry 3, "serial"" or "row 7, column B (Serial)".
        QString text() const;
    };

    ExchangeError(QString file, const Place& place, const QString& what);

    const Place& place() const { return place_; }
    // What is wrong, without the place.
    const QString& problem() const { return problem_; }

private:
    Place place_;
    QString problem_;
};
