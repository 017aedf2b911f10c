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
    <name>PasswordDialog</name>
    <message>
        <source>Encrypt with Password</source>
        <translation>Mit Passwort verschlüsseln</translation>
    </message>
    <message>
        <source>Anyone who knows this password can read the message.</source>
        <translation>Wer dieses Passwort kennt, kann die Nachricht lesen.</translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation>Die Passwörter stimmen nicht überein.</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>&amp;Repeat:</source>
        <translation>&amp;Wiederholen:</translation>
    </message>
</context>
<context>
    <name>SignatureStatus</name>
    <message>
        <source>Hide the signature check</source>
        <translation>Signaturprüfung ausblenden</translation>
    </message>
</context>
<context>
    <name>SignatureVerdict</name>
    <message>
        <source>an unknown signer</source>
        <translation>einem unbekannten Unterzeichner</translation>
    </message>
    <message>
        <source>Good signature by %1, key %2.</source>
        <translation>Gültige Signatur von %1, Schlüssel %2.</translation>
    </message>
    <message>
        <source>The signature by %1 is correct, but nothing shows that the key belongs to that person: compare its fingerprint %2 with the one the signer gave you.</source>
        <translation>Die Signatur von %1 ist korrekt, aber nichts belegt, dass der Schlüssel dieser Person gehört: Vergleichen Sie seinen Fingerabdruck %2 mit dem, den der Unterzeichner Ihnen gegeben hat.</translation>
    </message>
    <message>
        <source>The signer&apos;s key %1 is not in the keyring, so the signature cannot be checked. Import that key (Import Key From File or From Editor) and verify again.</source>
        <translation>Der Schlüssel %1 des Unterzeichners ist nicht im Schlüsselbund, daher kann die Signatur nicht geprüft werden. Importieren Sie diesen Schlüssel (Schlüssel aus Datei oder aus Editor importieren) und prüfen Sie erneut.</translation>
    </message>
    <message>
        <source>The signature by %1 was made with a key or signature that has expired, key %2.</source>
        <translation>Die Signatur von %1 wurde mit einem abgelaufenen Schlüssel erstellt oder ist selbst abgelaufen, Schlüssel %2.</translation>
    </message>
    <message>
        <source>The signature by %1 was made with a revoked key: do not trust it. Key %2.</source>
        <translation>Die Signatur von %1 wurde mit einem widerrufenen Schlüssel erstellt: Vertrauen Sie ihr nicht. Schlüssel %2.</translation>
    </message>
    <message>
        <source>The signature by %1, key %2, could not be checked: %3.</source>
        <translation>Die Signatur von %1, Schlüssel %2, konnte nicht geprüft werden: %3.</translation>
    </message>
    <message>
        <source>BAD signature by %1, key %2: the text was changed after it was signed. Do not trust it.</source>
        <translation>UNGÜLTIGE Signatur von %1, Schlüssel %2: Der Text wurde nach dem Signieren verändert. Vertrauen Sie ihm nicht.</translation>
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
        <source>No OpenPGP message found in the text.</source>
        <translation>Im Text wurde keine OpenPGP-Nachricht gefunden.</translation>
    </message>
    <message>
        <source>&amp;Verify</source>
        <translation>&amp;Prüfen</translation>
    </message>
    <message>
        <source>Ctrl+Shift+V</source>
        <translation>Ctrl+Shift+V</translation>
    </message>
    <message>
        <source>Check the signature of the text</source>
        <translation>Die Signatur des Textes prüfen</translation>
    </message>
    <message>
        <source>&amp;Sign</source>
        <translation>&amp;Signieren</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>Sign the text with your key</source>
        <translation>Den Text mit Ihrem Schlüssel signieren</translation>
    </message>
    <message>
        <source>Encrypt and Si&amp;gn</source>
        <translation>Verschlüsseln und si&amp;gnieren</translation>
    </message>
    <message>
        <source>Ctrl+Shift+E</source>
        <translation>Ctrl+Shift+E</translation>
    </message>
    <message>
        <source>Encrypt the text for the ticked keys and sign it</source>
        <translation>Den Text für die angehakten Schlüssel verschlüsseln und signieren</translation>
    </message>
    <message>
        <source>Encrypt with &amp;Password...</source>
        <translation>Mit &amp;Passwort verschlüsseln...</translation>
    </message>
    <message>
        <source>Ctrl+Shift+P</source>
        <translation>Ctrl+Shift+P</translation>
    </message>
    <message>
        <source>Encrypt the text with a password instead of keys</source>
        <translation>Den Text mit einem Passwort statt mit Schlüsseln verschlüsseln</translation>
    </message>
    <message>
        <source>Error verifying:</source>
        <translation>Fehler beim Prüfen:</translation>
    </message>
    <message>
        <source>Verifying the signature</source>
        <translation>Signatur wird geprüft</translation>
    </message>
    <message>
        <source>The text holds no signature to check.</source>
        <translation>Der Text enthält keine Signatur, die sich prüfen ließe.</translation>
    </message>
    <message>
        <source>Error signing:</source>
        <translation>Fehler beim Signieren:</translation>
    </message>
    <message>
        <source>There is no secret key in the keyring to sign with.</source>
        <translation>Im Schlüsselbund gibt es keinen geheimen Schlüssel zum Signieren.</translation>
    </message>
    <message>
        <source>Sign</source>
        <translation>Signieren</translation>
    </message>
    <message>
        <source>Sign with the key of:</source>
        <translation>Signieren mit dem Schlüssel von:</translation>
    </message>
    <message>
        <source>Signing</source>
        <translation>Wird signiert</translation>
    </message>
    <message>
        <source>Encrypting and signing</source>
        <translation>Wird verschlüsselt und signiert</translation>
    </message>
    <message>
        <source>Encrypting with a password</source>
        <translation>Wird mit Passwort verschlüsselt</translation>
    </message>
</context>
</TS>
