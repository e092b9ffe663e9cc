#pragma once

#include "exchange/ColumnMap.h"
#include "exchange/CsvDialect.h"
#include "exchange/ImportRequest.h"

#include <QDialog>

#include <functional>
#include <vector>

class CsvPreview;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class QTableWidget;
class QWidget;

// Asks how a table file (a CSV file or a workbook's sheet) is read before it is imported:
// its first rows in a table and, for each column, the field it fills (Program, Serial,
// Company, OS, Version, Extra or Skip). For a CSV file the separator and the encoding can
// be changed, for both whether the first line names the columns; the preview is read
// again at each change and the choices start over from `startMap`. OK is open only while
// a column is the program's. Under the choices it says which columns are kept as extra
// fields and which skipped, and when no column is the serial. A file that cannot be read again
// shows why in the dialog.
class ColumnMapDialog : public QDialog
{
    Q_OBJECT
public:
    // The map the choices start from for the preview as it is read now: a remembered one
    // for its headings, else the guesses.
    using StartMap = std::function<ColumnMap(const CsvPreview&)>;

    ColumnMapDialog(CsvPreview& preview, StartMap startMap, QWidget* parent = nullptr);

    // The choices made, one per column of the preview.
    ColumnMap map() const;
    // The dialect the preview was last read in.
    CsvDialect dialect() const;
    // The file read as chosen: the preview's format, dialect() and map().
    ImportRequest request() const;

    // Starts at the size last left in the settings file (when stored) and keeps the size
    // it is left at there; a settings file that cannot be written costs only that.
    void rememberSizeIn(const QString& settingsPath);
    void done(int result) override;

    QComboBox* separatorBox() const { return separator_; }
    QComboBox* encodingBox() const { return encoding_; }
    QCheckBox* headerBox() const { return header_; }
    QSpinBox* headerRowBox() const { return headerRow_; }
    // The workbook's sheets not read, or empty.
    QString otherSheetsText() const;
    // The choice for a column, from 0; null past the last.
    QComboBox* columnBox(qsizetype column) const;
    qsizetype columnCount() const { return qsizetype(columns_.size()); }
    QTableWidget* previewTable() const { return table_; }
    // Why the rows shown may be incomplete, or empty.
    QString problemText() const;
    // What the choices leave: that no column is the serial, the columns kept as extra
    // fields and those skipped, a line each; empty when every column fills a field.
    QString leftoversText() const;
    bool canAccept() const;

private:
    void reread();
    void headerRowChanged(int row);
    void fillColumns();
    void choiceChanged();

    CsvPreview& preview_;
    StartMap startMap_;
    QComboBox* separator_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QCheckBox* header_ = nullptr;
    QSpinBox* headerRow_ = nullptr;
    QLabel* sheets_ = nullptr;
    QWidget* columnsHost_ = nullptr;
    QGridLayout* columnsGrid_ = nullptr;
    std::vector<QComboBox*> columns_;
    QTableWidget* table_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* leftovers_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QString settingsPath_;
};
