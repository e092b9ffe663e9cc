/*
 * Keeps the program's settings as INI text, parsed and produced by SimpleIni. A reading method
 * parses the file into a local CSimpleIniA through loadInto and picks its values out; a writing
 * method does the same, changes its own entries and passes the whole set to store. That load
 * before each write is what carries the other sections over. The object itself holds just the
 * path, so no parsed state can go stale between calls. Number ranges are checked on reading, where
 * a bad value falls back to a default or to nothing.
 */
#include "settings/SettingsFile.h"

#include "format/FileError.h"
#include "format/WholeFile.h"

// The narrow-character reader keeps text as UTF-8 bytes and needs no conversion
// library; its member definitions are compiled here rather than linked.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringDecoder>

#include <SimpleIni.h>

#include <string>

namespace {
constexpr const char* MainSection = "Main";
constexpr const char* HistorySection = "History";
constexpr const char* ColumnMapsSection = "ColumnMaps";
constexpr const char* ListColumnsSection = "ListColumns";
constexpr const char* DialogSizesSection = "DialogSizes";
constexpr const char* LastFileKey = "LastFile";
constexpr const char* ReggedKey = "ReggedFileTypes";
constexpr const char* ClearClipboardKey = "ClearClipboardSeconds";
constexpr const char* BackupFolderKey = "BackupFolder";
constexpr const char* BackupCountKey = "BackupCount";
constexpr const char* PanelWidthKey = "PanelWidth";
constexpr const char* LockAfterKey = "LockAfterMinutes";
// Also the upper bound for both sides of a stored dialog size.
constexpr int MaxPanelWidth = 10000;
// Longer than anyone leaves a serial on the clipboard on purpose.
constexpr int MaxClearClipboardSeconds = 24 * 60 * 60;
// load ends the history at this text, so save skips an item equal to it; stored, it would hide the
// items after it.
const QString MissingMark = QStringLiteral("ERROR");

// A heading set's key: headings may hold anything, a key only what an INI line carries.
QByteArray columnMapKey(const QStringList& headings)
{
    // The line feed after each heading keeps the boundaries apart: "ab", "c" and "a", "bc" give
    // different keys. Order and letter case count, outer blanks do not.
    QByteArray joined;
    for (const QString& h : headings)
        joined += h.trimmed().toUtf8() + '\n';
    // Twenty of the 40 hex digits are kept, so a key has 23 plain characters. Any change to this
    // recipe leaves the maps already stored unreachable.
    return "Map" + QCryptographicHash::hash(joined, QCryptographicHash::Sha1).toHex().left(20);
}

QByteArray itemKey(int number)
{
    return "Item" + QByteArray::number(number);
}

// Section and key names compare without regard to letter case.
void loadInto(CSimpleIniA& ini, const QString& path)
{
    // Has to come before LoadData, so that the bytes are taken as UTF-8.
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    // A missing file leaves ini empty and is no error. A failed parse throws before a writer gets
    // to store, so the file on disk stays as it was.
    const std::optional<QByteArray> bytes = WholeFile::readIfExists(path);
    if (bytes && ini.LoadData(bytes->constData(), size_t(bytes->size())) < 0)
        throw FileError(path,
                        QCoreApplication::translate("SettingsFile", "Cannot read the settings"));
}

void store(const CSimpleIniA& ini, const QString& path)
{
    std::string text;
    // The text is complete in memory before the file is touched; false leaves out the byte-order
    // mark.
    if (ini.Save(text, false) < 0)
        throw FileError(path,
                        QCoreApplication::translate("SettingsFile", "Cannot write the settings"));
    WholeFile::write(path, QByteArrayView(text.data(), qsizetype(text.size())));
}

// A value as it stands: QString::fromUtf8 would drop a byte-order mark at its start, and
// the value would not come back as it was written.
QString fromUtf8Exactly(const char* text)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decode(text);
}

// An absent key and an empty value both come back as an empty string. Callers that must tell them
// apart ask GetValue with a null default instead.
QString valueOf(const CSimpleIniA& ini, const char* section, const char* key)
{
    return fromUtf8Exactly(ini.GetValue(section, key, ""));
}

// The reader trims blanks around a value and ends it at a line break or NUL.
bool fitsOnOneLine(const QString& value)
{
    static const QString blanks = QStringLiteral(" \t");
    for (QChar c : value)
        if (c == '\n' || c == '\r' || c == QChar(0))
            return false;
    // The empty test comes first because front() and back() need at least one character.
    return value.isEmpty() || (!blanks.contains(value.front()) && !blanks.contains(value.back()));
}

// Whether a key is "Item" + n, n > above, written the way the reader looks it up.
bool isItemKeyAbove(const QString& key, int above)
{
    if (!key.startsWith(QLatin1String("Item"), Qt::CaseInsensitive))
        return false;
    const QString digits = key.mid(4);
    bool ok = false;
    const int number = digits.toInt(&ok);
    // Converting the number back rejects other spellings: with above = 3, "Item4" matches, while
    // "Item04" and "Item+4" do not and stay in the file.
    return ok && number > above && QString::number(number) == digits;
}
} // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

StoredSettings SettingsFile::load() const
{
    CSimpleIniA ini;
    loadInto(ini, path_);
    StoredSettings stored;
    stored.lastFile = valueOf(ini, MainSection, LastFileKey);
    bool ok = false;
    const int regged = valueOf(ini, MainSection, ReggedKey).toInt(&ok, 10);
    stored.reggedFileTypes = ok ? regged : 0;
    const int seconds = valueOf(ini, MainSection, ClearClipboardKey).toInt(&ok, 10);
    // Otherwise the default set in StoredSettings stands: 90000 is above the 86400 seconds of a
    // day and gives 30.
    if (ok && seconds >= 0 && seconds <= MaxClearClipboardSeconds)
        stored.clearClipboardSeconds = seconds;
    stored.backupFolder = valueOf(ini, MainSection, BackupFolderKey);
    const int count = valueOf(ini, MainSection, BackupCountKey).toInt(&ok, 10);
    if (ok && count >= 0)
        stored.backupCount = count;
    const int width = valueOf(ini, MainSection, PanelWidthKey).toInt(&ok, 10);
    if (ok && width > 0 && width <= MaxPanelWidth)
        stored.panelWidth = width;
    const int minutes = valueOf(ini, MainSection, LockAfterKey).toInt(&ok, 10);
    if (ok && minutes >= 0 && minutes <= StoredSettings::MaxLockAfterMinutes)
        stored.lockAfterMinutes = minutes;
    for (int k = 1; k <= MaxHistory; ++k) {
        const char* value = ini.GetValue(HistorySection, itemKey(k).constData(), nullptr);
        // Only a null pointer means the key is missing. An empty value stays in the history as an
        // empty item, which recentPaths drops later.
        if (value == nullptr || fromUtf8Exactly(value) == MissingMark)
            break;
        stored.history << fromUtf8Exactly(value);
    }
    return stored;
}

void SettingsFile::save(const QString& lastFile, const QStringList& items)
{
    CSimpleIniA ini;
    loadInto(ini, path_);
    const QString last = fitsOnOneLine(lastFile) ? lastFile : QString();
    ini.SetValue(MainSection, LastFileKey, last.toUtf8().constData());

    // Counts the items stored, not those looked at, so a skipped one leaves no gap at which load
    // would stop: "a", "ERROR", "b" become Item1=a and Item2=b.
    int written = 0;
    for (const QString& item : items) {
        if (written == MaxHistory)
            break;
        if (!fitsOnOneLine(item) || item == MissingMark)
            continue;
        ++written;
        ini.SetValue(HistorySection, itemKey(written).constData(), item.toUtf8().constData());
    }

    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(HistorySection, keys);
    // The names are copied because pItem points to text owned by ini, which Delete may release.
    // With five old items and two written, Item3 to Item5 go; left in place, load would read on
    // into them.
    QList<QByteArray> stale;
    for (const auto& key : keys)
        if (isItemKeyAbove(QString::fromUtf8(key.pItem), written))
            stale << QByteArray(key.pItem);
    for (const QByteArray& key : stale)
        ini.Delete(HistorySection, key.constData());

    store(ini, path_);
}

void SettingsFile::setMainNumber(const char* key, int value)
{
    CSimpleIniA ini;
    loadInto(ini, path_);
    // Written in decimal, the base that load parses.
    ini.SetLongValue(MainSection, key, value);
    store(ini, path_);
}

void SettingsFile::setReggedFileTypes(int value)
{
    setMainNumber(ReggedKey, value);
}

void SettingsFile::setLockAfterMinutes(int minutes)
{
    setMainNumber(LockAfterKey, minutes);
}

void SettingsFile::setPanelWidth(int width)
{
    setMainNumber(PanelWidthKey, width);
}

std::optional<QString> SettingsFile::columnMapWords(const QStringList& headings) const
{
    CSimpleIniA ini;
    loadInto(ini, path_);
    // The null default separates "no map stored" from a map stored with empty words.
    const char* value =
        ini.GetValue(ColumnMapsSection, columnMapKey(headings).constData(), nullptr);
    if (value == nullptr)
        return std::nullopt;
    return fromUtf8Exactly(value);
}

void SettingsFile::setColumnMapWords(const QStringList& headings, const QString& words)
{
    CSimpleIniA ini;
    loadInto(ini, path_);
    // The words come back unchanged only if they meet the conditions of fitsOnOneLine.
    ini.SetValue(ColumnMapsSection, columnMapKey(headings).constData(), words.toUtf8().constData());
    store(ini, path_);
}

std::optional<std::pair<int, int>> SettingsFile::dialogSize(const QString& dialog) const
{
    CSimpleIniA ini;
    loadInto(ini, path_);
    const QStringList parts =
        valueOf(ini, DialogSizesSection, dialog.toUtf8().constData()).split(QLatin1Char('x'));
    // Covers the missing key too, since splitting an empty string gives one part. "800x600" gives
    // two, "800x600x1" three.
    if (parts.size() != 2)
        return std::nullopt;
    // Two flags, because each toInt call overwrites the one it is given.
    bool wide = false;
    bool high = false;
    const int width = parts[0].toInt(&wide, 10);
    const int height = parts[1].toInt(&high, 10);
    if (!wide || !high || width < 1 || height < 1 || width > MaxPanelWidth ||
        height > MaxPanelWidth)
        return std::nullopt;
    return std::pair(width, height);
}

void SettingsFile::setDialogSize(const QString& dialog, int width, int height)
{
    CSimpleIniA ini;
    loadInto(ini, path_);
    ini.SetValue(DialogSizesSection, dialog.toUtf8().constData(),
                 QStringLiteral("%1x%2").arg(width).arg(height).toUtf8().constData());
    store(ini, path_);
}

std::optional<QString> SettingsFile::listColumns(const QString& key) const
{
    CSimpleIniA ini;
    loadInto(ini, path_);
    const char* value = ini.GetValue(ListColumnsSection, key.toUtf8().constData(), nullptr);
    if (value == nullptr)
        return std::nullopt;
    return fromUtf8Exactly(value);
}

void SettingsFile::setListColumns(const QList<std::pair<QString, QString>>& values)
{
    CSimpleIniA ini;
    loadInto(ini, path_);
    // One load and one store serve all pairs. If a key occurs twice in the list, its later value
    // wins.
    for (const auto& [key, value] : values)
        ini.SetValue(ListColumnsSection, key.toUtf8().constData(), value.toUtf8().constData());
    store(ini, path_);
}

QStringList SettingsFile::recentPaths(const StoredSettings& stored)
{
    QStringList paths;
    const auto add = [&paths](const QString& path) {
        if (path.isEmpty())
            return;
        for (const QString& known : paths)
            if (known.compare(path, Qt::CaseInsensitive) == 0)
                return;
        paths << path;
    };
    for (const QString& item : stored.history)
        add(item);
    // Added last, so it appears only if the history lacks it: with "/a/X" in the history, a last
    // file "/A/x" adds nothing and the first spelling stays.
    add(stored.lastFile);
    return paths;
}
