/*
 * Carries an entry between the document and the entry panel: show() fills the panel, and apply(),
 * applyUnasked() or askToApply() bring typed changes back. They meet in store(), which writes the
 * record under the panel's current entry and then marks the panel unchanged. An entry shown cut is
 * refused before its text is read, since storing it would lose the rest of a long field.
 * copySerial() stands apart from this and changes no entry.
 */
#include "app/EntryEdits.h"

#include "app/EntryPanel.h"
#include "app/ListController.h"
#include "app/SerialClipboard.h"
#include "ui/StoreRefusal.h"
#include "ui/UserPrompts.h"

#include <optional>

EntryEdits::EntryEdits(EntryPanel& panel, ListController& controller, UserPrompts& prompts,
                       SerialClipboard& clipboard, QObject* parent)
    : QObject(parent), panel_(panel), controller_(controller), prompts_(prompts),
      clipboard_(clipboard)
{
}

void EntryEdits::show(EntryId id, bool fromResultList)
{
    // Kept so that askToApply() can show the same entry again in the same way when the changes are
    // dropped.
    shownFromResults_ = fromResultList;
    controller_.run(
        [&] {
            panel_.showEntry(controller_.document(), id, fromResultList);
            // Shown cut, so that a field of gigabytes cannot exhaust the memory; Apply
            // would store the cut text, so it is refused for this entry.
            if (panel_.shownCut())
                emit statusChanged(tr("A field of %1 is too long to show whole: it is shown "
                                      "cut, and changes to this entry cannot be applied")
                                       .arg(panel_.program()));
        },
        tr("Error"));
}

void EntryEdits::refuse(const QString& character, const QString& field)
{
    const QString text = cannotBeStoredMessage(character, field);
    emit statusChanged(text);
    prompts_.showError(text);
}

bool EntryEdits::apply()
{
    if (panel_.entry() == NoEntry)
        return false;
    if (panel_.shownCut()) {
        const QString text = tr("%1 was shown cut: its changes cannot be applied without "
                                "losing the rest of its long field")
                                 .arg(panel_.program());
        emit statusChanged(text);
        prompts_.showError(text);
        return false;
    }
    EntryPanel::Refusal refusal;
    const std::optional<EntryRecord> record = panel_.typedRecord(refusal);
    if (!record) {
        refuse(refusal.character, refusal.field);
        return false;
    }
    emit statusChanged(tr("Stored information on entry %1").arg(panel_.program()));
    store(*record);
    return true;
}

// The silent form of apply(): true also when nothing was waiting, false when the changes could not
// be stored, with no message in either case.
bool EntryEdits::applyUnasked()
{
    if (!hasUnapplied())
        return true;
    if (panel_.shownCut())
        return false;
    EntryPanel::Refusal refusal;
    const std::optional<EntryRecord> record = panel_.typedRecord(refusal);
    if (!record)
        return false;
    store(*record);
    return true;
}

void EntryEdits::store(const EntryRecord& record)
{
    // The panel is marked only after storeEntry has returned; if that throws, the typed changes
    // still count as unapplied.
    controller_.document().storeEntry(panel_.entry(), record);
    // Stored: from here on only new typing is a change.
    panel_.markUnchanged();
}

bool EntryEdits::hasUnapplied() const
{
    return panel_.entry() != NoEntry && panel_.applyEnabled();
}

// True means the caller may go on: nothing was waiting, or the changes were stored or dropped.
// Cancel and a Yes that apply() refused both give false.
bool EntryEdits::askToApply()
{
    if (!hasUnapplied())
        return true;
    switch (prompts_.askYesNoCancel(tr("Apply the changes to entry %1?").arg(panel_.program()))) {
    case UserPrompts::Answer::Yes:
        return apply();
    case UserPrompts::Answer::No:
        // Loads the stored entry again over the typed text, which drops the changes.
        show(panel_.entry(), shownFromResults_);
        return true;
    case UserPrompts::Answer::Cancel:
        break;
    }
    return false;
}

void EntryEdits::copySerial()
{
    if (panel_.entry() == NoEntry)
        return;
    const QString serial = panel_.serialForCopy();
    if (serial.isEmpty()) {
        emit statusChanged(tr("The entry has no serial to copy."));
        return;
    }
    clipboard_.copy(serial);
    const int seconds = clipboard_.clearAfterSeconds();
    emit statusChanged(seconds > 0 ? tr("Serial copied. The clipboard is cleared in %n second(s).",
                                        nullptr, seconds)
                                   : tr("Serial copied."));
}
