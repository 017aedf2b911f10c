#pragma once

// Keys from the network: the web key directory (WKD) of an address's domain and the key server,
// both reached through the engine's network component, dirmngr, which gpg starts beside itself
// with its home in the keyring folder. Nothing here runs unless the user asked for it: every
// lookup tells a server whose key is wanted.

#include "cryptcore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// The key server at first start, written to the keyring's dirmngr.conf when it has none.
inline constexpr char defaultKeyServer[] = "hkps://keys.openpgp.org";

// Writes dirmngr.conf with the default key server when the keyring folder has none.
void prepareNetworkConfig(const QString &homeDir);
// The keyring's key server: the last keyserver line of its dirmngr.conf; empty when it has none.
QString keyServer(const QString &homeDir);
// Sets the keyserver line of dirmngr.conf, keeping its other lines; false with *error filled
// when the file cannot be written.
bool setKeyServer(const QString &homeDir, const QString &server, QString *error = nullptr);
// Whether text is an e-mail address, which has a web key directory to ask.
bool isMailAddress(const QString &text);
// The address's web key directory as shown to the user: "example.org".
QString mailDomain(const QString &address);

// One key a lookup found; nothing of it is in the keyring yet.
struct FoundKey
{
    enum class Source { Wkd, KeyServer };
    Source source = Source::KeyServer;
    // The domain of the web key directory, or the key server's address.
    QString where;
    // Where the engine got it (for the key's origin): the WKD's URL or the key server's.
    QString url;
    QString fingerprint;
    QStringList userIds;
    QDateTime created;
    QDateTime expires; // invalid: never, or not known
    QString algorithm; // "ed25519", "rsa3072" ...
    bool revoked = false;
    bool expired = false;
    // The key's own packets and nothing else, ready to import: from a WKD, and from a key server
    // asked for an address, a key id or a fingerprint. Empty for a key found in a server's index
    // by name, which the import fetches by fingerprint.
    QByteArray data;
    // A WKD key without the looked-up address as a user id: refused, the directory cannot vouch for it.
    bool lacksAddress = false;
};

struct LookUpResult : OperationResult
{
    QList<FoundKey> keys;
    QString keyServer;
    // What went wrong where; 0 where nothing did. A place that does not have the key is no error.
    // The lookup fails (error) when no place answered.
    gpgme_error_t wkdError = 0;
    gpgme_error_t keyServerError = 0;
    bool wkdAsked = false;
    QString domain; // of the address looked up in its WKD
};

// An e-mail address in its domain's WKD, then on the key server; anything else (a name, a key id,
// a fingerprint) on the key server only. An address, a key id or a fingerprint is fetched from the
// key server at once and shown as the engine reads the keys (an address with nothing there is
// searched for in the server's index too); a name is searched for in the index. Imports nothing.
LookUpResult lookUpKeys(const RunOptions &options, const QString &query);
// Imports the chosen keys of a lookup, with their origin: the packets each key came with, or a key
// found by name fetched by fingerprint, of which only the fingerprints asked for are kept and
// never a secret part. Refused keys are left out.
ImportResult importFoundKeys(const RunOptions &options, const QList<FoundKey> &chosen);

// What a refresh changed in one key.
struct KeyChange
{
    QString fingerprint;
    QString name;            // of the first user id, before the refresh
    bool found = true;       // the place it came from still has it
    gpgme_error_t error = 0; // why it could not be fetched
    QDateTime oldExpiry;     // invalid: never
    QDateTime newExpiry;
    bool expiryChanged = false;
    bool revoked = false; // newly revoked
    QStringList newUserIds;
    QStringList revokedUserIds;
    int newSubkeys = 0;
    bool unchanged() const
    {
        return !expiryChanged && !revoked && newUserIds.isEmpty() && revokedUserIds.isEmpty() && newSubkeys == 0;
    }
};

struct RefreshResult : OperationResult
{
    QList<KeyChange> keys;
};

// Fetches the keys again by fingerprint from where they came: a key found in a WKD from its
// addresses' WKD, any other from the key server. A key a place no longer has stays as it is.
RefreshResult refreshKeys(const RunOptions &options, const QStringList &fingerprints);

// Sends the public part of the key (never a secret part) to the key server.
OperationResult publishKey(const RunOptions &options, const QString &fingerprint);

// Stops the keyring's dirmngr when an operation of this process may have started it.
void stopDirmngr(const EngineConfig &engine);

} // namespace velmora
