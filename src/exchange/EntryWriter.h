#pragma once

#include "exchange/ExchangeEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <memory>
#include <span>

// Where exported entries go, one at a time, in any open format.
class EntrySink
{
public:
    EntrySink() = default;
    virtual ~EntrySink();
    EntrySink(const EntrySink&) = delete;
    EntrySink& operator=(const EntrySink&) = delete;

    // One entry: its name and its fields in list order, as list text.
    virtual void write(QByteArrayView program, std::span<const QByteArrayView> fields) = 0;
    void write(const ExchangeEntry& entry);
    // Writes what closes the document and hands everything on.
    virtual void finish() = 0;
};

// Writes entries in an open format as a stream: nothing but the current block is held,
// so a list of any size can be written. Text goes out as UTF-8. A write that fails throws
// FileError naming `fileName`; what was written before stays in the device.
class EntryWriter : public EntrySink
{
public:
    enum class Format { Csv, Json, Xlsx, Ods, KeePassXml };

    // A writer of CSV (with a UTF-8 byte-order mark first unless byteOrderMark is false),
    // JSON, an XLSX workbook (XlsxWriter), an ODS spreadsheet (OdsWriter) or KeePass 2 XML
    // (KeePassXmlWriter). A spreadsheet's
    // parts are completed in place: on a device that cannot seek (a pipe) it throws
    // FileError naming fileName.
    static std::unique_ptr<EntrySink> create(Format format, QIODevice& out, QString fileName,
                                             bool byteOrderMark = true);

    ~EntryWriter() override;
    using EntrySink::write;

protected:
    EntryWriter(QIODevice& out, QString fileName);
    // Hands the block to the device once it is large.
    void flushIfFull()
    {
        if (block_.size() >= BlockBytes)
            flush();
    }
    void flush();

    QByteArray block_;

private:
    static constexpr qsizetype BlockBytes = 1 << 20;
    QIODevice& out_;
    QString fileName_;
};

// RFC 4180: a header line "Program,Serial,Company,OS,Version,Extra", then one line per
// entry ending in CR LF. Every field is quoted, its quotes doubled, so that a spreadsheet
// told to take quoted fields as text keeps versions and serials as they are; the line
// breaks of a serial stay inside its field. Extra holds the fields after the fourth
// (ExchangeEntry::joinFurther). A UTF-8 byte-order mark comes first unless byteOrderMark is false:
// a spreadsheet needs it to read the text as UTF-8.
class CsvWriter : public EntryWriter
{
public:
    CsvWriter(QIODevice& out, QString fileName, bool byteOrderMark = true);
    using EntryWriter::write;
    void write(QByteArrayView program, std::span<const QByteArrayView> fields) override;
    void finish() override;

private:
    void field(QByteArrayView listText);
    QByteArray extra_;
};

// An array of objects {"program", "serial", "company", "os", "version", "extra": [...]},
// one object a line; "extra" lists the fields after the fourth.
class JsonWriter : public EntryWriter
{
public:
    JsonWriter(QIODevice& out, QString fileName);
    using EntryWriter::write;
    void write(QByteArrayView program, std::span<const QByteArrayView> fields) override;
    void finish() override;

private:
    void string(QByteArrayView listText);
    bool first_ = true;
};
