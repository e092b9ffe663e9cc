<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="en">
<context>
    <name>BackupDialog</name>
    <message numerus="yes">
        <source>%n entries</source>
        <translation>
            <numerusform>%n entry</numerusform>
            <numerusform>%n entries</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n version(s), the newest first.</source>
        <translation>
            <numerusform>%n version, the newest first.</numerusform>
            <numerusform>%n versions, the newest first.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n entries, locked</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EntryEdits</name>
    <message numerus="yes">
        <source>Serial copied. The clipboard is cleared in %n second(s).</source>
        <translation>
            <numerusform>Serial copied. The clipboard is cleared in %n second.</numerusform>
            <numerusform>Serial copied. The clipboard is cleared in %n seconds.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListController</name>
    <message numerus="yes">
        <source>Import %n entries into the open list?</source>
        <translation>
            <numerusform>Import %n entry into the open list?</numerusform>
            <numerusform>Import %n entries into the open list?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>text that looks garbled in %n of them, kept as it was in the file (first at %1: %2)</source>
        <translation>
            <numerusform>text that looks garbled in %n of them, kept as it was in the file (first at %1: %2)</numerusform>
            <numerusform>text that looks garbled in %n of them, kept as it was in the file (first at %1: %2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lines without a program name skipped: %1</source>
        <translation>
            <numerusform>%n line without a program name skipped: %1</numerusform>
            <numerusform>%n lines without a program name skipped: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rows without a program name skipped: %1</source>
        <translation>
            <numerusform>%n row without a program name skipped: %1</numerusform>
            <numerusform>%n rows without a program name skipped: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more sheets not read: %1</source>
        <translation>
            <numerusform>%n more sheet not read: %1</numerusform>
            <numerusform>%n more sheets not read: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListDocument</name>
    <message numerus="yes">
        <source>%1 was not closed properly and its record of changes is damaged: %n change(s) restored,</source>
        <translation>
            <numerusform>%1 was not closed properly and its record of changes is damaged: %n change restored,</numerusform>
            <numerusform>%1 was not closed properly and its record of changes is damaged: %n changes restored,</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lost.</source>
        <translation>
            <numerusform>%n lost.</numerusform>
            <numerusform>%n lost.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListHistory</name>
    <message numerus="yes">
        <source>Delete %n entries</source>
        <translation>
            <numerusform>Delete %n entry</numerusform>
            <numerusform>Delete %n entries</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Add %n entries</source>
        <translation>
            <numerusform>Add %n entry</numerusform>
            <numerusform>Add %n entries</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListSearch</name>
    <message numerus="yes">
        <source>Found %n matching item(s)</source>
        <translation>
            <numerusform>Found %n matching item</numerusform>
            <numerusform>Found %n matching items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListVersions</name>
    <message numerus="yes">
        <source>%1 was not closed properly. Restore the %n unsaved changes from %2?</source>
        <translation>
            <numerusform>%1 was not closed properly. Restore the %n unsaved change from %2?</numerusform>
            <numerusform>%1 was not closed properly. Restore the %n unsaved changes from %2?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Restored %n unsaved changes of %1</source>
        <translation>
            <numerusform>Restored %n unsaved change of %1</numerusform>
            <numerusform>Restored %n unsaved changes of %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Its record of changes is damaged: %n change(s) could not be read.</source>
        <translation>
            <numerusform>Its record of changes is damaged: %n change could not be read.</numerusform>
            <numerusform>Its record of changes is damaged: %n changes could not be read.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 was closed while it was locked. Restore its %n unsaved change(s) from %2, kept sealed since?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RowFaults</name>
    <message numerus="yes">
        <source>%n lines have no program name: %1</source>
        <translation>
            <numerusform>%n line has no program name: %1</numerusform>
            <numerusform>%n lines have no program name: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rows have no program name: %1</source>
        <translation>
            <numerusform>%n row has no program name: %1</numerusform>
            <numerusform>%n rows have no program name: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SheetSource</name>
    <message numerus="yes">
        <source>%n more sheets not read: %1</source>
        <translation>
            <numerusform>%n more sheet not read: %1</numerusform>
            <numerusform>%n more sheets not read: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message numerus="yes">
        <source>%1 is locked and has %n unsaved change(s), which can be saved only once it is unlocked. Keep them sealed for the next start, where Numira offers them after the passphrase?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>A locked list locks after %n minute(s) without your input</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
</TS>
