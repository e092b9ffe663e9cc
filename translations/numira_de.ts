<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutPanel</name>
    <message>
        <source>Program icon</source>
        <translation>Programmsymbol</translation>
    </message>
    <message>
        <source>Copyright © Quarvel AB</source>
        <translation>Copyright © Quarvel AB</translation>
    </message>
    <message>
        <source>Home page, %1</source>
        <translation>Homepage, %1</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
</context>
<context>
    <name>BackupDialog</name>
    <message>
        <source>Restore a backup</source>
        <translation>Sicherung wiederherstellen</translation>
    </message>
    <message>
        <source>Versions of %1 kept by earlier saves. The one chosen opens unsaved; Save makes it the list again.</source>
        <translation>Von früheren Speicherungen aufbewahrte Fassungen von %1. Die gewählte wird ungespeichert geöffnet; Speichern macht sie wieder zur Liste.</translation>
    </message>
    <message>
        <source>Backups</source>
        <translation>Sicherungen</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>unlesbar</translation>
    </message>
    <message>
        <source>locked</source>
        <translation>gesperrt</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message numerus="yes">
        <source>%n entries</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträge</numerusform>
        </translation>
    </message>
    <message>
        <source>No version kept.</source>
        <translation>Keine Version aufbewahrt.</translation>
    </message>
    <message numerus="yes">
        <source>%n version(s), the newest first.</source>
        <translation>
            <numerusform>%n Version, die neueste zuerst.</numerusform>
            <numerusform>%n Versionen, die neueste zuerst.</numerusform>
        </translation>
    </message>
    <message>
        <source>The first: %1, %2, %3.</source>
        <translation>Die erste: %1, %2, %3.</translation>
    </message>
    <message numerus="yes">
        <source>%n entries, locked</source>
        <translation>
            <numerusform>%n Eintrag, gesperrt</numerusform>
            <numerusform>%n Einträge, gesperrt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BusyBar</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel opening</source>
        <translation>Öffnen abbrechen</translation>
    </message>
    <message>
        <source>Stop opening the list (Esc)</source>
        <translation>Das Öffnen der Liste abbrechen (Esc)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
</context>
<context>
    <name>ChangeJournal</name>
    <message>
        <source>Cannot record the change (%1)</source>
        <translation>Die Änderung kann nicht festgehalten werden (%1)</translation>
    </message>
    <message>
        <source>Cannot make the record of changes (%1)</source>
        <translation>Das Änderungsprotokoll kann nicht angelegt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot protect the record of changes (%1)</source>
        <translation>Das Änderungsprotokoll kann nicht geschützt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot make the record of changes</source>
        <translation>Das Änderungsprotokoll kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot open the record of changes (%1)</source>
        <translation>Das Änderungsprotokoll kann nicht geöffnet werden (%1)</translation>
    </message>
    <message>
        <source>Cannot cut off the damaged end of the record of changes (%1)</source>
        <translation>Das beschädigte Ende des Änderungsprotokolls kann nicht abgeschnitten werden (%1)</translation>
    </message>
    <message>
        <source>Cannot open the record of changes</source>
        <translation>Das Änderungsprotokoll kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot record the change</source>
        <translation>Die Änderung kann nicht festgehalten werden</translation>
    </message>
    <message>
        <source>Cannot put the record of changes on the disk (%1)</source>
        <translation>Das Änderungsprotokoll kann nicht auf die Platte geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>The record of changes cannot be read</source>
        <translation>Das Änderungsprotokoll kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The record of changes ends before its header</source>
        <translation>Das Änderungsprotokoll endet vor seinem Kopf</translation>
    </message>
    <message>
        <source>The record of changes was written by another version</source>
        <translation>Das Änderungsprotokoll wurde von einer anderen Version geschrieben</translation>
    </message>
    <message>
        <source>The record of changes is damaged</source>
        <translation>Das Änderungsprotokoll ist beschädigt</translation>
    </message>
    <message>
        <source>The record of changes has no header</source>
        <translation>Das Änderungsprotokoll hat keinen Kopf</translation>
    </message>
    <message>
        <source>The record of changes holds a change of an unknown kind</source>
        <translation>Das Änderungsprotokoll enthält eine Änderung unbekannter Art</translation>
    </message>
    <message>
        <source>The record of changes is damaged and none could be read</source>
        <translation>Das Änderungsprotokoll ist beschädigt, und keine Änderung konnte gelesen werden</translation>
    </message>
</context>
<context>
    <name>ColumnMapDialog</name>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Firma</translation>
    </message>
    <message>
        <source>OS</source>
        <translation>Betriebssystem</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Extra</source>
        <translation>Zusatz</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Auslassen</translation>
    </message>
    <message>
        <source>Semicolon (;)</source>
        <translation>Semikolon (;)</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tabulator</translation>
    </message>
    <message>
        <source>Bar (|)</source>
        <translation>Senkrechter Strich (|)</translation>
    </message>
    <message>
        <source>Comma (,)</source>
        <translation>Komma (,)</translation>
    </message>
    <message>
        <source>Choose the columns</source>
        <translation>Spalten wählen</translation>
    </message>
    <message>
        <source>Choose which field of an entry each column of %1 fills.</source>
        <translation>Wählen Sie, welches Feld eines Eintrags jede Spalte von %1 füllt.</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>Trennzeichen</translation>
    </message>
    <message>
        <source>&amp;Separator:</source>
        <translation>&amp;Trennzeichen:</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>&amp;Encoding:</source>
        <translation>&amp;Kodierung:</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>&amp;First rows:</source>
        <translation>&amp;Erste Zeilen:</translation>
    </message>
    <message>
        <source>First rows of the file</source>
        <translation>Erste Zeilen der Datei</translation>
    </message>
    <message>
        <source>Choose the column that holds the program&apos;s name.</source>
        <translation>Wählen Sie die Spalte mit dem Programmnamen.</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Column %1 (%2) fills</source>
        <translation>Spalte %1 (%2) füllt</translation>
    </message>
    <message>
        <source>Column %1</source>
        <translation>Spalte %1</translation>
    </message>
    <message>
        <source>%1 → %2</source>
        <translation>%1 → %2</translation>
    </message>
    <message>
        <source>%1 Choose the separator and the encoding until the first rows read right, then the field each column fills; one column must be the program&apos;s.</source>
        <translation>%1 Wählen Sie Trennzeichen und Kodierung, bis die ersten Zeilen richtig gelesen werden, dann das Feld, das jede Spalte füllt; eine Spalte muss die des Programms sein.</translation>
    </message>
    <message>
        <source>No column is the serial: the entries get none.</source>
        <translation>Keine Spalte ist die Seriennummer: die Einträge bekommen keine.</translation>
    </message>
    <message>
        <source>Kept as extra fields: %1</source>
        <translation>Als Zusatzfelder behalten: %1</translation>
    </message>
    <message>
        <source>Kept as extra fields (&quot;Heading: value&quot;): %1</source>
        <translation>Als Zusatzfelder behalten („Überschrift: Wert“): %1</translation>
    </message>
    <message>
        <source>Skipped: %1</source>
        <translation>Ausgelassen: %1</translation>
    </message>
    <message>
        <source>A &amp;row names the columns</source>
        <translation>Eine &amp;Zeile benennt die Spalten</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Row of the headings</source>
        <translation>Zeile der Überschriften</translation>
    </message>
    <message>
        <source>&amp;Headings in row:</source>
        <translation>Ü&amp;berschriften in Zeile:</translation>
    </message>
</context>
<context>
    <name>CsvPreview</name>
    <message>
        <source>Column %1</source>
        <translation>Spalte %1</translation>
    </message>
</context>
<context>
    <name>CsvReader</name>
    <message>
        <source>the column %1 appears twice</source>
        <translation>die Spalte %1 kommt zweimal vor</translation>
    </message>
    <message>
        <source>the header names no Program column (the first line must name the columns: Program, Serial, Company, OS, Version, Extra)</source>
        <translation>die Kopfzeile nennt keine Spalte Program (die erste Zeile muss die Spalten nennen: Program, Serial, Company, OS, Version, Extra)</translation>
    </message>
    <message>
        <source>the line has %1 fields, the header %2</source>
        <translation>die Zeile hat %1 Felder, die Kopfzeile %2</translation>
    </message>
    <message>
        <source>Cannot start the CSV reader</source>
        <translation>Der CSV-Leser kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>Cannot read the file (%1)</source>
        <translation>Die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>a quote stands inside a field that is not quoted, or after a quoted field&apos;s closing quote</source>
        <translation>ein Anführungszeichen steht in einem Feld ohne Anführungszeichen oder nach dem schließenden Anführungszeichen eines Feldes</translation>
    </message>
    <message>
        <source>a quoted field is not closed</source>
        <translation>ein Feld in Anführungszeichen ist nicht geschlossen</translation>
    </message>
    <message>
        <source>the file is empty: its first line must name the columns (Program, Serial, Company, OS, Version, Extra)</source>
        <translation>die Datei ist leer: ihre erste Zeile muss die Spalten nennen (Program, Serial, Company, OS, Version, Extra)</translation>
    </message>
    <message>
        <source>no column is chosen as the program name</source>
        <translation>keine Spalte ist als Programmname gewählt</translation>
    </message>
    <message>
        <source>no column is chosen as the program name; the headings are %1</source>
        <translation>keine Spalte ist als Programmname gewählt; die Überschriften sind %1</translation>
    </message>
    <message>
        <source>the line has %1 fields, the first line %2</source>
        <translation>die Zeile hat %1 Felder, die erste Zeile %2</translation>
    </message>
    <message>
        <source>the line has no program name</source>
        <translation>die Zeile hat keinen Programmnamen</translation>
    </message>
    <message>
        <source>the text is not valid UTF-8 (is the file in another encoding?)</source>
        <translation>der Text ist kein gültiges UTF-8 (ist die Datei anders codiert?)</translation>
    </message>
    <message>
        <source>the text is not valid UTF-16 (is the file in another encoding?)</source>
        <translation>der Text ist kein gültiges UTF-16 (ist die Datei anders codiert?)</translation>
    </message>
    <message>
        <source>no column is taken as the program name; the first line holds %1</source>
        <translation>keine Spalte wird als Programmname erkannt; die erste Zeile enthält %1</translation>
    </message>
</context>
<context>
    <name>EntryAppender</name>
    <message>
        <source>No list is open to add entries to</source>
        <translation>Es ist keine Liste geöffnet, der Einträge hinzugefügt werden könnten</translation>
    </message>
    <message>
        <source>program name</source>
        <translation>Programmname</translation>
    </message>
    <message>
        <source>serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>company</source>
        <translation>Firma</translation>
    </message>
    <message>
        <source>operating system</source>
        <translation>Betriebssystem</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Cannot add the entry: its %1</source>
        <translation>Der Eintrag kann nicht hinzugefügt werden: Das Feld %1</translation>
    </message>
</context>
<context>
    <name>EntryEdits</name>
    <message>
        <source>A field of %1 is too long to show whole: it is shown cut, and changes to this entry cannot be applied</source>
        <translation>Ein Feld von %1 ist zu lang, um ganz angezeigt zu werden: Es wird gekürzt angezeigt, und Änderungen an diesem Eintrag können nicht übernommen werden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>%1 was shown cut: its changes cannot be applied without losing the rest of its long field</source>
        <translation>%1 wurde gekürzt angezeigt: Die Änderungen können nicht übernommen werden, ohne den Rest des langen Feldes zu verlieren</translation>
    </message>
    <message>
        <source>Stored information on entry %1</source>
        <translation>Angaben zum Eintrag %1 gespeichert</translation>
    </message>
    <message>
        <source>Apply the changes to entry %1?</source>
        <translation>Änderungen an Eintrag %1 übernehmen?</translation>
    </message>
    <message>
        <source>The entry has no serial to copy.</source>
        <translation>Der Eintrag hat keine Seriennummer zum Kopieren.</translation>
    </message>
    <message numerus="yes">
        <source>Serial copied. The clipboard is cleared in %n second(s).</source>
        <translation>
            <numerusform>Seriennummer kopiert. Die Zwischenablage wird in %n Sekunde geleert.</numerusform>
            <numerusform>Seriennummer kopiert. Die Zwischenablage wird in %n Sekunden geleert.</numerusform>
        </translation>
    </message>
    <message>
        <source>Serial copied.</source>
        <translation>Seriennummer kopiert.</translation>
    </message>
</context>
<context>
    <name>EntryListHeader</name>
    <message>
        <source>Sorted A to Z.</source>
        <translation>Sortiert von A bis Z.</translation>
    </message>
    <message>
        <source>Sorted Z to A.</source>
        <translation>Sortiert von Z bis A.</translation>
    </message>
    <message>
        <source>Press Space to sort by this column.</source>
        <translation>Leertaste sortiert nach dieser Spalte.</translation>
    </message>
</context>
<context>
    <name>EntryListModel</name>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Firma</translation>
    </message>
    <message>
        <source>OS</source>
        <translation>Betriebssystem</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriennummer</translation>
    </message>
</context>
<context>
    <name>EntryLists</name>
    <message>
        <source>Programs</source>
        <translation>Programme</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>Suchergebnisse</translation>
    </message>
    <message>
        <source>Rename entry</source>
        <translation>Eintrag umbenennen</translation>
    </message>
</context>
<context>
    <name>EntryPanel</name>
    <message>
        <source>Program:</source>
        <translation>Programm:</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation>Seriennummer:</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>Firma:</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Firma</translation>
    </message>
    <message>
        <source>OS:</source>
        <translation>Betriebssystem:</translation>
    </message>
    <message>
        <source>OS</source>
        <translation>Betriebssystem</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Copy serial</source>
        <translation>Seriennummer kopieren</translation>
    </message>
    <message>
        <source>Copy the serial to the clipboard (%1)</source>
        <translation>Seriennummer in die Zwischenablage kopieren (%1)</translation>
    </message>
    <message>
        <source>Field %1</source>
        <translation>Feld %1</translation>
    </message>
</context>
<context>
    <name>EntryWriter</name>
    <message>
        <source>Cannot write the file (%1)</source>
        <translation>Die Datei kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>An XLSX workbook can only be written to a file</source>
        <translation>Eine XLSX-Arbeitsmappe kann nur in eine Datei geschrieben werden</translation>
    </message>
    <message>
        <source>An ODS spreadsheet can only be written to a file</source>
        <translation>Eine ODS-Tabelle kann nur in eine Datei geschrieben werden</translation>
    </message>
    <message>
        <source>Unknown format</source>
        <translation>Unbekanntes Format</translation>
    </message>
</context>
<context>
    <name>ExchangeError</name>
    <message>
        <source>line %1</source>
        <translation>Zeile %1</translation>
    </message>
    <message>
        <source>, column %1</source>
        <translation>, Spalte %1</translation>
    </message>
    <message>
        <source>entry %1</source>
        <translation>Eintrag %1</translation>
    </message>
    <message>
        <source>row %1</source>
        <translation>Zeile %1</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>%1

File: %2</source>
        <translation>%1

Datei: %2</translation>
    </message>
</context>
<context>
    <name>FindPanel</name>
    <message>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>No matching items found</source>
        <translation>Keine passenden Einträge gefunden</translation>
    </message>
    <message>
        <source>&amp;All fields</source>
        <translation>&amp;Alle Felder</translation>
    </message>
    <message>
        <source>Search serial, company, OS and version too</source>
        <translation>Auch Seriennummer, Firma, Betriebssystem und Version durchsuchen</translation>
    </message>
</context>
<context>
    <name>FreedesktopRegistry</name>
    <message>
        <source>%1 did not finish (%2)</source>
        <translation>%1 wurde nicht beendet (%2)</translation>
    </message>
    <message>
        <source>%1 failed (exit code %2): %3</source>
        <translation>%1 ist fehlgeschlagen (Exit-Code %2): %3</translation>
    </message>
    <message>
        <source>No registry key is open to take the value</source>
        <translation>Kein Registrierungsschlüssel ist geöffnet, der den Wert aufnehmen könnte</translation>
    </message>
    <message>
        <source>The user&apos;s data folder is not known</source>
        <translation>Der Datenordner des Benutzers ist nicht bekannt</translation>
    </message>
    <message>
        <source>The open command must be a program followed by %1, not: %2</source>
        <translation>Der Befehl zum Öffnen muss ein Programm gefolgt von %1 sein, nicht: %2</translation>
    </message>
    <message>
        <source>%1, locked</source>
        <translation>%1, gesperrt</translation>
    </message>
</context>
<context>
    <name>GarbledText</name>
    <message>
        <source>the text looks garbled, as UTF-8 read as Windows-1252: &quot;%1&quot;</source>
        <translation>der Text sieht verstümmelt aus, wie als Windows-1252 gelesenes UTF-8: „%1“</translation>
    </message>
</context>
<context>
    <name>JsonReader</name>
    <message>
        <source>Cannot read the file (%1)</source>
        <translation>Die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds an object, not a text</source>
        <translation>„%1“ enthält ein Objekt, keinen Text</translation>
    </message>
    <message>
        <source>the file holds an object where an array of entries belongs</source>
        <translation>die Datei enthält ein Objekt, wo ein Array von Einträgen hingehört</translation>
    </message>
    <message>
        <source>an array stands where an entry belongs</source>
        <translation>ein Array steht, wo ein Eintrag hingehört</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds an array, not a text</source>
        <translation>„%1“ enthält ein Array, keinen Text</translation>
    </message>
    <message>
        <source>the file holds no array of entries</source>
        <translation>die Datei enthält kein Array von Einträgen</translation>
    </message>
    <message>
        <source>a value stands where an entry belongs</source>
        <translation>ein Wert steht, wo ein Eintrag hingehört</translation>
    </message>
</context>
<context>
    <name>LeftoverSave</name>
    <message>
        <source>A save of %1 from %2 was cut off before it replaced the list. The file it wrote is complete: use it as the list (the list as it is now is kept as a version), or remove it?</source>
        <translation>Ein Speichern von %1 vom %2 wurde abgebrochen, bevor es die Liste ersetzte. Die geschriebene Datei ist vollständig: Soll sie die Liste werden (die Liste, wie sie jetzt ist, bleibt als Version erhalten), oder soll sie entfernt werden?</translation>
    </message>
    <message>
        <source>Use it</source>
        <translation>Verwenden</translation>
    </message>
    <message>
        <source>Remove it</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>ListBackups</name>
    <message>
        <source>Cannot keep a backup: the backup folder&apos;s place is taken by a file</source>
        <translation>Keine Sicherung möglich: an der Stelle des Sicherungsordners steht eine Datei</translation>
    </message>
    <message>
        <source>Cannot make the backup folder</source>
        <translation>Der Sicherungsordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot write the backup (%1)</source>
        <translation>Die Sicherung kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>Cannot keep a backup of the list in %1: %2</source>
        <translation>Die Liste kann nicht in %1 gesichert werden: %2</translation>
    </message>
    <message>
        <source>Not a list: the file does not begin with &quot;NRQ&quot;</source>
        <translation>Keine Liste: die Datei beginnt nicht mit &quot;NRQ&quot;</translation>
    </message>
    <message>
        <source>Not a locked list: the file is no OpenPGP message, and the list is locked</source>
        <translation>Keine gesperrte Liste: die Datei ist keine OpenPGP-Nachricht, die Liste aber gesperrt</translation>
    </message>
    <message>
        <source>Cannot read the file (%1)</source>
        <translation>Die Datei kann nicht gelesen werden (%1)</translation>
    </message>
</context>
<context>
    <name>ListColumns</name>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
</context>
<context>
    <name>ListController</name>
    <message>
        <source>Numira File (*.NRQ *.nrq);;All Files (*)</source>
        <translation>Numira-Datei (*.NRQ *.nrq);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>There is no file %1</source>
        <translation>Die Datei %1 gibt es nicht</translation>
    </message>
    <message>
        <source>%1 has been edited.
Save changes?</source>
        <translation>%1 wurde geändert.
Änderungen speichern?</translation>
    </message>
    <message>
        <source>Copying list %1</source>
        <translation>Liste %1 wird kopiert</translation>
    </message>
    <message>
        <source>Opening %1 cancelled</source>
        <translation>Öffnen von %1 abgebrochen</translation>
    </message>
    <message>
        <source>Clearing program list...</source>
        <translation>Programmliste wird geleert …</translation>
    </message>
    <message>
        <source>Error loading file - not NRQ file format</source>
        <translation>Fehler beim Laden – keine Datei im NRQ-Format</translation>
    </message>
    <message>
        <source>Identifier %1 is no NRQ file!</source>
        <translation>Die Kennung %1 ist keine NRQ-Datei!</translation>
    </message>
    <message>
        <source>Reading entries from list %1</source>
        <translation>Einträge werden aus der Liste %1 gelesen</translation>
    </message>
    <message>
        <source>Sorting list...</source>
        <translation>Liste wird sortiert …</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>%1 program entries found in %2</source>
        <translation>%1 Programmeinträge in %2 gefunden</translation>
    </message>
    <message>
        <source>Created new file %1</source>
        <translation>Neue Datei %1 angelegt</translation>
    </message>
    <message>
        <source>Couldn&apos;t find file %1</source>
        <translation>Die Datei %1 wurde nicht gefunden</translation>
    </message>
    <message>
        <source>%1 was changed on disk since it was opened. Overwrite it?</source>
        <translation>%1 wurde seit dem Öffnen auf dem Datenträger geändert. Überschreiben?</translation>
    </message>
    <message>
        <source>Not saved: %1 was changed on disk</source>
        <translation>Nicht gespeichert: %1 wurde auf dem Datenträger geändert</translation>
    </message>
    <message>
        <source>Saving changes in file %1</source>
        <translation>Änderungen werden in der Datei %1 gespeichert</translation>
    </message>
    <message>
        <source>Saving failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>The list was not saved.

</source>
        <translation>Die Liste wurde nicht gespeichert.

</translation>
    </message>
    <message>
        <source>File %1 already exists! Overwrite?</source>
        <translation>Die Datei %1 existiert bereits! Überschreiben?</translation>
    </message>
    <message>
        <source>Saved file as %1</source>
        <translation>Datei gespeichert als %1</translation>
    </message>
    <message>
        <source>Successfully added program %1 to list.</source>
        <translation>Das Programm %1 wurde der Liste hinzugefügt.</translation>
    </message>
    <message>
        <source>Importing and adding entries from list %1</source>
        <translation>Einträge aus der Liste %1 werden importiert und hinzugefügt</translation>
    </message>
    <message>
        <source>Identifier %1is no NRQ file!</source>
        <translation>Die Kennung %1 ist keine NRQ-Datei!</translation>
    </message>
    <message>
        <source>%1 program added from %2, now totally %3 entries</source>
        <translation>%1 Programme aus %2 hinzugefügt, jetzt insgesamt %3 Einträge</translation>
    </message>
    <message>
        <source>Importing and adding entries from %1</source>
        <translation>Einträge aus %1 werden importiert und hinzugefügt</translation>
    </message>
    <message>
        <source>Nothing was imported.

</source>
        <translation>Es wurde nichts importiert.

</translation>
    </message>
    <message>
        <source>Exporting entries to %1</source>
        <translation>Einträge werden nach %1 exportiert</translation>
    </message>
    <message>
        <source>Exported %1 entries to %2</source>
        <translation>%1 Einträge nach %2 exportiert</translation>
    </message>
    <message numerus="yes">
        <source>Import %n entries into the open list?</source>
        <translation>
            <numerusform>%n Eintrag in die geöffnete Liste importieren?</numerusform>
            <numerusform>%n Einträge in die geöffnete Liste importieren?</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 holds text that looks garbled (UTF-8 read as Windows-1252) at %2: %3

Import it anyway?</source>
        <translation>%1 enthält Text, der verstümmelt aussieht (UTF-8 als Windows-1252 gelesen), bei %2: %3

Trotzdem importieren?</translation>
    </message>
    <message>
        <source>The backup of %1 could not be written: %2. Save without a backup?</source>
        <translation>Die Sicherung von %1 konnte nicht geschrieben werden: %2. Ohne Sicherung speichern?</translation>
    </message>
    <message>
        <source>Cannot sort the list</source>
        <translation>Die Liste kann nicht sortiert werden</translation>
    </message>
    <message>
        <source>Numira Files (*.NRQ *.nrq *.nrq.gpg *.NRQ.GPG);;Locked Numira Files (*.nrq.gpg *.NRQ.GPG);;All Files (*)</source>
        <translation>Numira-Dateien (*.NRQ *.nrq *.nrq.gpg *.NRQ.GPG);;Gesperrte Numira-Dateien (*.nrq.gpg *.NRQ.GPG);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Numira File (*.NRQ *.nrq);;Locked Numira File (*.nrq.gpg);;All Files (*)</source>
        <translation>Numira-Datei (*.NRQ *.nrq);;Gesperrte Numira-Datei (*.nrq.gpg);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Unlocking list %1</source>
        <translation>Liste %1 wird entsperrt</translation>
    </message>
    <message>
        <source>%1 program entries found in %2, locked</source>
        <translation>%1 Programmeinträge in %2 gefunden, gesperrt</translation>
    </message>
    <message>
        <source>You have no OpenPGP key of your own that can encrypt: make one with GnuPG (gpg --quick-gen-key) or a program for your keys, or lock the list with a passphrase.</source>
        <translation>Sie haben keinen eigenen OpenPGP-Schlüssel, der verschlüsseln kann: Erstellen Sie einen mit GnuPG (gpg --quick-gen-key) oder einem Programm für Ihre Schlüssel, oder sperren Sie die Liste mit einer Passphrase.</translation>
    </message>
    <message>
        <source>Locked the list as %1</source>
        <translation>Liste als %1 gesperrt</translation>
    </message>
    <message>
        <source>%1 is locked as %2. Remove the plain file %1? Versions kept of it before stay as they are.</source>
        <translation>%1 ist als %2 gesperrt. Die ungesperrte Datei %1 entfernen? Früher aufbewahrte Fassungen davon bleiben, wie sie sind.</translation>
    </message>
    <message>
        <source>Locked the list as %1; the plain file is removed</source>
        <translation>Liste als %1 gesperrt; die ungesperrte Datei ist entfernt</translation>
    </message>
    <message>
        <source>%1 could not be removed; it still holds the list in plain text.</source>
        <translation>%1 konnte nicht entfernt werden; sie enthält die Liste weiterhin im Klartext.</translation>
    </message>
    <message>
        <source>Save the list without its lock as %1? Whoever can read that folder can then read every serial.</source>
        <translation>Die Liste ohne Sperre als %1 speichern? Wer diesen Ordner lesen kann, kann dann jede Seriennummer lesen.</translation>
    </message>
    <message>
        <source>Saved the list without its lock as %1; %2 is still there</source>
        <translation>Liste ohne Sperre als %1 gespeichert; %2 ist weiterhin vorhanden</translation>
    </message>
    <message>
        <source>Numira Files (*.NRQ *.nrq);;CSV Files (*.csv);;JSON Files (*.json);;Excel Workbooks (*.xlsx);;OpenDocument Spreadsheets (*.ods);;KeePass XML Files (*.xml);;All Files (*)</source>
        <translation>Numira-Dateien (*.NRQ *.nrq);;CSV-Dateien (*.csv);;JSON-Dateien (*.json);;Excel-Arbeitsmappen (*.xlsx);;OpenDocument-Tabellen (*.ods);;KeePass-XML-Dateien (*.xml);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>CSV Files (*.csv);;JSON Files (*.json);;Excel Workbook (*.xlsx);;OpenDocument Spreadsheet (*.ods);;KeePass XML File (*.xml)</source>
        <translation>CSV-Dateien (*.csv);;JSON-Dateien (*.json);;Excel-Arbeitsmappe (*.xlsx);;OpenDocument-Tabelle (*.ods);;KeePass-XML-Datei (*.xml)</translation>
    </message>
    <message>
        <source>%1

Import the other rows of %2?</source>
        <translation>%1

Die übrigen Zeilen von %2 importieren?</translation>
    </message>
    <message>
        <source>Skip them</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message numerus="yes">
        <source>text that looks garbled in %n of them, kept as it was in the file (first at %1: %2)</source>
        <translation>
            <numerusform>Text, der verstümmelt aussieht, in %n davon, so übernommen, wie er in der Datei stand (zuerst bei %1: %2)</numerusform>
            <numerusform>Text, der verstümmelt aussieht, in %n davon, so übernommen, wie er in der Datei stand (zuerst bei %1: %2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lines without a program name skipped: %1</source>
        <translation>
            <numerusform>%n Zeile ohne Programmnamen übersprungen: %1</numerusform>
            <numerusform>%n Zeilen ohne Programmnamen übersprungen: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rows without a program name skipped: %1</source>
        <translation>
            <numerusform>%n Zeile ohne Programmnamen übersprungen: %1</numerusform>
            <numerusform>%n Zeilen ohne Programmnamen übersprungen: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>No column of %1 is taken as the serial: the entries will have none.</source>
        <translation>Keine Spalte von %1 wird als Seriennummer genommen: die Einträge werden keine haben.</translation>
    </message>
    <message>
        <source>Choose the columns again</source>
        <translation>Spalten neu wählen</translation>
    </message>
    <message>
        <source>Import without serials</source>
        <translation>Ohne Seriennummern importieren</translation>
    </message>
    <message>
        <source>Locked CSV Files (*.csv.gpg);;Locked JSON Files (*.json.gpg);;Locked Excel Workbook (*.xlsx.gpg);;Locked OpenDocument Spreadsheet (*.ods.gpg);;Locked KeePass XML File (*.xml.gpg);;</source>
        <translation>Gesperrte CSV-Dateien (*.csv.gpg);;Gesperrte JSON-Dateien (*.json.gpg);;Gesperrte Excel-Arbeitsmappe (*.xlsx.gpg);;Gesperrte OpenDocument-Tabelle (*.ods.gpg);;Gesperrte KeePass-XML-Datei (*.xml.gpg);;</translation>
    </message>
    <message>
        <source>%1. Lock the export as the list is?</source>
        <translation>%1. Den Export wie die Liste sperren?</translation>
    </message>
    <message>
        <source>Lock the export</source>
        <translation>Export sperren</translation>
    </message>
    <message>
        <source>Export unlocked</source>
        <translation>Ungesperrt exportieren</translation>
    </message>
    <message numerus="yes">
        <source>%n more sheets not read: %1</source>
        <translation>
            <numerusform>%n weiteres Blatt nicht gelesen: %1</numerusform>
            <numerusform>%n weitere Blätter nicht gelesen: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListDocument</name>
    <message>
        <source>Another window is working on this copy</source>
        <translation>Ein anderes Fenster arbeitet mit dieser Kopie</translation>
    </message>
    <message>
        <source>The changes cannot be restored: %1</source>
        <translation>Die Änderungen können nicht wiederhergestellt werden: %1</translation>
    </message>
    <message>
        <source>The name</source>
        <translation>Der Name</translation>
    </message>
    <message numerus="yes">
        <source>%1 was not closed properly and its record of changes is damaged: %n change(s) restored,</source>
        <translation>
            <numerusform>%1 wurde nicht ordnungsgemäß geschlossen, und sein Änderungsprotokoll ist beschädigt: %n Änderung wiederhergestellt,</numerusform>
            <numerusform>%1 wurde nicht ordnungsgemäß geschlossen, und sein Änderungsprotokoll ist beschädigt: %n Änderungen wiederhergestellt,</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lost.</source>
        <translation>
            <numerusform>%n verloren.</numerusform>
            <numerusform>%n verloren.</numerusform>
        </translation>
    </message>
    <message>
        <source>The list&apos;s name could not be read: save it under a name of your choice.</source>
        <translation>Der Name der Liste konnte nicht gelesen werden: Speichern Sie sie unter einem Namen Ihrer Wahl.</translation>
    </message>
    <message>
        <source>The locked file was changed after the unsaved changes were made: they cannot be restored onto it</source>
        <translation>Die gesperrte Datei wurde geändert, nachdem die ungespeicherten Änderungen gemacht wurden: Sie können nicht auf sie wiederhergestellt werden</translation>
    </message>
    <message>
        <source>the version is locked and the open list is not</source>
        <translation>die Version ist gesperrt, die geöffnete Liste nicht</translation>
    </message>
    <message>
        <source>the version is plain text and the open list is locked</source>
        <translation>die Version ist Klartext, die geöffnete Liste ist gesperrt</translation>
    </message>
</context>
<context>
    <name>ListFile</name>
    <message>
        <source>entry &quot;%1&quot; has no fields</source>
        <translation>Eintrag „%1“ hat keine Felder</translation>
    </message>
    <message>
        <source>entry &quot;%1&quot; has %2 fields, more than four</source>
        <translation>Eintrag „%1“ hat %2 Felder, mehr als vier</translation>
    </message>
    <message>
        <source>identifier too short: the file has %1 bytes</source>
        <translation>Kennung zu kurz: Die Datei hat %1 Bytes</translation>
    </message>
    <message>
        <source>wrong identifier: not &quot;NRQ&quot;</source>
        <translation>falsche Kennung: nicht „NRQ“</translation>
    </message>
    <message>
        <source>%1 bytes before the first name</source>
        <translation>%1 Bytes vor dem ersten Namen</translation>
    </message>
    <message>
        <source>field before the first name</source>
        <translation>Feld vor dem ersten Namen</translation>
    </message>
    <message>
        <source>no end byte: the list stops at the end of the file</source>
        <translation>kein Endbyte: Die Liste endet mit dem Ende der Datei</translation>
    </message>
    <message>
        <source>%1 bytes after the end byte</source>
        <translation>%1 Bytes nach dem Endbyte</translation>
    </message>
    <message>
        <source>Cannot open the list (%1)</source>
        <translation>Die Liste kann nicht geöffnet werden (%1)</translation>
    </message>
    <message>
        <source>Cannot read the list (%1)</source>
        <translation>Die Liste kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>The file is no list: it does not begin with &quot;NRQ&quot;, and it is left as it is</source>
        <translation>Die Datei ist keine Liste: Sie beginnt nicht mit „NRQ“ und bleibt unverändert</translation>
    </message>
</context>
<context>
    <name>ListFormat</name>
    <message>
        <source>%1 holds &quot;^&quot;, &quot;~&quot; or &quot;¨&quot;, which separate names and fields</source>
        <translation>%1 enthält „^“, „~“ oder „¨“, die Namen und Felder trennen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; separates names and fields in a list and cannot be stored</source>
        <translation>„%1“ trennt in einer Liste Namen und Felder und kann nicht gespeichert werden</translation>
    </message>
</context>
<context>
    <name>ListHistory</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Undid: %1</source>
        <translation>Rückgängig gemacht: %1</translation>
    </message>
    <message>
        <source>Redid: %1</source>
        <translation>Wiederholt: %1</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>%1 bearbeiten</translation>
    </message>
    <message>
        <source>Rename %1 to %2</source>
        <translation>%1 in %2 umbenennen</translation>
    </message>
    <message>
        <source>Delete %1</source>
        <translation>%1 löschen</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n entries</source>
        <translation>
            <numerusform>%n Eintrag löschen</numerusform>
            <numerusform>%n Einträge löschen</numerusform>
        </translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>%1 hinzufügen</translation>
    </message>
    <message numerus="yes">
        <source>Add %n entries</source>
        <translation>
            <numerusform>%n Eintrag hinzufügen</numerusform>
            <numerusform>%n Einträge hinzufügen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListImporter</name>
    <message>
        <source>Cannot read the list to import (%1)</source>
        <translation>Die zu importierende Liste kann nicht gelesen werden (%1)</translation>
    </message>
</context>
<context>
    <name>ListLock</name>
    <message>
        <source>Enter the passphrase of the list, then Unlock.</source>
        <translation>Geben Sie die Passphrase der Liste ein und wählen Sie dann Entsperren.</translation>
    </message>
    <message>
        <source>it holds no list any more</source>
        <translation>sie enthält keine Liste mehr</translation>
    </message>
    <message>
        <source>Unlocking failed</source>
        <translation>Entsperren fehlgeschlagen</translation>
    </message>
    <message>
        <source>The list stays locked.

</source>
        <translation>Die Liste bleibt gesperrt.

</translation>
    </message>
    <message>
        <source>The passphrase is wrong. Type it again, then Unlock.</source>
        <translation>Die Passphrase ist falsch. Geben Sie sie erneut ein und wählen Sie dann Entsperren.</translation>
    </message>
    <message>
        <source>Unlocking was cancelled.</source>
        <translation>Das Entsperren wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Unlocked %1</source>
        <translation>%1 entsperrt</translation>
    </message>
    <message>
        <source>%1 was not locked: its changes cannot be recorded, and they are not saved. Save it, then lock it.</source>
        <translation>%1 wurde nicht gesperrt: Ihre Änderungen können nicht festgehalten werden und sind nicht gespeichert. Speichern Sie sie und sperren Sie sie dann.</translation>
    </message>
</context>
<context>
    <name>ListSaver</name>
    <message>
        <source>The working copy %1 does not hold the fields of &quot;%2&quot;</source>
        <translation>Die Arbeitskopie %1 enthält die Felder von „%2“ nicht</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot;</source>
        <translation>Der Name „%1“</translation>
    </message>
    <message>
        <source>A field of &quot;%1&quot;</source>
        <translation>Ein Feld von „%1“</translation>
    </message>
</context>
<context>
    <name>ListSearch</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message numerus="yes">
        <source>Found %n matching item(s)</source>
        <translation>
            <numerusform>%n passender Eintrag gefunden</numerusform>
            <numerusform>%n passende Einträge gefunden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListVersions</name>
    <message>
        <source>Restore a &amp;backup…</source>
        <translation>&amp;Sicherung wiederherstellen…</translation>
    </message>
    <message>
        <source>Save a &amp;copy…</source>
        <translation>&amp;Kopie speichern…</translation>
    </message>
    <message>
        <source>an unknown time</source>
        <translation>unbekannter Zeit</translation>
    </message>
    <message numerus="yes">
        <source>%1 was not closed properly. Restore the %n unsaved changes from %2?</source>
        <translation>
            <numerusform>%1 wurde nicht ordnungsgemäß geschlossen. Die %n ungespeicherte Änderung vom %2 wiederherstellen?</numerusform>
            <numerusform>%1 wurde nicht ordnungsgemäß geschlossen. Die %n ungespeicherten Änderungen vom %2 wiederherstellen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Restoring failed</source>
        <translation>Wiederherstellen fehlgeschlagen</translation>
    </message>
    <message>
        <source>The unsaved changes were not restored.

</source>
        <translation>Die ungespeicherten Änderungen wurden nicht wiederhergestellt.

</translation>
    </message>
    <message numerus="yes">
        <source>Restored %n unsaved changes of %1</source>
        <translation>
            <numerusform>%n ungespeicherte Änderung von %1 wiederhergestellt</numerusform>
            <numerusform>%n ungespeicherte Änderungen von %1 wiederhergestellt</numerusform>
        </translation>
    </message>
    <message>
        <source>No backups of %1 were kept.</source>
        <translation>Von %1 wurden keine Sicherungen aufbewahrt.</translation>
    </message>
    <message>
        <source>%1 has unsaved changes. Drop them for the backup?</source>
        <translation>%1 hat ungespeicherte Änderungen. Für die Sicherung verwerfen?</translation>
    </message>
    <message>
        <source>%1 is no list.</source>
        <translation>%1 ist keine Liste.</translation>
    </message>
    <message>
        <source>The backup was not restored.

</source>
        <translation>Die Sicherung wurde nicht wiederhergestellt.

</translation>
    </message>
    <message>
        <source>Restored the backup %1; save to keep it</source>
        <translation>Sicherung %1 wiederhergestellt; speichern, um sie zu behalten</translation>
    </message>
    <message>
        <source>%1 is the open list&apos;s own file: use Save.</source>
        <translation>%1 ist die Datei der geöffneten Liste: Bitte Speichern verwenden.</translation>
    </message>
    <message>
        <source>Saving failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>The copy was not saved.

</source>
        <translation>Die Kopie wurde nicht gespeichert.

</translation>
    </message>
    <message>
        <source>Saved a copy as %1</source>
        <translation>Kopie gespeichert als %1</translation>
    </message>
    <message>
        <source>%1 was not closed properly; its record of changes was written by another version and cannot be restored here.</source>
        <translation>%1 wurde nicht ordnungsgemäß geschlossen; sein Änderungsprotokoll wurde von einer anderen Version geschrieben und kann hier nicht wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>%1 was not closed properly; its record of changes is damaged and none could be read.</source>
        <translation>%1 wurde nicht ordnungsgemäß geschlossen; sein Änderungsprotokoll ist beschädigt, und keine Änderung konnte gelesen werden.</translation>
    </message>
    <message>
        <source>Keep it for later</source>
        <translation>Für später aufbewahren</translation>
    </message>
    <message numerus="yes">
        <source>Its record of changes is damaged: %n change(s) could not be read.</source>
        <translation>
            <numerusform>Sein Änderungsprotokoll ist beschädigt: %n Änderung konnte nicht gelesen werden.</numerusform>
            <numerusform>Sein Änderungsprotokoll ist beschädigt: %n Änderungen konnten nicht gelesen werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 was closed while it was locked. Restore its %n unsaved change(s) from %2, kept sealed since?</source>
        <translation>
            <numerusform>%1 wurde geschlossen, während es gesperrt war. Seine %n ungespeicherte Änderung vom %2 wiederherstellen, die seitdem versiegelt aufbewahrt wird?</numerusform>
            <numerusform>%1 wurde geschlossen, während es gesperrt war. Seine %n ungespeicherten Änderungen vom %2 wiederherstellen, die seitdem versiegelt aufbewahrt werden?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LockView</name>
    <message>
        <source>Locked list</source>
        <translation>Gesperrte Liste</translation>
    </message>
    <message>
        <source>Passphrase</source>
        <translation>Passphrase</translation>
    </message>
    <message>
        <source>&amp;Passphrase:</source>
        <translation>&amp;Passphrase:</translation>
    </message>
    <message>
        <source>&amp;Unlock</source>
        <translation>&amp;Entsperren</translation>
    </message>
    <message>
        <source>%1 is locked</source>
        <translation>%1 ist gesperrt</translation>
    </message>
    <message>
        <source>Its entries are closed. Enter the passphrase to unlock the list.</source>
        <translation>Ihre Einträge sind geschlossen. Geben Sie die Passphrase ein, um die Liste zu entsperren.</translation>
    </message>
    <message>
        <source>Its entries are closed. Unlock opens the list with your key.</source>
        <translation>Ihre Einträge sind geschlossen. Entsperren öffnet die Liste mit Ihrem Schlüssel.</translation>
    </message>
    <message>
        <source>Locked list %1</source>
        <translation>Gesperrte Liste %1</translation>
    </message>
</context>
<context>
    <name>LockedExport</name>
    <message>
        <source>%1 is locked, but the export is not: whoever can read %2 reads every serial</source>
        <translation>%1 ist gesperrt, der Export aber nicht: Wer %2 lesen kann, liest jede Seriennummer</translation>
    </message>
</context>
<context>
    <name>LockedFile</name>
    <message>
        <source>The file is no OpenPGP message</source>
        <translation>Die Datei ist keine OpenPGP-Nachricht</translation>
    </message>
    <message>
        <source>The locked file is damaged or cut short: its integrity check fails, so nothing of it is used</source>
        <translation>Die gesperrte Datei ist beschädigt oder abgeschnitten: Ihre Integritätsprüfung schlägt fehl, daher wird nichts davon verwendet</translation>
    </message>
    <message>
        <source>The passphrase is wrong</source>
        <translation>Die Passphrase ist falsch</translation>
    </message>
    <message>
        <source>The file is locked to a key whose secret key is not here</source>
        <translation>Die Datei ist mit einem Schlüssel gesperrt, dessen geheimer Schlüssel hier nicht vorhanden ist</translation>
    </message>
    <message>
        <source>No key to lock the file with</source>
        <translation>Kein Schlüssel, mit dem die Datei gesperrt werden kann</translation>
    </message>
    <message>
        <source>GnuPG is not installed (the Debian package gnupg), so locked files cannot be opened or written</source>
        <translation>GnuPG ist nicht installiert (das Debian-Paket gnupg), daher können gesperrte Dateien weder geöffnet noch geschrieben werden</translation>
    </message>
    <message>
        <source>GnuPG&apos;s agent does not start</source>
        <translation>Der Agent von GnuPG startet nicht</translation>
    </message>
    <message>
        <source>No passphrase was given</source>
        <translation>Es wurde keine Passphrase eingegeben</translation>
    </message>
    <message>
        <source>GnuPG could not do it</source>
        <translation>GnuPG konnte es nicht ausführen</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>Ö&amp;ffnen…</translation>
    </message>
    <message>
        <source>&amp;Recent lists</source>
        <translation>&amp;Zuletzt geöffnete Listen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;as…</source>
        <translation>Speichern &amp;unter…</translation>
    </message>
    <message>
        <source>&amp;Import…</source>
        <translation>&amp;Importieren…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Exportieren…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Add entry…</source>
        <translation>Eintrag &amp;hinzufügen…</translation>
    </message>
    <message>
        <source>A&amp;pply changes</source>
        <translation>Änderungen ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>&amp;Undo changes</source>
        <translation>Änderungen &amp;verwerfen</translation>
    </message>
    <message>
        <source>&amp;Delete entries</source>
        <translation>Einträge &amp;löschen</translation>
    </message>
    <message>
        <source>Re&amp;name entry</source>
        <translation>Eintrag &amp;umbenennen</translation>
    </message>
    <message>
        <source>&amp;Copy serial</source>
        <translation>Seriennummer &amp;kopieren</translation>
    </message>
    <message>
        <source>&amp;Find…</source>
        <translation>&amp;Suchen…</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Search mode</source>
        <translation>&amp;Suchmodus</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;User guide</source>
        <translation>&amp;Benutzerhandbuch</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>No recent lists</source>
        <translation>Keine zuletzt geöffneten Listen</translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation>&amp;Spalten</translation>
    </message>
    <message>
        <source>&amp;Lock with a passphrase…</source>
        <translation>Mit &amp;Passphrase sperren…</translation>
    </message>
    <message>
        <source>Lock to &amp;my key…</source>
        <translation>Mit &amp;meinem Schlüssel sperren…</translation>
    </message>
    <message>
        <source>Remove the loc&amp;k…</source>
        <translation>Sperre en&amp;tfernen…</translation>
    </message>
    <message>
        <source>Lock no&amp;w</source>
        <translation>&amp;Jetzt sperren</translation>
    </message>
    <message>
        <source>Lock a&amp;fter…</source>
        <translation>Sperren na&amp;ch…</translation>
    </message>
    <message>
        <source>How many minutes an open locked list waits for your input before it locks</source>
        <translation>Wie viele Minuten eine geöffnete gesperrte Liste auf Ihre Eingabe wartet, bevor sie sich sperrt</translation>
    </message>
</context>
<context>
    <name>MainToolBar</name>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Create New File</source>
        <translation>Neue Datei anlegen</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Load File</source>
        <translation>Datei laden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save current file</source>
        <translation>Aktuelle Datei speichern</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Save file as...</source>
        <translation>Datei speichern unter …</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add entry to file</source>
        <translation>Eintrag zur Datei hinzufügen</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Import file into list</source>
        <translation>Datei in die Liste importieren</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Export list to CSV or JSON</source>
        <translation>Liste als CSV oder JSON exportieren</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Search file</source>
        <translation>Datei durchsuchen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Recent lists</source>
        <translation>Zuletzt geöffnete Listen</translation>
    </message>
    <message>
        <source>Picking a list here opens it; a path typed here is not opened. Use Open for another list.</source>
        <translation>Eine hier gewählte Liste wird geöffnet; ein hier eingetippter Pfad wird nicht geöffnet. Öffnen Sie andere Listen mit Öffnen.</translation>
    </message>
</context>
<context>
    <name>MemoryFile</name>
    <message>
        <source>Cannot keep the list in memory (%1)</source>
        <translation>Die Liste kann nicht im Arbeitsspeicher gehalten werden (%1)</translation>
    </message>
</context>
<context>
    <name>NamedComboBox</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>OdsRowSource::State</name>
    <message>
        <source>an ODS spreadsheet</source>
        <translation>eine ODS-Tabelle</translation>
    </message>
    <message>
        <source>the file is an OpenDocument file of another kind (%1), not a spreadsheet</source>
        <translation>die Datei ist eine OpenDocument-Datei anderer Art (%1), keine Tabelle</translation>
    </message>
    <message>
        <source>the file is not an ODS spreadsheet: it holds no content.xml</source>
        <translation>die Datei ist keine ODS-Tabelle: sie enthält keine content.xml</translation>
    </message>
    <message>
        <source>content.xml declares a document type (DTD), which no spreadsheet does</source>
        <translation>content.xml erklärt einen Dokumenttyp (DTD), was keine Tabelle tut</translation>
    </message>
    <message>
        <source>the spreadsheet has no sheet</source>
        <translation>die Tabelle hat kein Tabellenblatt</translation>
    </message>
    <message>
        <source>the cell asks for %1 spaces, more than a cell holds</source>
        <translation>die Zelle verlangt %1 Leerzeichen, mehr als eine Zelle fasst</translation>
    </message>
    <message>
        <source>the row holds more than %1 MB of text</source>
        <translation>die Zeile enthält mehr als %1 MB Text</translation>
    </message>
    <message>
        <source>the cell lies past a sheet&apos;s last column (XFD)</source>
        <translation>die Zelle liegt nach der letzten Spalte eines Tabellenblatts (XFD)</translation>
    </message>
    <message>
        <source>the row lies past a sheet&apos;s last row (%1)</source>
        <translation>die Zeile liegt nach der letzten Zeile eines Tabellenblatts (%1)</translation>
    </message>
    <message>
        <source>the spreadsheet has no sheet &quot;%1&quot;; its sheets: %2</source>
        <translation>die Tabelle hat kein Blatt „%1“; ihre Blätter: %2</translation>
    </message>
</context>
<context>
    <name>PassphraseDialog</name>
    <message>
        <source>Lock with a passphrase</source>
        <translation>Mit Passphrase sperren</translation>
    </message>
    <message>
        <source>Unlock %1</source>
        <translation>%1 entsperren</translation>
    </message>
    <message>
        <source>Choose a passphrase to lock %1 with. Whoever knows it can read every serial of the list; without it nobody can, Numira neither.</source>
        <translation>Wählen Sie eine Passphrase, mit der %1 gesperrt wird. Wer sie kennt, kann jede Seriennummer der Liste lesen; ohne sie kann es niemand, auch Numira nicht.</translation>
    </message>
    <message>
        <source>The passphrase was wrong. Enter the passphrase of %1 again.</source>
        <translation>Die Passphrase war falsch. Geben Sie die Passphrase von %1 erneut ein.</translation>
    </message>
    <message>
        <source>%1 is locked. Enter its passphrase to open it.</source>
        <translation>%1 ist gesperrt. Geben Sie die Passphrase ein, um sie zu öffnen.</translation>
    </message>
    <message>
        <source>Passphrase</source>
        <translation>Passphrase</translation>
    </message>
    <message>
        <source>&amp;Passphrase:</source>
        <translation>&amp;Passphrase:</translation>
    </message>
    <message>
        <source>Passphrase again</source>
        <translation>Passphrase wiederholen</translation>
    </message>
    <message>
        <source>&amp;Again:</source>
        <translation>&amp;Wiederholen:</translation>
    </message>
    <message>
        <source>&amp;Lock</source>
        <translation>&amp;Sperren</translation>
    </message>
    <message>
        <source>&amp;Unlock</source>
        <translation>&amp;Entsperren</translation>
    </message>
    <message>
        <source>The two passphrases differ.</source>
        <translation>Die beiden Passphrasen stimmen nicht überein.</translation>
    </message>
</context>
<context>
    <name>PassphraseShowBox</name>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Anzeigen</translation>
    </message>
    <message>
        <source>Show the passphrase</source>
        <translation>Passphrase anzeigen</translation>
    </message>
</context>
<context>
    <name>ProgramOptions</name>
    <message>
        <source>Keeps a register of software registration details.</source>
        <translation>Führt ein Verzeichnis der Registrierungsdaten von Software.</translation>
    </message>
    <message>
        <source>Print this help and exit.</source>
        <translation>Diese Hilfe ausgeben und beenden.</translation>
    </message>
    <message>
        <source>Print the version and exit.</source>
        <translation>Die Version ausgeben und beenden.</translation>
    </message>
    <message>
        <source>The list file (.nrq) to open.</source>
        <translation>Die zu öffnende Listendatei (.nrq).</translation>
    </message>
</context>
<context>
    <name>Reader</name>
    <message>
        <source>the file declares a document type (DTD), which KeePass XML does not</source>
        <translation>die Datei erklärt einen Dokumenttyp (DTD), was KeePass-XML nicht tut</translation>
    </message>
    <message>
        <source>the file is not KeePass XML: its first element is &lt;%1&gt;, not &lt;KeePassFile&gt;</source>
        <translation>die Datei ist kein KeePass-XML: ihr erstes Element ist &lt;%1&gt;, nicht &lt;KeePassFile&gt;</translation>
    </message>
    <message>
        <source>the file is no well-formed XML (line %1: %2)</source>
        <translation>die Datei ist kein wohlgeformtes XML (Zeile %1: %2)</translation>
    </message>
    <message>
        <source>the value is encrypted (Protected=&quot;True&quot;), as only the password manager can read it: export the database as plain XML, without protected values</source>
        <translation>der Wert ist verschlüsselt (Protected=&quot;True&quot;) und nur für den Passwortmanager lesbar: exportieren Sie die Datenbank als einfaches XML, ohne geschützte Werte</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>Cannot open the file (%1)</source>
        <translation>Die Datei kann nicht geöffnet werden (%1)</translation>
    </message>
    <message>
        <source>Cannot read the file (%1)</source>
        <translation>Die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>Cannot create the file (%1)</source>
        <translation>Die Datei kann nicht angelegt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot protect the file (%1)</source>
        <translation>Die Datei kann nicht geschützt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot write the file (%1)</source>
        <translation>Die Datei kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
</context>
<context>
    <name>RowEntries</name>
    <message>
        <source>the first row names no Program column (it must name the columns: Program, Serial, Company, OS, Version, Extra)</source>
        <translation>die erste Zeile nennt keine Spalte Program (sie muss die Spalten nennen: Program, Serial, Company, OS, Version, Extra)</translation>
    </message>
    <message>
        <source>the sheet is empty: its first row must name the columns (Program, Serial, Company, OS, Version, Extra)</source>
        <translation>das Tabellenblatt ist leer: seine erste Zeile muss die Spalten nennen (Program, Serial, Company, OS, Version, Extra)</translation>
    </message>
    <message>
        <source>the cell holds a text, but its column has no heading</source>
        <translation>die Zelle enthält einen Text, aber ihre Spalte hat keine Überschrift</translation>
    </message>
    <message>
        <source>the row has no program name</source>
        <translation>die Tabellenzeile hat keinen Programmnamen</translation>
    </message>
    <message>
        <source>no column is taken as the program name; the first row holds %1</source>
        <translation>keine Spalte wird als Programmname erkannt; die erste Tabellenzeile enthält %1</translation>
    </message>
</context>
<context>
    <name>RowFaults</name>
    <message numerus="yes">
        <source>%n lines have no program name: %1</source>
        <translation>
            <numerusform>%n Zeile hat keinen Programmnamen: %1</numerusform>
            <numerusform>%n Zeilen haben keinen Programmnamen: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rows have no program name: %1</source>
        <translation>
            <numerusform>%n Zeile hat keinen Programmnamen: %1</numerusform>
            <numerusform>%n Zeilen haben keinen Programmnamen: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 lines cannot be imported:</source>
        <translation>%1 Zeilen können nicht importiert werden:</translation>
    </message>
    <message>
        <source>%1 rows cannot be imported:</source>
        <translation>%1 Zeilen können nicht importiert werden:</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… und %1 weitere</translation>
    </message>
    <message>
        <source>, … and %1 more</source>
        <translation>, … und %1 weitere</translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>Cannot create the file (%1)</source>
        <translation>Die Datei kann nicht angelegt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot protect the file (%1)</source>
        <translation>Die Datei kann nicht geschützt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot write the file (%1)</source>
        <translation>Die Datei kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>Cannot set the permissions of the file (%1)</source>
        <translation>Die Zugriffsrechte der Datei können nicht gesetzt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot replace the file with its new content (%1)</source>
        <translation>Die Datei kann nicht durch ihren neuen Inhalt ersetzt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot create the new list file (%1)</source>
        <translation>Die neue Listendatei kann nicht angelegt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot protect the new list file (%1)</source>
        <translation>Die neue Listendatei kann nicht geschützt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot write the list (%1)</source>
        <translation>Die Liste kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>Cannot set the permissions of the new list file (%1)</source>
        <translation>Die Zugriffsrechte der neuen Listendatei können nicht gesetzt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot replace the list with its new content (%1)</source>
        <translation>Die Liste kann nicht durch ihren neuen Inhalt ersetzt werden (%1)</translation>
    </message>
    <message>
        <source>The file has its new content, but its folder cannot be synced (%1)</source>
        <translation>Die Datei hat ihren neuen Inhalt, aber ihr Ordner kann nicht auf die Platte geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>The list has its new content, but its folder cannot be synced (%1)</source>
        <translation>Die Liste hat ihren neuen Inhalt, aber ihr Ordner kann nicht auf die Platte geschrieben werden (%1)</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>Cannot read the settings</source>
        <translation>Die Einstellungen können nicht gelesen werden</translation>
    </message>
    <message>
        <source>Cannot write the settings</source>
        <translation>Die Einstellungen können nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>SheetSource</name>
    <message numerus="yes">
        <source>%n more sheets not read: %1</source>
        <translation>
            <numerusform>%n weiteres Blatt nicht gelesen: %1</numerusform>
            <numerusform>%n weitere Blätter nicht gelesen: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StoreRefusal</name>
    <message>
        <source>The character &quot;%1&quot; cannot be stored in a list file. Please change the %2 field.</source>
        <translation>Das Zeichen „%1“ kann nicht in einer Listendatei gespeichert werden. Bitte ändern Sie das Feld %2.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: %2 (%3)</source>
        <translation>%1: %2 (%3)</translation>
    </message>
    <message>
        <source>%1[*] — %2</source>
        <translation>%1[*] — %2</translation>
    </message>
    <message>
        <source>Cannot read the read-me file (%1)

File: %2</source>
        <translation>Die Liesmich-Datei kann nicht gelesen werden (%1)

Datei: %2</translation>
    </message>
    <message>
        <source>Removed %1 entries. %2 entries remaining.</source>
        <translation>%1 Einträge entfernt. %2 Einträge verbleiben.</translation>
    </message>
    <message>
        <source>No entries yet. Press %1 to add one, %2 to open a list, or drop a list file here.</source>
        <translation>Noch keine Einträge. %1 fügt einen hinzu, %2 öffnet eine Liste, oder ziehen Sie eine Listendatei hierher.</translation>
    </message>
    <message>
        <source>No entries yet. Press %1 to add one or %2 to open a list.</source>
        <translation>Noch keine Einträge. %1 fügt einen hinzu, %2 öffnet eine Liste.</translation>
    </message>
    <message>
        <source>Undo failed</source>
        <translation>Rückgängig fehlgeschlagen</translation>
    </message>
    <message>
        <source>Unsaved changes are not kept for a crash</source>
        <translation>Ungespeicherte Änderungen werden für einen Absturz nicht aufbewahrt</translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation>&amp;Spalten</translation>
    </message>
    <message>
        <source>Entry commands</source>
        <translation>Befehle für Einträge</translation>
    </message>
    <message>
        <source>The user guide (ReadMe.txt) is not installed.</source>
        <translation>Das Benutzerhandbuch (ReadMe.txt) ist nicht installiert.</translation>
    </message>
    <message>
        <source>Sorted by %1, A to Z</source>
        <translation>Sortiert nach %1, A bis Z</translation>
    </message>
    <message>
        <source>Sorted by %1, Z to A</source>
        <translation>Sortiert nach %1, Z bis A</translation>
    </message>
    <message>
        <source>%1[*] (locked) — %2</source>
        <translation>%1[*] (gesperrt) — %2</translation>
    </message>
    <message>
        <source>Only a locked list can be locked now: lock this one with a passphrase or to your key first.</source>
        <translation>Nur eine gesperrte Liste kann jetzt gesperrt werden: Sperren Sie diese zuerst mit einer Passphrase oder mit Ihrem Schlüssel.</translation>
    </message>
    <message>
        <source>Locked %1</source>
        <translation>%1 gesperrt</translation>
    </message>
    <message>
        <source>%1 was not locked: the entry panel holds typing that a list cannot store.</source>
        <translation>%1 wurde nicht gesperrt: Im Eintragsbereich stehen Eingaben, die eine Liste nicht speichern kann.</translation>
    </message>
    <message numerus="yes">
        <source>%1 is locked and has %n unsaved change(s), which can be saved only once it is unlocked. Keep them sealed for the next start, where Numira offers them after the passphrase?</source>
        <translation>
            <numerusform>%1 ist gesperrt und hat %n ungespeicherte Änderung, die sich erst nach dem Entsperren speichern lässt. Versiegelt für den nächsten Start aufbewahren, wo Numira sie nach der Passphrase anbietet?</numerusform>
            <numerusform>%1 ist gesperrt und hat %n ungespeicherte Änderungen, die sich erst nach dem Entsperren speichern lassen. Versiegelt für den nächsten Start aufbewahren, wo Numira sie nach der Passphrase anbietet?</numerusform>
        </translation>
    </message>
    <message>
        <source>Keep them</source>
        <translation>Aufbewahren</translation>
    </message>
    <message>
        <source>Discard them</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Lock an open locked list after how many minutes without your input? 0 never locks it that way; Lock now (Ctrl+L) and the screen lock still do.</source>
        <translation>Nach wie vielen Minuten ohne Ihre Eingabe soll sich eine geöffnete gesperrte Liste sperren? Bei 0 geschieht das nie; „Jetzt sperren“ (Strg+L) und die Bildschirmsperre sperren sie weiterhin.</translation>
    </message>
    <message>
        <source>The setting was not stored</source>
        <translation>Die Einstellung wurde nicht gespeichert</translation>
    </message>
    <message>
        <source>A locked list no longer locks when left alone</source>
        <translation>Eine gesperrte Liste sperrt sich nicht mehr, wenn sie unbeaufsichtigt bleibt</translation>
    </message>
    <message numerus="yes">
        <source>A locked list locks after %n minute(s) without your input</source>
        <translation>
            <numerusform>Eine gesperrte Liste sperrt sich nach %n Minute ohne Ihre Eingabe</numerusform>
            <numerusform>Eine gesperrte Liste sperrt sich nach %n Minuten ohne Ihre Eingabe</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Add a Program/Serial Entry</source>
        <translation>Programm und Seriennummer hinzufügen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Bounce</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Program:</source>
        <translation>Programm:</translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation>Seriennummer:</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>Firma:</translation>
    </message>
    <message>
        <source>OS:</source>
        <translation>Betriebssystem:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Firma</translation>
    </message>
    <message>
        <source>OS</source>
        <translation>Betriebssystem</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>UserGuideWindow</name>
    <message>
        <source>User guide — %1</source>
        <translation>Benutzerhandbuch — %1</translation>
    </message>
    <message>
        <source>User guide</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>&amp;Find:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>Find in the user guide</source>
        <translation>Im Benutzerhandbuch suchen</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>&amp;Vorherige</translation>
    </message>
    <message>
        <source>Find the place before (%1)</source>
        <translation>Die vorherige Fundstelle suchen (%1)</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Nächste</translation>
    </message>
    <message>
        <source>Find the next place (%1)</source>
        <translation>Die nächste Fundstelle suchen (%1)</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
</context>
<context>
    <name>Utf8Text</name>
    <message>
        <source>the text is not valid UTF-8</source>
        <translation>der Text ist kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be stored in a list (Windows-1252 text)</source>
        <translation>„%1“ kann nicht in einer Liste gespeichert werden (Text in Windows-1252)</translation>
    </message>
</context>
<context>
    <name>WholeFile</name>
    <message>
        <source>Cannot read the file (%1)</source>
        <translation>Die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>Cannot create the folder %1</source>
        <translation>Der Ordner %1 kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>WorkingCopy</name>
    <message>
        <source>The working copy does not exist</source>
        <translation>Die Arbeitskopie existiert nicht</translation>
    </message>
    <message>
        <source>Cannot open the working copy (%1)</source>
        <translation>Die Arbeitskopie kann nicht geöffnet werden (%1)</translation>
    </message>
    <message>
        <source>Cannot create the working copy (%1)</source>
        <translation>Die Arbeitskopie kann nicht angelegt werden (%1)</translation>
    </message>
    <message>
        <source>Cannot read the working copy</source>
        <translation>Die Arbeitskopie kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>No working copy is open</source>
        <translation>Keine Arbeitskopie ist geöffnet</translation>
    </message>
    <message>
        <source>Cannot position in the working copy</source>
        <translation>Die Position in der Arbeitskopie kann nicht gesetzt werden</translation>
    </message>
    <message>
        <source>Cannot write to the working copy (%1)</source>
        <translation>In die Arbeitskopie kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>Cannot restore the working copy</source>
        <translation>Die Arbeitskopie kann nicht wiederhergestellt werden</translation>
    </message>
</context>
<context>
    <name>WriteAll</name>
    <message>
        <source>the disk is full or the file is too large</source>
        <translation>der Datenträger ist voll oder die Datei ist zu groß</translation>
    </message>
</context>
<context>
    <name>XlsxRowSource</name>
    <message>
        <source>Cannot read the file (%1)</source>
        <translation>Die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>the part %1 of the workbook does not say its size</source>
        <translation>der Teil %1 der Arbeitsmappe nennt seine Größe nicht</translation>
    </message>
    <message>
        <source>the part %1 unpacks to %2 MB, more than the %3 MB a workbook part may have (a zip bomb?)</source>
        <translation>der Teil %1 wird entpackt %2 MB groß, mehr als die %3 MB, die ein Teil einer Arbeitsmappe haben darf (eine ZIP-Bombe?)</translation>
    </message>
    <message>
        <source>the part %1 unpacks to %2 times its packed size, far more than a workbook does (a zip bomb?)</source>
        <translation>der Teil %1 wird entpackt %2-mal so groß wie gepackt, weit mehr als bei einer Arbeitsmappe (eine ZIP-Bombe?)</translation>
    </message>
    <message>
        <source>the part %1 of the workbook cannot be unpacked (%2)</source>
        <translation>der Teil %1 der Arbeitsmappe kann nicht entpackt werden (%2)</translation>
    </message>
    <message>
        <source>the part %1 of the workbook is damaged (%2)</source>
        <translation>der Teil %1 der Arbeitsmappe ist beschädigt (%2)</translation>
    </message>
    <message>
        <source>the part %1 unpacks to more than it declares (a zip bomb?)</source>
        <translation>der Teil %1 wird entpackt größer als angegeben (eine ZIP-Bombe?)</translation>
    </message>
    <message>
        <source>the part %1 holds a text longer than %2 MB</source>
        <translation>der Teil %1 enthält einen Text, der länger als %2 MB ist</translation>
    </message>
    <message>
        <source>the part %1 is no well-formed XML (line %2: %3)</source>
        <translation>der Teil %1 ist kein wohlgeformtes XML (Zeile %2: %3)</translation>
    </message>
    <message>
        <source>the file is not an XLSX workbook: it holds no xl/workbook.xml</source>
        <translation>die Datei ist keine XLSX-Arbeitsmappe: sie enthält kein xl/workbook.xml</translation>
    </message>
    <message>
        <source>the workbook has no sheet</source>
        <translation>die Arbeitsmappe hat kein Tabellenblatt</translation>
    </message>
    <message>
        <source>the workbook&apos;s first sheet (%1) is missing</source>
        <translation>das erste Tabellenblatt der Arbeitsmappe (%1) fehlt</translation>
    </message>
    <message>
        <source>the workbook&apos;s shared texts exceed %1 MB</source>
        <translation>die gemeinsamen Texte der Arbeitsmappe übersteigen %1 MB</translation>
    </message>
    <message>
        <source>the cell refers to shared text %1, which the workbook lacks</source>
        <translation>die Zelle verweist auf den gemeinsamen Text %1, den die Arbeitsmappe nicht hat</translation>
    </message>
    <message>
        <source>the row lies past a sheet&apos;s last row (%1)</source>
        <translation>die Zeile liegt nach der letzten Zeile eines Tabellenblatts (%1)</translation>
    </message>
    <message>
        <source>the row comes after row %1, out of order</source>
        <translation>die Zeile folgt auf Zeile %1, außer der Reihe</translation>
    </message>
    <message>
        <source>the cell lies past a sheet&apos;s last column (XFD)</source>
        <translation>die Zelle liegt nach der letzten Spalte eines Tabellenblatts (XFD)</translation>
    </message>
    <message>
        <source>the cell comes after column %1, out of order</source>
        <translation>die Zelle folgt auf Spalte %1, außer der Reihe</translation>
    </message>
    <message>
        <source>an XLSX workbook</source>
        <translation>eine XLSX-Arbeitsmappe</translation>
    </message>
    <message>
        <source>the file is not %1: no sound zip archive (%2)</source>
        <translation>die Datei ist nicht %1: kein intaktes ZIP-Archiv (%2)</translation>
    </message>
    <message>
        <source>the workbook has no sheet &quot;%1&quot;; its sheets: %2</source>
        <translation>die Arbeitsmappe hat kein Blatt „%1“; ihre Blätter: %2</translation>
    </message>
</context>
<context>
    <name>XlsxWriter</name>
    <message>
        <source>Cannot write the workbook (%1)</source>
        <translation>Die Arbeitsmappe kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>Entry %1, %2: the text is longer than a cell holds (32,767 characters)</source>
        <translation>Eintrag %1, %2: Der Text ist länger, als eine Zelle fasst (32.767 Zeichen)</translation>
    </message>
    <message>
        <source>A sheet holds no more than %1 entries</source>
        <translation>Ein Tabellenblatt fasst nicht mehr als %1 Einträge</translation>
    </message>
    <message>
        <source>The sheet would be larger than 4 GB</source>
        <translation>Das Tabellenblatt wäre größer als 4 GB</translation>
    </message>
</context>
</TS>
