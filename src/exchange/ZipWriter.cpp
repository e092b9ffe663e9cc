#include "exchange/ZipWriter.h"

#include "format/FileError.h"
#include "format/WriteAll.h"

#include <QCoreApplication>
#include <QDateTime>

#include <minizip/zip.h>

#include <utility>

namespace {
// An entry of an ordinary zip archive holds less than 4 GB; an archive that always
// announced larger ones (zip64) is refused by some spreadsheets.
constexpr qint64 StreamBytesLimit = 0xFFFFFFFFLL;
// Deflate's fastest level: a sheet is mostly the same markup over and over, which it
// takes nearly as well as the default level (61 against 53 MB for 1,000,000 entries) in
// less than half the time, and the compression is what an export waits for.
constexpr int StreamLevel = 1;

// The archive's file functions over a device; the stream is the Output itself.
using Output = ZipWriter::Output;

voidpf openOutput(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong readNothing(voidpf, voidpf, void*, uLong)
{
    return 0;
}

uLong writeOutput(voidpf, voidpf stream, const void* buf, uLong size)
{
    auto* out = static_cast<Output*>(stream);
    if (!writeAll(out->device, QByteArrayView(static_cast<const char*>(buf), qsizetype(size)))) {
        if (out->failure.isEmpty())
            out->failure = writeFailureReason(out->device);
        return 0;
    }
    return size;
}

ZPOS64_T tellOutput(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<Output*>(stream)->device.pos());
}

long seekOutput(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    QIODevice& device = static_cast<Output*>(stream)->device;
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += device.pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += device.size();
    return device.seek(to) ? 0 : -1;
}

int closeOutput(voidpf, voidpf)
{
    return 0; // the device is the caller's
}

int outputError(voidpf, voidpf stream)
{
    return static_cast<Output*>(stream)->failure.isEmpty() ? 0 : 1;
}

zip_fileinfo madeNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    zip_fileinfo info{};
    info.tmz_date.tm_sec = uInt(now.time().second());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_mday = uInt(now.date().day());
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_year = uInt(now.date().year());
    return info;
}
} // namespace

ZipWriter::ZipWriter(QIODevice& out, QString fileName)
    : fileName_(std::move(fileName)), output_{out, {}}
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openOutput;
    functions.zread_file = readNothing;
    functions.zwrite_file = writeOutput;
    functions.ztell64_file = tellOutput;
    functions.zseek64_file = seekOutput;
    functions.zclose_file = closeOutput;
    functions.zerror_file = outputError;
    functions.opaque = &output_;
    zip_ = zipOpen2_64(nullptr, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip_)
        fail(ZIP_ERRNO);
}

ZipWriter::~ZipWriter()
{
    // Not finished: what waits is not written.
    queue_.stop();
    if (compressor_.joinable())
        compressor_.join();
    // Frees the archive; what it writes on the way is the caller's to drop.
    if (zip_)
        zipClose(zip_, nullptr);
}

void ZipWriter::part(const char* name, QByteArrayView content, Packing packing)
{
    const zip_fileinfo info = madeNow();
    const bool stored = packing == Packing::Stored;
    int e = zipOpenNewFileInZip64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr,
                                  stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0);
    if (e == ZIP_OK)
        e = zipWriteInFileInZip(zip_, content.data(), unsigned(content.size()));
    if (e == ZIP_OK)
        e = zipCloseFileInZip(zip_);
    if (e != ZIP_OK)
        fail(e);
}

void ZipWriter::beginStream(const char* name)
{
    const zip_fileinfo info = madeNow();
    if (const int e = zipOpenNewFileInZip64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr,
                                            Z_DEFLATED, StreamLevel, 0))
        fail(e);
    filling_.reserve(BlockBytes + BlockBytes / 4);
    compressor_ = std::thread(&ZipWriter::compressBlocks, this);
}

void ZipWriter::compressBlocks()
{
    while (const std::optional<QByteArray> block = queue_.take()) {
        if (const int e = zipWriteInFileInZip(zip_, block->constData(), unsigned(block->size()))) {
            error_ = e;
            queue_.stop(); // nothing more is written; the caller hears of it
            return;
        }
    }
}

void ZipWriter::handOver()
{
    QByteArray block = std::exchange(filling_, QByteArray());
    filling_.reserve(BlockBytes + BlockBytes / 4);
    streamBytes_ += block.size();
    if (streamBytes_ >= StreamBytesLimit)
        throw FileError(fileName_, QCoreApplication::translate(
                                       "XlsxWriter", "The sheet would be larger than 4 GB"));
    // Refused only once the compressing thread has failed and stopped the queue.
    if (!queue_.give(std::move(block)))
        fail(error_);
}

void ZipWriter::finish()
{
    if (!zip_)
        return; // finished before
    if (compressor_.joinable())
        handOver();
    queue_.close();
    if (compressor_.joinable())
        compressor_.join();
    if (error_)
        fail(error_);
    if (const int e = zipCloseFileInZip(zip_))
        fail(e);
    const int e = zipClose(std::exchange(zip_, nullptr), nullptr);
    if (e != ZIP_OK || !output_.failure.isEmpty())
        fail(e);
}

void ZipWriter::fail(int error) const
{
    const QString reason =
        !output_.failure.isEmpty() ? output_.failure : QStringLiteral("zip error %1").arg(error);
    throw FileError(
        fileName_,
        QCoreApplication::translate("XlsxWriter", "Cannot write the workbook (%1)").arg(reason));
}
