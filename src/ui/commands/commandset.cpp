/*
 * Builds the full set of commands and returns them as base pointers, so the caller can handle them
 * alike through Command: their actions, groups and restrictions. Related commands stand together,
 * as the four clipboard ones do. A new command needs its header included above and an entry in the
 * list below.
 */
#include "commandset.h"

#include "aboutcommand.h"
#include "adduseridcommand.h"
#include "backupsecretkeycommand.h"
#include "certifykeycommand.h"
#include "changeexpirycommand.h"
#include "changepasswordcommand.h"
#include "clipboarddecryptverifycommand.h"
#include "clipboardencryptandsigncommand.h"
#include "clipboardencryptcommand.h"
#include "clipboardsigncommand.h"
#include "copyfingerprintcommand.h"
#include "decryptcommand.h"
#include "decryptfilecommand.h"
#include "deleteselectedkeyscommand.h"
#include "encryptandsigncommand.h"
#include "encryptcommand.h"
#include "encryptfilecommand.h"
#include "encryptwithpasswordcommand.h"
#include "exportpublickeycommand.h"
#include "findkeycommand.h"
#include "generatekeycommand.h"
#include "keydetailscommand.h"
#include "keyimportcommand.h"
#include "keyservercommand.h"
#include "lookupkeycommand.h"
#include "publishkeycommand.h"
#include "refreshkeyscommand.h"
#include "revokekeycommand.h"
#include "revokeuseridcommand.h"
#include "saverevocationcertificatecommand.h"
#include "signcommand.h"
#include "signfilecommand.h"
#include "verifycommand.h"
#include "verifyfilecommand.h"

// Each command becomes a child of parent, which deletes it; with a null parent the caller must do
// so. The host is kept by reference in every command, so it has to outlive them all. It must also
// be usable already, since the clipboard commands pass it to clipboardText() while they are
// constructed.
QList<Command *> createCommands(CommandHost &host, QObject *parent)
{
    // A braced list is evaluated from left to right, so the commands are constructed, and become
    // children of parent, in the order written here. Members outside Command, such as the
    // certified() signal of CertifyKeyCommand, can be reached from this list only by casting an
    // entry to its own class.
    return {
        new EncryptCommand(host, parent),
        new DecryptCommand(host, parent),

        new ImportKeyFromFileCommand(host, parent),
        new ImportKeyFromEditorCommand(host, parent),

        new VerifyCommand(host, parent),
        new SignCommand(host, parent),
        new EncryptAndSignCommand(host, parent),
        new EncryptWithPasswordCommand(host, parent),

        new ClipboardEncryptCommand(host, parent),
        new ClipboardSignCommand(host, parent),
        new ClipboardEncryptAndSignCommand(host, parent),
        new ClipboardDecryptVerifyCommand(host, parent),

        new GenerateKeyCommand(host, parent),
        new ExportPublicKeyCommand(host, parent),
        new CopyFingerprintCommand(host, parent),
        new BackUpSecretKeyCommand(host, parent),
        new KeyDetailsCommand(host, parent),
        new CertifyKeyCommand(host, parent),

        new ChangeExpiryCommand(host, parent),
        new ChangePasswordCommand(host, parent),
        new AddUserIdCommand(host, parent),
        new RevokeUserIdCommand(host, parent),
        new RevokeKeyCommand(host, parent),
        new SaveRevocationCertificateCommand(host, parent),

        new EncryptFileCommand(host, parent),
        new DecryptFileCommand(host, parent),
        new SignFileCommand(host, parent),
        new VerifyFileCommand(host, parent),

        new FindKeyCommand(host, parent),

        new DeleteSelectedKeysCommand(host, parent),

        new AboutCommand(host, parent),

        new LookUpKeyCommand(host, parent),
        new RefreshKeysCommand(host, parent),
        new PublishKeyCommand(host, parent),
        new KeyServerCommand(host, parent),
    };
}
