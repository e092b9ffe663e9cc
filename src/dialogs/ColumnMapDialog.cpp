/*
 * Lets the user match the columns of a CSV file or a workbook sheet to entry fields, with the
 * file's first rows in view. The preview object, held by reference and thus needed for the
 * dialog's whole life, keeps the dialect and the heading row; the field choices live in the combo
 * boxes. A new separator, encoding or header flag goes through reread, a new heading row through
 * headerRowChanged. Both end in fillColumns, which rebuilds the boxes and the table and then calls
 * choiceChanged, where the headings, the OK button and the notes follow from the choices. After a
 * failed read both stop early, with the reason shown and OK off.
 */
#include "dialogs/ColumnMapDialog.h"

#include "exchange/CsvPreview.h"
#include "format/FileError.h"
#include "settings/SettingsFile.h"
#include "ui/NamedComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
using Field = ColumnMap::Field;
// The order here is the order in the column boxes. Each item carries its Field value as data, so
// reordering changes nothing in the resulting map. A field left out could not be preselected:
// findData would give -1 and map() would read the empty data as 0.
constexpr std::array<Field, 7> Choices{Field::Program, Field::Serial, Field::Company, Field::OS,
                                       Field::Version, Field::Extra,  Field::Skip};
constexpr std::array<CsvDialect::Encoding, 4> Encodings{
    CsvDialect::Encoding::Utf8, CsvDialect::Encoding::Utf16Le, CsvDialect::Encoding::Utf16Be,
    CsvDialect::Encoding::Cp1252};
// Label and choice pairs in a row of the column choices.
constexpr int PairsPerRow = 3;

// With no default case, a compiler can warn when a Field value has no text. Skip leaves the switch
// for the final return, which also serves a value outside the enum.
QString fieldText(Field field)
{
    switch (field) {
    case Field::Program:
        return ColumnMapDialog::tr("Program");
    case Field::Serial:
        return ColumnMapDialog::tr("Serial");
    case Field::Company:
        return ColumnMapDialog::tr("Company");
    case Field::OS:
        return ColumnMapDialog::tr("OS");
    case Field::Version:
        return ColumnMapDialog::tr("Version");
    case Field::Extra:
        return ColumnMapDialog::tr("Extra");
    case Field::Skip:
        break;
    }
    return ColumnMapDialog::tr("Skip");
}

// The default case labels the comma and whatever has no case of its own, so a separator added to
// CsvDialect::Separators reads as a comma until it gets a case here.
QString separatorText(char separator)
{
    switch (separator) {
    case ';':
        return ColumnMapDialog::tr("Semicolon (;)");
    case '\t':
        return ColumnMapDialog::tr("Tab");
    case '|':
        return ColumnMapDialog::tr("Bar (|)");
    default:
        return ColumnMapDialog::tr("Comma (,)");
    }
}
} // namespace

// The start map is kept, not just used once: fillColumns calls it again after each successful
// reread, so whatever it captures must live as long as the dialog.
ColumnMapDialog::ColumnMapDialog(CsvPreview& preview, StartMap startMap, QWidget* parent)
    : QDialog(parent), preview_(preview), startMap_(std::move(startMap))
{
    setWindowTitle(tr("Choose the columns"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        tr("Choose which field of an entry each column of %1 fills.").arg(preview_.path()), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // Read when the dialog opens: which file, and what there is to choose.
    setAccessibleDescription(
        tr("%1 Choose the separator and the encoding until the first rows read right, then "
           "the field each column fills; one column must be the program's.")
            .arg(intro->text()));

    auto* form = new QFormLayout;
    auto* separator = new NamedComboBox(this);
    separator->setValueSpoken(true);
    separator_ = separator;
    // The character is stored as an int so that findData(int(d.separator)) finds it below; reread
    // casts it back to char.
    for (char c : CsvDialect::Separators)
        separator_->addItem(separatorText(c), int(c));
    separator_->setAccessibleName(tr("Separator"));
    form->addRow(tr("&Separator:"), separator_);
    auto* encoding = new NamedComboBox(this);
    encoding->setValueSpoken(true);
    encoding_ = encoding;
    for (CsvDialect::Encoding e : Encodings)
        encoding_->addItem(CsvDialect::encodingText(e), int(e));
    encoding_->setAccessibleName(tr("Encoding"));
    form->addRow(tr("&Encoding:"), encoding_);
    header_ = new QCheckBox(tr("A &row names the columns"), this);
    header_->setAccessibleName(header_->text().remove(QLatin1Char('&')));
    form->addRow(header_);
    // Which row: the first that looks like headings to start with, a title above left out.
    headerRow_ = new QSpinBox(this);
    // 0 is the minimum, and Qt shows the special text in place of the minimum. So 0 reads "none"
    // and means that no row holds headings, and real rows count from 1.
    headerRow_->setRange(0, 1048576);
    headerRow_->setSpecialValueText(tr("none"));
    headerRow_->setAccessibleName(tr("Row of the headings"));
    form->addRow(tr("&Headings in row:"), headerRow_);
    // A workbook's other sheets are named: nothing of the file goes unsaid.
    sheets_ = new QLabel(preview_.otherSheets(), this);
    sheets_->setWordWrap(true);
    sheets_->setVisible(!sheets_->text().isEmpty());
    form->addRow(sheets_);
    layout->addLayout(form);
    // A sheet has cells of its own: only the header flag is for it to say.
    const bool csv = preview_.kind() == CsvPreview::Kind::Csv;
    // A disabled box keeps its selection, and reread takes both values from the boxes whatever the
    // kind of file.
    separator_->setEnabled(csv);
    encoding_->setEnabled(csv);

    auto* group = new QGroupBox(tr("Columns"), this);
    columnsGrid_ = new QGridLayout(group);
    columnsHost_ = group;
    layout->addWidget(group);
    // Under the choices: where the columns that fill no field go, and a missing serial.
    leftovers_ = new QLabel(this);
    leftovers_->setWordWrap(true);
    leftovers_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    leftovers_->setObjectName(QStringLiteral("leftoverColumns"));
    layout->addWidget(leftovers_);

    auto* tableLabel = new QLabel(tr("&First rows:"), this);
    table_ = new QTableWidget(this);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAccessibleName(tr("First rows of the file"));
    // Tab leaves the table instead of walking its cells, so the keyboard reaches the buttons after
    // it.
    table_->setTabKeyNavigation(false);
    // Headings whole ("Name → Program", not "ame → Progra"), however many columns: each
    // section as wide as its heading and cells, and the table scrolls sideways to the last.
    table_->setTextElideMode(Qt::ElideNone);
    table_->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(false);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setWordWrap(false);
    tableLabel->setBuddy(table_);
    layout->addWidget(tableLabel);
    layout->addWidget(table_, 1);

    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hint_ = new QLabel(tr("Choose the column that holds the program's name."), this);
    hint_->setWordWrap(true);
    layout->addWidget(problem_);
    layout->addWidget(hint_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(tr("&Import"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons_);

    // The controls take the preview's state before their signals are connected; otherwise setting
    // them would start rereads while the dialog is half set up. The one fillColumns call then
    // builds the first set of choices.
    const CsvDialect& d = preview_.dialect();
    separator_->setCurrentIndex(separator_->findData(int(d.separator)));
    encoding_->setCurrentIndex(encoding_->findData(int(d.encoding)));
    header_->setChecked(d.header);
    headerRow_->setValue(int(preview_.headerRow()));
    fillColumns();
    connect(headerRow_, &QSpinBox::valueChanged, this, &ColumnMapDialog::headerRowChanged);
    connect(separator_, &QComboBox::currentIndexChanged, this, &ColumnMapDialog::reread);
    connect(encoding_, &QComboBox::currentIndexChanged, this, &ColumnMapDialog::reread);
    connect(header_, &QCheckBox::toggled, this, &ColumnMapDialog::reread);
    resize(720, 480);
}

namespace {
const QString SizeKey = QStringLiteral("ColumnMap");
}

// An empty path turns off both loading here and saving in done. A stored size replaces the default
// one set at the end of the constructor; without one that default stays.
void ColumnMapDialog::rememberSizeIn(const QString& settingsPath)
{
    settingsPath_ = settingsPath;
    if (settingsPath_.isEmpty())
        return;
    try {
        if (const auto size = SettingsFile(settingsPath_).dialogSize(SizeKey))
            resize(size->first, size->second);
    } catch (const FileError&) {
        // An unreadable settings file is shown when the import reads its column maps.
    }
}

// QDialog sends accept and reject through here, so the size is kept on Cancel as well as on
// Import. The exception must be caught: if it escaped, QDialog::done would not run and the dialog
// would not close.
void ColumnMapDialog::done(int result)
{
    if (!settingsPath_.isEmpty()) {
        try {
            SettingsFile(settingsPath_).setDialogSize(SizeKey, width(), height());
        } catch (const FileError&) {
            // A size not kept costs nothing more; the import writes its column map to the
            // same file next and shows why that fails.
        }
    }
    QDialog::done(result);
}

// The position in the result is the column's position in the file, so a skipped column still takes
// a place: Program, Skip, Serial gives three fields, with the serial at index 2.
ColumnMap ColumnMapDialog::map() const
{
    std::vector<Field> fields;
    fields.reserve(columns_.size());
    for (const QComboBox* box : columns_)
        fields.push_back(Field(box->currentData().toInt()));
    return ColumnMap(std::move(fields));
}

CsvDialect ColumnMapDialog::dialect() const
{
    return preview_.dialect();
}

ImportRequest ColumnMapDialog::request() const
{
    ImportRequest request = ImportRequest::chosen(preview_.format(), dialect(), map());
    // The heading row is not among the arguments of chosen(), so it is added here, from the
    // preview rather than from the spin box.
    request.headerRow = preview_.headerRow();
    return request;
}

QString ColumnMapDialog::otherSheetsText() const
{
    return sheets_->text();
}

QComboBox* ColumnMapDialog::columnBox(qsizetype column) const
{
    // The range is checked before the cast, since -1 as a std::size_t would be a huge index.
    return column >= 0 && column < columnCount() ? columns_[std::size_t(column)] : nullptr;
}

QString ColumnMapDialog::problemText() const
{
    return problem_->text();
}

bool ColumnMapDialog::canAccept() const
{
    return buttons_->button(QDialogButtonBox::Ok)->isEnabled();
}

void ColumnMapDialog::headerRowChanged(int row)
{
    try {
        preview_.setHeaderRow(row);
    } catch (const FileError& e) {
        problem_->setText(e.message());
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
        return;
    }
    // Without the blocker a changed check mark would emit toggled and run reread in the middle of
    // this change. Row 3 ticks the box, row 0 clears it.
    const QSignalBlocker still(header_);
    header_->setChecked(row > 0);
    fillColumns();
}

void ColumnMapDialog::reread()
{
    // Starting from the preview's own dialect keeps whatever else it holds than the three values
    // set here.
    CsvDialect d = preview_.dialect();
    d.separator = char(separator_->currentData().toInt());
    d.encoding = CsvDialect::Encoding(encoding_->currentData().toInt());
    d.header = header_->isChecked();
    try {
        preview_.reread(d);
    } catch (const FileError& e) {
        // The file went or cannot be read now: shown here, and nothing to import.
        problem_->setText(e.message());
        // A change in one of these boxes would run choiceChanged, which could turn OK on again.
        // The next successful read replaces them with new, enabled ones.
        for (QComboBox* box : columns_)
            box->setEnabled(false);
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
        return;
    }
    // Setting the row would otherwise run headerRowChanged, which sets the row in the preview
    // again and fills the columns a second time.
    const QSignalBlocker still(headerRow_);
    headerRow_->setValue(int(preview_.headerRow()));
    fillColumns();
}

void ColumnMapDialog::fillColumns()
{
    // The choices are made anew for the columns as read now; none of them has focus, as
    // only the dialect's controls start a reread.
    while (QLayoutItem* item = columnsGrid_->takeAt(0)) {
        // The layout item does not own its widget, so both are deleted, the widget first because
        // the item is asked for it. Until columns_ is cleared below, its pointers dangle.
        delete item->widget();
        delete item;
    }
    columns_.clear();
    const ColumnMap start = startMap_(preview_);
    const qsizetype count = preview_.columnCount();
    QWidget* previous = headerRow_;
    for (qsizetype c = 0; c < count; ++c) {
        const QString name = preview_.columnName(c);
        auto* box = new NamedComboBox(columnsHost_);
        box->setValueSpoken(true);
        for (Field f : Choices)
            box->addItem(fieldText(f), int(f));
        // Preselected before the signal is connected: choiceChanged needs all the boxes in
        // columns_ and the table's new column count, and neither is ready inside this loop.
        box->setCurrentIndex(box->findData(int(start.field(c))));
        box->setAccessibleName(tr("Column %1 (%2) fills").arg(c + 1).arg(name));
        auto* label = new QLabel(name.isEmpty() ? tr("Column %1").arg(c + 1) : name, columnsHost_);
        label->setBuddy(box);
        // Three label and box pairs share a row, so a pair takes two grid columns. Column 4 gives
        // row 4 / 3 = 1 and pair (4 % 3) * 2 = 2: its label goes to grid column 2, its box to 3.
        const int row = int(c / PairsPerRow);
        const int pair = int(c % PairsPerRow) * 2;
        columnsGrid_->addWidget(label, row, pair);
        columnsGrid_->addWidget(box, row, pair + 1);
        connect(box, &QComboBox::currentIndexChanged, this, &ColumnMapDialog::choiceChanged);
        // New widgets join the end of the focus chain, so the order is linked again on each fill:
        // heading row, the boxes from left to right, then the table.
        setTabOrder(previous, box);
        previous = box;
        columns_.push_back(box);
    }
    setTabOrder(previous, table_);

    // Clearing removes the old cells and headings but not the dimensions, which are set next. The
    // column count must be right before choiceChanged, as labels do not add columns.
    table_->clear();
    table_->setColumnCount(int(count));
    table_->setRowCount(int(preview_.rows().size()));
    // Each row under the number the file gives it, for choosing the heading row.
    QStringList numbers;
    for (const qint64 n : preview_.rowNumbers())
        numbers << QString::number(n);
    table_->setVerticalHeaderLabels(numbers);
    for (int r = 0; r < table_->rowCount(); ++r) {
        const QStringList& cells = preview_.rows()[r];
        for (int c = 0; c < cells.size(); ++c)
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // An empty text also wipes the message of an earlier failed read. A problem reported here does
    // not itself turn OK off; that depends on the choices.
    problem_->setText(preview_.problem() ? preview_.problem()->message() : QString());
    choiceChanged();
}

void ColumnMapDialog::choiceChanged()
{
    // The table's headings say where each column goes.
    QStringList headings;
    // Both arguments go into one arg call, so a column name that itself contains "%2" is not taken
    // for a placeholder.
    for (qsizetype c = 0; c < columnCount(); ++c)
        headings << tr("%1 → %2").arg(preview_.columnName(c),
                                      columns_[std::size_t(c)]->currentText());
    table_->setHorizontalHeaderLabels(headings);
    const ColumnMap chosen = map();
    // A program column is the one condition for OK; a missing serial is just mentioned in the
    // notes below.
    const bool ok = chosen.hasProgram();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ok);
    hint_->setVisible(!ok);

    const ColumnMap::Leftovers left = chosen.leftovers(preview_.headings(), columnCount());
    QStringList lines;
    if (!chosen.hasSerial())
        lines << tr("No column is the serial: the entries get none.");
    // The wording follows the headings: with them, the note says that an extra value is kept
    // together with its heading.
    if (!left.extra.isEmpty())
        lines << (preview_.headings().isEmpty()
                      ? tr("Kept as extra fields: %1")
                      : tr("Kept as extra fields (\"Heading: value\"): %1"))
                     .arg(left.extra.join(QStringLiteral(", ")));
    if (!left.skipped.isEmpty())
        lines << tr("Skipped: %1").arg(left.skipped.join(QStringLiteral(", ")));
    leftovers_->setText(lines.join(QLatin1Char('\n')));
    leftovers_->setVisible(!lines.isEmpty());
}

QString ColumnMapDialog::leftoversText() const
{
    return leftovers_->text();
}
