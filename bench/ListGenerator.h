#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Writes list files of made-up but realistic entries for the benchmark: names in mixed
// case with accented Windows-1252 letters and some duplicates, serials of one to three
// lines, and all four fields. The same start value and count always give the same bytes.
class ListGenerator
{
public:
    static constexpr std::uint64_t DefaultStart = 0x4E5251A8C0FFEE01ULL;

    explicit ListGenerator(std::uint64_t start = DefaultStart);

    // Writes `count` entries to `path`; returns false (with `error` set) when it cannot.
    bool write(const QString& path, qint64 count, QString* error);

    // The second words of the names. Each stands in about one name in a hundred, so
    // one of them makes a search that finds about 1% of the list.
    static const std::vector<QByteArray>& productWords();

private:
    std::uint64_t next();
    // Uniform in [0, n).
    std::uint32_t below(std::uint32_t n);
    bool chance(std::uint32_t percent) { return below(100) < percent; }

    void appendName(QByteArray& out);
    void appendBrand(QByteArray& out);
    void appendSerial(QByteArray& out);
    void appendCompany(QByteArray& out, const QByteArray& brand);
    void appendVersion(QByteArray& out);

    std::uint64_t state_;
    std::vector<QByteArray> recentNames_;
    QByteArray lastBrand_;
};
