#include "cryptcore_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace velmora {

namespace {

// Runs op until it no longer fails on a rejected passphrase, three times at most; the provider
// forgets a rejected answer and the next run's first request is told it was wrong.
gpgme_error_t withPassphraseRetries(OperationContext &ctx, const std::function<gpgme_error_t()> &op)
{
    return ctx.runAskingAgain(op);
}

// The secret key of fingerprint, for an operation that changes it; fills result when there is none.
GpgmeKey ownKey(OperationContext &ctx, const QString &fingerprint, OperationResult &result)
{
    GpgmeKey key = findKey(ctx, fingerprint, true);
    if (!key || !key->subkeys || !key->fpr) {
        key.reset();
        result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_SECKEY));
        result.detail = QStringLiteral("no secret key for ") + fingerprint;
    }
    return key;
}

// The key as it is now, from a fresh listing.
GpgmeKey currentKey(OperationContext &ctx, const QString &fingerprint)
{
    return findKey(ctx, fingerprint, false);
}

// One change to an own key: a context whose password requests are named after the key.
class OwnKeyRun
{
public:
    explicit OwnKeyRun(const RunOptions &options)
        : m_named(options), m_options(withProvider(options, &m_named)), m_ctx(m_options)
    {
    }
    OwnKeyRun(const OwnKeyRun &) = delete;
    OwnKeyRun &operator=(const OwnKeyRun &) = delete;

    // Finds the key; false with result's error filled when the engine or the key is missing.
    bool find(const QString &fingerprint, OperationResult &result)
    {
        if ((result.error = m_ctx.error()))
            return false;
        m_key = ownKey(m_ctx, fingerprint, result);
        if (!m_key)
            return false;
        m_named.setKey(m_key.get());
        return true;
    }
    OperationContext &context() { return m_ctx; }
    const GpgmeKey &key() const { return m_key; }

private:
    static RunOptions withProvider(const RunOptions &options, PassphraseProvider *provider)
    {
        RunOptions own = options;
        own.passphrase = provider;
        return own;
    }

    KeyPassphrase m_named;
    RunOptions m_options;
    OperationContext m_ctx;
    GpgmeKey m_key;
};

// Asks the user for the current password and keeps the last answer, to give it to the engine again.
class KeptAnswer : public KeyPassphrase
{
public:
    using KeyPassphrase::KeyPassphrase;
    ~KeptAnswer() override { answer.fill('\0'); }

    bool providePassphrase(const Request &request, QByteArray &passphrase) override
    {
        // Named as the current password, whatever key the engine names.
        Request current = request;
        current.userIdHint.clear();
        const bool answered = KeyPassphrase::providePassphrase(current, passphrase);
        answer.fill('\0');
        answer = answered ? passphrase : QByteArray();
        return answered;
    }

    QByteArray answer;
};

// For a password change the engine asks first for the current passphrase (unless the key has
// none or the agent still holds it), then for the new one, once per part of the key, the
// current one being known by then. It cannot be told "cancel": whatever the answer, an empty
// line reaches it, and a wrong current passphrase for the primary key does not stop it from
// asking the subkey's and changing that one. So the current passphrase is checked beforehand,
// and the new one is asked for before the current one goes to the engine: a refusal then stops
// the change at the current one, where an empty answer changes nothing.
class PasswordChange : public PassphraseProvider
{
public:
    PasswordChange(const QByteArray &current, bool currentFirst, const std::function<bool(QByteArray &)> &ask)
        : m_current(current), m_currentFirst(currentFirst), m_ask(ask)
    {
    }
    ~PasswordChange() override
    {
        m_current.fill('\0');
        m_new.fill('\0');
    }

    bool refused() const { return m_refused; }

    bool providePassphrase(const Request &, QByteArray &passphrase) override
    {
        if (m_currentFirst) {
            m_currentFirst = false;
            QByteArray unused;
            if (!newPassphrase(unused))
                return false;
            unused.fill('\0');
            passphrase = m_current;
            return true;
        }
        return newPassphrase(passphrase);
    }

private:
    bool newPassphrase(QByteArray &passphrase)
    {
        if (!m_haveNew && !m_refused) {
            m_haveNew = m_ask && m_ask(m_new);
            m_refused = !m_haveNew;
        }
        if (!m_haveNew)
            return false;
        passphrase = m_new;
        return true;
    }

    QByteArray m_current;
    bool m_currentFirst;
    std::function<bool(QByteArray &)> m_ask;
    QByteArray m_new;
    bool m_haveNew = false;
    bool m_refused = false;
};

// Checks the key's current passphrase with a signature of one byte, asking the user (three
// tries). current gets the answer that worked; asked tells whether the engine wanted one at all.
bool checkCurrentPassphrase(const RunOptions &options, gpgme_key_t key, QByteArray &current, bool &asked,
                            OperationResult &result)
{
    KeptAnswer kept(options);
    // The prompt's own words are not translated; what it asks for here is ours.
    kept.setKey(key, QLatin1Char(' ') + QCoreApplication::translate("velmora", "(current password)"));
    RunOptions probe = options;
    probe.passphrase = &kept;
    OperationContext ctx(probe);
    if ((result.error = ctx.error()) || !addSigner(ctx, fromEngine(key->fpr), result))
        return false;
    static const QByteArray one("1");
    result.error = withPassphraseRetries(ctx, [&] {
        GpgmeData input;
        GpgmeData output;
        LimitedSink sink;
        gpgme_error_t err = newInputData(input, one);
        if (!err)
            err = newOutputData(output, sink);
        return err ? err : runWithLargePipes(ctx, [&] {
            return gpgme_op_sign_start(ctx.get(), input.get(), output.get(), GPGME_SIG_MODE_DETACH);
        });
    });
    asked = ctx.passphrase().asked;
    if (result.error)
        return false;
    current = kept.answer;
    return true;
}

// One prompt of the engine's key editor (--edit-key) and what to answer it: the answers of first in
// turn, then always then.
struct EditStep
{
    QByteArray prompt;
    QList<QByteArray> first;
    QByteArray then;
};

// Runs the engine's key editor on a key, answering its prompts from a table of steps. A prompt the
// table has no answer for stops the editor.
class KeyEditor
{
public:
    explicit KeyEditor(QList<EditStep> steps) : m_steps(std::move(steps)) { m_sink.limit = 1 << 20; }

    // One run of the editor; each prompt's answers start again. The editor's own output, which
    // nothing reads, goes to one sink for every run.
    gpgme_error_t run(OperationContext &ctx, gpgme_key_t key)
    {
        m_asked.fill(0, m_steps.size());
        m_unexpected.clear();
        m_engineError = 0;
        if (!m_output) {
            if (const gpgme_error_t err = newOutputData(m_output, m_sink))
                return err;
        }
        return runWithLargePipes(
            ctx, [&] { return gpgme_op_interact_start(ctx.get(), key, 0, &KeyEditor::answer, this, m_output.get()); });
    }

    // What the engine said went wrong making a signature ("ERROR keysig CODE"), 0 when nothing.
    gpgme_error_t engineError() const { return m_engineError; }
    bool answeredAll() const { return m_unexpected.isEmpty(); }
    // Names the prompt the last run had no answer for; empty when there was none.
    QString unexpectedDetail() const
    {
        return answeredAll() ? QString()
                             : QStringLiteral("the engine asked what velmora cannot answer: ") +
                                   QString::fromLatin1(m_unexpected);
    }

private:
    static gpgme_error_t answer(void *hook, const char *keyword, const char *args, int fd)
    {
        auto *self = static_cast<KeyEditor *>(hook);
        if (!keyword)
            return 0;
        const QByteArray kw(keyword);
        if (fd < 0) {
            // A status line, nothing to answer.
            const QList<QByteArray> words = QByteArray(args ? args : "").split(' ');
            if (kw == "ERROR" && words.size() >= 2 && words.at(0) == "keysig")
                self->m_engineError = gpgme_error_t(words.at(1).toUInt());
            return 0;
        }
        if (kw != "GET_LINE" && kw != "GET_BOOL")
            return 0;
        const QByteArray prompt(args ? args : "");
        for (qsizetype i = 0; i < self->m_steps.size(); ++i) {
            const EditStep &step = self->m_steps.at(i);
            if (step.prompt != prompt)
                continue;
            const int asked = self->m_asked[i]++;
            QByteArray reply = asked < step.first.size() ? step.first.at(asked) : step.then;
            reply += '\n';
            gpgme_io_writen(fd, reply.constData(), size_t(reply.size()));
            return 0;
        }
        self->m_unexpected = prompt;
        return gpgme_error(GPG_ERR_GENERAL);
    }

    QList<EditStep> m_steps;
    QList<int> m_asked;
    QByteArray m_unexpected;
    gpgme_error_t m_engineError = 0;
    LimitedSink m_sink;
    GpgmeData m_output;
};

// The engine's menu numbers for the reasons (which are not the codes themselves).
int reasonMenuItem(RevocationReason reason)
{
    switch (reason) {
    case RevocationReason::Compromised:
        return 1;
    case RevocationReason::Superseded:
        return 2;
    case RevocationReason::NoLongerUsed:
        return 3;
    case RevocationReason::Unspecified:
        break;
    }
    return 0;
}

// One answer per line; an empty line would end the description early.
QList<QByteArray> descriptionLines(const QString &description)
{
    QList<QByteArray> lines;
    for (QString line : description.split(QRegularExpression(QStringLiteral("[\r\n\u2028\u2029]+")))) {
        line = line.trimmed();
        if (!line.isEmpty())
            lines.append(line.toUtf8());
    }
    return lines;
}

bool isFingerprint(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{40}|[0-9A-Fa-f]{64})$"));
    return hex.match(text).hasMatch();
}

} // namespace

KeyPassphrase::KeyPassphrase(const RunOptions &options) : m_user(options.passphrase), m_engine(options.engine) {}

KeyPassphrase::~KeyPassphrase()
{
    m_answer.fill('\0');
}

void KeyPassphrase::setKey(gpgme_key_t key, const QString &suffix)
{
    flushAgentPassphrases(m_engine, key);
    m_hint = fromEngine(key->subkeys->keyid) + QLatin1Char(' ') + (key->uids ? fromEngine(key->uids->uid) : QString()) +
             suffix;
}

bool KeyPassphrase::providePassphrase(const Request &request, QByteArray &passphrase)
{
    if (!m_user)
        return false;
    // One operation may ask once per secret subkey: the first answer is given to the rest.
    if (!m_answer.isEmpty() && !request.previousWasBad) {
        passphrase = m_answer;
        return true;
    }
    Request named = request;
    if (named.userIdHint.isEmpty())
        named.userIdHint = m_hint;
    // The engine names no key for some requests: one for the key's password all the same.
    named.symmetric = false;
    named.fresh = true;
    m_answer.fill('\0');
    m_answer.clear();
    if (!m_user->providePassphrase(named, passphrase))
        return false;
    m_answer = passphrase;
    return true;
}

void KeyPassphrase::passphraseRejected()
{
    // The user's kept password, if any, has nothing to do with this answer.
    m_answer.fill('\0');
    m_answer.clear();
}

qsizetype revocationDescriptionSize(const QString &description)
{
    // The engine joins the lines with a line feed.
    const QList<QByteArray> lines = descriptionLines(description);
    qsizetype size = lines.isEmpty() ? 0 : lines.size() - 1;
    for (const QByteArray &line : lines)
        size += line.size();
    return size;
}

OperationResult setExpiry(const RunOptions &options, const QString &fingerprint, const QDateTime &expires)
{
    OperationResult result;
    if (expires.isValid() && QDateTime::currentDateTimeUtc().secsTo(expires) <= 0) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_INV_TIME);
        return result;
    }
    OwnKeyRun run(options);
    if (!run.find(fingerprint, result))
        return result;
    OperationContext &ctx = run.context();
    const GpgmeKey &key = run.key();
    QByteArray subkeys;
    for (gpgme_subkey_t sub = key->subkeys->next; sub; sub = sub->next) {
        if (!sub->revoked && sub->fpr)
            subkeys += QByteArray(sub->fpr) + '\n';
    }
    subkeys.chop(1);
    // Seconds from now, counted again for each run, so that all parts end at the same moment.
    const auto secondsLeft = [&expires] {
        return expires.isValid()
                   ? static_cast<unsigned long>(qMax<qint64>(1, QDateTime::currentDateTimeUtc().secsTo(expires)))
                   : 0UL;
    };
    result.error = withPassphraseRetries(ctx, [&] {
        return runWithLargePipes(
            ctx, [&] { return gpgme_op_setexpire_start(ctx.get(), key.get(), secondsLeft(), nullptr, 0); });
    });
    if (!result.error && !subkeys.isEmpty())
        result.error = withPassphraseRetries(ctx, [&] {
            return runWithLargePipes(ctx, [&] {
                return gpgme_op_setexpire_start(ctx.get(), key.get(), secondsLeft(), subkeys.constData(), 0);
            });
        });
    return result;
}

OperationResult changePassword(const RunOptions &options, const QString &fingerprint, const QByteArray &newPassphrase)
{
    return changePassword(options, fingerprint, [newPassphrase](QByteArray &passphrase) {
        passphrase = newPassphrase;
        return true;
    });
}

OperationResult changePassword(const RunOptions &options, const QString &fingerprint,
                               const std::function<bool(QByteArray &)> &newPassphrase)
{
    OperationResult result;
    GpgmeKey key;
    {
        RunOptions listing = options;
        listing.passphrase = nullptr;
        OperationContext lookup(listing);
        if ((result.error = lookup.error()))
            return result;
        key = ownKey(lookup, fingerprint, result);
    }
    if (!key)
        return result;
    QByteArray current;
    bool asked = false;
    if (!checkCurrentPassphrase(options, key.get(), current, asked, result))
        return result;
    PasswordChange change(current, asked, newPassphrase);
    current.fill('\0');
    RunOptions own = options;
    own.passphrase = &change;
    OperationContext ctx(own);
    if ((result.error = ctx.error()))
        return result;
    const gpgme_error_t err =
        ctx.finish(runWithLargePipes(ctx, [&] { return gpgme_op_passwd_start(ctx.get(), key.get(), 0); }));
    result.error = change.refused() ? gpgme_error(GPG_ERR_CANCELED) : err;
    return result;
}

OperationResult addUserId(const RunOptions &options, const QString &fingerprint, const QString &name,
                          const QString &email)
{
    OperationResult result;
    const QString n = name.trimmed();
    const QString e = email.trimmed();
    QString userId = n;
    if (!e.isEmpty())
        userId = n.isEmpty() ? QLatin1Char('<') + e + QLatin1Char('>') : n + QLatin1String(" <") + e + QLatin1Char('>');
    if (userId.isEmpty() || !fitForUserId(userId)) {
        result.error = gpgme_error(GPG_ERR_INV_USER_ID);
        return result;
    }
    OwnKeyRun run(options);
    if (!run.find(fingerprint, result))
        return result;
    OperationContext &ctx = run.context();
    const GpgmeKey &key = run.key();
    const QByteArray uid = userId.toUtf8();
    const QByteArray primary = key->uids && key->uids->uid ? QByteArray(key->uids->uid) : QByteArray();
    result.error = withPassphraseRetries(ctx, [&] {
        return runWithLargePipes(ctx, [&] { return gpgme_op_adduid_start(ctx.get(), key.get(), uid.constData(), 0); });
    });
    // The engine takes the newest user id as the primary one when none is marked: the key keeps
    // the name it is known by.
    if (!result.error && !primary.isEmpty() && primary != uid)
        result.error = withPassphraseRetries(ctx, [&] {
            return runWithLargePipes(ctx, [&] {
                return gpgme_op_set_uid_flag_start(ctx.get(), key.get(), primary.constData(), "primary", nullptr);
            });
        });
    return result;
}

OperationResult revokeUserId(const RunOptions &options, const QString &fingerprint, const QString &userId)
{
    OperationResult result;
    OwnKeyRun run(options);
    if (!run.find(fingerprint, result))
        return result;
    OperationContext &ctx = run.context();
    const GpgmeKey &key = run.key();
    const QByteArray uid = userId.toUtf8();
    result.error = withPassphraseRetries(ctx, [&] {
        return runWithLargePipes(ctx, [&] { return gpgme_op_revuid_start(ctx.get(), key.get(), uid.constData(), 0); });
    });
    return result;
}

OperationResult revokeKey(const RunOptions &options, const QString &fingerprint, RevocationReason reason,
                          const QString &description)
{
    OperationResult result;
    OwnKeyRun run(options);
    if (!run.find(fingerprint, result))
        return result;
    OperationContext &ctx = run.context();
    const GpgmeKey &key = run.key();
    const qsizetype size = revocationDescriptionSize(description);
    if (size > revocationDescriptionLimit) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_TOO_LARGE);
        result.detail = QStringLiteral("the description has %1 bytes; GnuPG takes at most %2")
                            .arg(QString::number(size), QString::number(revocationDescriptionLimit));
        return result;
    }
    KeyEditor editor({
        {"keyedit.prompt", {"revkey"}, "save"},
        {"keyedit.revoke.subkey.okay", {}, "y"},
        {"ask_revocation_reason.code", {}, QByteArray::number(reasonMenuItem(reason))},
        // An empty line ends the description.
        {"ask_revocation_reason.text", descriptionLines(description), QByteArray()},
        {"ask_revocation_reason.okay", {}, "y"},
        {"keyedit.save.okay", {}, "y"},
    });
    result.error = withPassphraseRetries(ctx, [&] {
        ctx.passphrase().asked = false;
        gpgme_error_t err = editor.run(ctx, key.get());
        if (err)
            return err;
        // The editor goes back to its prompt after a wrong passphrase, and saves nothing.
        const GpgmeKey after = currentKey(ctx, fingerprint);
        if (after && after->revoked)
            return gpgme_error_t(0);
        // The engine's own word, a wrong password among others; none: nothing says why.
        return editor.engineError() ? editor.engineError() : gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_GENERAL);
    });
    if (result.error && !editor.engineError() && editor.answeredAll())
        result.detail = QStringLiteral("the engine did not revoke the key and gave no reason");
    if (!editor.answeredAll())
        result.detail = editor.unexpectedDetail();
    return result;
}

OperationResult trustAsOwnKey(const RunOptions &options, const QString &fingerprint)
{
    OperationResult result;
    RunOptions quiet = options;
    quiet.passphrase = nullptr;
    OperationContext ctx(quiet);
    if ((result.error = ctx.error()))
        return result;
    // Only a key whose secret part is here is the user's own.
    const GpgmeKey key = ownKey(ctx, fingerprint, result);
    if (!key)
        return result;
    KeyEditor editor({
        {"keyedit.prompt", {"trust"}, "quit"},
        {"edit_ownertrust.value", {}, "5"}, // "I trust ultimately"
        {"edit_ownertrust.set_ultimate.okay", {}, "y"},
    });
    result.error = ctx.finish(editor.run(ctx, key.get()));
    result.detail = editor.unexpectedDetail();
    if (result.error)
        return result;
    const GpgmeKey after = currentKey(ctx, fingerprint);
    if (!after || after->owner_trust != GPGME_VALIDITY_ULTIMATE)
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_GENERAL);
    return result;
}

RevocationCertificateResult keptRevocationCertificate(const RunOptions &options, const QString &fingerprint)
{
    RevocationCertificateResult result;
    // The name becomes part of a path: nothing but a fingerprint may go there.
    if (!isFingerprint(fingerprint)) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_INV_VALUE);
        return result;
    }
    QFile file(options.engine.homeDir + QStringLiteral("/openpgp-revocs.d/") + fingerprint.toUpper() +
               QStringLiteral(".rev"));
    if (!file.exists()) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NOT_FOUND);
        return result;
    }
    // A certificate is a few hundred bytes; anything much larger is not one.
    constexpr qint64 maxSize = 64 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxSize) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_INV_DATA);
        result.detail = file.errorString();
        return result;
    }
    result.data = file.read(maxSize);
    return result;
}

RevocationCertificateResult revocationCertificate(const RunOptions &options, const QString &fingerprint)
{
    RevocationCertificateResult result = keptRevocationCertificate(options, fingerprint);
    if (result.error)
        return result;
    const QByteArray kept = result.data;
    result.data.clear();
    static const QByteArray begin = QByteArrayLiteral("-----BEGIN PGP PUBLIC KEY BLOCK-----");
    static const QByteArray end = QByteArrayLiteral("-----END PGP PUBLIC KEY BLOCK-----");
    // The engine puts a ':' before the armor line so that the file cannot be imported by mistake.
    qsizetype from = kept.indexOf(QByteArray(':' + begin));
    from = from >= 0 ? from + 1 : kept.indexOf(begin);
    const qsizetype to = from >= 0 ? kept.indexOf(end, from) : -1;
    if (from < 0 || to < 0) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_INV_DATA);
        result.detail = QStringLiteral("the kept revocation certificate has no armored block");
        return result;
    }
    result.data = kept.mid(from, to + end.size() - from) + '\n';
    return result;
}

} // namespace velmora
