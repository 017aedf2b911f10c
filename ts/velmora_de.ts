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
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Encrypts and decrypts text with OpenPGP keys, through GnuPG.</source>
        <translation>Verschlüsselt und entschlüsselt Text mit OpenPGP-Schlüsseln, mit Hilfe von GnuPG.</translation>
    </message>
    <message>
        <source>Write &quot;gpgme_data_t debug on&quot; to the debug output on start.</source>
        <translation>Beim Start „gpgme_data_t debug on“ in die Debug-Ausgabe schreiben.</translation>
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
        <source>It is a folder, not a file</source>
        <translation>Es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>It is not a regular file but a device, pipe or socket</source>
        <translation>Es ist keine gewöhnliche Datei, sondern ein Gerät, eine Pipe oder ein Socket</translation>
    </message>
    <message>
        <source>It is larger than %1 MiB</source>
        <translation>Sie ist größer als %1 MiB</translation>
    </message>
    <message>
        <source>The file %1 holds bytes that the editor cannot show as they are, such as zero bytes or broken characters.
Saving it would change the file.

Open it all the same?</source>
        <translation>Die Datei %1 enthält Bytes, die der Editor nicht unverändert anzeigen kann, etwa Null-Bytes oder fehlerhafte Zeichen.
Beim Speichern würde die Datei verändert.

Trotzdem öffnen?</translation>
    </message>
    <message>
        <source>&lt;center&gt;This is a tool for simple encryption&lt;br&gt;and decryption of text files.&lt;br&gt;It is free software under the GPL-3.0-or-later licence.&lt;br&gt;&lt;br&gt;&lt;b&gt;Developers:&lt;/b&gt;&lt;br&gt;the velmora developers&lt;br&gt;&lt;br&gt;Questions, bug reports and suggestions&lt;br&gt;are welcome in the project&apos;s issue tracker.&lt;br&gt;&lt;br&gt;Keep your keys safe&lt;br&gt;and your passwords secret.&lt;/center&gt;</source>
        <translation>&lt;center&gt;Dies ist ein Werkzeug zum einfachen Verschlüsseln&lt;br&gt;und Entschlüsseln von Textdateien.&lt;br&gt;Es ist freie Software unter der Lizenz GPL-3.0-or-later.&lt;br&gt;&lt;br&gt;&lt;b&gt;Entwickler:&lt;/b&gt;&lt;br&gt;die velmora-Entwickler&lt;br&gt;&lt;br&gt;Fragen, Fehlerberichte und Vorschläge&lt;br&gt;sind im Issue-Tracker des Projekts willkommen.&lt;br&gt;&lt;br&gt;Halten Sie Ihre Schlüssel sicher&lt;br&gt;und Ihre Passwörter geheim.&lt;/center&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
</TS>
