// Drives the real window over a list: one Apply, then the lock changes (File > "Lock with a
// passphrase…" of a plain list or of a locked one, or "Remove the lock…" of a locked one),
// then an Apply, an Add and a Del, saying on standard output where it is, so that a test can
// kill it at every moment around the lock change. It waits to be killed after the last.
//   LockChangeChild PROGRAM_DIR LIST lock|relock|unlock
// A locked list opens with NUMIRA_TEST_PASSPHRASE and is locked with NUMIRA_TEST_NEW_PASSPHRASE.
#include "app/AppEnvironment.h"
#include "app/TForm1.h"
#include "dialogs/TForm3.h"
#include "support/FakePrompts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <cstring>
#include <utility>

#include <unistd.h>

namespace {
void say(const char* line)
{
    if (::write(STDOUT_FILENO, line, std::strlen(line)) < 0)
        _exit(3);
}

int rowOf(TForm1& form, const QByteArray& name)
{
    const ListDocument& doc = form.document();
    for (int r = 0; r < doc.entryList().rowCount(); ++r)
        if (doc.entries().name(doc.entryList().entryAt(r)) == name)
            return r;
    _exit(5);
}

// Says "changing the lock" from within the lock change: as its new passphrase is asked
// for, or as the lock's removal is confirmed, right before the list is saved.
class ChildPrompts : public FakePrompts
{
public:
    SecretText askPassphrase(const QString& file, PassphraseSource::Purpose purpose,
                             bool retry) override
    {
        if (purpose == PassphraseSource::Purpose::Lock)
            say("changing the lock\n");
        return FakePrompts::askPassphrase(file, purpose, retry);
    }
    bool askYesNo(const QString& question) override
    {
        if (std::exchange(sayOnQuestion, false))
            say("changing the lock\n");
        return FakePrompts::askYesNo(question);
    }
    bool sayOnQuestion = false;
};

QAbstractItemView* listView(TForm1& form)
{
    return form.findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
}

void select(TForm1& form, const QByteArray& name)
{
    QAbstractItemView* view = listView(form);
    const QModelIndex index = view->model()->index(rowOf(form, name), 0);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    form.ListView1Click();
}

void applyOs(TForm1& form, const QByteArray& name, const QString& os)
{
    select(form, name);
    form.findChild<QLineEdit*>(QStringLiteral("EditOS"))->setText(os);
    if (!form.BitBtnApplyClick())
        _exit(6);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const bool locking = args[3] != QLatin1String("unlock");
    const bool openLocked = args[3] != QLatin1String("lock");

    ChildPrompts prompts;
    if (openLocked)
        prompts.passphrases << qgetenv("NUMIRA_TEST_PASSPHRASE");
    AppEnvironment env;
    env.programDir = args[1] + QLatin1Char('/');
    env.locations = FileLocations::inOneFolder(args[1]);
    env.programPath = args[1] + QStringLiteral("/numira");
    env.arguments = QStringList{args[2]};
    TForm1 form(env, prompts);
    form.FormActivate();
    if (form.document().entryList().rowCount() == 0)
        return 1;

    applyOs(form, "Editor", QStringLiteral("OS set before the lock change"));
    say("edited\n");
    if (locking) {
        prompts.passphrases << qgetenv("NUMIRA_TEST_NEW_PASSPHRASE");
        prompts.yesNoAnswers << true; // the plain file goes
        form.controller().lockWithPassphrase();
    } else {
        prompts.yesNoAnswers << true; // saved without its lock
        prompts.sayOnQuestion = true;
        form.controller().removeLock();
    }
    if (form.document().locking().isLocked() != locking)
        return 4;
    say("lock changed\n");

    applyOs(form, "Old", QStringLiteral("OS set after the lock change"));
    say("changed\n");
    prompts.dialogHandler = [](QDialog& d) {
        auto& dialog = static_cast<TForm3&>(d);
        dialog.setProgram(QStringLiteral("Added after the lock change"));
        dialog.setSerial(QStringLiteral("ADDED-SERIAL-99"));
        dialog.setCompany(QStringLiteral("Addco"));
        dialog.BitBtnOKClick();
        return dialog.result();
    };
    form.btnAddClick();
    say("changed\n");
    select(form, "Gone");
    QTest::keyClick(listView(form), Qt::Key_Delete);
    say("changed\n");
    for (;;)
        ::pause();
}
