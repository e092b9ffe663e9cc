/*
 * Turns plain text into HTML (toHtml) or into the same text with its broken lines joined
 * (reflowed). Both start from linesOf, so the layout tests meet plain blanks and no tabs. For
 * HTML, a Reader looks at the line under its index, picks the block that starts there, and lets
 * that block's method move the index past what it used. A term's description goes through a Reader
 * of its own, so blocks nest. reflowed builds no blocks and only remembers which indent would
 * continue the line before.
 */
#include "app/UserGuideText.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace {
int indentOf(const QString& line)
{
    int n = 0;
    while (n < line.size() && line[n] == u' ')
        ++n;
    return n;
}

bool isBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

// A line of one character repeated, as under a title ("=") or a heading ("-").
bool isUnderline(const QString& line, QChar c)
{
    const QString text = line.trimmed();
    return text.size() >= 3 && text.count(c) == text.size();
}

// Groups of dashes parted by blanks: the rule under a table's heading row.
bool isTableRule(const QString& line)
{
    static const QRegularExpression rule(QStringLiteral("^ *-+( +-+)+ *$"));
    return rule.match(line).hasMatch();
}

// A line in two columns: its indent, the left cell and the right one.
struct Cells
{
    QString left;
    QString right;
};

bool splitCells(const QString& line, Cells& cells)
{
    // The left cell is matched lazily, so the first gap of two or more blanks parts the cells and
    // later gaps stay in the right one: "a b  c  d" gives "a b" and "c  d".
    static const QRegularExpression twoColumns(QStringLiteral("^ *(\\S(?:.*?\\S)?) {2,}(\\S.*)$"));
    const QRegularExpressionMatch m = twoColumns.match(line);
    if (!m.hasMatch())
        return false;
    cells = {m.captured(1), m.captured(2).trimmed()};
    return true;
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

void addWords(QString& to, const QString& words)
{
    if (!to.isEmpty() && !words.isEmpty())
        to += u' ';
    to += words.trimmed();
}

class Reader
{
public:
    explicit Reader(QStringList lines) : lines_(std::move(lines)) {}

    QString html()
    {
        QString out;
        // The first test that fits wins, so their order decides: "- x" above a line of dashes is a
        // heading, and a two-column line above an indented one starts a table, not a term. Every
        // branch moves i_ on by at least one line; without that the loop would not end.
        while (i_ < lines_.size()) {
            const QString& line = lines_[i_];
            if (isBlank(line))
                ++i_;
            else if (indentOf(line) == 0 && next(1) && isUnderline(*next(1), u'='))
                heading(out, 1);
            else if (indentOf(line) == 0 && next(1) && isUnderline(*next(1), u'-'))
                heading(out, 2);
            else if (line.startsWith(QLatin1String("- ")))
                list(out);
            else if (Cells cells; splitCells(line, cells))
                table(out);
            else if (indentOf(line) == 0 && next(1) && !isBlank(*next(1)) &&
                     indentOf(*next(1)) >= 4)
                term(out);
            else
                paragraph(out);
        }
        return out;
    }

private:
    const QString* next(int ahead) const
    {
        return i_ + ahead < lines_.size() ? &lines_[i_ + ahead] : nullptr;
    }

    void heading(QString& out, int level)
    {
        // The level fills both places of %1 first and the text goes in last, so a "%1" within the
        // text is not taken for a place to fill.
        out += QStringLiteral("<h%1>%2</h%1>").arg(level).arg(escaped(lines_[i_].trimmed()));
        i_ += 2;
    }

    void list(QString& out)
    {
        out += QStringLiteral("<ul>");
        while (i_ < lines_.size() && lines_[i_].startsWith(QLatin1String("- "))) {
            QString item = lines_[i_++].mid(2).trimmed();
            while (i_ < lines_.size() && !isBlank(lines_[i_]) && indentOf(lines_[i_]) >= 2)
                addWords(item, lines_[i_++]);
            out += QStringLiteral("<li>%1</li>").arg(escaped(item));
        }
        out += QStringLiteral("</ul>");
    }

    void table(QString& out)
    {
        const int indent = indentOf(lines_[i_]);
        std::vector<Cells> rows;
        std::size_t headingRows = 0;
        while (i_ < lines_.size() && !isBlank(lines_[i_])) {
            const QString& line = lines_[i_];
            const int at = indentOf(line);
            Cells cells;
            // The rule is tested before the indent and the cells, since its groups of dashes could
            // pass for a row. It turns the rows read so far into heading rows: after one row
            // headingRows is 1, and row 0 gets th.
            if (isTableRule(line) && !rows.empty())
                headingRows = rows.size();
            else if (at > indent && !rows.empty())
                addWords(rows.back().right, line);
            else if (at == indent && splitCells(line, cells))
                rows.push_back(cells);
            else if (at == indent)
                rows.push_back({line.trimmed(), QString()});
            else
                break;
            ++i_;
        }
        out += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">");
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const QString cell =
                r < headingRows ? QStringLiteral("th align=\"left\"") : QStringLiteral("td");
            const QString end = r < headingRows ? QStringLiteral("th") : QStringLiteral("td");
            out += QStringLiteral("<tr><%1>%2</%3><%1>%4</%3></tr>")
                       .arg(cell, escaped(rows[r].left), end, escaped(rows[r].right));
        }
        out += QStringLiteral("</table>");
    }

    void term(QString& out)
    {
        const QString title = lines_[i_++].trimmed();
        QStringList description;
        // Exactly four blanks come off each line, so deeper indents survive for the inner Reader:
        // six blanks leave two, and "- x" indented by four becomes a list item.
        while (i_ < lines_.size() && !isBlank(lines_[i_]) && indentOf(lines_[i_]) >= 4)
            description << lines_[i_++].mid(4);
        out += QStringLiteral("<dl><dt><b>%1</b></dt><dd>%2</dd></dl>")
                   .arg(escaped(title), Reader(description).html());
    }

    void paragraph(QString& out)
    {
        const int indent = indentOf(lines_[i_]);
        QString text;
        // The first line is taken untested, so a line that fits no other block, such as a lone
        // "---", still moves i_ on.
        addWords(text, lines_[i_++]);
        Cells cells;
        while (i_ < lines_.size() && !isBlank(lines_[i_]) && indentOf(lines_[i_]) == indent &&
               !lines_[i_].startsWith(QLatin1String("- ")) && !splitCells(lines_[i_], cells) &&
               !(next(1) && (isUnderline(*next(1), u'=') || isUnderline(*next(1), u'-'))))
            addWords(text, lines_[i_++]);
        out += QStringLiteral("<p>%1</p>").arg(escaped(text));
    }

    QStringList lines_;
    qsizetype i_ = 0;
};

QStringList linesOf(const QString& plain)
{
    QString text = plain;
    // With "\r" gone, "\r\n" and "\n" split alike. A tab becomes four blanks wherever it stands,
    // because indentOf counts blanks only.
    text.replace(QStringLiteral("\r"), QStringLiteral(""));
    text.replace(u'\t', QStringLiteral("    "));
    return text.split(u'\n');
}

// A line of running text: neither blank, nor an underline, nor in two columns.
bool isProse(const QString& line)
{
    Cells cells;
    return !isBlank(line) && !isUnderline(line, u'=') && !isUnderline(line, u'-') &&
           !splitCells(line, cells);
}
} // namespace

namespace UserGuideText {
QString toHtml(const QString& plain)
{
    return QStringLiteral("<html><body>") + Reader(linesOf(plain)).html() +
           QStringLiteral("</body></html>");
}

QString reflowed(const QString& plain)
{
    const QStringList lines = linesOf(plain);
    QStringList out;
    int continuesAt = -1; // the indent a line needs to continue the last one; -1: none
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const bool heading = i + 1 < lines.size() &&
                             (isUnderline(lines[i + 1], u'=') || isUnderline(lines[i + 1], u'-'));
        const int indent = indentOf(line);
        if (continuesAt >= 0 && indent == continuesAt && isProse(line) && !heading &&
            !line.mid(indent).startsWith(QLatin1String("- "))) {
            // continuesAt is 0 or more only after a line has gone into out, so last() has a line
            // to extend.
            out.last() += u' ' + line.trimmed();
            continue;
        }
        out << line;
        // Text after a list mark starts two columns further in: "- one" at indent 0 sets 2, so
        // "two" indented by two joins it as "- one two". After a blank line, an underline, a table
        // line or a heading, -1 makes the next line start afresh.
        if (!isProse(line) || heading)
            continuesAt = -1;
        else
            continuesAt = line.mid(indent).startsWith(QLatin1String("- ")) ? indent + 2 : indent;
    }
    return out.join(u'\n');
}
} // namespace UserGuideText
