// Takes the README's pictures of the real window: a list open with an entry shown (the
// menu bar above), every column shown, search mode, the About panel, the user guide, the
// add-entry dialog and the dialog that chooses a table's columns on import. The window is driven
// through its own handlers, as the user's clicks would drive it, and each state is grabbed from the
// window itself, so the pictures do not depend on a window manager.
//
//   numira-screenshots OUTPUT_FOLDER [LIST_FILE]
//
// Without a list file (or when it does not exist) a small made-up list is used.
// Settings and working copies go to a scratch folder, never to the user's.

#include "app/AppEnvironment.h"
#include "app/AppTranslation.h"
#include "app/EntryListView.h"
#include "app/TForm1.h"
#include "app/UserGuideWindow.h"
#include "dialogs/ColumnMapDialog.h"
#include "ui/UserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace {

// The scratch folder stands in for the user's home in what the window shows, so the
// pictures carry no path of the machine that took them.
QString scratchFolder;

void showHomeForScratch(QWidget& window)
{
    const auto homeFor = [](QString text) {
        return text.replace(scratchFolder, QStringLiteral("~"));
    };
    for (auto* label : window.findChildren<QLabel*>())
        if (label->text().contains(scratchFolder))
            label->setText(homeFor(label->text()));
    for (auto* box : window.findChildren<QComboBox*>())
        if (box->isEditable())
            box->setEditText(homeFor(box->currentText()));
}

bool save(QWidget& widget, const QString& path)
{
    showHomeForScratch(widget);
    // Layouts that grow the window (About) settle over several rounds.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const bool saved = widget.grab().save(path, "PNG");
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
                 qPrintable(QDir::toNativeSeparators(path)));
    return saved;
}

// Answers no question and picks no file; the add dialog is filled in, taken and
// cancelled.
class ScreenshotPrompts : public UserPrompts
{
public:
    explicit ScreenshotPrompts(QString dialogPicture) : dialogPicture_(std::move(dialogPicture)) {}
    bool dialogSaved = false;

    Answer askYesNoCancel(const QString&) override { return Answer::No; }
    bool askYesNo(const QString&) override { return false; }
    int askChoice(const QString&, const QStringList&) override { return -1; }
    std::optional<int> askNumber(const QString&, int, int, int) override { return std::nullopt; }
    void showInformation(const QString&) override {}
    void showError(const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    SecretText askPassphrase(const QString&, PassphraseSource::Purpose, bool) override
    {
        return {};
    }
    QString chooseOpenFile(const QString&) override { return {}; }
    QString chooseSaveFile(const QString&) override { return {}; }
    QString chooseExportFile(const QString&, QString&) override { return {}; }
    QString importFile; // what Import picks; empty: nothing
    QString columnPicture;
    bool columnsSaved = false;

    QString chooseImportFile(const QString&, QString&) override
    {
        return std::exchange(importFile, QString());
    }
    std::optional<ImportRequest> chooseColumns(CsvPreview& preview,
                                               const StartMap& startMap) override
    {
        ColumnMapDialog dialog(preview, startMap);
        dialog.show();
        columnsSaved = save(dialog, columnPicture);
        dialog.reject();
        return std::nullopt;
    }
    int execDialog(QDialog& dialog) override
    {
        const auto set = [&](const char* name, const QString& text) {
            if (auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name)))
                edit->setText(text);
            else if (auto* memo = dialog.findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
                memo->setPlainText(text);
            else if (auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(name)))
                box->setEditText(text);
        };
        set("EditProgram", QStringLiteral("Tideway Planner"));
        set("MemoSerial", QStringLiteral("TWP-5521-KLM8-0Q3Z\nLicensed to: Ana Ferreira"));
        set("EditCompany", QStringLiteral("Tideway Labs"));
        set("ComboBoxOS", QStringLiteral("Windows 98"));
        set("EditVersion", QStringLiteral("2.1"));
        dialog.show();
        dialogSaved = save(dialog, dialogPicture_);
        dialog.reject();
        return QDialog::Rejected;
    }
    void openUrl(const QString&) override {}

private:
    QString dialogPicture_;
};

// A few made-up entries in the list format, for a picture without the sample list.
QByteArray madeUpList()
{
    QByteArray list("NRQ");
    const char* entries[] = {
        "Harbour Charts~HC-1180-ZX42~Harbour Soft~Windows 95/98~4.0",
        "Lumen Paint~LP-7731-QR05\r\nSeat 3 of 5~Lumen Works~Windows (all)~2.2",
        "Quill Letters~QL-0042-ABCD~Quill & Sons~Windows NT 4.0~1.9",
        "Tally Ledger~TL-9910-MM20~Tally Ltd~Windows 2000~7.1",
    };
    for (const char* entry : entries)
        list += '^' + QByteArray(entry);
    return list + '\xA8';
}

// Selects a row of a list and shows its entry, as a click on it would.
void pick(TForm1& window, const char* listName, int row)
{
    auto* view = window.findChild<EntryListView*>(QString::fromLatin1(listName));
    const QModelIndex index = view->model()->index(row, 0);
    view->selectionModel()->select(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Numira"));
    AppTranslation::install(app);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "usage: numira-screenshots OUTPUT_FOLDER [LIST_FILE]\n");
        return 2;
    }
    const QDir out(args[0]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args[0]));
        return 1;
    }

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    const QString programDir = scratch.path() + QStringLiteral("/program/");
    QDir().mkpath(programDir);
    // The file type counts as registered: the pictures leave the desktop alone.
    QFile ini(programDir + QStringLiteral("Numira.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Main]\nReggedFileTypes=1\n") < 0)
        return 1;
    ini.close();
    QFile::copy(QStringLiteral(NUMIRA_README_SOURCE), programDir + QStringLiteral("ReadMe.txt"));

    scratchFolder = scratch.path();
    // A copy, so that the given list is never touched.
    const QString documents = scratch.path() + QStringLiteral("/Documents/");
    QDir().mkpath(documents);
    const QString given = args.value(1);
    QString list;
    if (!given.isEmpty() && QFile::exists(given)) {
        list = documents + QFileInfo(given).fileName();
        if (!QFile::copy(given, list))
            return 1;
    } else {
        list = documents + QStringLiteral("Licences.nrq");
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly) || file.write(madeUpList()) < 0)
            return 1;
    }

    AppEnvironment env;
    env.programDir = programDir;
    env.locations = FileLocations::inOneFolder(programDir);
    env.programPath = programDir + QStringLiteral("numira");
    env.arguments = {list};
    ScreenshotPrompts prompts(out.filePath(QStringLiteral("add-dialog.png")));
    TForm1 window(env, prompts);
    window.resize(860, 520);
    window.show();
    window.FormActivate();

    bool ok = true;
    pick(window, "ListView1", 1);
    window.ListView1Click();
    ok &= save(window, out.filePath(QStringLiteral("main-window.png")));

    // Every column, in a wider window with the border moved to give the list the room.
    for (QAction* column : window.columnActions())
        column->setChecked(true);
    const QSize first = window.size();
    const int panels = window.panelWidth();
    window.resize(1000, first.height());
    window.setPanelWidth(330);
    ok &= save(window, out.filePath(QStringLiteral("columns.png")));
    for (QAction* column : window.columnActions())
        column->setChecked(false);
    window.resize(first);
    window.setPanelWidth(panels);

    window.btnAboutClick();
    ok &= save(window, out.filePath(QStringLiteral("about.png")));
    window.btnAboutClick();

    window.btnSearchClick();
    if (auto* find = window.findChild<QComboBox*>(QStringLiteral("ComboBox1")))
        find->setEditText(QStringLiteral("er"));
    window.SpeedButton1Click();
    pick(window, "ListView2", 0);
    window.ListView2Click();
    ok &= save(window, out.filePath(QStringLiteral("search.png")));
    window.btnSearchClick();

    window.btnAddClick();
    ok &= prompts.dialogSaved;

    window.showUserGuide();
    if (UserGuideWindow* guide = window.userGuide()) {
        guide->resize(guide->size().expandedTo(QSize(680, 520)));
        ok &= save(*guide, out.filePath(QStringLiteral("user-guide.png")));
        guide->close();
    } else {
        ok = false;
    }

    // A spreadsheet's list, whose columns the user matches to the fields.
    prompts.importFile = documents + QStringLiteral("Software.csv");
    prompts.columnPicture = out.filePath(QStringLiteral("column-map.png"));
    {
        QFile csv(prompts.importFile);
        if (!csv.open(QIODevice::WriteOnly) ||
            csv.write("Program;Serial;Vendor;Platform;Version;Seats\r\n"
                      "Harbour Charts;HC-1180-ZX42;Harbour Soft;Windows 95/98;4.0;3\r\n"
                      "Lumen Paint;LP-7731-QR05;Lumen Works;Windows (all);2.2;1\r\n"
                      "Quill Letters;QL-0042-ABCD;Quill & Sons;Windows NT 4.0;1.9;5\r\n"
                      "Tally Ledger;TL-9910-MM20;Tally Ltd;Windows 2000;7.1;2\r\n") < 0)
            return 1;
    }
    window.btnImportClick();
    ok &= prompts.columnsSaved;

    // Leaves the list as it was: nothing was changed, and the working copy goes.
    window.close();
    return ok ? 0 : 1;
}
