#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

class QIODevice;

// How a CSV file is written: its separator, its text encoding and whether its first line
// names the columns. Files come from spreadsheets and other programs as often as from our
// own export, so each of the three is told from the start of the file and may be changed.
struct CsvDialect
{
    // UTF-8 may start with a byte-order mark, which is skipped; UTF-16 must start with one,
    // which tells its byte order.
    enum class Encoding { Utf8, Utf16Le, Utf16Be, Cp1252 };

    static constexpr std::array<char, 4> Separators{',', ';', '\t', '|'};
    // How much of a file the detection reads: enough for a few dozen lines, so a file of
    // any size is told at once.
    static constexpr qint64 SampleBytes = 64 * 1024;

    char separator = ',';
    Encoding encoding = Encoding::Utf8;
    bool header = true;

    friend bool operator==(const CsvDialect&, const CsvDialect&) = default;

    // Tells the dialect from the first bytes of a file (`complete`: they are the whole
    // file). The encoding from a byte-order mark, else UTF-8 when the bytes are valid
    // UTF-8, else Windows-1252; the separator that splits the first lines most evenly
    // (comma when none splits them); a header when a cell of the first line is a heading
    // the column guesses know.
    static CsvDialect detect(QByteArrayView start, bool complete);
    // Reads up to SampleBytes from `in` and goes back to where it was. Throws FileError
    // naming `fileName` when the read fails.
    static CsvDialect detect(QIODevice& in, const QString& fileName);

    // "utf-8", "utf-16" or "cp1252", as on a command line (letter case aside); for
    // "utf-16" the byte-order mark tells the order, little-endian without one.
    static std::optional<Encoding> encodingNamed(const QString& name);
    // The separator a command line names: the character itself, or "tab".
    static std::optional<char> separatorNamed(const QString& name);

    // Text for users: "UTF-8", "UTF-16 LE", "UTF-16 BE", "Windows-1252".
    static QString encodingText(Encoding encoding);
};
