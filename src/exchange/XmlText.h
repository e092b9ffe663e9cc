#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Text as the XML files we write (ODS, XLSX, KeePass XML) carry it between tags or in an
// attribute's quotes.
namespace XmlText {

// Appends UTF-8 text escaped: "&", "<" and ">" as entities, a CR as a character reference
// (a reader would make a literal one LF), any other control character but tab and LF as
// XmlControls maps it; everything else as it stands, in runs rather than byte by byte, since
// every cell of an export passes here.
void append(QByteArray& out, QByteArrayView utf8);

// The same for one byte of such text.
void append(QByteArray& out, char c);

} // namespace XmlText
