<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>KeyList</name>
    <message>
        <source>Delete Selected Keys</source>
        <translation>Ausgewählte Schlüssel löschen</translation>
    </message>
    <message>
        <source>Delete Key</source>
        <translation>Schlüssel löschen</translation>
    </message>
    <message>
        <source>Delete the selected keys</source>
        <translation>Die ausgewählten Schlüssel löschen</translation>
    </message>
    <message>
        <source>Delete these keys from the keyring?</source>
        <translation>Diese Schlüssel aus dem Schlüsselbund löschen?</translation>
    </message>
    <message>
        <source>A secret key is among them. Once it is deleted, messages encrypted to it can no longer be decrypted.</source>
        <translation>Ein geheimer Schlüssel ist darunter. Ist er gelöscht, lassen sich die an ihn verschlüsselten Nachrichten nicht mehr entschlüsseln.</translation>
    </message>
    <message>
        <source>Delete Keys</source>
        <translation>Schlüssel löschen</translation>
    </message>
    <message>
        <source>Listing keys</source>
        <translation>Schlüssel werden gelesen</translation>
    </message>
    <message>
        <source>Deleting keys</source>
        <translation>Schlüssel werden gelöscht</translation>
    </message>
</context>
<context>
    <name>OperationRunner</name>
    <message>
        <source>The engine ended before the operation was done.</source>
        <translation>Die Krypto-Engine hat sich beendet, bevor der Vorgang abgeschlossen war.</translation>
    </message>
</context>
<context>
    <name>ZidIva</name>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Open an existing file</source>
        <translation>Eine vorhandene Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Save the current File</source>
        <translation>Die aktuelle Datei speichern</translation>
    </message>
    <message>
        <source>Save &amp;As</source>
        <translation>Speichern &amp;unter</translation>
    </message>
    <message>
        <source>Save the current File as...</source>
        <translation>Die aktuelle Datei speichern unter...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Print Document</source>
        <translation>Dokument drucken</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Quit Program</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>Paste Text From Clipboard</source>
        <translation>Text aus der Zwischenablage einfügen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Aus&amp;schneiden</translation>
    </message>
    <message>
        <source>Ctrl+X</source>
        <translation>Ctrl+X</translation>
    </message>
    <message>
        <source>Cut the current selection&apos;s contents to the clipboard</source>
        <translation>Die aktuelle Auswahl ausschneiden und in die Zwischenablage legen</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Copy the current selection&apos;s contents to the clipboard</source>
        <translation>Die aktuelle Auswahl in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <translation>Ctrl+A</translation>
    </message>
    <message>
        <source>Select the whole text</source>
        <translation>Den ganzen Text auswählen</translation>
    </message>
    <message>
        <source>&amp;Encrypt</source>
        <translation>&amp;Verschlüsseln</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>Encrypt Message</source>
        <translation>Nachricht verschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Decrypt</source>
        <translation>&amp;Entschlüsseln</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Decrypt Message</source>
        <translation>Nachricht entschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Import Key From File</source>
        <translation>Schlüssel aus Datei &amp;importieren</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Import New Key From File</source>
        <translation>Neuen Schlüssel aus einer Datei importieren</translation>
    </message>
    <message>
        <source>Import Key From &amp;Editor</source>
        <translation>Schlüssel aus dem E&amp;ditor importieren</translation>
    </message>
    <message>
        <source>Import New Key From Editor</source>
        <translation>Neuen Schlüssel aus dem Editor importieren</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Show the application&apos;s About box</source>
        <translation>Informationen über das Programm anzeigen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Crypt</source>
        <translation>&amp;Krypto</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Encrypt for:</source>
        <translation>Verschlüsseln für:</translation>
    </message>
    <message>
        <source>untitled.txt</source>
        <translation>unbenannt.txt</translation>
    </message>
    <message>
        <source>%1[*] - %2</source>
        <translation>%1[*] - %2</translation>
    </message>
    <message>
        <source>Key Files</source>
        <translation>Schlüsseldateien</translation>
    </message>
    <message>
        <source>Open Key</source>
        <translation>Schlüssel öffnen</translation>
    </message>
    <message>
        <source>couldn&apos;t open file: </source>
        <translation>Datei konnte nicht geöffnet werden: </translation>
    </message>
    <message>
        <source>About </source>
        <translation>Über </translation>
    </message>
    <message>
        <source>&lt;center&gt;This is a tool for simple encryption&lt;br&gt;and decryption of text files.&lt;br&gt;It is free software under the GPL-3.0-or-later licence.&lt;br&gt;&lt;br&gt;&lt;b&gt;Developers:&lt;/b&gt;&lt;br&gt;the velmora developers&lt;br&gt;&lt;br&gt;Questions, bug reports and suggestions&lt;br&gt;are always welcome. How to reach us&lt;br&gt;is written in the README.&lt;br&gt;&lt;br&gt;For a chat with the developers&lt;br&gt;see the issue tracker named in the README.&lt;br&gt;&lt;br&gt;Keep your keys safe&lt;br&gt;and your passwords secret.&lt;/center&gt;</source>
        <translation>&lt;center&gt;Dies ist ein Werkzeug zum einfachen Verschlüsseln&lt;br&gt;und Entschlüsseln von Textdateien.&lt;br&gt;Es ist freie Software unter der Lizenz GPL-3.0-or-later.&lt;br&gt;&lt;br&gt;&lt;b&gt;Entwickler:&lt;/b&gt;&lt;br&gt;die velmora-Entwickler&lt;br&gt;&lt;br&gt;Fragen, Fehlerberichte und Vorschläge&lt;br&gt;sind immer willkommen. Wie Sie uns erreichen,&lt;br&gt;steht in der README.&lt;br&gt;&lt;br&gt;Für ein Gespräch mit den Entwicklern&lt;br&gt;siehe den in der README genannten Issue-Tracker.&lt;br&gt;&lt;br&gt;Halten Sie Ihre Schlüssel sicher&lt;br&gt;und Ihre Passwörter geheim.&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Datei geladen</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Saved &apos;%1&apos;</source>
        <translation>„%1“ gespeichert</translation>
    </message>
    <message>
        <source>The document has been modified.
Do you want to save your changes?</source>
        <translation>Das Dokument wurde geändert.
Möchten Sie die Änderungen speichern?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Undo the last change</source>
        <translation>Die letzte Änderung rückgängig machen</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Redo the last undone change</source>
        <translation>Die zuletzt rückgängig gemachte Änderung wiederholen</translation>
    </message>
    <message>
        <source>Encrypting</source>
        <translation>Verschlüsseln</translation>
    </message>
    <message>
        <source>Decrypting</source>
        <translation>Entschlüsseln</translation>
    </message>
    <message>
        <source>Importing keys</source>
        <translation>Schlüssel werden importiert</translation>
    </message>
    <message>
        <source>Binary Data</source>
        <translation>Binärdaten</translation>
    </message>
    <message>
        <source>The decrypted message holds binary data (%1 bytes); only text can be shown.</source>
        <translation>Die entschlüsselte Nachricht enthält Binärdaten (%1 Bytes); nur Text kann angezeigt werden.</translation>
    </message>
    <message>
        <source>Save Decrypted Data</source>
        <translation>Entschlüsselte Daten speichern</translation>
    </message>
    <message>
        <source>Some bytes of the text are not UTF-8; they are shown as %1.</source>
        <translation>Einige Bytes des Textes sind kein UTF-8; sie werden als %1 angezeigt.</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
</context>
<context>
    <name>velmora</name>
    <message>
        <source>%1 GiB</source>
        <translation>%1 GiB</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>The decrypted text is larger than %1; velmora stopped.</source>
        <translation>Der entschlüsselte Text ist größer als %1; velmora hat abgebrochen.</translation>
    </message>
</context>
</TS>
