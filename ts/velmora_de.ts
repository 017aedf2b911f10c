<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutCommand</name>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Show the application&apos;s About box</source>
        <translation>Informationen über das Programm anzeigen</translation>
    </message>
    <message>
        <source>About </source>
        <translation>Über </translation>
    </message>
    <message>
        <source>&lt;center&gt;This is a tool for simple encryption&lt;br&gt;and decryption of text files.&lt;br&gt;It is free software under the GPL-3.0-or-later licence.&lt;br&gt;&lt;br&gt;&lt;b&gt;Developers:&lt;/b&gt;&lt;br&gt;the velmora developers&lt;br&gt;&lt;br&gt;Questions, bug reports and suggestions&lt;br&gt;are welcome in the project&apos;s issue tracker.&lt;br&gt;&lt;br&gt;Keep your keys safe&lt;br&gt;and your passwords secret.&lt;/center&gt;</source>
        <translation>&lt;center&gt;Dies ist ein Werkzeug zum einfachen Verschlüsseln&lt;br&gt;und Entschlüsseln von Textdateien.&lt;br&gt;Es ist freie Software unter der Lizenz GPL-3.0-or-later.&lt;br&gt;&lt;br&gt;&lt;b&gt;Entwickler:&lt;/b&gt;&lt;br&gt;die velmora-Entwickler&lt;br&gt;&lt;br&gt;Fragen, Fehlerberichte und Vorschläge&lt;br&gt;sind im Issue-Tracker des Projekts willkommen.&lt;br&gt;&lt;br&gt;Halten Sie Ihre Schlüssel sicher&lt;br&gt;und Ihre Passwörter geheim.&lt;/center&gt;</translation>
    </message>
    <message>
        <source>The program&apos;s folder is not writable, so your keyring and settings are kept in your own folder %1.</source>
        <translation>Der Ordner des Programms ist nicht beschreibbar, daher liegen Ihr Schlüsselbund und Ihre Einstellungen in Ihrem eigenen Ordner %1.</translation>
    </message>
</context>
<context>
    <name>AddUserIdCommand</name>
    <message>
        <source>Add &amp;User ID...</source>
        <translation>Benutzer&amp;kennung hinzufügen...</translation>
    </message>
    <message>
        <source>Add a further name and e-mail address to your highlighted key</source>
        <translation>Dem markierten eigenen Schlüssel einen weiteren Namen und eine weitere E-Mail-Adresse hinzufügen</translation>
    </message>
    <message>
        <source>Adding user id...</source>
        <translation>Benutzerkennung wird hinzugefügt...</translation>
    </message>
    <message>
        <source>The user id could not be added: %1</source>
        <translation>Die Benutzerkennung konnte nicht hinzugefügt werden: %1</translation>
    </message>
    <message>
        <source>%1 now also has the user id %2.</source>
        <translation>%1 hat jetzt auch die Benutzerkennung %2.</translation>
    </message>
</context>
<context>
    <name>AddUserIdDialog</name>
    <message>
        <source>Add User ID</source>
        <translation>Benutzerkennung hinzufügen</translation>
    </message>
    <message>
        <source>A further name and e-mail address for %1, for example a new address.</source>
        <translation>Ein weiterer Name und eine weitere E-Mail-Adresse für %1, zum Beispiel eine neue Adresse.</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;E-mail:</source>
        <translation>&amp;E-Mail:</translation>
    </message>
</context>
<context>
    <name>BackUpSecretKeyCommand</name>
    <message>
        <source>&amp;Back Up Secret Key...</source>
        <translation>Geheimen Schlüssel sic&amp;hern...</translation>
    </message>
    <message>
        <source>Save the highlighted key&apos;s secret part to a file</source>
        <translation>Den geheimen Teil des markierten Schlüssels in eine Datei schreiben</translation>
    </message>
    <message>
        <source>%1 has no secret key in this keyring, so there is nothing to back up.</source>
        <translation>Zu %1 gibt es in diesem Schlüsselbund keinen geheimen Schlüssel, es gibt also nichts zu sichern.</translation>
    </message>
    <message>
        <source>The backup holds the secret key of %1. Anyone who has the file and guesses its password can read your messages. Keep the file somewhere safe and never send it to anyone.</source>
        <translation>Die Sicherung enthält den geheimen Schlüssel von %1. Wer die Datei hat und ihr Passwort errät, kann Ihre Nachrichten lesen. Bewahren Sie die Datei sicher auf und geben Sie sie niemandem.</translation>
    </message>
    <message>
        <source>Key Files</source>
        <translation>Schlüsseldateien</translation>
    </message>
    <message>
        <source>Backing up secret key...</source>
        <translation>Geheimer Schlüssel wird gesichert...</translation>
    </message>
    <message>
        <source>The secret key could not be exported: %1</source>
        <translation>Der geheime Schlüssel konnte nicht exportiert werden: %1</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Secret key saved to %1</source>
        <translation>Geheimer Schlüssel gespeichert in %1</translation>
    </message>
    <message>
        <source>Also put the revocation certificate of %1 into the backup? It stays marked as the keyring keeps it, so restoring the backup does not revoke the key; Save Revocation Certificate gives it out ready to use.</source>
        <translation>Das Widerrufszertifikat von %1 mit in die Sicherung legen? Es bleibt so markiert, wie der Schlüsselbund es aufbewahrt, damit das Wiederherstellen der Sicherung den Schlüssel nicht widerruft; „Widerrufszertifikat speichern“ gibt es gebrauchsfertig heraus.</translation>
    </message>
</context>
<context>
    <name>CertifyKeyCommand</name>
    <message>
        <source>&amp;Certify Key...</source>
        <translation>Schlüssel &amp;beglaubigen...</translation>
    </message>
    <message>
        <source>Vouch for the highlighted key once you have compared its fingerprint with its owner</source>
        <translation>Für den markierten Schlüssel bürgen, sobald Sie seinen Fingerabdruck mit dem Inhaber verglichen haben</translation>
    </message>
    <message>
        <source>Reading key details...</source>
        <translation>Schlüsseldetails werden gelesen...</translation>
    </message>
    <message>
        <source>The key could not be read: %1</source>
        <translation>Der Schlüssel konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>%1 is your own key (its secret part is in this keyring); there is nothing to certify.</source>
        <translation>%1 ist Ihr eigener Schlüssel (sein geheimer Teil ist in diesem Schlüsselbund); es gibt nichts zu beglaubigen.</translation>
    </message>
    <message>
        <source>%1 is revoked or expired; a certification of it would vouch for nothing.</source>
        <translation>%1 ist widerrufen oder abgelaufen; eine Beglaubigung würde für nichts bürgen.</translation>
    </message>
    <message>
        <source>There is no key of your own that can certify. Generate a key pair first.</source>
        <translation>Es gibt keinen eigenen Schlüssel, der beglaubigen kann. Erzeugen Sie zuerst ein Schlüsselpaar.</translation>
    </message>
    <message>
        <source>Certifying key...</source>
        <translation>Schlüssel wird beglaubigt...</translation>
    </message>
    <message>
        <source>The key could not be certified: %1</source>
        <translation>Der Schlüssel konnte nicht beglaubigt werden: %1</translation>
    </message>
    <message>
        <source>%1 is already certified by the chosen key.</source>
        <translation>%1 ist mit dem gewählten Schlüssel bereits beglaubigt.</translation>
    </message>
    <message>
        <source>%1 is certified; its validity is now &quot;%2&quot;.</source>
        <translation>%1 ist beglaubigt; seine Gültigkeit ist jetzt „%2“.</translation>
    </message>
    <message>
        <source>%1 user ids of %2 were chosen; one certification takes at most %3, as GnuPG needs about half a second for each. Choose only the user ids you have compared.</source>
        <translation>%1 Benutzerkennungen von %2 wurden gewählt; eine Beglaubigung umfasst höchstens %3, da GnuPG für jede etwa eine halbe Sekunde braucht. Wählen Sie nur die Benutzerkennungen, die Sie verglichen haben.</translation>
    </message>
</context>
<context>
    <name>CertifyKeyDialog</name>
    <message>
        <source>Certify Key</source>
        <translation>Schlüssel beglaubigen</translation>
    </message>
    <message>
        <source>Certify only when you have compared this fingerprint with the one the key&apos;s owner gave you in person or over a channel you trust.</source>
        <translation>Beglaubigen Sie nur, wenn Sie diesen Fingerabdruck mit dem verglichen haben, den Ihnen der Inhaber des Schlüssels persönlich oder über einen vertrauenswürdigen Weg gegeben hat.</translation>
    </message>
    <message>
        <source>Only for &amp;me (not exported)</source>
        <translation>Nur für &amp;mich (nicht exportiert)</translation>
    </message>
    <message>
        <source>I have &amp;compared the fingerprint with its owner</source>
        <translation>Ich habe den Fingerabdruck mit dem Inhaber &amp;verglichen</translation>
    </message>
    <message>
        <source>User ids:</source>
        <translation>Benutzerkennungen:</translation>
    </message>
    <message>
        <source>Fingerprint:</source>
        <translation>Fingerabdruck:</translation>
    </message>
    <message>
        <source>Certify &amp;with:</source>
        <translation>Beglaubigen mi&amp;t:</translation>
    </message>
    <message>
        <source>C&amp;ertify</source>
        <translation>B&amp;eglaubigen</translation>
    </message>
</context>
<context>
    <name>ChangeExpiryCommand</name>
    <message>
        <source>C&amp;hange Expiry...</source>
        <translation>Ablaufdat&amp;um ändern...</translation>
    </message>
    <message>
        <source>Give your highlighted key and its subkeys a new expiry date</source>
        <translation>Dem markierten eigenen Schlüssel und seinen Unterschlüsseln ein neues Ablaufdatum geben</translation>
    </message>
    <message>
        <source>Changing expiry...</source>
        <translation>Ablaufdatum wird geändert...</translation>
    </message>
    <message>
        <source>The expiry could not be changed: %1</source>
        <translation>Das Ablaufdatum konnte nicht geändert werden: %1</translation>
    </message>
    <message>
        <source>%1 now expires on %2.</source>
        <translation>%1 läuft jetzt am %2 ab.</translation>
    </message>
    <message>
        <source>%1 now never expires.</source>
        <translation>%1 läuft jetzt nie ab.</translation>
    </message>
</context>
<context>
    <name>ChangeExpiryDialog</name>
    <message>
        <source>Change Expiry</source>
        <translation>Ablaufdatum ändern</translation>
    </message>
    <message>
        <source>When should the key %1 expire? Its subkeys get the same date.</source>
        <translation>Wann soll der Schlüssel %1 ablaufen? Seine Unterschlüssel erhalten dasselbe Datum.</translation>
    </message>
    <message>
        <source>Never expires</source>
        <translation>Läuft nie ab</translation>
    </message>
    <message>
        <source>E&amp;xpires:</source>
        <translation>&amp;Läuft ab am:</translation>
    </message>
    <message>
        <source>Choose a date after today.</source>
        <translation>Wählen Sie ein Datum nach dem heutigen.</translation>
    </message>
</context>
<context>
    <name>ChangePasswordCommand</name>
    <message>
        <source>Change Pass&amp;word...</source>
        <translation>Passw&amp;ort ändern...</translation>
    </message>
    <message>
        <source>Protect your highlighted key with a new password</source>
        <translation>Den markierten eigenen Schlüssel mit einem neuen Passwort schützen</translation>
    </message>
    <message>
        <source>Changing password...</source>
        <translation>Passwort wird geändert...</translation>
    </message>
    <message>
        <source>The password could not be changed: %1</source>
        <translation>Das Passwort konnte nicht geändert werden: %1</translation>
    </message>
    <message>
        <source>%1 is no longer protected by a password.</source>
        <translation>%1 ist nicht mehr durch ein Passwort geschützt.</translation>
    </message>
    <message>
        <source>The password of %1 has been changed.</source>
        <translation>Das Passwort von %1 wurde geändert.</translation>
    </message>
</context>
<context>
    <name>ClipboardDecryptVerifyCommand</name>
    <message>
        <source>&amp;Decrypt/Verify</source>
        <translation>&amp;Entschlüsseln/Prüfen</translation>
    </message>
    <message>
        <source>Decrypt the clipboard&apos;s messages or check its signatures</source>
        <translation>Die Nachrichten in der Zwischenablage entschlüsseln oder ihre Signaturen prüfen</translation>
    </message>
    <message>
        <source>Verifying the clipboard</source>
        <translation>Zwischenablage wird geprüft</translation>
    </message>
    <message>
        <source>Decrypting the clipboard</source>
        <translation>Zwischenablage wird entschlüsselt</translation>
    </message>
</context>
<context>
    <name>ClipboardEncryptAndSignCommand</name>
    <message>
        <source>Encrypt &amp;and Sign</source>
        <translation>Verschlüsseln und si&amp;gnieren</translation>
    </message>
    <message>
        <source>Encrypt the clipboard&apos;s text for the ticked keys and sign it</source>
        <translation>Den Text der Zwischenablage für die angehakten Schlüssel verschlüsseln und signieren</translation>
    </message>
    <message>
        <source>Encrypting and signing the clipboard</source>
        <translation>Zwischenablage wird verschlüsselt und signiert</translation>
    </message>
</context>
<context>
    <name>ClipboardEncryptCommand</name>
    <message>
        <source>&amp;Encrypt</source>
        <translation>&amp;Verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt the clipboard&apos;s text for the ticked keys</source>
        <translation>Den Text der Zwischenablage für die angehakten Schlüssel verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypting the clipboard</source>
        <translation>Zwischenablage wird verschlüsselt</translation>
    </message>
</context>
<context>
    <name>ClipboardSignCommand</name>
    <message>
        <source>&amp;Sign</source>
        <translation>&amp;Signieren</translation>
    </message>
    <message>
        <source>Sign the clipboard&apos;s text with your key</source>
        <translation>Den Text der Zwischenablage mit Ihrem Schlüssel signieren</translation>
    </message>
    <message>
        <source>Signing the clipboard</source>
        <translation>Zwischenablage wird signiert</translation>
    </message>
</context>
<context>
    <name>ClipboardText</name>
    <message>
        <source>Some bytes of the text are not UTF-8; they are shown as %1.</source>
        <translation>Einige Bytes des Textes sind kein UTF-8; sie werden als %1 angezeigt.</translation>
    </message>
</context>
<context>
    <name>Command</name>
    <message>
        <source>%1 has no secret key in this keyring.</source>
        <translation>Zu %1 gibt es in diesem Schlüsselbund keinen geheimen Schlüssel.</translation>
    </message>
    <message>
        <source>Select a key first: highlight it in the list, or tick just one.</source>
        <translation>Wählen Sie zuerst einen Schlüssel: Markieren Sie ihn in der Liste oder haken Sie genau einen an.</translation>
    </message>
    <message>
        <source>The keyring holds no keys yet: import one or generate your own key pair first.</source>
        <translation>Der Schlüsselbund enthält noch keine Schlüssel: Importieren Sie einen oder erzeugen Sie zuerst Ihr eigenes Schlüsselpaar.</translation>
    </message>
    <message>
        <source>No key is highlighted: %1 works on your only key, %2.</source>
        <translation>Kein Schlüssel ist markiert: %1 wirkt auf Ihren einzigen Schlüssel, %2.</translation>
    </message>
</context>
<context>
    <name>CopyFingerprintCommand</name>
    <message>
        <source>Copy &amp;Fingerprint</source>
        <translation>&amp;Fingerabdruck kopieren</translation>
    </message>
    <message>
        <source>Copy the highlighted key&apos;s fingerprint to the clipboard</source>
        <translation>Den Fingerabdruck des markierten Schlüssels in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Fingerprint copied: %1</source>
        <translation>Fingerabdruck kopiert: %1</translation>
    </message>
</context>
<context>
    <name>CryptContext</name>
    <message>
        <source>No Key Selected</source>
        <translation>Kein Schlüssel ausgewählt</translation>
    </message>
    <message>
        <source>Error encrypting:</source>
        <translation>Fehler beim Verschlüsseln:</translation>
    </message>
    <message>
        <source>%1 for %2</source>
        <extracomment>%1: why the message cannot be read, %2: the keys it is for</extracomment>
        <translation>%1 für %2</translation>
    </message>
    <message>
        <source>Error decrypting:</source>
        <translation>Fehler beim Entschlüsseln:</translation>
    </message>
    <message>
        <source>Unsupported algorithm</source>
        <translation>Nicht unterstützter Algorithmus</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>Falsches Passwort.</translation>
    </message>
    <message>
        <source>Enter Password for</source>
        <translation>Passwort eingeben für</translation>
    </message>
    <message>
        <source>This message is protected by a password.</source>
        <translation>Diese Nachricht ist durch ein Passwort geschützt.</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>Passwort eingeben</translation>
    </message>
</context>
<context>
    <name>DecryptCommand</name>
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
        <source>Decrypting</source>
        <translation>Entschlüsseln</translation>
    </message>
</context>
<context>
    <name>DecryptFileCommand</name>
    <message>
        <source>Decr&amp;ypt File...</source>
        <translation>Datei entsch&amp;lüsseln...</translation>
    </message>
    <message>
        <source>Decrypt a file into the file it was made from</source>
        <translation>Eine Datei in die Datei entschlüsseln, aus der sie entstand</translation>
    </message>
    <message>
        <source>Decrypt File</source>
        <translation>Datei entschlüsseln</translation>
    </message>
    <message>
        <source>OpenPGP files (*.gpg *.pgp *.asc);;All files (*)</source>
        <translation>OpenPGP-Dateien (*.gpg *.pgp *.asc);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Decrypting %1</source>
        <translation>%1 wird entschlüsselt</translation>
    </message>
    <message>
        <source>It is encrypted for %1.</source>
        <translation>Sie ist verschlüsselt für %1.</translation>
    </message>
    <message>
        <source>Cannot decrypt %1:
%2</source>
        <translation>%1 kann nicht entschlüsselt werden:
%2</translation>
    </message>
    <message>
        <source>Decrypted into %1</source>
        <translation>Entschlüsselt in %1</translation>
    </message>
    <message>
        <source>Save Decrypted File</source>
        <translation>Entschlüsselte Datei speichern</translation>
    </message>
    <message>
        <source>The decrypted file was not saved</source>
        <translation>Die entschlüsselte Datei wurde nicht gespeichert</translation>
    </message>
    <message>
        <source>Save the decrypted file somewhere else?</source>
        <translation>Die entschlüsselte Datei anderswo speichern?</translation>
    </message>
    <message>
        <source>Choose another name for the decrypted file.</source>
        <translation>Wählen Sie einen anderen Namen für die entschlüsselte Datei.</translation>
    </message>
</context>
<context>
    <name>DeleteSelectedKeysCommand</name>
    <message>
        <source>Delete Selected Keys</source>
        <translation>Ausgewählte Schlüssel löschen</translation>
    </message>
    <message>
        <source>Delete the ticked keys from the keyring</source>
        <translation>Die angehakten Schlüssel aus dem Schlüsselbund löschen</translation>
    </message>
</context>
<context>
    <name>EncryptAndSignCommand</name>
    <message>
        <source>Encrypt &amp;and Sign</source>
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
        <source>Encrypting and signing</source>
        <translation>Wird verschlüsselt und signiert</translation>
    </message>
</context>
<context>
    <name>EncryptCommand</name>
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
        <source>Encrypting</source>
        <translation>Verschlüsseln</translation>
    </message>
</context>
<context>
    <name>EncryptFileCommand</name>
    <message>
        <source>E&amp;ncrypt File...</source>
        <translation>Datei vers&amp;chlüsseln...</translation>
    </message>
    <message>
        <source>Encrypt a file of any size for the ticked keys</source>
        <translation>Eine Datei beliebiger Größe für die angehakten Schlüssel verschlüsseln</translation>
    </message>
    <message>
        <source>Save Encrypted File</source>
        <translation>Verschlüsselte Datei speichern</translation>
    </message>
    <message>
        <source>Encrypted files (*.gpg);;Armored encrypted files (*.asc);;All files (*)</source>
        <translation>Verschlüsselte Dateien (*.gpg);;Verschlüsselte Dateien als Text (*.asc);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Encrypting %1</source>
        <translation>%1 wird verschlüsselt</translation>
    </message>
    <message>
        <source>Keys that cannot be used: %1</source>
        <translation>Nicht verwendbare Schlüssel: %1</translation>
    </message>
    <message>
        <source>Cannot encrypt %1:
%2</source>
        <translation>%1 kann nicht verschlüsselt werden:
%2</translation>
    </message>
    <message>
        <source>Encrypted into %1</source>
        <translation>Verschlüsselt in %1</translation>
    </message>
    <message>
        <source>Encrypt File: choose a file (folders are not encrypted)</source>
        <translation>Datei verschlüsseln: Wählen Sie eine Datei (Ordner werden nicht verschlüsselt)</translation>
    </message>
    <message>
        <source>%1 is a folder. Folders are not encrypted: choose a file, or pack the folder into one archive first.</source>
        <translation>%1 ist ein Ordner. Ordner werden nicht verschlüsselt: Wählen Sie eine Datei, oder packen Sie den Ordner zuerst in ein Archiv.</translation>
    </message>
</context>
<context>
    <name>EncryptWithPasswordCommand</name>
    <message>
        <source>Encrypt with &amp;Password...</source>
        <translation>Mit Pass&amp;wort verschlüsseln...</translation>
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
        <source>Encrypting with a password</source>
        <translation>Wird mit Passwort verschlüsselt</translation>
    </message>
    <message>
        <source>Encrypted with a password.</source>
        <translation>Mit einem Passwort verschlüsselt.</translation>
    </message>
</context>
<context>
    <name>ExportPublicKeyCommand</name>
    <message>
        <source>E&amp;xport Public Key...</source>
        <translation>Öffentlichen Schlüssel e&amp;xportieren...</translation>
    </message>
    <message>
        <source>Where should the public key of %1 go?</source>
        <translation>Wohin soll der öffentliche Schlüssel von %1?</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>In Datei speichern</translation>
    </message>
    <message>
        <source>Into Editor</source>
        <translation>In den Editor</translation>
    </message>
    <message>
        <source>Key Files</source>
        <translation>Schlüsseldateien</translation>
    </message>
    <message>
        <source>Exporting public key...</source>
        <translation>Öffentlicher Schlüssel wird exportiert...</translation>
    </message>
    <message>
        <source>The key could not be exported: %1</source>
        <translation>Der Schlüssel konnte nicht exportiert werden: %1</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Public key saved to %1</source>
        <translation>Öffentlicher Schlüssel gespeichert in %1</translation>
    </message>
    <message>
        <source>Save the highlighted key&apos;s public part to a file, the editor or the clipboard</source>
        <translation>Den öffentlichen Teil des hervorgehobenen Schlüssels in eine Datei, den Editor oder die Zwischenablage übernehmen</translation>
    </message>
    <message>
        <source>Into Clipboard</source>
        <translation>In die Zwischenablage</translation>
    </message>
    <message>
        <source>Public key copied to the clipboard.</source>
        <translation>Öffentlicher Schlüssel in die Zwischenablage kopiert.</translation>
    </message>
</context>
<context>
    <name>FileOutcome</name>
    <message>
        <source>There is no space left on the disk</source>
        <translation>Auf dem Datenträger ist kein Platz mehr frei</translation>
    </message>
    <message>
        <source>The file would be larger than this disk allows</source>
        <translation>Die Datei wäre größer, als dieser Datenträger erlaubt</translation>
    </message>
    <message>
        <source>The disk is read-only</source>
        <translation>Der Datenträger ist schreibgeschützt</translation>
    </message>
    <message>
        <source>The folder is not writable</source>
        <translation>In den Ordner kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>There is no such file or folder</source>
        <translation>Diese Datei oder diesen Ordner gibt es nicht</translation>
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
        <source>Cannot write file %1:
%2.</source>
        <translation>Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
</context>
<context>
    <name>FindKeyCommand</name>
    <message>
        <source>Searc&amp;h Keys</source>
        <translation>Schlüssel s&amp;uchen</translation>
    </message>
    <message>
        <source>Find a key by name, e-mail, key id or fingerprint</source>
        <translation>Einen Schlüssel nach Name, E-Mail, Schlüsselkennung oder Fingerabdruck suchen</translation>
    </message>
</context>
<context>
    <name>GenerateKeyCommand</name>
    <message>
        <source>&amp;Generate Key Pair...</source>
        <translation>Schlüsselpaar e&amp;rzeugen...</translation>
    </message>
    <message>
        <source>Make a new key pair of your own</source>
        <translation>Ein neues eigenes Schlüsselpaar erzeugen</translation>
    </message>
    <message>
        <source>Generating key pair...</source>
        <translation>Schlüsselpaar wird erzeugt...</translation>
    </message>
    <message>
        <source>The key pair could not be made: %1</source>
        <translation>Das Schlüsselpaar konnte nicht erzeugt werden: %1</translation>
    </message>
    <message>
        <source>New key pair for %1: %2</source>
        <translation>Neues Schlüsselpaar für %1: %2</translation>
    </message>
</context>
<context>
    <name>GenerateKeyDialog</name>
    <message>
        <source>Generate Key Pair</source>
        <translation>Schlüsselpaar erzeugen</translation>
    </message>
    <message>
        <source>Never expires</source>
        <translation>Läuft nie ab</translation>
    </message>
    <message>
        <source>Ed25519 / Curve25519 (recommended)</source>
        <translation>Ed25519 / Curve25519 (empfohlen)</translation>
    </message>
    <message>
        <source>RSA 3072 (for older programs)</source>
        <translation>RSA 3072 (für ältere Programme)</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;E-mail:</source>
        <translation>&amp;E-Mail:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>&amp;Repeat password:</source>
        <translation>Passwort &amp;wiederholen:</translation>
    </message>
    <message>
        <source>E&amp;xpires:</source>
        <translation>&amp;Läuft ab am:</translation>
    </message>
    <message>
        <source>&amp;Algorithm:</source>
        <translation>&amp;Verfahren:</translation>
    </message>
    <message>
        <source>&amp;Generate</source>
        <translation>&amp;Erzeugen</translation>
    </message>
    <message>
        <source>Enter a name or an e-mail address.</source>
        <translation>Geben Sie einen Namen oder eine E-Mail-Adresse ein.</translation>
    </message>
    <message>
        <source>The e-mail address must look like name@example.org.</source>
        <translation>Die E-Mail-Adresse muss die Form name@example.org haben.</translation>
    </message>
    <message>
        <source>The name must not contain &quot;&lt;&quot; or &quot;&gt;&quot;.</source>
        <translation>Der Name darf weder „&lt;“ noch „&gt;“ enthalten.</translation>
    </message>
    <message>
        <source>The two passwords differ.</source>
        <translation>Die beiden Passwörter stimmen nicht überein.</translation>
    </message>
    <message>
        <source>Without a password the secret key is not protected: anyone who can read your keyring can read your messages. Make the key without a password?</source>
        <translation>Ohne Passwort ist der geheime Schlüssel ungeschützt: Wer Ihren Schlüsselbund lesen kann, kann Ihre Nachrichten lesen. Den Schlüssel ohne Passwort erzeugen?</translation>
    </message>
    <message>
        <source>The name and the e-mail address must not contain control characters, line breaks or characters that change the writing direction.</source>
        <translation>Name und E-Mail-Adresse dürfen keine Steuerzeichen, Zeilenumbrüche oder Zeichen enthalten, die die Schreibrichtung ändern.</translation>
    </message>
</context>
<context>
    <name>ImportKeyFromEditorCommand</name>
    <message>
        <source>Import Key From &amp;Editor</source>
        <translation>Schlüssel aus dem E&amp;ditor importieren</translation>
    </message>
    <message>
        <source>Import New Key From Editor</source>
        <translation>Neuen Schlüssel aus dem Editor importieren</translation>
    </message>
</context>
<context>
    <name>ImportKeyFromFileCommand</name>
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
        <source>It is a folder, not a file</source>
        <translation>Es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>It is not a regular file but a device, pipe or socket</source>
        <translation>Es ist keine gewöhnliche Datei, sondern ein Gerät, eine Pipe oder ein Socket</translation>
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
</context>
<context>
    <name>ImportResultDialog</name>
    <message>
        <source>not imported: %1</source>
        <translation>nicht importiert: %1</translation>
    </message>
    <message>
        <source>new</source>
        <translation>neu</translation>
    </message>
    <message>
        <source>new user ids</source>
        <translation>neue Benutzerkennungen</translation>
    </message>
    <message>
        <source>new subkeys</source>
        <translation>neue Unterschlüssel</translation>
    </message>
    <message>
        <source>new signatures</source>
        <translation>neue Beglaubigungen</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>Import Result</source>
        <translation>Ergebnis des Imports</translation>
    </message>
    <message>
        <source>(unknown key)</source>
        <translation>(unbekannter Schlüssel)</translation>
    </message>
    <message>
        <source>No OpenPGP key found in the file.</source>
        <translation>In der Datei wurde kein OpenPGP-Schlüssel gefunden.</translation>
    </message>
    <message>
        <source>No OpenPGP key found in the text.</source>
        <translation>Im Text wurde kein OpenPGP-Schlüssel gefunden.</translation>
    </message>
    <message>
        <source>The import failed: %1</source>
        <translation>Der Import ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Keys found: %1</source>
        <translation>Gefundene Schlüssel: %1</translation>
    </message>
    <message>
        <source>New keys: %1</source>
        <translation>Neue Schlüssel: %1</translation>
    </message>
    <message>
        <source>Unchanged: %1</source>
        <translation>Unverändert: %1</translation>
    </message>
    <message>
        <source>New user ids: %1</source>
        <translation>Neue Benutzerkennungen: %1</translation>
    </message>
    <message>
        <source>New subkeys: %1</source>
        <translation>Neue Unterschlüssel: %1</translation>
    </message>
    <message>
        <source>New signatures: %1</source>
        <translation>Neue Beglaubigungen: %1</translation>
    </message>
    <message>
        <source>New revocations: %1</source>
        <translation>Neue Widerrufe: %1</translation>
    </message>
    <message>
        <source>Secret keys read: %1</source>
        <translation>Gelesene geheime Schlüssel: %1</translation>
    </message>
    <message>
        <source>Secret keys imported: %1</source>
        <translation>Importierte geheime Schlüssel: %1</translation>
    </message>
    <message>
        <source>Secret keys unchanged: %1</source>
        <translation>Unveränderte geheime Schlüssel: %1</translation>
    </message>
    <message>
        <source>Not imported: %1</source>
        <translation>Nicht importiert: %1</translation>
    </message>
    <message>
        <source>Keys without user id: %1</source>
        <translation>Schlüssel ohne Benutzerkennung: %1</translation>
    </message>
    <message>
        <source>Old version 3 keys skipped: %1</source>
        <translation>Übersprungene alte Schlüssel der Version 3: %1</translation>
    </message>
    <message>
        <source>revoked</source>
        <translation>widerrufen</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>abgelaufen</translation>
    </message>
    <message>
        <source>The import was cancelled. GnuPG cannot undo what it had imported by then:</source>
        <translation>Der Import wurde abgebrochen. GnuPG kann nicht rückgängig machen, was bis dahin importiert war:</translation>
    </message>
    <message>
        <source>Revoked, not usable: %1</source>
        <translation>Widerrufen, nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>Expired, not usable: %1</source>
        <translation>Abgelaufen, nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>The import was cancelled; GnuPG cannot undo the %1 new keys it had imported by then.</source>
        <translation>Der Import wurde abgebrochen; GnuPG kann die %1 neuen Schlüssel, die es bis dahin importiert hatte, nicht zurücknehmen.</translation>
    </message>
    <message>
        <source>The import failed: %1. New keys: %2.</source>
        <translation>Der Import ist fehlgeschlagen: %1. Neue Schlüssel: %2.</translation>
    </message>
    <message>
        <source>public key %1; secret key %2</source>
        <translation>öffentlicher Schlüssel %1; geheimer Schlüssel %2</translation>
    </message>
    <message>
        <source>secret key %1</source>
        <translation>geheimer Schlüssel %1</translation>
    </message>
    <message>
        <source>Import finished: %1 new, %2 unchanged.</source>
        <translation>Import beendet: %1 neu, %2 unverändert.</translation>
    </message>
</context>
<context>
    <name>KeyCareCommand</name>
    <message>
        <source>%1 has been revoked: it can no longer be changed.</source>
        <translation>%1 wurde widerrufen: Der Schlüssel kann nicht mehr geändert werden.</translation>
    </message>
    <message>
        <source>Reading key details...</source>
        <translation>Schlüsseldetails werden gelesen...</translation>
    </message>
    <message>
        <source>The keyring holds no key of your own: make one with Crypt &gt; Generate Key Pair... or import your backup.</source>
        <translation>Der Schlüsselbund enthält keinen eigenen Schlüssel: Erzeugen Sie einen mit Krypto &gt; Schlüsselpaar erzeugen... oder importieren Sie Ihre Sicherung.</translation>
    </message>
</context>
<context>
    <name>KeyDetailsCommand</name>
    <message>
        <source>Key De&amp;tails...</source>
        <translation>Schlüsseldet&amp;ails...</translation>
    </message>
    <message>
        <source>Show everything about the highlighted key</source>
        <translation>Alles über den markierten Schlüssel anzeigen</translation>
    </message>
    <message>
        <source>Reading key details...</source>
        <translation>Schlüsseldetails werden gelesen...</translation>
    </message>
    <message>
        <source>The key could not be read: %1</source>
        <translation>Der Schlüssel konnte nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>KeyDetailsDialog</name>
    <message>
        <source>certify</source>
        <translation>beglaubigen</translation>
    </message>
    <message>
        <source>sign</source>
        <translation>signieren</translation>
    </message>
    <message>
        <source>encrypt</source>
        <translation>verschlüsseln</translation>
    </message>
    <message>
        <source>authenticate</source>
        <translation>authentisieren</translation>
    </message>
    <message>
        <source>revoked</source>
        <translation>widerrufen</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>abgelaufen</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>deaktiviert</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>ungültig</translation>
    </message>
    <message>
        <source>Key Details</source>
        <translation>Schlüsseldetails</translation>
    </message>
    <message>
        <source>validity: %1</source>
        <translation>Gültigkeit: %1</translation>
    </message>
    <message>
        <source>User ids:</source>
        <translation>Benutzerkennungen:</translation>
    </message>
    <message>
        <source>Fingerprint:</source>
        <translation>Fingerabdruck:</translation>
    </message>
    <message>
        <source>Key id:</source>
        <translation>Schlüsselkennung:</translation>
    </message>
    <message>
        <source>Created:</source>
        <translation>Erzeugt:</translation>
    </message>
    <message>
        <source>Expires:</source>
        <translation>Läuft ab:</translation>
    </message>
    <message>
        <source>Validity:</source>
        <translation>Gültigkeit:</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>Zustand:</translation>
    </message>
    <message>
        <source>usable</source>
        <translation>verwendbar</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>Geheimer Schlüssel:</translation>
    </message>
    <message>
        <source>present</source>
        <translation>vorhanden</translation>
    </message>
    <message>
        <source>not in the keyring</source>
        <translation>nicht im Schlüsselbund</translation>
    </message>
    <message>
        <source>Key id</source>
        <translation>Schlüsselkennung</translation>
    </message>
    <message>
        <source>Algorithm</source>
        <translation>Verfahren</translation>
    </message>
    <message>
        <source>Usage</source>
        <translation>Verwendung</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erzeugt</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>Läuft ab</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Secret</source>
        <translation>Geheim</translation>
    </message>
    <message>
        <source>%1 (%2 bits)</source>
        <translation>%1 (%2 Bit)</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>Certify...</source>
        <translation>Beglaubigen...</translation>
    </message>
    <message>
        <source>the web key directory of %1</source>
        <translation>das Web Key Directory von %1</translation>
    </message>
    <message>
        <source>a key server</source>
        <translation>ein Schlüsselserver</translation>
    </message>
    <message>
        <source>the DNS (DANE)</source>
        <translation>das DNS (DANE)</translation>
    </message>
    <message>
        <source>a web address</source>
        <translation>eine Webadresse</translation>
    </message>
    <message>
        <source>a file</source>
        <translation>eine Datei</translation>
    </message>
    <message>
        <source>its owner</source>
        <translation>sein Inhaber</translation>
    </message>
    <message>
        <source>made or imported here</source>
        <translation>hier erzeugt oder importiert</translation>
    </message>
    <message>
        <source>a file or the editor</source>
        <translation>eine Datei oder der Editor</translation>
    </message>
    <message>
        <source>Came from:</source>
        <translation>Herkunft:</translation>
    </message>
    <message>
        <source>Scan this with a phone OpenPGP app to fetch the key</source>
        <translation>Mit einer OpenPGP-App auf dem Telefon scannen, um den Schlüssel zu holen</translation>
    </message>
    <message>
        <source>Scan:</source>
        <translation>Scannen:</translation>
    </message>
    <message>
        <source>a key not in the keyring (%1)</source>
        <translation>einen Schlüssel, der nicht im Schlüsselbund ist (%1)</translation>
    </message>
    <message>
        <source>yours</source>
        <translation>Ihre</translation>
    </message>
    <message>
        <source>only in this keyring</source>
        <translation>nur in diesem Schlüsselbund</translation>
    </message>
    <message>
        <source>taken back</source>
        <translation>zurückgenommen</translation>
    </message>
    <message>
        <source>certified by %1</source>
        <translation>beglaubigt von %1</translation>
    </message>
    <message numerus="yes">
        <source>and %n more certifications</source>
        <translation>
            <numerusform>und %n weitere Beglaubigung</numerusform>
            <numerusform>und %n weitere Beglaubigungen</numerusform>
        </translation>
    </message>
    <message>
        <source>You have certified this key already.</source>
        <translation>Sie haben diesen Schlüssel schon beglaubigt.</translation>
    </message>
</context>
<context>
    <name>KeyImportCommand</name>
    <message>
        <source>Importing keys</source>
        <translation>Schlüssel werden importiert</translation>
    </message>
</context>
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
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <source>ultimate</source>
        <translation>uneingeschränkt</translation>
    </message>
    <message>
        <source>full</source>
        <translation>voll</translation>
    </message>
    <message>
        <source>marginal</source>
        <translation>teilweise</translation>
    </message>
    <message>
        <source>never valid</source>
        <translation>niemals gültig</translation>
    </message>
    <message>
        <source>undefined</source>
        <translation>nicht festgelegt</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>the key has been revoked.</source>
        <translation>der Schlüssel wurde widerrufen.</translation>
    </message>
    <message>
        <source>the key expired on %1.</source>
        <translation>der Schlüssel ist am %1 abgelaufen.</translation>
    </message>
    <message>
        <source>the key has been disabled.</source>
        <translation>der Schlüssel wurde deaktiviert.</translation>
    </message>
    <message>
        <source>the key is invalid.</source>
        <translation>der Schlüssel ist ungültig.</translation>
    </message>
    <message>
        <source>the key has no subkey that can encrypt.</source>
        <translation>der Schlüssel hat keinen Unterschlüssel zum Verschlüsseln.</translation>
    </message>
    <message>
        <source>Fingerprint: %1</source>
        <translation>Fingerabdruck: %1</translation>
    </message>
    <message>
        <source>Expires: %1</source>
        <translation>Läuft ab: %1</translation>
    </message>
    <message>
        <source>Validity: %1</source>
        <translation>Gültigkeit: %1</translation>
    </message>
    <message>
        <source>Cannot encrypt: %1</source>
        <translation>Verschlüsseln nicht möglich: %1</translation>
    </message>
    <message>
        <source>Listing keys</source>
        <translation>Schlüssel werden gelesen</translation>
    </message>
    <message>
        <source>Deleting keys</source>
        <translation>Schlüssel werden gelöscht</translation>
    </message>
    <message>
        <source>Search keys</source>
        <translation>Schlüssel suchen</translation>
    </message>
    <message>
        <source>Show ticked only</source>
        <translation>Nur angehakte zeigen</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n keys shown</source>
        <translation>
            <numerusform>%1 von %n Schlüssel gezeigt</numerusform>
            <numerusform>%1 von %n Schlüsseln gezeigt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n keys</source>
        <translation>
            <numerusform>%n Schlüssel</numerusform>
            <numerusform>%n Schlüssel</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, none ticked</source>
        <translation>%1, keiner angehakt</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 und %n weiterer</numerusform>
            <numerusform>%1 und %n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, %n ticked: %2</source>
        <translation>
            <numerusform>%1, %n angehakt: %2</numerusform>
            <numerusform>%1, %n angehakt: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Not certified: nothing shows that this key belongs to its owner. Compare its fingerprint with the owner, then certify it (Certify Key...).</source>
        <translation>Nicht beglaubigt: Nichts zeigt, dass dieser Schlüssel seinem Inhaber gehört. Vergleichen Sie seinen Fingerabdruck mit dem Inhaber und beglaubigen Sie ihn dann („Schlüssel beglaubigen...“).</translation>
    </message>
    <message>
        <source>No keys yet. Import a key (Crypt &gt; Import Key From File) or make your own key pair (Crypt &gt; Generate Key Pair...).</source>
        <translation>Noch keine Schlüssel. Importieren Sie einen Schlüssel (Krypto &gt; Schlüssel aus Datei importieren) oder erzeugen Sie Ihr eigenes Schlüsselpaar (Krypto &gt; Schlüsselpaar erzeugen...).</translation>
    </message>
    <message>
        <source>Warning: expires soon, on %1.</source>
        <translation>Warnung: läuft bald ab, am %1.</translation>
    </message>
    <message>
        <source>Warning: expired on %1.</source>
        <translation>Warnung: abgelaufen am %1.</translation>
    </message>
    <message>
        <source>Extend it with Crypt &gt; My Key &gt; Change Expiry...</source>
        <translation>Verlängern Sie ihn mit Krypto &gt; Mein Schlüssel &gt; Ablaufdatum ändern...</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>The keys of the keyring. Space ticks the highlighted key as a recipient; Enter shows its details.</source>
        <translation>Die Schlüssel des Schlüsselbunds. Die Leertaste hakt den markierten Schlüssel als Empfänger an; die Eingabetaste zeigt seine Details.</translation>
    </message>
    <message>
        <source>Shows only the keys whose name, e-mail address, key id or fingerprint hold every word typed</source>
        <translation>Zeigt nur die Schlüssel, deren Name, E-Mail-Adresse, Schlüssel-ID oder Fingerabdruck jedes eingegebene Wort enthält</translation>
    </message>
    <message numerus="yes">
        <source>%1, %n of them hidden by the search</source>
        <translation>
            <numerusform>%1, davon %n von der Suche verborgen</numerusform>
            <numerusform>%1, davon %n von der Suche verborgen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ticked</source>
        <translation>
            <numerusform>%n angehakt</numerusform>
            <numerusform>%n angehakt</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <translation>%1, %2: %3</translation>
    </message>
    <message>
        <source>your own key</source>
        <translation>Ihr eigener Schlüssel</translation>
    </message>
    <message>
        <source>not certified</source>
        <translation>nicht beglaubigt</translation>
    </message>
    <message>
        <source>cannot be encrypted to: %1</source>
        <translation>für ihn kann nicht verschlüsselt werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>expires in %n days</source>
        <translation>
            <numerusform>läuft in %n Tag ab</numerusform>
            <numerusform>läuft in %n Tagen ab</numerusform>
        </translation>
    </message>
    <message>
        <source>expired on %1</source>
        <translation>abgelaufen am %1</translation>
    </message>
</context>
<context>
    <name>KeyServerCommand</name>
    <message>
        <source>Key &amp;Server...</source>
        <translation>&amp;Schlüsselserver...</translation>
    </message>
    <message>
        <source>Choose the key server for lookups, refreshes and publishing</source>
        <translation>Den Schlüsselserver für Suchen, Aktualisieren und Veröffentlichen wählen</translation>
    </message>
    <message>
        <source>The key server could not be set: %1</source>
        <translation>Der Schlüsselserver konnte nicht eingestellt werden: %1</translation>
    </message>
    <message>
        <source>Key server: %1</source>
        <translation>Schlüsselserver: %1</translation>
    </message>
</context>
<context>
    <name>KeyServerDialog</name>
    <message>
        <source>Key Server</source>
        <translation>Schlüsselserver</translation>
    </message>
    <message>
        <source>Keys are looked up, refreshed and published on this server, for example hkps://keys.openpgp.org. It learns whose keys you look for.</source>
        <translation>Auf diesem Server werden Schlüssel gesucht, aktualisiert und veröffentlicht, zum Beispiel hkps://keys.openpgp.org. Er erfährt, wessen Schlüssel Sie suchen.</translation>
    </message>
    <message>
        <source>&amp;Key server:</source>
        <translation>&amp;Schlüsselserver:</translation>
    </message>
</context>
<context>
    <name>LookUpKeyCommand</name>
    <message>
        <source>&amp;Look Up Key...</source>
        <translation>Schlüssel &amp;nachschlagen...</translation>
    </message>
    <message>
        <source>Find a key by e-mail address in its web key directory or on the key server</source>
        <translation>Einen Schlüssel über die E-Mail-Adresse im Web Key Directory oder auf dem Schlüsselserver finden</translation>
    </message>
    <message>
        <source>Looking up %1...</source>
        <translation>%1 wird nachgeschlagen...</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message>
        <source>No key found for %1.</source>
        <translation>Kein Schlüssel für %1 gefunden.</translation>
    </message>
    <message>
        <source>Tick the keys to import. Nothing is imported before you press Import.</source>
        <translation>Haken Sie die zu importierenden Schlüssel an. Nichts wird importiert, bevor Sie auf Importieren drücken.</translation>
    </message>
    <message>
        <source>Importing keys...</source>
        <translation>Schlüssel werden importiert...</translation>
    </message>
    <message>
        <source>The keys could not be imported: %1</source>
        <translation>Die Schlüssel konnten nicht importiert werden: %1</translation>
    </message>
    <message>
        <source>Imported.</source>
        <translation>Importiert.</translation>
    </message>
    <message>
        <source>Another operation is running: try again once it has ended.</source>
        <translation>Ein anderer Vorgang läuft: versuchen Sie es erneut, wenn er beendet ist.</translation>
    </message>
</context>
<context>
    <name>LookUpKeyDialog</name>
    <message>
        <source>Look Up Key</source>
        <translation>Schlüssel nachschlagen</translation>
    </message>
    <message>
        <source>An e-mail address is looked up in the web key directory of its domain, then on the key server; a name, key id or fingerprint on the key server. The server learns whose key you look for.</source>
        <translation>Eine E-Mail-Adresse wird im Web Key Directory ihrer Domain gesucht, danach auf dem Schlüsselserver; ein Name, eine Schlüssel-ID oder ein Fingerabdruck auf dem Schlüsselserver. Der Server erfährt, wessen Schlüssel Sie suchen.</translation>
    </message>
    <message>
        <source>E-mail address, name, key id or fingerprint</source>
        <translation>E-Mail-Adresse, Name, Schlüssel-ID oder Fingerabdruck</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>User ids</source>
        <translation>Benutzer-IDs</translation>
    </message>
    <message>
        <source>Fingerprint</source>
        <translation>Fingerabdruck</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erzeugt</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>Läuft ab</translation>
    </message>
    <message>
        <source>Algorithm</source>
        <translation>Algorithmus</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Found in</source>
        <translation>Gefunden in</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message>
        <source>revoked</source>
        <translation>widerrufen</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>abgelaufen</translation>
    </message>
    <message>
        <source>refused: it does not carry the address looked up</source>
        <translation>abgelehnt: er trägt die gesuchte Adresse nicht</translation>
    </message>
    <message>
        <source>web key directory of %1</source>
        <translation>Web Key Directory von %1</translation>
    </message>
    <message>
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <source>usable</source>
        <translation>verwendbar</translation>
    </message>
    <message>
        <source>The web key directory of %1 sent a key without the address looked up, so it cannot vouch for it; it is not imported.</source>
        <translation>Das Web Key Directory von %1 hat einen Schlüssel ohne die gesuchte Adresse geschickt und kann daher nicht für ihn bürgen; er wird nicht importiert.</translation>
    </message>
</context>
<context>
    <name>LookUpOffer</name>
    <message>
        <source>Look up %1 online...</source>
        <translation>%1 online nachschlagen...</translation>
    </message>
</context>
<context>
    <name>NetworkCommand</name>
    <message>
        <source>No key server is set (Crypt &gt; Network &gt; Key Server...): %1</source>
        <translation>Kein Schlüsselserver eingestellt (Krypto &gt; Online-Dienste &gt; Schlüsselserver...): %1</translation>
    </message>
    <message>
        <source>The key server %1 could not be asked: %2</source>
        <translation>Der Schlüsselserver %1 konnte nicht gefragt werden: %2</translation>
    </message>
    <message>
        <source>The web key directory of %1 could not be asked: %2</source>
        <translation>Das Web Key Directory von %1 konnte nicht gefragt werden: %2</translation>
    </message>
</context>
<context>
    <name>NewPasswordDialog</name>
    <message>
        <source>New Password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message>
        <source>The new password for %1:</source>
        <translation>Das neue Passwort für %1:</translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation>Die Passwörter stimmen nicht überein.</translation>
    </message>
    <message>
        <source>New &amp;password:</source>
        <translation>Neues &amp;Passwort:</translation>
    </message>
    <message>
        <source>&amp;Repeat:</source>
        <translation>&amp;Wiederholen:</translation>
    </message>
    <message>
        <source>Without a password the secret key is not protected: anyone who can read your keyring can read your messages. Remove the password?</source>
        <translation>Ohne Passwort ist der geheime Schlüssel nicht geschützt: Wer Ihren Schlüsselbund lesen kann, kann Ihre Nachrichten lesen. Das Passwort entfernen?</translation>
    </message>
</context>
<context>
    <name>OwnKeyTrust</name>
    <message>
        <source>Own Key</source>
        <translation>Eigener Schlüssel</translation>
    </message>
    <message>
        <source>The keyring now holds the secret key of %1.

Is this your own key? Yes marks it as yours, as a key made here is: its user ids count as valid, and so do the keys it certifies. Answer No for a key that belongs to someone else.</source>
        <translation>Der Schlüsselbund enthält jetzt den geheimen Schlüssel von %1.

Ist das Ihr eigener Schlüssel? Ja kennzeichnet ihn als Ihren, wie einen hier erzeugten Schlüssel: Seine Benutzerkennungen gelten dann als gültig, ebenso die Schlüssel, die er beglaubigt. Antworten Sie Nein bei einem Schlüssel, der jemand anderem gehört.</translation>
    </message>
    <message>
        <source>Marking your own keys...</source>
        <translation>Eigene Schlüssel werden gekennzeichnet...</translation>
    </message>
    <message>
        <source>The key could not be marked as your own: %1</source>
        <translation>Der Schlüssel konnte nicht als Ihr eigener gekennzeichnet werden: %1</translation>
    </message>
    <message>
        <source>%1 is marked as your own key.</source>
        <translation>%1 ist als Ihr eigener Schlüssel gekennzeichnet.</translation>
    </message>
    <message>
        <source>%1 are marked as your own keys.</source>
        <translation>%1 sind als Ihre eigenen Schlüssel gekennzeichnet.</translation>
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
    <name>PublishKeyCommand</name>
    <message>
        <source>&amp;Publish My Key...</source>
        <translation>Meinen Schlüssel &amp;veröffentlichen...</translation>
    </message>
    <message>
        <source>Send the public part of your highlighted key to the key server</source>
        <translation>Den öffentlichen Teil Ihres markierten Schlüssels an den Schlüsselserver senden</translation>
    </message>
    <message>
        <source>No key server is set (Crypt &gt; Network &gt; Key Server...).</source>
        <translation>Kein Schlüsselserver eingestellt (Krypto &gt; Online-Dienste &gt; Schlüsselserver...).</translation>
    </message>
    <message>
        <source>Publish %1 on the key server %2?

Anyone can then find this key by its addresses; keys.openpgp.org mails each address a link to confirm it. Only the public key is sent, never its secret part.</source>
        <translation>%1 auf dem Schlüsselserver %2 veröffentlichen?

Dann kann jeder diesen Schlüssel über seine Adressen finden; keys.openpgp.org schickt jeder Adresse einen Link zur Bestätigung. Nur der öffentliche Schlüssel wird gesendet, nie sein geheimer Teil.</translation>
    </message>
    <message>
        <source>Publishing %1...</source>
        <translation>%1 wird veröffentlicht...</translation>
    </message>
    <message>
        <source>%1 could not be sent to the key server %2: %3</source>
        <translation>%1 konnte nicht an den Schlüsselserver %2 gesendet werden: %3</translation>
    </message>
    <message>
        <source>%1 was sent to the key server %2.</source>
        <translation>%1 wurde an den Schlüsselserver %2 gesendet.</translation>
    </message>
</context>
<context>
    <name>Recipients</name>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>you</source>
        <translation>Sie</translation>
    </message>
    <message>
        <source>Encrypted for %1.</source>
        <translation>Verschlüsselt für %1.</translation>
    </message>
    <message>
        <source>%1&apos;s key is not certified: compare its fingerprint.</source>
        <translation>Der Schlüssel von %1 ist nicht beglaubigt: Vergleichen Sie seinen Fingerabdruck.</translation>
    </message>
    <message>
        <source>The keys of %1 are not certified: compare their fingerprints.</source>
        <translation>Die Schlüssel von %1 sind nicht beglaubigt: Vergleichen Sie ihre Fingerabdrücke.</translation>
    </message>
    <message numerus="yes">
        <source>The search hides %n of these keys: %1.</source>
        <translation>
            <numerusform>Die Suche verbirgt %n dieser Schlüssel: %1.</numerusform>
            <numerusform>Die Suche verbirgt %n dieser Schlüssel: %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RefreshKeysCommand</name>
    <message>
        <source>not found where it came from; kept as it was</source>
        <translation>dort, woher er kam, nicht gefunden; unverändert behalten</translation>
    </message>
    <message>
        <source>revoked</source>
        <translation>widerrufen</translation>
    </message>
    <message>
        <source>new expiry date %1</source>
        <translation>neues Ablaufdatum %1</translation>
    </message>
    <message>
        <source>no longer expires</source>
        <translation>läuft nicht mehr ab</translation>
    </message>
    <message>
        <source>new user id %1</source>
        <translation>neue Benutzer-ID %1</translation>
    </message>
    <message>
        <source>user id %1 revoked</source>
        <translation>Benutzer-ID %1 widerrufen</translation>
    </message>
    <message>
        <source>a new subkey</source>
        <translation>ein neuer Unterschlüssel</translation>
    </message>
    <message>
        <source>%1 new subkeys</source>
        <translation>%1 neue Unterschlüssel</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>&amp;Refresh Keys</source>
        <translation>Schlüssel &amp;aktualisieren</translation>
    </message>
    <message>
        <source>Fetch the highlighted or ticked keys, or all keys, again from where they came</source>
        <translation>Die markierten oder angehakten Schlüssel, sonst alle, erneut von dort holen, woher sie kamen</translation>
    </message>
    <message>
        <source>The keyring holds no keys.</source>
        <translation>Der Schlüsselbund enthält keine Schlüssel.</translation>
    </message>
    <message>
        <source>Refreshing 1 key...</source>
        <translation>1 Schlüssel wird aktualisiert...</translation>
    </message>
    <message>
        <source>Refreshing %1 keys...</source>
        <translation>%1 Schlüssel werden aktualisiert...</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <translation>%1 (%2): %3</translation>
    </message>
    <message>
        <source>What the refresh changed:</source>
        <translation>Was die Aktualisierung geändert hat:</translation>
    </message>
    <message>
        <source>Some keys could not be fetched: %1</source>
        <translation>Einige Schlüssel konnten nicht geholt werden: %1</translation>
    </message>
</context>
<context>
    <name>RevokeKeyCommand</name>
    <message>
        <source>&amp;Revoke Key...</source>
        <translation>Sch&amp;lüssel widerrufen...</translation>
    </message>
    <message>
        <source>Declare your highlighted key unusable for good, for example when it was lost</source>
        <translation>Den markierten eigenen Schlüssel endgültig für unbrauchbar erklären, etwa wenn er verloren ging</translation>
    </message>
    <message>
        <source>Revoking %1 tells everyone who gets your public key from now on that it must no longer be used: nobody can encrypt to it or trust its signatures any more. This cannot be undone; you will need a new key pair. Messages already encrypted to it can still be decrypted here.

Revoke the key?</source>
        <translation>Der Widerruf von %1 teilt allen, die Ihren öffentlichen Schlüssel von nun an erhalten, mit, dass er nicht mehr benutzt werden darf: Niemand kann mehr für ihn verschlüsseln oder seinen Signaturen vertrauen. Das lässt sich nicht rückgängig machen; Sie brauchen dann ein neues Schlüsselpaar. Bereits für ihn verschlüsselte Nachrichten lassen sich hier weiterhin entschlüsseln.

Den Schlüssel widerrufen?</translation>
    </message>
    <message>
        <source>Revoking key...</source>
        <translation>Schlüssel wird widerrufen...</translation>
    </message>
    <message>
        <source>The key could not be revoked: %1</source>
        <translation>Der Schlüssel konnte nicht widerrufen werden: %1</translation>
    </message>
    <message>
        <source>%1 is revoked. Send your public key to the people who have it (Crypt &gt; Export Public Key...), so that they know.</source>
        <translation>%1 ist widerrufen. Senden Sie Ihren öffentlichen Schlüssel an alle, die ihn haben (Krypto &gt; Öffentlichen Schlüssel exportieren...), damit sie es erfahren.</translation>
    </message>
</context>
<context>
    <name>RevokeKeyDialog</name>
    <message>
        <source>Revoke Key</source>
        <translation>Schlüssel widerrufen</translation>
    </message>
    <message>
        <source>Why is %1 revoked?</source>
        <translation>Warum wird %1 widerrufen?</translation>
    </message>
    <message>
        <source>The secret key was lost or someone else may have it</source>
        <translation>Der geheime Schlüssel ging verloren oder jemand anderes könnte ihn haben</translation>
    </message>
    <message>
        <source>It is replaced by a new key</source>
        <translation>Er wird durch einen neuen Schlüssel ersetzt</translation>
    </message>
    <message>
        <source>It is no longer used</source>
        <translation>Er wird nicht mehr benutzt</translation>
    </message>
    <message>
        <source>Optional: a few words for the people who have your key</source>
        <translation>Optional: ein paar Worte für alle, die Ihren Schlüssel haben</translation>
    </message>
    <message>
        <source>&amp;Reason:</source>
        <translation>&amp;Grund:</translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <translation>&amp;Beschreibung:</translation>
    </message>
    <message>
        <source>Re&amp;voke</source>
        <translation>&amp;Widerrufen</translation>
    </message>
    <message>
        <source>At most %1 bytes, as GnuPG takes no more: as many letters of plain English, half or a third as many of most other scripts.</source>
        <translation>Höchstens %1 Bytes, mehr nimmt GnuPG nicht: so viele Buchstaben einfachen Englischs, halb oder ein Drittel so viele der meisten anderen Schriften.</translation>
    </message>
    <message>
        <source>Choose a reason</source>
        <translation>Wählen Sie einen Grund</translation>
    </message>
    <message>
        <source>The description has %1 bytes; GnuPG takes at most %2. Please shorten it.</source>
        <translation>Die Beschreibung hat %1 Bytes; GnuPG nimmt höchstens %2. Bitte kürzen Sie sie.</translation>
    </message>
</context>
<context>
    <name>RevokeUserIdCommand</name>
    <message>
        <source>Revo&amp;ke User ID...</source>
        <translation>Benutzerkennung widerrufe&amp;n...</translation>
    </message>
    <message>
        <source>Mark one of the user ids of your highlighted key as no longer valid</source>
        <translation>Eine der Benutzerkennungen des markierten eigenen Schlüssels als nicht mehr gültig kennzeichnen</translation>
    </message>
    <message>
        <source>%1 has only one user id: revoke the key instead.</source>
        <translation>%1 hat nur eine Benutzerkennung: Widerrufen Sie stattdessen den Schlüssel.</translation>
    </message>
    <message>
        <source>Reading key details...</source>
        <translation>Schlüsseldetails werden gelesen...</translation>
    </message>
    <message>
        <source>The key could not be read: %1</source>
        <translation>Der Schlüssel konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Which user id is no longer valid?</source>
        <translation>Welche Benutzerkennung ist nicht mehr gültig?</translation>
    </message>
    <message>
        <source>Revoke the user id %1? Everyone who gets your public key from now on sees that it is no longer valid. This cannot be undone.</source>
        <translation>Die Benutzerkennung %1 widerrufen? Alle, die Ihren öffentlichen Schlüssel von nun an erhalten, sehen, dass sie nicht mehr gültig ist. Das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>Revoking user id...</source>
        <translation>Benutzerkennung wird widerrufen...</translation>
    </message>
    <message>
        <source>The user id could not be revoked: %1</source>
        <translation>Die Benutzerkennung konnte nicht widerrufen werden: %1</translation>
    </message>
    <message>
        <source>The user id %1 has been revoked.</source>
        <translation>Die Benutzerkennung %1 wurde widerrufen.</translation>
    </message>
</context>
<context>
    <name>SaveRevocationCertificateCommand</name>
    <message>
        <source>Save Rev&amp;ocation Certificate...</source>
        <translation>Widerrufszer&amp;tifikat speichern...</translation>
    </message>
    <message>
        <source>Save the certificate that revokes your highlighted key, to keep it apart from the keyring</source>
        <translation>Das Zertifikat speichern, das den markierten eigenen Schlüssel widerruft, um es getrennt vom Schlüsselbund aufzubewahren</translation>
    </message>
    <message>
        <source>This keyring keeps no revocation certificate for %1: only keys made here have one. Use the certificate that was made with the key, or revoke the key here with Revoke Key when the time comes.</source>
        <translation>Dieser Schlüsselbund bewahrt kein Widerrufszertifikat für %1 auf: Nur hier erzeugte Schlüssel haben eines. Verwenden Sie das Zertifikat, das mit dem Schlüssel erzeugt wurde, oder widerrufen Sie den Schlüssel hier mit „Schlüssel widerrufen“, wenn es so weit ist.</translation>
    </message>
    <message>
        <source>The revocation certificate could not be read: %1</source>
        <translation>Das Widerrufszertifikat konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Anyone who has this file can revoke %1. Keep it somewhere safe, apart from your keyring: if the secret key is ever lost, importing the file revokes the key.</source>
        <translation>Wer diese Datei hat, kann %1 widerrufen. Bewahren Sie sie sicher und getrennt von Ihrem Schlüsselbund auf: Geht der geheime Schlüssel einmal verloren, widerruft das Importieren der Datei den Schlüssel.</translation>
    </message>
    <message>
        <source>Key Files</source>
        <translation>Schlüsseldateien</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Revocation certificate saved to %1</source>
        <translation>Widerrufszertifikat gespeichert unter %1</translation>
    </message>
</context>
<context>
    <name>SelfKeyChoice</name>
    <message>
        <source>Also encrypt for &amp;me</source>
        <translation>Auch für &amp;mich verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt and Encrypt and Sign add your own key, so that you can read the message again</source>
        <translation>„Verschlüsseln“ und „Verschlüsseln und signieren“ fügen Ihren eigenen Schlüssel hinzu, damit Sie die Nachricht wieder lesen können</translation>
    </message>
    <message>
        <source>Your key to encrypt for</source>
        <translation>Ihr Schlüssel, für den auch verschlüsselt wird</translation>
    </message>
</context>
<context>
    <name>SignCommand</name>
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
        <source>Signing</source>
        <translation>Wird signiert</translation>
    </message>
</context>
<context>
    <name>SignFileCommand</name>
    <message>
        <source>Sign Fi&amp;le...</source>
        <translation>Datei sig&amp;nieren...</translation>
    </message>
    <message>
        <source>Make a detached signature of a file</source>
        <translation>Eine abgetrennte Signatur einer Datei erstellen</translation>
    </message>
    <message>
        <source>Sign File</source>
        <translation>Datei signieren</translation>
    </message>
    <message>
        <source>Save Signature</source>
        <translation>Signatur speichern</translation>
    </message>
    <message>
        <source>Armored signatures (*.asc);;Binary signatures (*.sig);;All files (*)</source>
        <translation>Signaturen als Text (*.asc);;Binäre Signaturen (*.sig);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Signing %1</source>
        <translation>%1 wird signiert</translation>
    </message>
    <message>
        <source>Cannot sign %1:
%2</source>
        <translation>%1 kann nicht signiert werden:
%2</translation>
    </message>
    <message>
        <source>Signature written to %1</source>
        <translation>Signatur geschrieben in %1</translation>
    </message>
</context>
<context>
    <name>SignatureStatus</name>
    <message>
        <source>Hide the signature check</source>
        <translation>Signaturprüfung ausblenden</translation>
    </message>
    <message>
        <source>Certify...</source>
        <translation>Beglaubigen...</translation>
    </message>
    <message>
        <source>Certify the signer&apos;s key once you have compared its fingerprint with its owner</source>
        <translation>Den Schlüssel des Unterzeichners beglaubigen, sobald Sie seinen Fingerabdruck mit dem Inhaber verglichen haben</translation>
    </message>
    <message>
        <source>The signer&apos;s key is certified now: verify again to see the new verdict.</source>
        <translation>Der Schlüssel des Unterzeichners ist jetzt beglaubigt: Prüfen Sie erneut, um das neue Ergebnis zu sehen.</translation>
    </message>
    <message>
        <source>Look Up Key...</source>
        <translation>Schlüssel nachschlagen...</translation>
    </message>
    <message>
        <source>Look up the signer&apos;s key on the key server, then check the signature again</source>
        <translation>Den Schlüssel des Unterzeichners auf dem Schlüsselserver nachschlagen und die Signatur erneut prüfen</translation>
    </message>
    <message>
        <source>The signer&apos;s key is in the keyring now: decrypt again to see the new verdict.</source>
        <translation>Der Schlüssel des Unterzeichners ist jetzt im Schlüsselbund: entschlüsseln Sie erneut, um das neue Urteil zu sehen.</translation>
    </message>
    <message>
        <source>Signature check</source>
        <translation>Signaturprüfung</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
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
    <message>
        <source>(signed on %1)</source>
        <translation>(signiert am %1)</translation>
    </message>
    <message>
        <source>Block %1: %2</source>
        <translation>Block %1: %2</translation>
    </message>
    <message>
        <source>%1 signed blocks, each checked on its own:</source>
        <translation>%1 signierte Blöcke, jeder für sich geprüft:</translation>
    </message>
    <message>
        <source>Only the highlighted text is signed; the rest of the window is not.</source>
        <translation>Nur der hervorgehobene Text ist signiert; der Rest des Fensters nicht.</translation>
    </message>
    <message>
        <source>This block holds no signature.</source>
        <translation>Dieser Block enthält keine Signatur.</translation>
    </message>
    <message>
        <source>Only the signed blocks of the text are signed; the rest of it is not.</source>
        <translation>Nur die signierten Blöcke des Textes sind signiert; der Rest nicht.</translation>
    </message>
</context>
<context>
    <name>SignerChoice</name>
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
    <message>
        <source>Stop a decryption whose text grows past this many MiB (default 1024).</source>
        <translation>Eine Entschlüsselung anhalten, deren Text über so viele MiB wächst (Vorgabe 1024).</translation>
    </message>
    <message>
        <source>A text file to open.</source>
        <translation>Eine Textdatei, die geöffnet werden soll.</translation>
    </message>
    <message>
        <source>Only one file can be opened at a time.</source>
        <translation>Es kann nur eine Datei auf einmal geöffnet werden.</translation>
    </message>
    <message>
        <source>No display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set.</source>
        <translation>Keine Anzeige, auf der das Fenster erscheinen könnte: Weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt.</translation>
    </message>
    <message>
        <source>No display to show the window on for the platform %1.</source>
        <translation>Keine Anzeige, auf der das Fenster für die Plattform %1 erscheinen könnte.</translation>
    </message>
</context>
<context>
    <name>TextOperation</name>
    <message>
        <source>No OpenPGP message found in the text.</source>
        <translation>Im Text wurde keine OpenPGP-Nachricht gefunden.</translation>
    </message>
    <message>
        <source>This is a signature without the text it signs; use Verify File... for a signature file.</source>
        <translation>Dies ist eine Signatur ohne den Text, den sie signiert; für eine Signaturdatei nehmen Sie „Datei prüfen...“.</translation>
    </message>
    <message>
        <source>Error signing:</source>
        <translation>Fehler beim Signieren:</translation>
    </message>
    <message>
        <source>Signed as %1.</source>
        <translation>Signiert als %1.</translation>
    </message>
    <message>
        <source>The decrypted text is %1 MiB, more than the editor takes (%2 MiB).</source>
        <translation>Der entschlüsselte Text hat %1 MiB, mehr als der Editor aufnimmt (%2 MiB).</translation>
    </message>
    <message>
        <source>Decrypted; the message was not signed.</source>
        <translation>Entschlüsselt; die Nachricht war nicht signiert.</translation>
    </message>
    <message>
        <source>Error verifying:</source>
        <translation>Fehler beim Prüfen:</translation>
    </message>
    <message>
        <source>The text holds no signature to check.</source>
        <translation>Der Text enthält keine Signatur, die sich prüfen ließe.</translation>
    </message>
    <message>
        <source>The text around this signature was changed (its header lines or dash-escaping): the signature does not cover the text as shown. Do not trust it.</source>
        <translation>Der Text um diese Signatur wurde verändert (Kopfzeilen oder Strich-Maskierung): Die Signatur deckt den angezeigten Text nicht ab. Vertrauen Sie ihm nicht.</translation>
    </message>
    <message>
        <source>This block could not be checked: %1</source>
        <translation>Dieser Block konnte nicht geprüft werden: %1</translation>
    </message>
    <message>
        <source>The decrypted message holds binary data (%1 bytes); only text can be shown.</source>
        <translation>Die entschlüsselte Nachricht enthält Binärdaten (%1 Bytes); nur Text kann angezeigt werden.</translation>
    </message>
    <message>
        <source>Binary Data</source>
        <translation>Binärdaten</translation>
    </message>
    <message>
        <source>Save Decrypted Data</source>
        <translation>Entschlüsselte Daten speichern</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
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
</context>
<context>
    <name>VerifyCommand</name>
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
        <source>Verifying the signature</source>
        <translation>Signatur wird geprüft</translation>
    </message>
</context>
<context>
    <name>VerifyFileCommand</name>
    <message>
        <source>Ve&amp;rify File...</source>
        <translation>Da&amp;tei prüfen...</translation>
    </message>
    <message>
        <source>Check a detached signature against the file it signs</source>
        <translation>Eine abgetrennte Signatur an der signierten Datei prüfen</translation>
    </message>
    <message>
        <source>Verify File</source>
        <translation>Datei prüfen</translation>
    </message>
    <message>
        <source>Signatures (*.sig *.asc);;All files (*)</source>
        <translation>Signaturen (*.sig *.asc);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The File Signed by %1</source>
        <translation>Die von %1 signierte Datei</translation>
    </message>
    <message>
        <source>Verifying %1</source>
        <translation>%1 wird geprüft</translation>
    </message>
    <message>
        <source>It holds no signature to check.</source>
        <translation>Sie enthält keine Signatur, die sich prüfen ließe.</translation>
    </message>
    <message>
        <source>Cannot verify %1:
%2</source>
        <translation>%1 kann nicht geprüft werden:
%2</translation>
    </message>
    <message>
        <source>Checked the signature of %1</source>
        <translation>Signatur von %1 geprüft</translation>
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
        <source>The file %1 holds bytes that the editor cannot show as they are, such as zero bytes or broken characters.
Saving it would change the file.

Open it all the same?</source>
        <translation>Die Datei %1 enthält Bytes, die der Editor nicht unverändert anzeigen kann, etwa Null-Bytes oder fehlerhafte Zeichen.
Beim Speichern würde die Datei verändert.

Trotzdem öffnen?</translation>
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
        <source>Some bytes of the text are not UTF-8; they are shown as %1.</source>
        <translation>Einige Bytes des Textes sind kein UTF-8; sie werden als %1 angezeigt.</translation>
    </message>
    <message>
        <source>This file is stored as Latin-1, which cannot hold some of the new characters. Save it as UTF-8?</source>
        <translation>Diese Datei ist in Latin-1 gespeichert, das einige der neuen Zeichen nicht aufnehmen kann. Als UTF-8 speichern?</translation>
    </message>
    <message>
        <source>Cancelled; nothing changed.</source>
        <translation>Abgebrochen; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>&amp;Key List</source>
        <translation>Schlüsselliste an&amp;zeigen</translation>
    </message>
    <message>
        <source>Show or hide the list of keys</source>
        <translation>Die Liste der Schlüssel zeigen oder verbergen</translation>
    </message>
    <message>
        <source>&amp;My Key</source>
        <translation>&amp;Mein Schlüssel</translation>
    </message>
    <message>
        <source>Pasting</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Net&amp;work</source>
        <translation>&amp;Online-Dienste</translation>
    </message>
    <message>
        <source>Your key %1 expired on %2. Extend it with Crypt &gt; My Key &gt; Change Expiry...</source>
        <translation>Ihr Schlüssel %1 ist am %2 abgelaufen. Verlängern Sie ihn mit Krypto &gt; Mein Schlüssel &gt; Ablaufdatum ändern...</translation>
    </message>
    <message>
        <source>Your key %1 expires on %2. Extend it with Crypt &gt; My Key &gt; Change Expiry...</source>
        <translation>Ihr Schlüssel %1 läuft am %2 ab. Verlängern Sie ihn mit Krypto &gt; Mein Schlüssel &gt; Ablaufdatum ändern...</translation>
    </message>
    <message>
        <source>%1 expired on %2</source>
        <translation>%1 ist am %2 abgelaufen</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>The text to encrypt, decrypt, sign or verify. Tab inserts a tab; Ctrl+Tab moves on, F6 goes to the key search and the key list.</source>
        <translation>Der Text zum Verschlüsseln, Entschlüsseln, Signieren oder Prüfen. Tab fügt einen Tabulator ein; Strg+Tab geht weiter, F6 wechselt zur Schlüsselsuche und zur Schlüsselliste.</translation>
    </message>
    <message numerus="yes">
        <source>Deleted %n keys.</source>
        <translation>
            <numerusform>%n Schlüssel gelöscht.</numerusform>
            <numerusform>%n Schlüssel gelöscht.</numerusform>
        </translation>
    </message>
    <message>
        <source>Clipb&amp;oard</source>
        <translation>&amp;Über die Zwischenablage</translation>
    </message>
    <message>
        <source>Your keys need a new expiry date: %1. Extend them with Crypt &gt; My Key &gt; Change Expiry...</source>
        <translation>Ihre Schlüssel brauchen ein neues Ablaufdatum: %1. Verlängern Sie sie mit Krypto &gt; Mein Schlüssel &gt; Ablaufdatum ändern...</translation>
    </message>
    <message>
        <source>%1 expires on %2</source>
        <translation>%1 läuft am %2 ab</translation>
    </message>
    <message>
        <source>It is larger than %1 MiB, the most the editor holds well: it needs about six times a text&apos;s size in memory. Use Decrypt File or Encrypt File for larger files</source>
        <translation>Sie ist größer als %1 MiB, das Meiste, was der Editor gut fasst: Er braucht etwa das Sechsfache der Textgröße an Speicher. Nehmen Sie für größere Dateien Datei entschlüsseln oder Datei verschlüsseln</translation>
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
    <message>
        <source>The engine ended before the encryption was done.</source>
        <translation>Die Krypto-Engine hat sich beendet, bevor die Verschlüsselung abgeschlossen war.</translation>
    </message>
    <message>
        <source>The signed text was altered around its signature (its header lines or dash-escaping): the signature does not cover the text as shown.</source>
        <translation>Der signierte Text wurde um seine Signatur herum verändert (Kopfzeilen oder Strich-Maskierung): Die Signatur deckt den angezeigten Text nicht ab.</translation>
    </message>
    <message>
        <source>This is a signature without the text it signs; use Verify File... for a signature file.</source>
        <translation>Dies ist eine Signatur ohne den Text, den sie signiert; für eine Signaturdatei nehmen Sie „Datei prüfen...“.</translation>
    </message>
    <message>
        <source>(current password)</source>
        <translation>(aktuelles Passwort)</translation>
    </message>
</context>
</TS>
