#pragma once

#include "exchange/ExchangeError.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <memory>
#include <optional>

struct zip;
struct zip_file;

// A zip archive of XML parts (a workbook), read part by part as a stream, guarded against
// zip bombs: a part is refused when it declares more than the bound its reader gives,
// when it unpacks to far more than its packed size, when it gives more than it declared,
// and when text between two pieces of markup runs past MaxTextRunBytes. Every refusal is
// an ExchangeError naming the file, the part and the reason; a read that fails throws
// FileError.
class ZipArchive
{
public:
    // Uncompressed size over compressed size, for parts above RatioFloorBytes: XML
    // compresses ten- to fifty-fold, a zip bomb a thousandfold.
    static constexpr qint64 MaxRatio = 250;
    static constexpr qint64 RatioFloorBytes = qint64(1) << 20;
    // Text between two pieces of markup: more is refused before it is held whole.
    static constexpr qint64 MaxTextRunBytes = qint64(8) << 20;

    struct Part
    {
        quint64 index = 0;
        QString name;
        qint64 size = 0;
        qint64 compressed = 0;
    };

    // A part as a device for the XML reader, read as it is inflated. It stops with a fault
    // when the part gives more than it declared, or text without markup runs past the bound.
    class PartDevice : public QIODevice
    {
    public:
        enum class Fault { None, Read, Size, TextRun };

        PartDevice(zip_file* file, qint64 declared);
        ~PartDevice() override;
        bool isSequential() const override { return true; }
        qint64 total() const { return total_; }
        Fault fault() const { return fault_; }
        QString readError() const;

    protected:
        qint64 readData(char* data, qint64 max) override;
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        zip_file* file_;
        qint64 declared_;
        qint64 total_ = 0;
        qint64 run_ = 0;
        Fault fault_ = Fault::None;
    };

    // file is open for reading; the archive reads a duplicate of its handle. Refused when
    // the file is no sound zip archive, saying it is not `kind` ("an XLSX workbook").
    ZipArchive(QFile& file, const QString& fileName, const QString& kind);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const QString& fileName() const { return fileName_; }

    // The part of that name (letter case aside), or nothing when the archive lacks it;
    // refused when it says no size, unpacks to more than bound or past the ratio.
    std::optional<Part> locate(const QString& name, qint64 bound) const;
    std::unique_ptr<PartDevice> open(const Part& part) const;

    // Reads a whole small part, handing each start element to visit.
    template <typename Visit> void readPart(const Part& part, Visit visit) const
    {
        const auto device = open(part);
        QXmlStreamReader reader(device.get());
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                visit(reader);
        }
        if (reader.hasError())
            xmlFailed(*device, reader, part);
    }

    // Throws for what stopped the XML reader: a fault of the part, or the XML itself.
    [[noreturn]] void xmlFailed(const PartDevice& device, const QXmlStreamReader& reader,
                                const Part& part, const ExchangeError::Place& place = {}) const;
    [[noreturn]] void refuse(const QString& what, const ExchangeError::Place& place = {}) const;

private:
    QString fileName_;
    zip* zip_ = nullptr;
};
