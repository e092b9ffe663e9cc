/*
 * Writes list files of made-up registrations for the bench. write() builds the records in memory,
 * calling the append methods for one field after another, and sends the text to disk in blocks.
 * All choices come from one random state, so the same start and count give a new generator the
 * same file. Fields of a record are tied together through lastBrand_: appendName sets it, and the
 * serial's user line and the company reuse it, so the name has to come first.
 */
#include "ListGenerator.h"

#include <QFile>

#include <array>

namespace {
// Syllables of made-up brand names; some carry accented Windows-1252 letters.
const std::array<const char*, 42> Syllables = {"ka",
                                               "lo",
                                               "mi",
                                               "ra",
                                               "ve",
                                               "tor",
                                               "zen",
                                               "qui",
                                               "bel",
                                               "dra",
                                               "nox",
                                               "sil",
                                               "ar",
                                               "un",
                                               "fen",
                                               "gal",
                                               "hex",
                                               "jor",
                                               "lum",
                                               "mar",
                                               "nim",
                                               "ost",
                                               "pra",
                                               "rex",
                                               "sol",
                                               "tri",
                                               "vak",
                                               "wyn",
                                               "xe",
                                               "yor",
                                               "v\xE9",
                                               "l\xF6",
                                               "m\xFC",
                                               "r\xE5",
                                               "\xF1"
                                               "a",
                                               "\xE7o",
                                               "s\xF8",
                                               "d\xE6",
                                               "t\xE8",
                                               "b\xE4",
                                               "gr\xFC",
                                               "\xE9"
                                               "l"};

const std::array<const char*, 13> Suffixes = {" Pro",
                                              " Deluxe",
                                              " 2000",
                                              " 98",
                                              " Plus",
                                              " Lite",
                                              " Gold",
                                              " XP",
                                              " \xC9"
                                              "dition Sp\xE9"
                                              "ciale",
                                              " f\xFC"
                                              "r Windows",
                                              " (Demo)",
                                              " Home",
                                              " Personal"};

const std::array<const char*, 9> CompanyForms = {" Software", " GmbH", " AB",    " Ltd.", " Inc.",
                                                 " S.A.",     " Oy",   " Corp.", " & Co."};

const std::array<const char*, 8> Systems = {"Win 95/98/ME",  "Windows XP", "Win NT 4.0",
                                            "Windows 2000",  "Win 3.11",   "Win 98",
                                            "Windows Vista", "All"};

const std::array<const char*, 6> UserLabels = {"User: ",      "Name: ",  "Licensed to ",
                                               "Reg. name: ", "Owner: ", "Benutzer: "};

// Leaves out I, O, 0 and 1, which are easily mistaken for one another; 32 characters remain.
constexpr char KeyChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Bounds the names kept for repeats, so memory does not grow with the length of the list.
constexpr std::size_t RecentNames = 1024;

// The Windows-1252 capital of a small letter; other bytes stay as they are.
char upper(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Accented small letters lie 32 above their capitals: 0xE9 becomes 0xC9. 0xF7 is the division
    // sign, and the capital of 0xFF is not 32 below it, so both are left alone.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return static_cast<char>(u - 32);
    return c;
}

char lower(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // The reverse of upper: 0xD7 is the multiplication sign and 0xDF, the sharp s, is already
    // small, so neither is moved.
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return static_cast<char>(u + 32);
    return c;
}
} // namespace

ListGenerator::ListGenerator(std::uint64_t start) : state_(start) {}

const std::vector<QByteArray>& ListGenerator::productWords()
{
    // Built once and handed out by reference. The benchmark tries these same words as search
    // texts, so a change here changes what it can search for.
    static const std::vector<QByteArray> words = {
        "Studio",    "Designer",  "Manager",  "Commander",  "Explorer",   "Organizer", "Navigator",
        "Optimizer", "Converter", "Recorder", "Publisher",  "Scheduler",  "Inspector", "Composer",
        "Analyzer",  "Assistant", "Builder",  "Cleaner",    "Defender",   "Editor",    "Finder",
        "Guardian",  "Helper",    "Imager",   "Keeper",     "Launcher",   "Mailer",    "Monitor",
        "Painter",   "Planner",   "Player",   "Printer",    "Reader",     "Renamer",   "Scanner",
        "Sketcher",  "Speller",   "Splitter", "Tracker",    "Translator", "Tuner",     "Viewer",
        "Wizard",    "Archiver",  "Backup",   "Catalog",    "Diary",      "Encoder",   "Fonts",
        "Gallery",   "Indexer",   "Journal",  "Ledger",     "Mixer",      "Notebook",  "Outliner",
        "Phonebook", "Quicklist", "Ripper",   "Spreadsheet"};
    return words;
}

std::uint64_t ListGenerator::next()
{
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint32_t ListGenerator::below(std::uint32_t n)
{
    // Scales the upper 32 bits to 0..n-1 without a division: for n = 10, an upper half of
    // 0x80000000 gives 5. Both factors are under 2^32, so the product fits in 64 bits; n = 0 gives
    // 0.
    return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32);
}

void ListGenerator::appendBrand(QByteArray& out)
{
    const qsizetype start = out.size();
    // Two or three syllables, so the brand is not empty and its first letter can be changed below.
    const std::uint32_t parts = 2 + below(2);
    for (std::uint32_t i = 0; i < parts; ++i)
        out.append(Syllables[below(Syllables.size())]);
    // A copy with its own capital. The text in out stays as the syllables are, since appendName
    // decides the case of the whole name later.
    lastBrand_ = out.sliced(start);
    lastBrand_[0] = upper(lastBrand_[0]);
}

void ListGenerator::appendName(QByteArray& out)
{
    // With no names kept yet this is passed over, so the first entry makes a brand and lastBrand_
    // is filled before the other fields read it.
    if (!recentNames_.empty() && chance(5)) {
        // The same program registered twice, now and then typed in another case.
        QByteArray again = recentNames_[below(std::uint32_t(recentNames_.size()))];
        if (chance(30))
            for (char& c : again)
                c = lower(c);
        out.append(again);
        // A repeat is not kept a second time, and lastBrand_ still holds the last new brand.
        return;
    }
    const qsizetype start = out.size();
    appendBrand(out);
    if (chance(60)) {
        out.append(' ');
        out.append(productWords()[below(std::uint32_t(productWords().size()))]);
    }
    if (chance(40))
        out.append(Suffixes[below(Suffixes.size())]);
    // Taken after the last append, because appending may move the buffer and leave an earlier
    // pointer dangling.
    char* name = out.data() + start;
    const qsizetype length = out.size() - start;
    // Of 100 values, 0 to 79 capitalise the first letter, 80 to 91 make the name all small and 92
    // to 99 all capitals.
    const std::uint32_t style = below(100);
    if (style < 80) {
        name[0] = upper(name[0]);
    } else if (style < 92) {
        for (qsizetype i = 0; i < length; ++i)
            name[i] = lower(name[i]);
    } else {
        for (qsizetype i = 0; i < length; ++i)
            name[i] = upper(name[i]);
    }
    // A copy in the case just chosen; it must not point into out, which is emptied after a block
    // is written.
    QByteArray kept(name, length);
    // Fills up to 1024 names, then replaces one at random, so older names can still come back.
    if (recentNames_.size() < RecentNames)
        recentNames_.push_back(std::move(kept));
    else
        recentNames_[below(RecentNames)] = std::move(kept);
}

void ListGenerator::appendSerial(QByteArray& out)
{
    // Three to five groups of four with dashes between them, 14 to 24 characters in all.
    const std::uint32_t groups = 3 + below(3);
    for (std::uint32_t g = 0; g < groups; ++g) {
        if (g > 0)
            out.append('-');
        for (int i = 0; i < 4; ++i)
            out.append(KeyChars[below(sizeof KeyChars - 1)]);
    }
    // One draw decides both extra lines: 40 gives the key alone, 70 adds the user line, and 95
    // adds the user line and the code.
    const std::uint32_t lines = below(100);
    if (lines >= 60) {
        out.append("\r\n");
        out.append(UserLabels[below(UserLabels.size())]);
        out.append(lastBrand_);
        out.append(" User");
    }
    if (lines >= 90) {
        out.append("\r\nCode: ");
        // From 100000 to 999999, so the code has six digits with no leading zero.
        out.append(QByteArray::number(below(900000) + 100000));
    }
}

void ListGenerator::appendCompany(QByteArray& out, const QByteArray& brand)
{
    out.append(brand);
    out.append(CompanyForms[below(CompanyForms.size())]);
}

void ListGenerator::appendVersion(QByteArray& out)
{
    // Runs from 1.0 to 12.9, at times with a third part from 0 to 19, as in 4.7.13.
    out.append(QByteArray::number(1 + below(12)));
    out.append('.');
    out.append(QByteArray::number(below(10)));
    if (chance(30)) {
        out.append('.');
        out.append(QByteArray::number(below(20)));
    }
}

// Replaces a file already at path. On failure it returns false with the reason in *error, which
// must point to a string; what was written until then stays on disk.
bool ListGenerator::write(const QString& path, qint64 count, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        return false;
    }
    constexpr qsizetype Block = 1 << 20;
    QByteArray out;
    out.reserve(Block + 4096);
    out.append("NRQ");
    const auto flush = [&] {
        // A short write counts as a failure too, not just an error return.
        if (file.write(out) != out.size()) {
            *error = file.errorString();
            return false;
        }
        out.clear();
        return true;
    };
    for (qint64 i = 0; i < count; ++i) {
        // A record is '^' and five fields parted by '~'. The word tables hold neither character,
        // so nothing needs escaping.
        out.append('^');
        appendName(out);
        out.append('~');
        appendSerial(out);
        out.append('~');
        appendCompany(out, lastBrand_);
        out.append('~');
        out.append(Systems[below(Systems.size())]);
        out.append('~');
        appendVersion(out);
        // Checked after a whole record, so a block may run a little over its size but does not
        // split a record.
        if (out.size() >= Block && !flush())
            return false;
    }
    // Closes the list even when count is 0, which leaves just the three opening letters and this
    // byte.
    out.append('\xA8');
    if (!flush())
        return false;
    // QFile keeps a buffer of its own; emptying it here lets a late error, such as a full disk, be
    // reported before success is.
    if (!file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
