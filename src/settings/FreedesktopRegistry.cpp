/*
 * Translates registry-style writes into the files by which a freedesktop desktop knows a file
 * type: a MIME package, icons, a desktop entry and the user's mimeapps.list. setDefaultValue looks
 * at the open key's path and only queues files in pending_; nothing reaches the disk before
 * commit, which writes them in queue order, runs the cache tools and puts the earlier files back
 * when a step fails. The order of the calls matters: the extension's key must come before the keys
 * of its type, and a type's default verb before that verb's command.
 */
#include "settings/FreedesktopRegistry.h"

#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/WholeFile.h"
#include "settings/DesktopApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {
const QString MimeType = QStringLiteral("application/x-numira-list");
// A locked list (an OpenPGP message) has a type of its own, so that it opens here and not
// in whatever opens *.gpg files: its glob outweighs theirs (50).
const QString LockedMimeType = QStringLiteral("application/x-numira-locked-list");
const QString DesktopId = DesktopApp::desktopFileName();
const QString AppName = QStringLiteral("Numira");
const QString IconName = DesktopApp::id();
const QString MimePackage = QStringLiteral("mime/packages/numira.xml");
// The command value a type's verb runs: the program, then the file as one argument.
const QString FileArgument = QStringLiteral(" \"%1\"");
constexpr int ToolTimeoutMs = 60000;

// Key names are compared without regard to case, as in the Windows registry.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Rebuilds a desktop cache from the files in folder. Without the tool the desktop
// reads the files themselves, which is slower but works.
void runCacheTool(const QString& tool, const QString& folder)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    // Joins the tool's error output to its normal output, so that the failure message below can
    // quote both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {folder});
    if (!process.waitForFinished(ToolTimeoutMs)) {
        // Read before kill(), which ends the process as crashed and so would replace the reason. A
        // tool that could not be started also arrives here.
        const QString reason = process.errorString();
        process.kill();
        process.waitForFinished();
        throw FileError(folder,
                        QCoreApplication::translate("FreedesktopRegistry", "%1 did not finish (%2)")
                            .arg(tool, reason));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        throw FileError(folder, QCoreApplication::translate("FreedesktopRegistry",
                                                            "%1 failed (exit code %2): %3")
                                    .arg(tool)
                                    .arg(process.exitCode())
                                    .arg(output));
    }
}
} // namespace

// Empty image bytes mean that this image is not installed. Either folder may come out empty when
// the platform knows none; that is reported only when a path in it is needed.
FreedesktopRegistry::FreedesktopRegistry(QByteArray iconPng, QByteArray iconSvg,
                                         QByteArray programFile, QByteArray lockedSvg)
    : iconPng_(std::move(iconPng)), iconSvg_(std::move(iconSvg)), lockedSvg_(std::move(lockedSvg)),
      programFile_(std::move(programFile)),
      dataHome_(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)),
      configHome_(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
{
}

void FreedesktopRegistry::chooseRoot(Root)
{
    // The one root is the user's own file types; choosing it closes the open key.
    closeKey();
}

// The path is resolved against the key already open, so a key opened after another can be given
// relative to it until closeKey.
void FreedesktopRegistry::openKey(const QString& path)
{
    openPath_ = resolveKeyPath(openPath_, path);
}

void FreedesktopRegistry::closeKey()
{
    openPath_.clear();
}

// Drops what was queued and not committed. The types and verbs learnt so far are kept.
void FreedesktopRegistry::release()
{
    closeKey();
    pending_.clear();
}

// Decides by the key's depth and names what the value means. With the type "T", the key ".NRQ" set
// to "T" records that "t" has the extension "NRQ"; "T" alone then gives the description,
// "T\DefaultIcon" the icons and "T\Shell\Open\Command" the desktop entry. Keys that match none of
// the cases are ignored without an error.
void FreedesktopRegistry::setDefaultValue(const QString& value)
{
    if (openPath_.isEmpty())
        throw FileError(dataHome_,
                        QCoreApplication::translate("FreedesktopRegistry",
                                                    "No registry key is open to take the value"));
    const QStringList names = openPath_.split('\\', Qt::SkipEmptyParts);
    if (names.size() == 1 && names[0].startsWith('.')) {
        extensionOfType_.insert(value.toLower(), names[0].mid(1));
        return;
    }
    if (names.isEmpty())
        return;
    const QString type = names[0].toLower();
    const auto extension = extensionOfType_.constFind(type);
    // A type that no extension key has named yet is ignored, which is why the extension's key has
    // to be set first.
    if (extension == extensionOfType_.constEnd())
        return;
    if (names.size() == 1) {
        prepareMimePackage(*extension, value);
    } else if (names.size() == 2 && sameName(names[1], QStringLiteral("DefaultIcon"))) {
        prepareIcons();
    } else if (names.size() == 2 && sameName(names[1], QStringLiteral("Shell"))) {
        // The default value of Shell names the verb whose Command counts below; when it was never
        // set, "Open" does. Commands of other verbs queue nothing.
        verbOfType_.insert(type, value);
    } else if (names.size() == 4 && sameName(names[1], QStringLiteral("Shell")) &&
               sameName(names[2], verbOfType_.value(type, QStringLiteral("Open"))) &&
               sameName(names[3], QStringLiteral("Command"))) {
        // Queued in this order, so that the desktop entry is on the disk before mimeapps.list
        // refers to it.
        prepareDesktopEntry(value);
        prepareDefaultApplication();
    }
}

QString FreedesktopRegistry::dataPath(const QString& relative) const
{
    // Without this check an empty folder would turn the result into a path at the root of the file
    // system.
    if (dataHome_.isEmpty())
        throw FileError(relative,
                        QCoreApplication::translate("FreedesktopRegistry",
                                                    "The user's data folder is not known"));
    return dataHome_ + '/' + relative;
}

QString FreedesktopRegistry::launcherPath() const
{
    return dataPath(IconName + QStringLiteral("/numira"));
}

// Queues a file for commit; for a link, bytes is the link's target. A path already queued keeps
// its place and takes the new content, so each path is written once per commit.
void FreedesktopRegistry::prepare(const QString& path, QByteArray bytes, bool isLink)
{
    for (Pending& p : pending_) {
        if (p.path == path) {
            p = {path, std::move(bytes), isLink};
            return;
        }
    }
    pending_.append({path, std::move(bytes), isLink});
}

// Describes both types in one package. The extension "NRQ" gives the patterns "*.nrq" for plain
// lists and "*.nrq.gpg" for locked ones, both matched without regard to case.
void FreedesktopRegistry::prepareMimePackage(const QString& extension, const QString& comment)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDefaultNamespace(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    writer.writeStartElement(QStringLiteral("mime-info"));
    writer.writeStartElement(QStringLiteral("mime-type"));
    writer.writeAttribute(QStringLiteral("type"), MimeType);
    writer.writeTextElement(QStringLiteral("comment"), comment);
    // Attributes written after an empty element belong to it until the next element starts, so the
    // order of these calls decides where each attribute lands.
    writer.writeEmptyElement(QStringLiteral("glob"));
    writer.writeAttribute(QStringLiteral("pattern"), "*." + extension.toLower());
    writer.writeAttribute(QStringLiteral("case-sensitive"), QStringLiteral("false"));
    // A list begins with its identifier whatever its name, so a list saved without the
    // extension is still known by its content.
    writer.writeStartElement(QStringLiteral("magic"));
    writer.writeEmptyElement(QStringLiteral("match"));
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("string"));
    writer.writeAttribute(QStringLiteral("value"),
                          QString::fromLatin1(ListFormat::Identifier.toByteArray()));
    writer.writeAttribute(QStringLiteral("offset"), QStringLiteral("0"));
    writer.writeEndElement(); // magic
    writer.writeEndElement(); // mime-type
    writer.writeStartElement(QStringLiteral("mime-type"));
    writer.writeAttribute(QStringLiteral("type"), LockedMimeType);
    writer.writeTextElement(
        QStringLiteral("comment"),
        QCoreApplication::translate("FreedesktopRegistry", "%1, locked").arg(comment));
    // Keeps a locked list known as an encrypted OpenPGP file too, so that programs for those still
    // apply to it.
    writer.writeEmptyElement(QStringLiteral("sub-class-of"));
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("application/pgp-encrypted"));
    writer.writeEmptyElement(QStringLiteral("glob"));
    writer.writeAttribute(QStringLiteral("pattern"), "*." + extension.toLower() + ".gpg");
    writer.writeAttribute(QStringLiteral("weight"), QStringLiteral("60"));
    writer.writeAttribute(QStringLiteral("case-sensitive"), QStringLiteral("false"));
    // Also closes the second mime-type and mime-info, which are still open here.
    writer.writeEndDocument();
    prepare(dataPath(MimePackage), xml);
}

void FreedesktopRegistry::prepareIcons()
{
    // Desktops look up a type's icon by its name with the slash turned into a dash:
    // "application-x-numira-list". The constants are copied first because replace changes the
    // string it is called on.
    const QString mimeIcon = QString(MimeType).replace('/', '-');
    const QString lockedIcon = QString(LockedMimeType).replace('/', '-');
    if (!iconPng_.isEmpty()) {
        prepare(dataPath("icons/hicolor/48x48/apps/" + IconName + ".png"), iconPng_);
        prepare(dataPath("icons/hicolor/48x48/mimetypes/" + mimeIcon + ".png"), iconPng_);
        // A sized icon would be taken before the scalable one of the same name.
        if (lockedSvg_.isEmpty())
            prepare(dataPath("icons/hicolor/48x48/mimetypes/" + lockedIcon + ".png"), iconPng_);
    }
    if (!lockedSvg_.isEmpty())
        prepare(dataPath("icons/hicolor/scalable/mimetypes/" + lockedIcon + ".svg"), lockedSvg_);
    if (!iconSvg_.isEmpty())
        prepare(dataPath("icons/hicolor/scalable/apps/" + IconName + ".svg"), iconSvg_);
}

// Takes the program out of a command such as "/opt/numira" "%1" by cutting the file argument and
// then the quotes, which gives /opt/numira. The entry passes the file with %f instead.
void FreedesktopRegistry::prepareDesktopEntry(const QString& command)
{
    const QString path = dataPath("applications/" + DesktopId);
    // The second test refuses a command that is only the argument, with no program before it.
    if (!command.endsWith(FileArgument) || command.size() == FileArgument.size())
        throw FileError(path, QCoreApplication::translate("FreedesktopRegistry",
                                                          "The open command must be a program "
                                                          "followed by %1, not: %2")
                                  .arg(FileArgument.trimmed(), command));
    QString program = command.chopped(FileArgument.size());
    if (program.size() >= 2 && program.startsWith('"') && program.endsWith('"'))
        program = program.mid(1, program.size() - 2);
    // No value means that an entry cannot hold this path, for example /opt/a=b/numira. Exec then
    // names a symbolic link in the user's data folder, and the link leads to the program.
    std::optional<QString> exec = execProgram(program);
    if (!exec) {
        const QString launcher = launcherPath();
        exec = execProgram(launcher);
        if (!exec)
            throw FileError(launcher,
                            QStringLiteral("Neither the program path nor the user's data "
                                           "folder can be written into a desktop entry: "
                                           "each holds \"=\", \"%\" or a control character"));
        // The raw file name is preferred: a name whose bytes do not decode has lost them in the
        // QString, and a link made from that would lead nowhere.
        const QByteArray target =
            programFile_.isEmpty() ? QFile::encodeName(program) : programFile_;
        prepare(launcher, target, true);
    }

    // The arguments are filled in together, so a "%" in one value is not taken for a place of
    // another; %f is no numbered place and stays for the desktop to fill.
    const QString entry =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Exec=%2 %f\n"
                       "Icon=%3\n"
                       "MimeType=%4;%6;\n"
                       "Terminal=false\n"
                       "%5\n")
            .arg(AppName, *exec, IconName, MimeType, DesktopApp::perUserMark(), LockedMimeType);
    prepare(path, entry.toUtf8());
}

// Composes the whole new mimeapps.list from the present one, once for each type, and queues it. A
// missing file counts as empty; one that cannot be read raises FileError here, so its content is
// not lost.
void FreedesktopRegistry::prepareDefaultApplication()
{
    if (configHome_.isEmpty())
        throw FileError(QStringLiteral("mimeapps.list"),
                        QStringLiteral("The user's configuration folder is not known"));
    const QString path = configHome_ + QStringLiteral("/mimeapps.list");
    const QByteArray old = WholeFile::readIfExists(path).value_or(QByteArray());
    prepare(path, withDefaultApplication(withDefaultApplication(old, MimeType, DesktopId),
                                         LockedMimeType, DesktopId));
}

namespace {
// What stood at a path before commit() replaced it, to put back on failure.
struct Previous
{
    QString path;
    // For a link this is the link's target, not the content it leads to.
    std::optional<QByteArray> bytes; // nothing: no file was there
    bool wasLink = false;
};

// Gives nothing both for a missing path and for one that is no link, because readlink fails on
// either; the caller tells the two apart by reading the file.
std::optional<QByteArray> linkTarget(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(name.constData(), target.data(), target.size());
    if (n < 0)
        return std::nullopt;
    // readlink reports a length and writes no terminator, so the rest of the buffer has to be cut
    // off.
    target.truncate(n);
    return target;
}

// Replaces path by a symbolic link to target, atomically: made beside it, then renamed.
void writeLink(const QString& path, const QByteArray& target)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileError(
            path,
            QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    const QByteArray name = QFile::encodeName(path);
    // A link of this name left by an interrupted run is removed first, since symlink does not
    // replace an existing name.
    const QByteArray temporary = name + ".new";
    ::unlink(temporary.constData());
    if (::symlink(target.constData(), temporary.constData()) != 0 ||
        ::rename(temporary.constData(), name.constData()) != 0) {
        // Taken before the unlink below, which may change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temporary.constData());
        throw FileError(path, QStringLiteral("Cannot make the launcher (%1)").arg(reason));
    }
}

// Restores one path: removes a file that was not there before, makes a link anew, or writes the
// old bytes. It swallows FileError so that the remaining paths are still restored.
void putBack(const Previous& previous)
{
    try {
        if (!previous.bytes)
            QFile::remove(previous.path);
        else if (previous.wasLink)
            writeLink(previous.path, *previous.bytes);
        else
            WholeFile::write(previous.path, *previous.bytes);
    } catch (const FileError&) {
        // The failure that led here is the one to report; this file stays as written.
    }
}
} // namespace

void FreedesktopRegistry::commit()
{
    QList<Previous> written;
    bool cachesTouched = false;
    const auto rollBack = [&written] {
        // Newest first, the reverse of the order of writing.
        for (auto it = written.crbegin(); it != written.crend(); ++it)
            putBack(*it);
    };
    try {
        for (const Pending& file : pending_) {
            // The earlier state has to be read before the write. A link is kept as a link, so the
            // file behind it is not read.
            Previous previous{file.path, linkTarget(file.path), false};
            previous.wasLink = previous.bytes.has_value();
            if (!previous.wasLink)
                previous.bytes = WholeFile::readIfExists(file.path);
            if (file.isLink)
                writeLink(file.path, file.bytes);
            else
                WholeFile::write(file.path, file.bytes);
            // Recorded only once the write has succeeded: a write that fails leaves the old file
            // in place, so there is nothing to put back for it.
            written.append(previous);
        }
        // Set before the tools run, because the first may have rebuilt its cache when the second
        // fails.
        cachesTouched = true;
        rebuildCaches();
    } catch (const FileError&) {
        rollBack();
        // The failed files are dropped, so a later commit does not write them unless they are set
        // again.
        pending_.clear();
        // The caches may describe files now gone: bring them back to what the folders hold.
        try {
            if (cachesTouched)
                rebuildCaches();
        } catch (const FileError&) {
            // As above: the first failure is the one reported.
        }
        // Rethrows the failure that started the rollback; one caught in the inner block above has
        // already been dealt with.
        throw;
    }
    pending_.clear();
}

// Each tool gets the folder whose files it indexes. A failure of the first is thrown at once, and
// the second is then not run.
void FreedesktopRegistry::rebuildCaches() const
{
    runCacheTool(QStringLiteral("update-mime-database"), dataPath(QStringLiteral("mime")));
    runCacheTool(QStringLiteral("update-desktop-database"),
                 dataPath(QStringLiteral("applications")));
}

// Gives the program as the first word of an Exec value, or nothing when it cannot be written
// there. Two escapes apply in turn: /opt/a b becomes "/opt/a b" in quotes, while /opt/a$b is first
// quoted as "/opt/a\$b" and then stored as "/opt/a\\$b". One backslash in the path therefore ends
// up as four.
std::optional<QString> FreedesktopRegistry::execProgram(const QString& program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    static const QString escapedInQuotes = QStringLiteral("\"`$\\");
    bool quote = false;
    for (QChar c : program) {
        // "%" starts a field code in Exec, and the replacement character stands for bytes that did
        // not decode, so the real name could not be found through it.
        if (c == '=' || c == '%' || c == QChar::ReplacementCharacter ||
            c.category() == QChar::Other_Control)
            return std::nullopt;
        quote = quote || reserved.contains(c);
    }
    QString argument;
    for (QChar c : program) {
        // These four keep a special meaning inside double quotes; the other reserved characters
        // need only the quotes.
        if (quote && escapedInQuotes.contains(c))
            argument += '\\';
        argument += c;
    }
    if (quote)
        argument = '"' + argument + '"';
    // The key's value is a desktop-file string, whose own escape doubles the backslash.
    return argument.replace('\\', QStringLiteral("\\\\"));
}

// Returns the text of mimeapps.list with desktopId as the default for mimeType, leaving the other
// sections and other types' lines as they are. Applying it to its own result changes nothing.
QByteArray FreedesktopRegistry::withDefaultApplication(const QByteArray& mimeapps,
                                                       const QString& mimeType,
                                                       const QString& desktopId)
{
    const QByteArray header = "[Default Applications]";
    const QByteArray key = mimeType.toUtf8();
    const QByteArray line = key + '=' + desktopId.toUtf8() + ';';

    // Splitting an empty text still gives one empty line, so last() has something to look at;
    // after the removal the list is empty.
    QList<QByteArray> lines = mimeapps.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // the final line break, put back below
    // The key is what stands before the first "=", trimmed, so "type = x" matches too. A line
    // without "=" gives an empty key, which equals no type.
    const auto keyOf = [](const QByteArray& l) {
        const qsizetype eq = l.indexOf('=');
        return eq < 0 ? QByteArray() : l.left(eq).trimmed();
    };

    qsizetype section = -1;
    for (qsizetype i = 0; i < lines.size() && section < 0; ++i)
        if (lines[i].trimmed() == header)
            section = i;
    if (section < 0) {
        // Sets a new section apart by a blank line, unless the file is empty or already ends with
        // one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QByteArray();
        lines << header << line;
    } else {
        // Follows the section's last line that is not blank, so a new entry goes before the blank
        // lines that part it from the next section. With the header at 0, an entry at 1, a blank
        // at 2 and "[Other]" at 3, it ends as 2.
        qsizetype insertAt = section + 1;
        bool written = false;
        for (qsizetype i = section + 1; i < lines.size() && !lines[i].trimmed().startsWith('[');) {
            if (keyOf(lines[i]) == key) {
                if (written) {
                    // A further line for the same type is dropped, so that one default remains.
                    // The next line moves into place i, so i must not advance.
                    lines.removeAt(i);
                    continue;
                }
                // The whole line is replaced, and with it the programs it named before.
                lines[i] = line;
                written = true;
            }
            if (!lines[i].trimmed().isEmpty())
                insertAt = i + 1;
            ++i;
        }
        if (!written)
            lines.insert(insertAt, line);
    }
    return lines.join('\n') + '\n';
}
