/*
 * Runs velmora's key operations (expiry, password, user ids, revocation, certification) against a
 * real gpg engine and checks what they did to the keyring. A case builds a KeyHome, which has gpg
 * make one key in a home of its own, then calls the velmora function with its options and, where a
 * password may be asked, a ScriptedAnswers. The outcome is mostly read back with the gpg command,
 * from its colon listing or by signing and decrypting, and not taken from the returned result
 * alone. The scripted provider also shows how often the user was asked and what the prompts said.
 * KeyHome reports a failed set-up only by an empty fingerprint, so cases check that before going
 * on.
 */
#include "cryptcore.h"
#include "testhome.h"

#include <QFile>
#include <QtTest>

#include <optional>

namespace {

// Gives the answers in turn (none left, or a nullopt: cancel) and records what was asked.
class ScriptedAnswers : public velmora::PassphraseProvider
{
public:
    explicit ScriptedAnswers(QList<std::optional<QByteArray>> answers) : m_answers(std::move(answers)) {}
    // Returning false means the user cancelled. With the answers {wrong, right} the first request
    // gets "wrong", the second "right", and a third would be cancelled.
    bool providePassphrase(const Request &request, QByteArray &passphrase) override
    {
        // Recorded before an answer is looked for, so a cancelled prompt counts as asked too.
        requests.append(request);
        // A nullopt at the front is not taken off the list: once a script has cancelled, each
        // later request to the same provider is cancelled as well.
        if (m_answers.isEmpty() || !m_answers.first())
            return false;
        passphrase = *m_answers.takeFirst();
        return true;
    }
    void passphraseRejected() override { ++rejected; }

    QList<Request> requests;
    int rejected = 0;

private:
    QList<std::optional<QByteArray>> m_answers;
};

// A keyring whose agent keeps no passphrase, as velmora's own, with one key made by the gpg command.
// The agent protects keys with a small iteration count: opening one then takes no tenth of a
// second, and every case opens and protects keys many times.
struct KeyHome
{
    // A step that fails returns early and leaves the fingerprint empty, since a constructor has no
    // result to give. The extra arguments let a case make the key under a faked clock.
    explicit KeyHome(const QByteArray &password, const QString &expiry = QStringLiteral("1y"),
                     const QStringList &extra = QStringList())
    {
        // Must be written before the first gpg call: that call starts the agent, which reads its
        // options as it starts.
        QFile conf(home.homeDir() + QStringLiteral("/gpg-agent.conf"));
        if (!home.isValid() || !conf.open(QIODevice::WriteOnly) ||
            conf.write("default-cache-ttl 0\nmax-cache-ttl 0\ns2k-count 65536\n") < 0)
            return;
        // QFile buffers what is written; without the close the agent could start on a file that is
        // still empty.
        conf.close();
        // Extra options go in front, as gpg wants its options before the command and the command's
        // arguments.
        QStringList args = extra;
        // The arguments after the command go by position: user id, algorithm, usage, expiry. With
        // the default usage gpg makes a primary key and an encryption subkey.
        args << QStringLiteral("--passphrase-fd") << QStringLiteral("0") << QStringLiteral("--quick-gen-key")
             << QStringLiteral("Anne Schröder <anne@example.org>") << QStringLiteral("future-default")
             << QStringLiteral("default") << expiry;
        // gpg reads the password as one line from standard input. An empty password sends a bare
        // newline and gives a key without protection.
        if (home.gpg(args, password + '\n') != 0)
            return;
        // The member is still empty here, so the listing covers the whole keyring. That holds just
        // this key, and the primary's fingerprint comes first.
        fingerprint = fingerprints().value(0);
    }

    // The provider is kept as a plain pointer and must outlive the call that uses the options.
    // Cases leave it out where no password should be needed.
    velmora::RunOptions options(velmora::PassphraseProvider *provider = nullptr) const
    {
        velmora::RunOptions options;
        options.engine = velmora::EngineConfig::forAppDir(home.appDir());
        options.engine.checkEngine();
        options.passphrase = provider;
        return options;
    }

    // Each record becomes a list of its fields, counted from 0, so an index here is one less than
    // the field number in GnuPG's own description. Readers use value(), which gives an empty field
    // where a record is short. The exit status is dropped, so a failed listing shows up as missing
    // records.
    QList<QByteArrayList> colons(const QStringList &what = {QStringLiteral("--list-keys")}) const
    {
        QByteArray out;
        QStringList args = QStringList{QStringLiteral("--with-colons"), QStringLiteral("--fixed-list-mode")} + what;
        // Keeps other keys out of the result, such as carol's once a case has imported it.
        if (!fingerprint.isEmpty())
            args << fingerprint;
        home.gpg(args, QByteArray(), &out);
        QList<QByteArrayList> lines;
        for (const QByteArray &line : out.split('\n')) {
            if (!line.isEmpty())
                lines << line.split(':');
        }
        return lines;
    }
    // Fingerprints of the primary key and its subkeys, in order.
    QStringList fingerprints() const
    {
        QStringList fprs;
        for (const QByteArrayList &f : colons()) {
            // An "fpr" record follows the primary key and each subkey, so the position in the
            // result is the position of the key part: 0 is the primary, 1 the first subkey.
            if (f.value(0) == "fpr")
                fprs << QString::fromLatin1(f.value(9));
        }
        return fprs;
    }
    // "pub u 2027-01-10" per key part: type, validity, expiry date (empty: never).
    QStringList parts() const
    {
        QStringList lines;
        for (const QByteArrayList &f : colons()) {
            if (f.value(0) != "pub" && f.value(0) != "sub")
                continue;
            // The listing gives the expiry in seconds since 1970. A part that never expires has an
            // empty field, which reads as 0 and leaves the line ending in a space: "pub u ".
            const qint64 expires = f.value(6).toLongLong();
            lines << QString::fromLatin1(f.value(0) + ' ' + f.value(1) + ' ') +
                         (expires ? QDateTime::fromSecsSinceEpoch(expires, Qt::UTC).date().toString(Qt::ISODate)
                                  : QString());
        }
        return lines;
    }
    // Signing needs the primary key's passphrase, decrypting the encryption subkey's.
    bool primaryOpensWith(const QByteArray &password) const
    {
        // The exclamation mark makes gpg sign with exactly this key. Without it gpg could pick a
        // signing subkey, and the primary's password would go untested.
        return home.gpg({QStringLiteral("--passphrase-fd"), QStringLiteral("0"), QStringLiteral("--local-user"),
                         fingerprint + QLatin1Char('!'), QStringLiteral("--output"),
                         home.homeDir() + QStringLiteral("/signed.gpg"), QStringLiteral("--sign"),
                         TestHome::dataFile(TestKeys::carolFile)},
                        password + '\n') == 0;
    }
    bool subkeyOpensWith(const QByteArray &password) const
    {
        const QString message = home.homeDir() + QStringLiteral("/m.asc");
        // Encrypting needs only the public key, so the message is made once, whatever the
        // password, and later calls decrypt the same file.
        if (!QFile::exists(message) &&
            !TestHome::writeFile(message, home.encryptFor({fingerprint}, "for the subkey\n")))
            return false;
        return home.gpg({QStringLiteral("--passphrase-fd"), QStringLiteral("0"), QStringLiteral("--decrypt"), message},
                        password + '\n') == 0;
    }

    TestHome home;
    // Empty until a key was made. It also narrows colons() to that key, so a case that makes
    // another key itself must set it.
    QString fingerprint;
};

// In UTC, as parts() writes its dates, so that the two compare equal in whatever time zone the
// test runs.
QString isoDate(const QDateTime &time)
{
    return time.toUTC().date().toString(Qt::ISODate);
}

} // namespace

// Qt Test runs a slot named with _data first and then calls the slot of the same name once for
// each row. Every case makes its own KeyHome, so none depends on what another left behind.
class TestCryptCoreKeyCare : public QObject
{
    Q_OBJECT

private slots:
    void generatedSubkeyExpiresWithPrimary();
    void setExpiry_data();
    void setExpiry();
    void setExpiryRefusesPast();
    void changePassword_data();
    void changePassword();
    void addAndRevokeUserId();
    void revokeKey_data();
    void revokeKey();
    void revokeKeyRefused_data();
    void revokeKeyRefused();
    void revocationCertificate();
    void certifyTooManyUserIds();
    void askedAfresh_data();
    void askedAfresh();
};

void TestCryptCoreKeyCare::generatedSubkeyExpiresWithPrimary()
{
    // Only the home is wanted here. The key that comes with it stays in the keyring beside the one
    // velmora makes.
    KeyHome k("");
    QVERIFY(k.home.isValid());
    velmora::GenerateKeyParams params;
    params.name = QStringLiteral("Nora Neu");
    // Noon leaves room for the seconds by which the engine's clock runs behind this one, so the
    // date cannot tip into the next day.
    params.expires = QDateTime(QDate::currentDate().addYears(3), QTime(12, 0));
    const velmora::GenerateKeyResult made = velmora::generateKey(k.options(), params);
    QVERIFY2(made.ok(), qPrintable(velmora::errorString(made.error) + made.detail));
    // From here on the listing shows the generated key alone; with the old fingerprint parts()
    // would describe Anne's.
    k.fingerprint = made.fingerprint;
    const QString date = isoDate(params.expires);
    QCOMPARE(k.parts(), QStringList({QStringLiteral("pub u ") + date, QStringLiteral("sub u ") + date}));
}

void TestCryptCoreKeyCare::setExpiry_data()
{
    QTest::addColumn<QString>("expiry"); // of the key made in 2020
    QTest::addColumn<bool>("never");

    // Counted from January 2020, ten years run to about the start of 2030, while the one year of
    // the next two rows ended around the turn to 2021.
    QTest::newRow("extend") << QStringLiteral("10y") << false;
    QTest::newRow("expired key comes back") << QStringLiteral("1y") << false;
    QTest::newRow("expired key to never") << QStringLiteral("1y") << true;
    QTest::newRow("from never to a date") << QStringLiteral("never") << false;
}

// Builds a key of four parts: the primary, the engine's encryption subkey, an expired signing
// subkey and a revoked encryption subkey. A new expiry must reach the first three, bringing the
// expired one back, and leave the revoked one alone.
void TestCryptCoreKeyCare::setExpiry()
{
    QFETCH(QString, expiry);
    QFETCH(bool, never);

    const QStringList past{QStringLiteral("--faked-system-time"), QStringLiteral("20200101T000000")};
    KeyHome k("anne-pass", expiry, past);
    QVERIFY(!k.fingerprint.isEmpty());
    // A day later: each engine run's faked clock starts afresh, and a part made in the key's first
    // seconds could otherwise predate the key on a loaded machine.
    const QStringList later{QStringLiteral("--faked-system-time"), QStringLiteral("20200102T000000")};
    // A subkey that expired, and one that was revoked, beside the engine's encryption subkey.
    QCOMPARE(k.home.gpg(later + QStringList{QStringLiteral("--passphrase-fd"), QStringLiteral("0"),
                                            QStringLiteral("--quick-add-key"), k.fingerprint, QStringLiteral("ed25519"),
                                            QStringLiteral("sign"), QStringLiteral("1y")},
                        "anne-pass\n"),
             0);
    // Twenty years keep this subkey from expiring, so that revocation alone sets it apart from the
    // one before.
    QCOMPARE(k.home.gpg(later + QStringList{QStringLiteral("--passphrase-fd"), QStringLiteral("0"),
                                            QStringLiteral("--quick-add-key"), k.fingerprint, QStringLiteral("cv25519"),
                                            QStringLiteral("encr"), QStringLiteral("20y")},
                        "anne-pass\n"),
             0);
    // Index 3 is the newest part, after the primary (0), the engine's subkey (1) and the signing
    // subkey (2).
    const QString revokedSub = k.fingerprints().value(3);
    // The answers to gpg's dialogue in order: select the subkey, revoke it, confirm, reason 0, an
    // empty line to end the description, confirm, save. A missing line would shift all answers
    // after it.
    QByteArray edit = "key " + revokedSub.toLatin1() + "\nrevkey\ny\n0\n\ny\nsave\n";
    // Standard input carries the dialogue here, so the password has to go in as an argument.
    QCOMPARE(k.home.gpg(later + QStringList{QStringLiteral("--command-fd"), QStringLiteral("0"),
                                            QStringLiteral("--passphrase"), QStringLiteral("anne-pass"),
                                            QStringLiteral("--edit-key"), k.fingerprint},
                        edit),
             0);
    const QStringList before = k.parts();
    QCOMPARE(before.size(), 4);
    // Makes sure the set-up took: "e" is expired, "r" revoked. Otherwise the case could pass
    // without having met either.
    QCOMPARE(before.value(2).left(5), QStringLiteral("sub e"));
    QCOMPARE(before.value(3).left(5), QStringLiteral("sub r"));

    // Noon: the engine counts the seconds from its own start, later than ours.
    const QDateTime target = never ? QDateTime() : QDateTime(QDate::currentDate().addYears(5), QTime(12, 0));
    // The number of prompts is left open, because an agent that keeps nothing may ask again for
    // another part. Eight answers are the ceiling; a ninth request would be cancelled and fail the
    // change.
    ScriptedAnswers answers(QList<std::optional<QByteArray>>(8, QByteArray("anne-pass")));
    const velmora::OperationResult result = velmora::setExpiry(k.options(&answers), k.fingerprint, target);
    QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error) + result.detail));
    const QString date = never ? QString() : isoDate(target);
    // The third part was "sub e" before and must now be valid with the new date. The fourth is
    // compared with its whole earlier line, date included.
    QCOMPARE(k.parts(), QStringList({QStringLiteral("pub u ") + date, QStringLiteral("sub u ") + date,
                                     QStringLiteral("sub u ") + date, before.value(3)}));
    QVERIFY(!answers.requests.isEmpty());
    for (const velmora::PassphraseProvider::Request &request : std::as_const(answers.requests))
        QVERIFY(!request.symmetric && request.userIdHint.contains(QStringLiteral("Anne")));
    QCOMPARE(answers.rejected, 0);
}

void TestCryptCoreKeyCare::setExpiryRefusesPast()
{
    // A key without a password needs no provider, so the refusal below cannot come from a prompt
    // nobody answered.
    KeyHome k("");
    QVERIFY(!k.fingerprint.isEmpty());
    const QStringList before = k.parts();
    const velmora::OperationResult result =
        velmora::setExpiry(k.options(), k.fingerprint, QDateTime::currentDateTimeUtc().addDays(-1));
    QCOMPARE(gpgme_err_code(result.error), GPG_ERR_INV_TIME);
    // The error alone would not show that the engine had left the key untouched.
    QCOMPARE(k.parts(), before);
    // And a key without its secret part cannot be changed.
    const QString carol = QStringLiteral("6D3D14D1ACC18450");
    QVERIFY(k.home.importKeys({TestKeys::carolFile}));
    // The date lies ahead this time, so it cannot be the reason for the refusal.
    const velmora::OperationResult publicOnly =
        velmora::setExpiry(k.options(), carol, QDateTime::currentDateTimeUtc().addDays(10));
    QCOMPARE(gpgme_err_code(publicOnly.error), GPG_ERR_NO_SECKEY);
}

void TestCryptCoreKeyCare::changePassword_data()
{
    QTest::addColumn<QByteArray>("oldPassword");
    QTest::addColumn<QList<std::optional<QByteArray>>>("answers");
    QTest::addColumn<std::optional<QByteArray>>("newPassword"); // nullopt: refused when asked
    // Also decides which password must open the key afterwards: the new one if true, else the old
    // one.
    QTest::addColumn<bool>("changed");
    // How often the current password is asked for, wrong answers included.
    QTest::addColumn<int>("prompts");
    QTest::addColumn<int>("newAsked"); // once the current one is known to be right

    using A = QList<std::optional<QByteArray>>;
    const QByteArray old("old-pass");
    const std::optional<QByteArray> fresh(QByteArray("new-pass"));
    // Reads as: the key has old-pass, the user gives it at the first prompt, new-pass is accepted,
    // and each of the two passwords was asked for once.
    QTest::newRow("right at once") << old << A{old} << fresh << true << 1 << 1;
    QTest::newRow("wrong, then right") << old << A{QByteArray("wrong"), old} << fresh << true << 2 << 1;
    // The engine would change the subkey and report success if the new password met the question
    // for the current one of the subkey: a wrong current password must leave every part as it was.
    QTest::newRow("wrong three times") << old << A{QByteArray("wrong"), QByteArray("wrong"), QByteArray("wrong")}
                                       << fresh << false << 3 << 0;
    QTest::newRow("cancelled") << old << A{std::nullopt} << fresh << false << 1 << 0;
    // The engine takes the empty line that follows a refusal as the new password: the key must not
    // end up unprotected.
    QTest::newRow("new password refused") << old << A{old} << std::optional<QByteArray>() << false << 1 << 1;
    // An optional that holds an empty array means the user chose to have no password. It must stay
    // distinct from the nullopt of the row above, which is a refusal.
    QTest::newRow("to no password") << old << A{old} << std::optional<QByteArray>(QByteArray()) << true << 1 << 1;
    // With an empty answer list a request for the current password would be cancelled, so the row
    // also proves that none is made.
    QTest::newRow("key without password") << QByteArray() << A{} << fresh << true << 0 << 1;
}

void TestCryptCoreKeyCare::changePassword()
{
    QFETCH(QByteArray, oldPassword);
    QFETCH(QList<std::optional<QByteArray>>, answers);
    QFETCH(std::optional<QByteArray>, newPassword);
    QFETCH(bool, changed);
    QFETCH(int, prompts);
    QFETCH(int, newAsked);

    KeyHome k(oldPassword);
    QVERIFY(!k.fingerprint.isEmpty());
    ScriptedAnswers provider(answers);
    int askedNew = 0;
    const velmora::OperationResult result =
        velmora::changePassword(k.options(&provider), k.fingerprint, [&](QByteArray &password) {
            // Counted before the refusal below, so a refused question still shows as asked.
            ++askedNew;
            if (!newPassword)
                return false;
            password = *newPassword;
            return true;
        });
    QCOMPARE(result.ok(), changed);
    QCOMPARE(askedNew, newAsked);
    QCOMPARE(provider.requests.size(), prompts);
    for (int i = 0; i < provider.requests.size(); ++i) {
        const velmora::PassphraseProvider::Request &request = provider.requests.at(i);
        QVERIFY(request.userIdHint.contains(QStringLiteral("Anne Schröder")));
        QVERIFY(request.userIdHint.contains(QStringLiteral("current password")));
        QVERIFY(!request.symmetric);
        // Each prompt after the first follows a wrong answer in these rows, so the first alone
        // must come without the flag.
        QCOMPARE(request.previousWasBad, i > 0);
    }
    // The password that must open the key now. For "right at once" that is new-pass, and old-pass
    // must fail; for "wrong three times" it is the other way round.
    const QByteArray now = changed ? newPassword.value_or(QByteArray()) : oldPassword;
    // Where the new password was refused there is no value to try, so new-pass stands in as one
    // that must not open the key.
    const QByteArray before = changed ? oldPassword : newPassword.value_or(QByteArray("new-pass"));
    // The primary and the subkey are each protected on their own, so a change that stopped halfway
    // would show in only one of the two checks.
    QVERIFY(k.primaryOpensWith(now));
    QVERIFY(k.subkeyOpensWith(now));
    // An unprotected key opens with any answer.
    if (!now.isEmpty()) {
        QVERIFY(!k.primaryOpensWith(before));
        QVERIFY(!k.subkeyOpensWith(before));
    }
}

void TestCryptCoreKeyCare::addAndRevokeUserId()
{
    KeyHome k("anne-pass");
    QVERIFY(!k.fingerprint.isEmpty());
    // Lists afresh at each call, one "validity id" line per user id in keyring order, so it can be
    // compared before and after a change.
    const auto uids = [&k] {
        QStringList list;
        for (const QByteArrayList &f : k.colons()) {
            if (f.value(0) == "uid")
                list << QString::fromLatin1(f.value(1)) + QLatin1Char(' ') + QString::fromUtf8(f.value(9));
        }
        return list;
    };
    // Shared by the refused calls and the two additions that follow them.
    ScriptedAnswers answers(QList<std::optional<QByteArray>>(4, QByteArray("anne-pass")));
    // A name left empty and an address of one space amount to no user id at all.
    QCOMPARE(
        gpgme_err_code(velmora::addUserId(k.options(&answers), k.fingerprint, QString(), QStringLiteral(" ")).error),
        GPG_ERR_INV_USER_ID);
    // A NUL would cut the user id short in the engine, an override turn it around on screen.
    for (const QString &unfit :
         {QStringLiteral("Nul") + QChar(0) + QStringLiteral("Byte"), QStringLiteral("Anne \u202eS.")})
        QCOMPARE(gpgme_err_code(velmora::addUserId(k.options(&answers), k.fingerprint, unfit, QString()).error),
                 GPG_ERR_INV_USER_ID);
    // The unfit ids were turned down before any password was asked for, so all four answers are
    // left for the additions.
    QVERIFY(answers.requests.isEmpty());
    velmora::OperationResult added = velmora::addUserId(k.options(&answers), k.fingerprint, QStringLiteral(" Anne S. "),
                                                        QStringLiteral("anne@work.example"));
    QVERIFY2(added.ok(), qPrintable(velmora::errorString(added.error)));
    // Without a name the user id is the address in angle brackets alone, as the listing below
    // shows.
    added = velmora::addUserId(k.options(&answers), k.fingerprint, QString(), QStringLiteral("only@example.org"));
    QVERIFY2(added.ok(), qPrintable(velmora::errorString(added.error)));
    QCOMPARE(uids(),
             QStringList({QStringLiteral("u Anne Schröder <anne@example.org>"),
                          QStringLiteral("u Anne S. <anne@work.example>"), QStringLiteral("u <only@example.org>")}));

    // A cancelled prompt leaves the id as it was.
    ScriptedAnswers cancel({std::nullopt});
    QVERIFY(velmora::revokeUserId(k.options(&cancel), k.fingerprint, QStringLiteral("Anne S. <anne@work.example>"))
                .cancelled());
    QCOMPARE(uids().value(1), QStringLiteral("u Anne S. <anne@work.example>"));
    // A new provider is needed, as the one above would go on cancelling.
    ScriptedAnswers again({QByteArray("anne-pass")});
    const velmora::OperationResult revoked =
        velmora::revokeUserId(k.options(&again), k.fingerprint, QStringLiteral("Anne S. <anne@work.example>"));
    QVERIFY2(revoked.ok(), qPrintable(velmora::errorString(revoked.error)));
    // Revoking does not remove the id: it keeps its place and its letter turns from "u" to "r".
    QCOMPARE(uids(),
             QStringList({QStringLiteral("u Anne Schröder <anne@example.org>"),
                          QStringLiteral("r Anne S. <anne@work.example>"), QStringLiteral("u <only@example.org>")}));
}

void TestCryptCoreKeyCare::revokeKey_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("description");
    // The reason as the listing writes it, in two digits.
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("text"); // as the colon listing escapes it

    // The blank line in the description is folded: two line breaks go in, and one comes back,
    // which the listing writes as a backslash and an n.
    QTest::newRow("compromised") << int(velmora::RevocationReason::Compromised)
                                 << QStringLiteral("Laptop stolen\n\nin Berlin") << QByteArray("02")
                                 << QByteArray("Laptop stolen\\nin Berlin");
    // As long as the engine takes: the key revoked with it can still be read from the keyring.
    const qsizetype limit = velmora::revocationDescriptionLimit;
    // The two line breaks fold into one, so the kept text just fits. With a limit of 200, say, it
    // is 99 letters, one break and 100 letters, 200 bytes in all, though 201 were passed in.
    QTest::newRow("description at the limit")
        << int(velmora::RevocationReason::NoLongerUsed)
        << QString(limit / 2 - 1, QLatin1Char('x')) + QStringLiteral("\n\n") + QString(limit / 2, QLatin1Char('y'))
        << QByteArray("03") << QByteArray(limit / 2 - 1, 'x') + "\\n" + QByteArray(limit / 2, 'y');
    QTest::newRow("superseded") << int(velmora::RevocationReason::Superseded) << QString() << QByteArray("01")
                                << QByteArray();
    // Spaces at both ends are dropped, and the letter outside ASCII must come back as the same
    // UTF-8 bytes.
    QTest::newRow("no longer used") << int(velmora::RevocationReason::NoLongerUsed) << QStringLiteral("  Ü  ")
                                    << QByteArray("03") << QByteArray("Ü");
}

void TestCryptCoreKeyCare::revokeKey()
{
    QFETCH(int, reason);
    QFETCH(QString, description);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, text);

    KeyHome k("anne-pass");
    QVERIFY(!k.fingerprint.isEmpty());
    // The wrong answer first shows that a failed attempt is asked again and does not spoil the
    // revocation.
    ScriptedAnswers answers({QByteArray("wrong"), QByteArray("anne-pass")});
    const velmora::OperationResult result =
        velmora::revokeKey(k.options(&answers), k.fingerprint, velmora::RevocationReason(reason), description);
    QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error) + result.detail));
    QCOMPARE(answers.requests.size(), 2);
    QVERIFY(answers.requests.at(1).previousWasBad);
    QCOMPARE(k.parts().value(0).left(5), QStringLiteral("pub r"));
    QByteArrayList rev;
    for (const QByteArrayList &f : k.colons({QStringLiteral("--list-sigs")})) {
        // Signature class 20 is the revocation of a whole key, which leaves out revocations of
        // user ids and subkeys.
        if (f.value(0) == "rev" && f.value(10).startsWith("20"))
            rev = f;
    }
    QVERIFY(!rev.isEmpty());
    // The field holds the class and, after a comma, the reason: "20x,02" gives "02".
    QCOMPARE(rev.value(10).split(',').value(1), code);
    // The description has a field of its own, at index 20.
    QCOMPARE(rev.value(20), text);
}

void TestCryptCoreKeyCare::revokeKeyRefused_data()
{
    QTest::addColumn<QList<std::optional<QByteArray>>>("answers");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("error");

    using A = QList<std::optional<QByteArray>>;
    QTest::newRow("cancelled") << A{std::nullopt} << QString() << int(GPG_ERR_CANCELED);
    QTest::newRow("wrong three times") << A{QByteArray("a"), QByteArray("b"), QByteArray("c")} << QString()
                                       << int(GPG_ERR_BAD_PASSPHRASE);
    // One byte more than the engine takes, in a letter of two: refused before the password is asked.
    QTest::newRow("description too long")
        << A{QByteArray("anne-pass")}
        << QString(velmora::revocationDescriptionLimit - 1, QLatin1Char('x')) + QStringLiteral("\u00e9")
        << int(GPG_ERR_TOO_LARGE);
}

void TestCryptCoreKeyCare::revokeKeyRefused()
{
    QFETCH(QList<std::optional<QByteArray>>, answers);
    QFETCH(QString, description);
    QFETCH(int, error);

    KeyHome k("anne-pass");
    QVERIFY(!k.fingerprint.isEmpty());
    ScriptedAnswers provider(answers);
    const velmora::OperationResult result =
        velmora::revokeKey(k.options(&provider), k.fingerprint, velmora::RevocationReason::Compromised, description);
    QCOMPARE(int(gpgme_err_code(result.error)), error);
    // Holds both ways: the overlong description never reaches a prompt, while the cancelled and
    // wrong answers must have come from one.
    QCOMPARE(provider.requests.isEmpty(), error == GPG_ERR_TOO_LARGE);
    QCOMPARE(k.parts().value(0).left(5), QStringLiteral("pub u"));
}

void TestCryptCoreKeyCare::revocationCertificate()
{
    KeyHome k("anne-pass");
    QVERIFY(!k.fingerprint.isEmpty());
    // No provider is passed: handing out the certificate must work without the key's password.
    const velmora::RevocationCertificateResult cert = velmora::revocationCertificate(k.options(), k.fingerprint);
    QVERIFY2(cert.ok(), qPrintable(velmora::errorString(cert.error) + cert.detail));
    QVERIFY(cert.data.startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----\n"));
    QVERIFY(cert.data.endsWith("-----END PGP PUBLIC KEY BLOCK-----\n"));
    // The kept copy does not import as a revocation, the one given out does.
    const velmora::RevocationCertificateResult kept = velmora::keptRevocationCertificate(k.options(), k.fingerprint);
    // The colon before the first dashes keeps gpg from recognising the armor, so this copy cannot
    // revoke the key by accident.
    QVERIFY(kept.data.contains(":-----BEGIN PGP PUBLIC KEY BLOCK-----"));
    const QString keptFile = k.home.homeDir() + QStringLiteral("/kept.rev");
    const QString certFile = k.home.homeDir() + QStringLiteral("/cert.asc");
    QVERIFY(TestHome::writeFile(keptFile, kept.data));
    QVERIFY(TestHome::writeFile(certFile, cert.data));
    // The exit status is left unchecked, as what counts is that the key stays valid. This import
    // has to come before the other one: once the key is revoked, the check would say nothing about
    // the kept copy.
    k.home.gpg({QStringLiteral("--import"), keptFile});
    QCOMPARE(k.parts().value(0).left(5), QStringLiteral("pub u"));
    QCOMPARE(k.home.gpg({QStringLiteral("--import"), certFile}), 0);
    QCOMPARE(k.parts().value(0).left(5), QStringLiteral("pub r"));

    QVERIFY(k.home.importKeys({TestKeys::carolFile}));
    // Carol's key is in the keyring, yet its 16-digit id gets the same error as the path further
    // down, while 40 hex digits that match no key give "not found".
    QCOMPARE(gpgme_err_code(velmora::revocationCertificate(k.options(), QStringLiteral("6D3D14D1ACC18450")).error),
             GPG_ERR_INV_VALUE);
    QCOMPARE(gpgme_err_code(velmora::revocationCertificate(k.options(), QString(40, QLatin1Char('A'))).error),
             GPG_ERR_NOT_FOUND);
    QCOMPARE(gpgme_err_code(velmora::revocationCertificate(k.options(), QStringLiteral("../../etc/passwd")).error),
             GPG_ERR_INV_VALUE);
}

// A key with more user ids than a certification takes is refused before the engine starts on
// it, which would take about 0.4 s for each; the ones the user compared can still be certified.
void TestCryptCoreKeyCare::certifyTooManyUserIds()
{
    // A home of its own for the key to be certified, so that only its public part reaches Anne's
    // keyring.
    TestHome maker;
    QVERIFY(maker.isValid());
    QCOMPARE(maker.gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"),
                        QStringLiteral("Many 0 <many0@example.org>"), QStringLiteral("ed25519"), QStringLiteral("sign"),
                        QStringLiteral("0")}),
             0);
    QByteArray script;
    for (int i = 1; i <= velmora::certifyUserIdLimit; ++i)
        script += "adduid\nMany " + QByteArray::number(i) + "\nmany" + QByteArray::number(i) + "@example.org\n\n";
    QCOMPARE(maker.gpg({QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase"),
                        QString(), QStringLiteral("--command-fd"), QStringLiteral("0"), QStringLiteral("--edit-key"),
                        QStringLiteral("many0@example.org")},
                       script + "save\n"),
             0);
    QByteArray many;
    QCOMPARE(maker.gpg({QStringLiteral("--armor"), QStringLiteral("--export")}, QByteArray(), &many), 0);

    KeyHome k("anne-pass");
    QVERIFY(!k.fingerprint.isEmpty());
    QCOMPARE(k.home.gpg({QStringLiteral("--import")}, many), 0);
    QByteArray listing;
    k.home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), QStringLiteral("many0@example.org")},
               QByteArray(), &listing);
    // Adding 1 steps over the line break to the start of the first "fpr" record, the primary's,
    // whose field 9 is the fingerprint. If there were none, the search would give -1 and the split
    // would start at the top of the listing, hence the length check that follows.
    const QString manyFingerprint = QString::fromLatin1(listing.mid(listing.indexOf("\nfpr:") + 1).split(':').value(9));
    QCOMPARE(manyFingerprint.size(), 40);

    ScriptedAnswers answers({QByteArray("anne-pass")});
    // An empty list asks for every user id to be certified, which puts the call one over the
    // limit.
    const velmora::CertifyResult all =
        velmora::certifyKey(k.options(&answers), manyFingerprint, k.fingerprint, QStringList(), false);
    // A refusal is not an error: ok() is true, and callers have to look at the refusal as well.
    QVERIFY2(all.ok(), qPrintable(velmora::errorString(all.error)));
    QCOMPARE(all.refusal, velmora::CertifyResult::Refusal::TooManyUserIds);
    // The list names all the ids even though nothing was signed, so its size is no sign of
    // success.
    QCOMPARE(all.certifiedUserIds.size(), velmora::certifyUserIdLimit + 1);
    QVERIFY(answers.requests.isEmpty());

    const QStringList compared{QStringLiteral("Many 1 <many1@example.org>"),
                               QStringLiteral("Many 7 <many7@example.org>")};
    // Uses the same provider: its one answer is still there because the refused call never asked.
    const velmora::CertifyResult some =
        velmora::certifyKey(k.options(&answers), manyFingerprint, k.fingerprint, compared, false);
    QVERIFY2(some.ok(), qPrintable(velmora::errorString(some.error)));
    QCOMPARE(some.refusal, velmora::CertifyResult::Refusal::None);
    QCOMPARE(some.certifiedUserIds, compared);
}

void TestCryptCoreKeyCare::askedAfresh_data()
{
    QTest::addColumn<QString>("operation");
    // The row name doubles as the operation the case compares with. The last branch there has no
    // test of its own, so a name added here without a branch would run as "certify".
    for (const char *operation :
         {"change expiry", "change password", "add user id", "revoke user id", "revoke key", "back up", "certify"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

// A change to a key, or its secret part given out, needs the key's password from the user each
// time: neither a password velmora kept nor the agent's cache answers, whatever the agent was
// started with. The request names the key it unlocks.
void TestCryptCoreKeyCare::askedAfresh()
{
    QFETCH(QString, operation);
    KeyHome k("anne-pass");
    QVERIFY(!k.fingerprint.isEmpty());
    // Carol's key is there for the "certify" row, as the key to be signed.
    QVERIFY(k.home.importKeys({TestKeys::carolFile}));
    ScriptedAnswers setUp({QByteArray("anne-pass")});
    // Gives the "revoke user id" row an id to revoke beside the key's first one.
    QVERIFY(velmora::addUserId(k.options(&setUp), k.fingerprint, QStringLiteral("Anne Two"), QString()).ok());
    // An agent that keeps passphrases, told Anne's by the gpg command.
    k.home.stopAgent();
    // Replaces the settings KeyHome wrote. The next gpg call starts a new agent, which reads them
    // and keeps a passphrase for ten minutes.
    QVERIFY(TestHome::writeFile(k.home.homeDir() + QStringLiteral("/gpg-agent.conf"),
                                "default-cache-ttl 600\nmax-cache-ttl 600\n"));
    // Opens both parts, so that the agent holds the password for the primary and for the subkey.
    QVERIFY(k.primaryOpensWith("anne-pass") && k.subkeyOpensWith("anne-pass"));
    // A wrong password that still opens the key proves the cache is answering. Without this the
    // case could pass just because nothing was cached.
    QVERIFY(k.primaryOpensWith("not the password"));

    ScriptedAnswers answers({QByteArray("anne-pass"), QByteArray("anne-pass")});
    const velmora::RunOptions options = k.options(&answers);
    velmora::OperationResult result;
    // Backing up and certifying are also stored as a plain OperationResult, which is all the
    // checks after the chain need.
    if (operation == QLatin1String("change expiry"))
        result = velmora::setExpiry(options, k.fingerprint, QDateTime::currentDateTimeUtc().addYears(3));
    else if (operation == QLatin1String("change password"))
        result = velmora::changePassword(options, k.fingerprint, QByteArray("new-pass"));
    else if (operation == QLatin1String("add user id"))
        result = velmora::addUserId(options, k.fingerprint, QStringLiteral("Anne Three"), QString());
    else if (operation == QLatin1String("revoke user id"))
        result = velmora::revokeUserId(options, k.fingerprint, QStringLiteral("Anne Two"));
    else if (operation == QLatin1String("revoke key"))
        result = velmora::revokeKey(options, k.fingerprint, velmora::RevocationReason::NoLongerUsed, QString());
    else if (operation == QLatin1String("back up"))
        result = velmora::exportSecretKey(options, k.fingerprint);
    else
        result = velmora::certifyKey(options, QStringLiteral("D8C1C23D155A23753C668B746D3D14D1ACC18450"), k.fingerprint,
                                     QStringList(), false);
    QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error) + result.detail));
    // Has to come before first(), which must not be called on an empty list.
    QVERIFY(!answers.requests.isEmpty());
    const velmora::PassphraseProvider::Request &first = answers.requests.first();
    // This flag marks a request that only the user may answer, not a password kept from before.
    QVERIFY(first.fresh);
    QVERIFY(!first.symmetric);
    QVERIFY2(first.userIdHint.contains(QStringLiteral("Anne Schröder")), qPrintable(first.userIdHint));
}

// Supplies a main() without a GUI application. The moc output is included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCryptCoreKeyCare)
#include "tst_cryptcore_keycare.moc"
