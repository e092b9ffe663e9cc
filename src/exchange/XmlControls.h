#pragma once

#include <QByteArray>
#include <QString>

// XML 1.0 has no way to write a control character other than tab, LF and CR, yet a list may
// hold any of them. The XML formats we write (ODS, KeePass XML) carry each as the private-use
// character U+E000 plus its code, which no list text can hold otherwise (it is outside
// Windows-1252), so reading maps it back and every byte survives.
namespace XmlControls {

inline bool needsMapping(uchar c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Appends the UTF-8 of the private-use character standing for control character c.
inline void appendMapped(QByteArray& out, uchar c)
{
    out.append("\xEE\x80");
    out.append(char(0x80 + c));
}

// Turns the private-use characters back into the control characters they stand for.
inline void restore(QString& text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xE000 && u < 0xE020 && needsMapping(uchar(u - 0xE000)))
            c = QChar(char16_t(u - 0xE000));
    }
}

} // namespace XmlControls
