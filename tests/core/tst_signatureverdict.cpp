#include "signatureverdict.h"

#include <QtTest>

using velmora::SignatureInfo;
using velmora::SignatureKind;

Q_DECLARE_METATYPE(SignatureKind)
Q_DECLARE_METATYPE(SignatureInfo)

namespace {

SignatureInfo signature(gpg_err_code_t code, unsigned summary, gpgme_validity_t validity)
{
    SignatureInfo info;
    info.status = code ? gpgme_err_make(GPG_ERR_SOURCE_GPGME, code) : 0;
    info.summary = summary;
    info.validity = validity;
    info.fingerprint = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
    info.name = QStringLiteral("Sam Signer");
    info.email = QStringLiteral("sam@example.org");
    return info;
}

} // namespace

// What the engine reports, as GnuPG 2.2 does for each case, and the verdict the user must get.
class TestSignatureVerdict : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void worstWins();
};

void TestSignatureVerdict::kinds_data()
{
    QTest::addColumn<SignatureInfo>("info");
    QTest::addColumn<SignatureKind>("kind");

    QTest::newRow("good, full validity") << signature(GPG_ERR_NO_ERROR, GPGME_SIGSUM_VALID | GPGME_SIGSUM_GREEN,
                                                      GPGME_VALIDITY_FULL)
                                         << SignatureKind::Good;
    QTest::newRow("good, ultimate") << signature(GPG_ERR_NO_ERROR, GPGME_SIGSUM_VALID, GPGME_VALIDITY_ULTIMATE)
                                    << SignatureKind::Good;
    QTest::newRow("good, validity unknown")
        << signature(GPG_ERR_NO_ERROR, 0, GPGME_VALIDITY_UNKNOWN) << SignatureKind::Unverified;
    QTest::newRow("good, marginal") << signature(GPG_ERR_NO_ERROR, 0, GPGME_VALIDITY_MARGINAL)
                                    << SignatureKind::Unverified;
    QTest::newRow("good, never trusted") << signature(GPG_ERR_NO_ERROR, 0, GPGME_VALIDITY_NEVER)
                                         << SignatureKind::Unverified;
    QTest::newRow("bad") << signature(GPG_ERR_BAD_SIGNATURE, GPGME_SIGSUM_RED, GPGME_VALIDITY_UNKNOWN)
                         << SignatureKind::Bad;
    QTest::newRow("bad, key valid") << signature(GPG_ERR_BAD_SIGNATURE, GPGME_SIGSUM_RED, GPGME_VALIDITY_FULL)
                                    << SignatureKind::Bad;
    QTest::newRow("no key") << signature(GPG_ERR_NO_PUBKEY, GPGME_SIGSUM_KEY_MISSING, GPGME_VALIDITY_UNKNOWN)
                            << SignatureKind::MissingKey;
    QTest::newRow("key expired") << signature(GPG_ERR_KEY_EXPIRED, GPGME_SIGSUM_KEY_EXPIRED, GPGME_VALIDITY_UNKNOWN)
                                 << SignatureKind::Expired;
    QTest::newRow("signature expired") << signature(GPG_ERR_SIG_EXPIRED, GPGME_SIGSUM_SIG_EXPIRED, GPGME_VALIDITY_FULL)
                                       << SignatureKind::Expired;
    QTest::newRow("revoked, summary red")
        << signature(GPG_ERR_CERT_REVOKED, GPGME_SIGSUM_KEY_REVOKED | GPGME_SIGSUM_RED, GPGME_VALIDITY_UNKNOWN)
        << SignatureKind::Revoked;
    QTest::newRow("engine error") << signature(GPG_ERR_GENERAL, GPGME_SIGSUM_SYS_ERROR, GPGME_VALIDITY_UNKNOWN)
                                  << SignatureKind::Error;
}

void TestSignatureVerdict::kinds()
{
    QFETCH(SignatureInfo, info);
    QFETCH(SignatureKind, kind);
    const velmora::SignatureVerdict verdict = velmora::signatureVerdict(info);
    QCOMPARE(verdict.kind, kind);
    if (kind == SignatureKind::MissingKey)
        return;
    QVERIFY2(verdict.text.contains(QLatin1String("Sam Signer <sam@example.org>")), qPrintable(verdict.text));
    QVERIFY2(verdict.text.contains(QLatin1String("0123 4567 89AB CDEF 0123 4567 89AB CDEF 0123 4567")),
             qPrintable(verdict.text));
}

void TestSignatureVerdict::worstWins()
{
    const QList<SignatureInfo> both{signature(GPG_ERR_NO_ERROR, GPGME_SIGSUM_VALID, GPGME_VALIDITY_FULL),
                                    signature(GPG_ERR_BAD_SIGNATURE, GPGME_SIGSUM_RED, GPGME_VALIDITY_FULL)};
    const velmora::SignatureVerdict verdict = velmora::signatureVerdict(both);
    QCOMPARE(verdict.kind, SignatureKind::Bad);
    QCOMPARE(verdict.text.count(QLatin1Char('\n')), 1);
}

QTEST_GUILESS_MAIN(TestSignatureVerdict)
#include "tst_signatureverdict.moc"
