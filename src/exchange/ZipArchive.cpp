/*
 * Reads the parts of a zip archive through libzip as devices for Qt's XML reader and turns
 * failures into exceptions. A caller first locates a part, which checks the sizes the archive
 * declares, and then opens it; the device holds the part to its declared size while the bytes are
 * inflated. A device can tell its reader of a failure only by returning -1, so it keeps the cause
 * as its fault, and xmlFailed reads that afterwards to throw the fitting message.
 */
#include "exchange/ZipArchive.h"

#include "format/FileError.h"

#include <QCoreApplication>

#include <zip.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

ZipArchive::PartDevice::PartDevice(zip_file* file, qint64 declared)
    : file_(file), declared_(declared)
{
    QIODevice::open(QIODevice::ReadOnly);
}

ZipArchive::PartDevice::~PartDevice()
{
    zip_fclose(file_);
}

QString ZipArchive::PartDevice::readError() const
{
    return QString::fromUtf8(zip_file_strerror(file_));
}

qint64 ZipArchive::PartDevice::readData(char* data, qint64 max)
{
    // A fault is final: later reads fail too, so the first cause stays for xmlFailed to report.
    if (fault_ != Fault::None)
        return -1;
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(max));
    if (n < 0) {
        fault_ = Fault::Read;
        return -1;
    }
    total_ += n;
    if (total_ > declared_) {
        fault_ = Fault::Size;
        return -1;
    }
    // Counts the bytes since the last '<', across blocks: a block "ab<cd" leaves 5 - 2 - 1 = 2,
    // and a next block of 100 bytes without '<' makes it 102. Nothing but '<' resets the count, so
    // a long tag adds to it as well.
    const void* lt = n > 0 ? ::memrchr(data, '<', std::size_t(n)) : nullptr;
    run_ = lt ? data + n - static_cast<const char*>(lt) - 1 : run_ + n;
    if (run_ > MaxTextRunBytes) {
        fault_ = Fault::TextRun;
        return -1;
    }
    return n;
}

ZipArchive::ZipArchive(QFile& file, const QString& fileName, const QString& kind)
    : fileName_(fileName)
{
    // libzip closes the descriptor it is given along with the archive, so it gets a duplicate and
    // the caller's QFile stays open; the two still share one file position.
    const int fd = ::dup(file.handle());
    if (fd < 0)
        throw FileError(fileName_,
                        QCoreApplication::translate("XlsxRowSource", "Cannot read the file (%1)")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
    int error = 0;
    zip_ = zip_fdopen(fd, 0, &error);
    // On failure libzip leaves the descriptor to the caller, and the destructor does not run when
    // a constructor throws, so it is closed here.
    if (!zip_) {
        ::close(fd);
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        // A failed read or a lack of memory says nothing about the content, so it is a FileError,
        // not a refusal.
        if (error == ZIP_ER_READ || error == ZIP_ER_MEMORY)
            throw FileError(
                fileName_,
                QCoreApplication::translate("XlsxRowSource", "Cannot read the file (%1)").arg(why));
        refuse(QCoreApplication::translate("XlsxRowSource",
                                           "the file is not %1: no sound zip archive (%2)")
                   .arg(kind, why));
    }
}

ZipArchive::~ZipArchive()
{
    if (zip_)
        zip_discard(zip_);
}

void ZipArchive::refuse(const QString& what, const ExchangeError::Place& place) const
{
    throw ExchangeError(fileName_, place, what);
}

std::optional<ZipArchive::Part> ZipArchive::locate(const QString& name, qint64 bound) const
{
    const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_COMP_SIZE))
        refuse(QCoreApplication::translate("XlsxRowSource",
                                           "the part %1 of the workbook does not say its size")
                   .arg(name));
    // Clamped to 2^62 so that a huge declared size cannot turn negative as qint64 and slip under
    // the bound.
    Part p{zip_uint64_t(index), name, qint64(std::min<zip_uint64_t>(st.size, 1ULL << 62)),
           qint64(std::min<zip_uint64_t>(st.comp_size, 1ULL << 62))};
    if (p.size > bound)
        refuse(QCoreApplication::translate("XlsxRowSource",
                                           "the part %1 unpacks to %2 MB, more than the %3 MB "
                                           "a workbook part may have (a zip bomb?)")
                   .arg(name)
                   .arg(p.size >> 20)
                   .arg(bound >> 20));
    // A part of 10 MB packed into 20 KB gives 10485760 / 20480 = 512 and is refused. The max keeps
    // a packed size of 0 from dividing by zero.
    if (p.size > RatioFloorBytes && p.size / std::max<qint64>(1, p.compressed) > MaxRatio)
        refuse(QCoreApplication::translate("XlsxRowSource",
                                           "the part %1 unpacks to %2 times its packed size, "
                                           "far more than a workbook does (a zip bomb?)")
                   .arg(name)
                   .arg(p.size / std::max<qint64>(1, p.compressed)));
    return p;
}

std::unique_ptr<ZipArchive::PartDevice> ZipArchive::open(const Part& part) const
{
    zip_file_t* f = zip_fopen_index(zip_, part.index, 0);
    if (!f)
        refuse(QCoreApplication::translate("XlsxRowSource",
                                           "the part %1 of the workbook cannot be unpacked (%2)")
                   .arg(part.name, QString::fromUtf8(zip_strerror(zip_))));
    // The device owns the opened part and closes it; it reads through this archive, so use it only
    // while the archive lives.
    return std::make_unique<PartDevice>(f, part.size);
}

void ZipArchive::xmlFailed(const PartDevice& device, const QXmlStreamReader& reader,
                           const Part& part, const ExchangeError::Place& place) const
{
    // The device's fault is asked first, since the reader itself sees just a stream that stopped.
    // The cases need no break: refuse never returns.
    switch (device.fault()) {
    case PartDevice::Fault::Read:
        refuse(QCoreApplication::translate("XlsxRowSource",
                                           "the part %1 of the workbook is damaged (%2)")
                   .arg(part.name, device.readError()),
               place);
    case PartDevice::Fault::Size:
        refuse(QCoreApplication::translate("XlsxRowSource",
                                           "the part %1 unpacks to more than it declares "
                                           "(a zip bomb?)")
                   .arg(part.name),
               place);
    case PartDevice::Fault::TextRun:
        refuse(QCoreApplication::translate("XlsxRowSource",
                                           "the part %1 holds a text longer than %2 MB")
                   .arg(part.name)
                   .arg(MaxTextRunBytes >> 20),
               place);
    case PartDevice::Fault::None:
        break;
    }
    refuse(QCoreApplication::translate("XlsxRowSource",
                                       "the part %1 is no well-formed XML (line %2: %3)")
               .arg(part.name)
               .arg(reader.lineNumber())
               .arg(reader.errorString()),
           place);
}
