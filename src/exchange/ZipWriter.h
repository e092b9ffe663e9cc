#pragma once

#include "exchange/BatchQueue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <atomic>
#include <thread>

// A zip archive (minizip) written into `out` as it is made, for the spreadsheets we write:
// small parts whole, then one large part (the sheet) as a stream of blocks compressed on a
// thread of its own, a few blocks behind, so a list of any size takes little memory and
// the writer makes the next rows while the last ones are compressed. `out` must allow
// seeking (a file or a buffer): each part's header is completed once the part is written.
//
// Throws FileError naming `fileName` when `out` takes no more bytes (with the device's
// reason), or when the streamed part would pass the 4 GB an ordinary zip entry holds. What
// was written before stays in `out`: the caller drops it (SafeFile does).
class ZipWriter
{
public:
    ZipWriter(QIODevice& out, QString fileName);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    enum class Packing { Deflated, Stored };
    // A whole part; before beginStream only.
    void part(const char* name, QByteArrayView content, Packing packing = Packing::Deflated);
    // Opens the streamed part; from here on only the compressing thread writes the archive.
    void beginStream(const char* name);
    // The streamed part's block being filled: append to it, then call flushIfFull.
    QByteArray& stream() { return filling_; }
    // Hands the block over once it is large, waiting while two wait.
    void flushIfFull()
    {
        if (filling_.size() >= BlockBytes)
            handOver();
    }
    // Ends the streamed part with what its block holds and writes the archive's directory;
    // once only, later calls do nothing.
    void finish();

    // The device and its last failure, for the archive's file functions.
    struct Output
    {
        QIODevice& device;
        QString failure; // why the device took no more bytes; empty while it does
    };

private:
    // The streamed part goes to the compressing thread in blocks of about this size.
    static constexpr qsizetype BlockBytes = qsizetype(1) << 20;
    void handOver();
    void compressBlocks(); // the compressing thread
    // Throws FileError naming the file, with the device's reason if it failed, else the
    // archive's error code.
    [[noreturn]] void fail(int error) const;

    QString fileName_;
    Output output_;
    void* zip_ = nullptr; // minizip's zipFile
    qint64 streamBytes_ = 0;
    QByteArray filling_;
    BatchQueue<QByteArray> queue_{2};
    std::atomic<int> error_ = 0; // the archive's first error on the compressing thread
    std::thread compressor_;
};
