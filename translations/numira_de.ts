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
        <source>Home page</source>
        <translation>Homepage</translation>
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
    <name>StoreRefusal</name>
    <message>
        <source>The character &quot;%1&quot; cannot be stored in a list file. Please change the %2 field.</source>
        <translation>Das Zeichen „%1“ kann nicht in einer Listendatei gespeichert werden. Bitte ändern Sie das Feld %2.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Numira Files (*.NRQ *.nrq);;All Files (*)</source>
        <translation>Numira-Dateien (*.NRQ *.nrq);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Numira File (*.NRQ *.nrq);;All Files (*)</source>
        <translation>Numira-Datei (*.NRQ *.nrq);;Alle Dateien (*)</translation>
    </message>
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
        <source> has been edited.
Save changes?</source>
        <translation> wurde geändert.
Änderungen speichern?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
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
        <source>Cannot read the read-me file (%1)

File: %2</source>
        <translation>Die Liesmich-Datei kann nicht gelesen werden (%1)

Datei: %2</translation>
    </message>
    <message>
        <source>Programs</source>
        <translation>Programme</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>Suchergebnisse</translation>
    </message>
    <message>
        <source>Clearing program list...</source>
        <translation>Programmliste wird geleert …</translation>
    </message>
    <message>
        <source>Reading entries from list </source>
        <translation>Einträge werden gelesen aus Liste </translation>
    </message>
    <message>
        <source>Error loading file - not NRQ file format</source>
        <translation>Fehler beim Laden – keine Datei im NRQ-Format</translation>
    </message>
    <message>
        <source>Identifier </source>
        <translation>Kennung </translation>
    </message>
    <message>
        <source> is no NRQ file!</source>
        <translation> ist keine NRQ-Datei!</translation>
    </message>
    <message>
        <source>Sorting list...</source>
        <translation>Liste wird sortiert …</translation>
    </message>
    <message>
        <source>%1 program entries found in %2</source>
        <translation>%1 Programmeinträge in %2 gefunden</translation>
    </message>
    <message>
        <source>Created new file </source>
        <translation>Neue Datei angelegt: </translation>
    </message>
    <message>
        <source>Couldn&apos;t find file </source>
        <translation>Datei nicht gefunden: </translation>
    </message>
    <message>
        <source>Saving changes in file </source>
        <translation>Änderungen werden gespeichert in Datei </translation>
    </message>
    <message>
        <source>File </source>
        <translation>Die Datei </translation>
    </message>
    <message>
        <source> already exists! Overwrite?</source>
        <translation> existiert bereits! Überschreiben?</translation>
    </message>
    <message>
        <source>Saved file as </source>
        <translation>Datei gespeichert unter </translation>
    </message>
    <message>
        <source>Successfully added program </source>
        <translation>Erfolgreich hinzugefügt: Programm </translation>
    </message>
    <message>
        <source> to list.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>Importing and adding entries from list </source>
        <translation>Einträge werden importiert aus Liste </translation>
    </message>
    <message>
        <source>is no NRQ file!</source>
        <translation>ist keine NRQ-Datei!</translation>
    </message>
    <message>
        <source>%1 program added from %2, now totally %3 entries</source>
        <translation>%1 Programme aus %2 hinzugefügt, jetzt insgesamt %3 Einträge</translation>
    </message>
    <message>
        <source>Removed %1 entries. %2 entries remaining.</source>
        <translation>%1 Einträge entfernt. %2 Einträge verbleiben.</translation>
    </message>
    <message>
        <source>Stored information on entry </source>
        <translation>Angaben gespeichert zum Eintrag </translation>
    </message>
    <message>
        <source>Found %1 matching item(s)</source>
        <translation>%1 passende Einträge gefunden</translation>
    </message>
    <message>
        <source>Numira Files (*.NRQ *.nrq);;CSV Files (*.csv);;JSON Files (*.json);;All Files (*)</source>
        <translation>Numira-Dateien (*.NRQ *.nrq);;CSV-Dateien (*.csv);;JSON-Dateien (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>CSV Files (*.csv);;JSON Files (*.json)</source>
        <translation>CSV-Dateien (*.csv);;JSON-Dateien (*.json)</translation>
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
        <source>File %1 already exists! Overwrite?</source>
        <translation>Die Datei %1 existiert bereits! Überschreiben?</translation>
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
</TS>
