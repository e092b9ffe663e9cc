/*
 * Writes entries as one KeePass 2 XML document, gathered in the block inherited from EntryWriter.
 * The constructor opens the document and its single group, each write() adds an entry, and
 * finish() closes what is open, so the text is well-formed only after finish(). The keys are
 * chosen so that the reader's mapping gives back the same fields.
 */
#include "exchange/KeePassXml.h"

#include "exchange/ExchangeEntry.h"
#include "exchange/Utf8Text.h"
#include "exchange/XmlText.h"

#include <QRandomGenerator>

#include <array>
#include <utility>
#include <vector>

namespace {
constexpr std::size_t NamedFields = ExchangeEntry::NamedFields;
// Strings a field after the fourth cannot take: they carry the name and the named fields.
constexpr std::array<QByteArrayView, 5> Reserved{"Title", "Password", "Company", "OS", "Version"};
// Standard strings that a reader leaves out when empty.
constexpr std::array<QByteArrayView, 3> Standard{"UserName", "URL", "Notes"};

// Ends inside the open Group, which the constructor completes with an identifier and a name. Tail
// closes the elements left open here, so the two must change together.
constexpr char Head[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
    "<KeePassFile>\n\t<Meta>\n\t\t<Generator>Numira</Generator>\n"
    "\t\t<MemoryProtection>\n\t\t\t<ProtectTitle>False</ProtectTitle>\n"
    "\t\t\t<ProtectUserName>False</ProtectUserName>\n"
    "\t\t\t<ProtectPassword>True</ProtectPassword>\n\t\t\t<ProtectURL>False</ProtectURL>\n"
    "\t\t\t<ProtectNotes>False</ProtectNotes>\n\t\t</MemoryProtection>\n\t</Meta>\n"
    "\t<Root>\n\t\t<Group>\n";
constexpr char Tail[] = "\t\t</Group>\n\t</Root>\n</KeePassFile>\n";

bool isIn(QByteArrayView key, std::span<const QByteArrayView> keys)
{
    for (const QByteArrayView k : keys)
        if (key == k)
            return true;
    return false;
}
} // namespace

// Used by the writer to keep such keys free and by the reader to recognise them. "Extra", "Extra
// 2" and "Extra 10" match; "Extras", "Extra " and "Extra 02" do not.
bool KeePassXmlWriter::isExtraKey(QByteArrayView key)
{
    if (!key.startsWith("Extra"))
        return false;
    if (key.size() == 5)
        return true;
    if (key.size() < 7 || key[5] != ' ' || key[6] == '0')
        return false;
    for (qsizetype i = 6; i < key.size(); ++i)
        if (key[i] < '0' || key[i] > '9')
            return false;
    return true;
}

KeePassXmlWriter::KeePassXmlWriter(QIODevice& out, QString fileName)
    : EntryWriter(out, std::move(fileName))
{
    // Entries need identifiers of their own: a random stem for this file and a count.
    std::array<quint32, 2> stem{};
    QRandomGenerator::global()->fillRange(stem.data(), stem.size());
    uuidStem_ = QByteArray(reinterpret_cast<const char*>(stem.data()), 8);
    block_.append(Head);
    block_.append("\t\t\t<UUID>");
    // The group takes the count 0 and the entries start at 1, so their identifiers differ under
    // the same stem.
    block_.append((uuidStem_ + QByteArray(8, '\0')).toBase64());
    block_.append("</UUID>\n\t\t\t<Name>Numira</Name>\n");
}

void KeePassXmlWriter::text(QByteArrayView utf8)
{
    XmlText::append(block_, utf8);
}

// The key is always converted from list text, the value only with listText; otherwise it must be
// UTF-8 already. utf8_ serves both in turn, so the key has to be in the block before the value is
// converted.
void KeePassXmlWriter::string(QByteArrayView key, QByteArrayView value, bool listText, bool protect)
{
    block_.append("\t\t\t\t<String>\n\t\t\t\t\t<Key>");
    utf8_.resize(0);
    Utf8Text::appendFromList(key, utf8_);
    text(utf8_);
    block_.append(protect ? "</Key>\n\t\t\t\t\t<Value ProtectInMemory=\"True\">"
                          : "</Key>\n\t\t\t\t\t<Value>");
    utf8_.resize(0);
    if (listText)
        Utf8Text::appendFromList(value, utf8_);
    else
        utf8_.append(value);
    text(utf8_);
    block_.append("</Value>\n\t\t\t\t</String>\n");
}

void KeePassXmlWriter::write(QByteArrayView program, std::span<const QByteArrayView> fields)
{
    ++count_;
    block_.append("\t\t\t<Entry>\n\t\t\t\t<UUID>");
    QByteArray id = uuidStem_;
    // Appends the count with its lowest byte first, making 16 bytes with the stem: entry 258 gives
    // 02 01 and six zeros.
    for (int i = 0; i < 8; ++i)
        id.append(char((count_ >> (8 * i)) & 0xFF));
    block_.append(id.toBase64());
    block_.append("</UUID>\n");
    // A field that the entry does not have reads as empty, so fewer than four fields are fine.
    const auto field = [&](std::size_t i) {
        return i < fields.size() ? fields[i] : QByteArrayView();
    };
    string("Title", program, true);
    string("Password", field(0), true, true);
    for (std::size_t i = 1; i < NamedFields; ++i)
        if (!field(i).isEmpty())
            string(Reserved[i + 1], field(i), true);
    std::vector<QByteArrayView> taken;
    int extras = 0;
    for (std::size_t i = NamedFields; i < fields.size(); ++i) {
        const QByteArrayView f = fields[i];
        const qsizetype colon = f.indexOf(": ");
        // Splits at the first ": ", so "PIN: a: b" has the key "PIN" and the value "a: b". A field
        // that begins with ": " has no key.
        const QByteArrayView key = colon > 0 ? f.first(colon) : QByteArrayView();
        const QByteArrayView value = colon > 0 ? f.sliced(colon + 2) : QByteArrayView();
        // A key is used only if the field comes back the same. A reserved or repeated key would be
        // read as something else, one like "Extra 2" would lose its name, and an empty "Notes: "
        // would be left out by the reader.
        const bool keyed = !key.isEmpty() && !key.contains('\r') && !key.contains('\n') &&
                           key.trimmed() == key && !isIn(key, Reserved) && !isExtraKey(key) &&
                           !isIn(key, taken) && !(value.isEmpty() && isIn(key, Standard));
        if (keyed) {
            taken.push_back(key);
            string(key, value, true);
            continue;
        }
        ++extras;
        const QByteArray name =
            extras == 1 ? QByteArray("Extra") : "Extra " + QByteArray::number(extras);
        string(name, f, true);
    }
    block_.append("\t\t\t</Entry>\n");
    flushIfFull();
}

void KeePassXmlWriter::finish()
{
    // A second call does nothing, as another tail would spoil the document.
    if (std::exchange(finished_, true))
        return;
    block_.append(Tail);
    flush();
}
