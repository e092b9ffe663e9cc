#pragma once

#include "format/LargeBlocks.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// What the commands print: standard output and standard error in blocks of 1 MB, list
// text converted to UTF-8. A write that fails throws FileError naming "standard output"
// with the reason; the destructor flushes what is left and swallows that error, since
// each command flushes at its end and so has reported it already.
namespace NumiraCli {

extern const QString StandardOutput;

class Printer
{
public:
    explicit Printer(QIODevice& device) : device_(device) {}
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    Printer& operator<<(QByteArrayView bytes);
    Printer& operator<<(const QString& text) { return *this << QByteArrayView(text.toUtf8()); }
    Printer& operator<<(char c) { return *this << QByteArrayView(&c, 1); }
    // List text (Windows-1252) as UTF-8.
    void listText(QByteArrayView text);
    void flush();

private:
    QIODevice& device_;
    QByteArray block_;
};

// A device whose writes go to a printer, for the writers of the open formats.
class PrinterDevice : public QIODevice
{
public:
    explicit PrinterDevice(Printer& printer) : printer_(printer) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    Printer& printer_;
};

// "1 entry", "2 entries": a count as English reads it.
QString counted(qint64 count, const char* one, const char* many);

// The names in the window's order, put so by the window's own sorter, one a line: a line
// break in a name is printed as "\n" (and a CR as "\r"), so that each name keeps to its
// line.
void printNames(Printer& out, const LargeBlocks::Vector<QByteArrayView>& names);

} // namespace NumiraCli
