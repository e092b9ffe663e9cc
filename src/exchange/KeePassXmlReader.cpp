// Reading KeePass 2 XML into entries (see KeePassXml.h for the mapping).
#include "exchange/EntryReader.h"
#include "exchange/KeePassXml.h"
#include "exchange/Utf8Text.h"
#include "exchange/XmlControls.h"

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// Reader is no QObject, so the translation context is given here by hand.
QString tr(const char* text)
{
    return QCoreApplication::translate("KeePassXmlReader", text);
}

// Walks the file once, with the position of xml_ as the state its methods share. Each loop over
// readNextStartElement() covers the children of one element and ends at its closing tag, or at an
// error. The methods therefore just return on an error, and read() checks for it at the end.
class Reader
{
public:
    Reader(QIODevice& in, const QString& fileName, const EntryReader::Sink& sink,
           const Progress& progress)
        : in_(in), fileName_(fileName), sink_(sink), progress_(progress), fileSize_(in.size()),
          xml_(&in)
    {
    }

    void read()
    {
        // Goes through the prolog up to the first element. XML allows a document type only there,
        // so this one check covers the file.
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            // Entities declared in the file could make it grow a thousandfold as it is
            // read; no password manager writes them.
            if (token == QXmlStreamReader::DTD)
                refuse(tr("the file declares a document type (DTD), which KeePass XML does "
                          "not"));
            if (token == QXmlStreamReader::StartElement)
                break;
        }
        // Must come before the name is compared: after an error there is no element, and the
        // message would blame an empty name.
        if (xml_.hasError())
            failed();
        if (xml_.name() != QLatin1StringView("KeePassFile"))
            refuse(tr("the file is not KeePass XML: its first element is <%1>, not "
                      "<KeePassFile>")
                       .arg(xml_.name()));
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1StringView("Root")) {
                while (xml_.readNextStartElement()) {
                    if (xml_.name() == QLatin1StringView("Group"))
                        group({}, 0);
                    else
                        xml_.skipCurrentElement(); // deleted objects
                }
            } else {
                xml_.skipCurrentElement(); // the file's settings, icons, ...
            }
        }
        // An error deep inside a group ends all the loops above quietly and is reported only here.
        // Entries completed before it have already gone to the sink.
        if (xml_.hasError())
            failed();
        // entry() reports only now and then, so the last stretch is reported here.
        progress_.step(in_.pos(), fileSize_);
    }

private:
    [[noreturn]] void refuse(const QString& what, const ExchangeError::Place& place = {}) const
    {
        throw ExchangeError(fileName_, place, what);
    }

    // Names the entry begun last, if there is one, besides the line, since a line number says
    // little in a large export.
    [[noreturn]] void failed() const
    {
        ExchangeError::Place p;
        if (entries_ > 0) {
            p.unit = ExchangeError::Place::Unit::Entry;
            p.number = entries_;
        }
        refuse(tr("the file is no well-formed XML (line %1: %2)")
                   .arg(xml_.lineNumber())
                   .arg(xml_.errorString()),
               p);
    }

    ExchangeError::Place place(const QString& key) const
    {
        ExchangeError::Place p;
        p.unit = ExchangeError::Place::Unit::Entry;
        p.number = entries_;
        p.columnName = key;
        return p;
    }

    // A group at depth (0 for the top one, whose name is no part of a path) inside the
    // group at `parent`, and every group inside it.
    void group(const QStringList& parent, int depth)
    {
        // Until a Name is read, entries count as lying in the parent's path.
        QStringList path = parent;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1StringView("Name")) {
                const QString name = xml_.readElementText();
                // Built from the parent and not from path, so a second Name would replace the
                // first. With a top group "Main" holding "Work", which holds "Mail", the path is
                // Work, Mail.
                if (depth > 0)
                    path = parent + QStringList{name};
            } else if (xml_.name() == QLatin1StringView("Entry")) {
                // Set anew for every entry, because a group read in between leaves its own path
                // here.
                path_ = path;
                entry();
            } else if (xml_.name() == QLatin1StringView("Group")) {
                group(path, depth + 1);
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    // Appends the list text of a UTF-16 text, refusing what a list cannot hold.
    void append(QString text, QByteArray& out, const QString& key)
    {
        // Works on the UTF-16 text, so it has to come before the conversion to UTF-8.
        XmlControls::restore(text);
        utf8_ = text.toUtf8();
        // Adds to what out already holds, which lets a prefix such as "Group: " stay in front.
        if (const Utf8Text::Refusal refusal = Utf8Text::appendToList(utf8_, out))
            refuse(refusal.reason(), place(key));
    }

    void entry()
    {
        // Counted before anything is read, so every refusal below names this entry.
        ++entries_;
        entry_.reset();
        entry_.place = place({});
        entry_.place.columnName.clear();
        // Marks the named fields already filled. A second Password is not lost and does not
        // overwrite the first: it becomes a further field "Password: ...".
        bool named[4] = {};
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1StringView("String")) {
                // Without the skip the next start element would be one inside this element, and
                // strings of the history would be taken for the entry's own.
                xml_.skipCurrentElement(); // history, times, icons, attachments
                continue;
            }
            // Key and value are gathered first and used when the String closes, so their order
            // does not matter; a missing Value gives an empty text.
            QString key;
            QString value;
            while (xml_.readNextStartElement()) {
                if (xml_.name() == QLatin1StringView("Key")) {
                    key = xml_.readElementText();
                } else if (xml_.name() == QLatin1StringView("Value")) {
                    if (xml_.attributes().value(QLatin1StringView("Protected")) ==
                        QLatin1StringView("True"))
                        refuse(tr("the value is encrypted (Protected=\"True\"), as only the "
                                  "password manager can read it: export the database as "
                                  "plain XML, without protected values"),
                               place(key));
                    value = xml_.readElementText();
                } else {
                    xml_.skipCurrentElement();
                }
            }
            // The pair may be only half read here. The error stays in xml_ for read() to report,
            // and the incomplete entry never reaches the sink.
            if (xml_.hasError())
                return;
            string(key, std::move(value), named);
        }
        if (xml_.hasError())
            return;
        // Added after the entry's own strings, so it is always the last field. An entry directly
        // in the top group has an empty path and gets none.
        if (!path_.isEmpty()) {
            entry_.fields.emplace_back("Group: ");
            append(path_.join(u'/'), entry_.fields.back(), QStringLiteral("Group"));
        }
        entry_.settleLineBreaks();
        sink_(entry_);
        // True for every 1024th entry, which keeps the cost of progress reports low.
        if ((entries_ & 0x3FF) == 0)
            progress_.step(in_.pos(), fileSize_);
    }

    // Tries the title first, then the named fields, then the further ones, which keep the order
    // they have in the file.
    void string(const QString& key, QString value, bool (&named)[4])
    {
        static const QLatin1StringView Named[] = {
            QLatin1StringView("Password"), QLatin1StringView("Company"), QLatin1StringView("OS"),
            QLatin1StringView("Version")};
        if (key == QLatin1StringView("Title")) {
            // Emptied first, since append() only adds: of two titles the later one stays.
            entry_.program.resize(0);
            append(std::move(value), entry_.program, key);
            return;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            if (key == Named[i] && !named[i]) {
                named[i] = true;
                append(std::move(value), entry_.fields[i], key);
                return;
            }
        }
        const bool standard = key == QLatin1StringView("UserName") ||
                              key == QLatin1StringView("URL") || key == QLatin1StringView("Notes");
        // Only the standard strings are dropped when empty; an empty custom string still becomes a
        // field "Key: ".
        if (standard && value.isEmpty())
            return;
        entry_.fields.emplace_back();
        if (KeePassXmlWriter::isExtraKey(key.toUtf8())) {
            append(std::move(value), entry_.fields.back(), key);
            return;
        }
        append(key + QLatin1StringView(": ") + value, entry_.fields.back(), key);
    }

    QIODevice& in_;
    const QString& fileName_;
    const EntryReader::Sink& sink_;
    const Progress& progress_;
    const qint64 fileSize_;
    QXmlStreamReader xml_;
    QStringList path_;
    qint64 entries_ = 0;
    ExchangeEntry entry_;
    QByteArray utf8_;
};

} // namespace

namespace EntryReader {

void readKeePassXml(QIODevice& in, const QString& fileName, const Sink& sink,
                    const Progress& progress)
{
    Reader(in, fileName, sink, progress).read();
}

} // namespace EntryReader
