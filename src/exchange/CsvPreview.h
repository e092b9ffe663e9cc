#pragma once

#include "exchange/ColumnMap.h"
#include "exchange/CsvDialect.h"
#include "exchange/EntryWriter.h"
#include "exchange/ExchangeError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The start of a table file (a CSV file, or the first sheet of an XLSX or ODS file) as a table, for
// choosing how it is read before it is imported: the detected dialect, the headings, the
// first rows as cells and the guessed column map. Reading again with another dialect
// (`reread`) follows a changed separator, encoding or header flag; a sheet has cells of
// its own, so only the header flag counts for it. Only the first rows are read, so a
// file of any size is previewed at once.
class CsvPreview
{
public:
    static constexpr int PreviewRows = 20;
    enum class Kind { Csv, Sheet };

    // Detects the dialect and reads the first rows. Throws FileError naming the file when
    // it cannot be opened, is no regular file or cannot be read, and ExchangeError when a
    // sheet's file is no spreadsheet of its format; damage in the rows read is no error
    // here but `problem()`. `format` is Csv or a spreadsheet's (Xlsx, Ods).
    // `sheet` names a workbook's sheet to read; empty: the first.
    explicit CsvPreview(QString path, EntryWriter::Format format = EntryWriter::Format::Csv,
                        QString sheet = {});

    // Reads the first rows again in another dialect, the heading row told again: the row
    // HeadingRow finds, else the first when the dialect has headings. Throws as the
    // constructor does.
    void reread(const CsvDialect& dialect);
    // Takes the headings from the row (a CSV line or a sheet's row number, from 1; the first
    // row not blank at or after it), or none for 0. Throws as the constructor does.
    void setHeaderRow(qint64 row);
    // The heading row as it stands: 0 for none.
    qint64 headerRow() const { return headerRow_; }
    // The sheet read (empty for a CSV file, or the first when none was named) and the
    // workbook's other sheets as far as the first rows tell them: "2 more sheets not read:
    // Licences 2025, Notes", or empty.
    const QString& sheet() const { return sheet_; }
    const QString& otherSheets() const { return otherSheets_; }

    const QString& path() const { return path_; }
    Kind kind() const { return kind_; }
    EntryWriter::Format format() const { return format_; }
    const CsvDialect& dialect() const { return dialect_; }
    // The first line's cells when the dialect has a header, else empty.
    const QStringList& headings() const { return headings_; }
    // The rows after the headings, up to PreviewRows of them, blank lines left out, and
    // their numbers.
    const QList<QStringList>& rows() const { return rows_; }
    const QList<qint64>& rowNumbers() const { return rowNumbers_; }
    // The widest of the headings and the rows.
    qsizetype columnCount() const;
    // A column's name (ColumnMap::columnName): its heading, or "Column 3" (from 1).
    QString columnName(qsizetype column) const;
    // The damage met while reading the preview: a wrong encoding, broken quoting.
    const std::optional<ExchangeError>& problem() const { return problem_; }

    // The guesses for the headings (all Skip without headings).
    ColumnMap guessedMap() const;
    // Whether the file is our own export: our headings, and for a CSV file UTF-8 and
    // commas. It imports as it stands, without a choice of columns.
    bool isOwnExport() const;

private:
    // Reads the first rows, and on through the row `through` when it is further down.
    void load(qint64 through);
    void settle();
    void tellHeaderRow();

    QString path_;
    EntryWriter::Format format_ = EntryWriter::Format::Csv;
    Kind kind_ = Kind::Csv;
    CsvDialect dialect_;
    QStringList headings_;
    QList<QStringList> rows_;
    QList<qint64> rowNumbers_;
    QList<QStringList> raw_; // the first rows, headings and what is above them among them
    QList<qint64> rawNumbers_;
    bool complete_ = false; // raw_ holds every row
    qint64 headerRow_ = 0;
    QString sheet_;
    QString otherSheets_;
    std::optional<ExchangeError> problem_;
};
