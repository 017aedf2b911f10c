#include "commandset.h"

#include "backupsecretkeycommand.h"
#include "certifykeycommand.h"
#include "copyfingerprintcommand.h"
#include "encryptandsigncommand.h"
#include "encryptwithpasswordcommand.h"
#include "exportpublickeycommand.h"
#include "generatekeycommand.h"
#include "keydetailscommand.h"
#include "signcommand.h"
#include "verifycommand.h"

QList<Command *> createCommands(CommandHost &host, QObject *parent)
{
    return {
        new VerifyCommand(host, parent),          new SignCommand(host, parent),
        new EncryptAndSignCommand(host, parent),  new EncryptWithPasswordCommand(host, parent),

        new GenerateKeyCommand(host, parent),     new ExportPublicKeyCommand(host, parent),
        new CopyFingerprintCommand(host, parent), new BackUpSecretKeyCommand(host, parent),
        new KeyDetailsCommand(host, parent),      new CertifyKeyCommand(host, parent),
    };
}
