/*
 * Appends one entry, given by options, to a list. The texts are first encoded as a list stores
 * them, and a character that cannot be stored ends the command with a message naming its option,
 * before the list is opened. Then the entry goes to an appender, whose commit runs inside
 * replaceKeepingVersion().
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"
#include "exchange/Utf8Text.h"
#include "format/TypedEntry.h"

namespace NumiraCli::Commands {

void addOptions(QCommandLineParser& p)
{
    p.addOption(
        {QStringLiteral("program"), QStringLiteral("The program's name."), QStringLiteral("P")});
    p.addOption({QStringLiteral("serial"),
                 QStringLiteral("The serial; line breaks separate its lines, each stored "
                                "followed by CR LF."),
                 QStringLiteral("S")});
    p.addOption({QStringLiteral("company"), QStringLiteral("The company."), QStringLiteral("C")});
    p.addOption(
        {QStringLiteral("os"), QStringLiteral("The operating system."), QStringLiteral("O")});
    p.addOption(
        {QStringLiteral("version"), QStringLiteral("The program's version."), QStringLiteral("V")});
    addBackupOptions(p);
}

int add(Context& c)
{
    // An option that was not given yields an empty string, so the optional fields need no check of
    // their own.
    const auto value = [&](const char* option) { return c.parser.value(QLatin1String(option)); };
    if (!c.parser.isSet(QStringLiteral("program"))) {
        c.err << QStringLiteral("numira-cli add: --program is required\n");
        return Failed;
    }
    const TypedEntry typed{value("program"), value("serial"),  value("company"),
                           value("os"),      value("version"), {}};
    TypedEntry::Refusal refusal;
    const auto entry = typed.encode(&refusal);
    if (!entry) {
        // Indexed by refusal.field, so the order must be that of the values in TypedEntry above:
        // field 1 is the serial and is reported as --serial. A new field has to be put in both
        // places alike.
        static const char* const options[] = {"program", "serial", "company", "os", "version"};
        // The words of every import that refuses the character.
        Utf8Text::Refusal why;
        why.kind = refusal.separator ? Utf8Text::Refusal::Kind::Separator
                                     : Utf8Text::Refusal::Kind::NotInCodePage;
        why.character = refusal.character;
        c.err << QStringLiteral("numira-cli add: --%1: %2\n")
                     .arg(QLatin1String(options[refusal.field]), why.reason());
        return Failed;
    }
    ListFileAppender appender(c.args[0], SafeFile::anyPermissions(), &c.unlock);
    const std::vector<QByteArrayView> fields(entry->record.fields().cbegin(),
                                             entry->record.fields().cend());
    appender.add(entry->name, fields);
    // add() only hands over the entry; the commit is left to the callback, so that keeping the old
    // version and replacing the list stay one operation.
    replaceKeepingVersion(c, c.args[0], [&] { appender.commit(); });
    c.out << QStringLiteral("Added \"%1\" to %2\n").arg(typed.program, c.args[0]);
    c.out.flush();
    return Done;
}

} // namespace NumiraCli::Commands
