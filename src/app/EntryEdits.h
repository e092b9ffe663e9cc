#pragma once

#include "entries/EntryTable.h"
#include "format/EntryRecord.h"

#include <QObject>
#include <QString>

class EntryPanel;
class ListController;
class SerialClipboard;
class UserPrompts;

// What the entry panel's typing comes to: showing an entry (its fields as the list holds
// them, a field too long to show whole shown cut), Apply (the typed fields stored in the
// open list, or refused with the reason), the one question about typing Apply has not
// stored, and Copy serial. The panel shows; this decides and tells the status line.
class EntryEdits : public QObject
{
    Q_OBJECT
public:
    EntryEdits(EntryPanel& panel, ListController& controller, UserPrompts& prompts,
               SerialClipboard& clipboard, QObject* parent = nullptr);

    // Fills the panel with an entry's stored fields: from the overlay when it holds them,
    // else from the working copy. A read that fails is shown; the panel keeps what it
    // could fill.
    void show(EntryId id, bool fromResultList);
    // Stores the panel's fields for its entry. Returns whether they were stored: an entry
    // shown cut, and text a list cannot hold, are refused with a message.
    bool apply();
    // The panel holds typing that Apply has not stored.
    bool hasUnapplied() const;
    // Stores that typing without a word, for what cannot ask (the list locking itself):
    // true when it is stored or there is none; false, storing nothing, for an entry shown
    // cut or text a list cannot hold.
    bool applyUnasked();
    // "Apply the changes to entry NAME?": true at once without such typing; after Yes once
    // the typing is stored; after No once the panel shows the stored fields again.
    // Cancel, and Yes meeting text that cannot be stored, return false.
    bool askToApply();
    // Refuses text that a field cannot hold, naming the character and the field.
    void refuse(const QString& character, const QString& field);
    // Puts the shown entry's serial on the clipboard.
    void copySerial();

signals:
    void statusChanged(const QString& text);

private:
    EntryPanel& panel_;
    ListController& controller_;
    UserPrompts& prompts_;
    SerialClipboard& clipboard_;
    void store(const EntryRecord& record);

    bool shownFromResults_ = false;
};
