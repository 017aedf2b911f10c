/*
 * Checks that signature results from GPGME become the right verdict: a kind that ranks the result
 * and a text for the user. The helper signature() builds a result by hand, so no engine or keyring
 * is needed. The _data slots lay out rows of such results with what is expected, and QtTest runs
 * kinds() and parts() once for each row. The kind is compared exactly, while the text is searched
 * for phrases that must or must not be there.
 */
#include "signatureverdict.h"

#include <QtTest>

using velmora::SignatureInfo;
using velmora::SignatureKind;

Q_DECLARE_METATYPE(SignatureKind)
Q_DECLARE_METATYPE(SignatureInfo)
Q_DECLARE_METATYPE(QList<velmora::SignedPart>)

namespace {

SignatureInfo signature(gpg_err_code_t code, unsigned summary, gpgme_validity_t validity)
{
    SignatureInfo info;
    // An error value packs its source with its code, so this status never equals the bare code.
    // Success stays a plain 0.
    info.status = code ? gpgme_err_make(GPG_ERR_SOURCE_GPGME, code) : 0;
    info.summary = summary;
    info.validity = validity;
    info.fingerprint = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
    info.name = QStringLiteral("Sam Signer");
    info.email = QStringLiteral("sam@example.org");
    // Validity levels are ordered, so this holds for full and ultimate but not for marginal, never
    // or unknown. The good rows split into Good and Unverified at the same point.
    info.nameVouched = validity >= GPGME_VALIDITY_FULL;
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
    void parts_data();
    void parts();
    void signerIsNeutralised();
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
    // Full validity says something about the key, not about the text, so it must not soften a
    // failed check.
    QTest::newRow("bad, key valid") << signature(GPG_ERR_BAD_SIGNATURE, GPGME_SIGSUM_RED, GPGME_VALIDITY_FULL)
                                    << SignatureKind::Bad;
    QTest::newRow("no key") << signature(GPG_ERR_NO_PUBKEY, GPGME_SIGSUM_KEY_MISSING, GPGME_VALIDITY_UNKNOWN)
                            << SignatureKind::MissingKey;
    QTest::newRow("key expired") << signature(GPG_ERR_KEY_EXPIRED, GPGME_SIGSUM_KEY_EXPIRED, GPGME_VALIDITY_UNKNOWN)
                                 << SignatureKind::Expired;
    QTest::newRow("signature expired") << signature(GPG_ERR_SIG_EXPIRED, GPGME_SIGSUM_SIG_EXPIRED, GPGME_VALIDITY_FULL)
                                       << SignatureKind::Expired;
    // Both the revoked and the red bit are set. The verdict must name the revocation, so testing
    // red first and answering Bad would fail here.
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
    // Without the public key the engine knows no user id, so the text need not name the signer.
    // The helper fills in a name all the same.
    if (kind == SignatureKind::MissingKey)
        return;
    QVERIFY2(verdict.text.contains(QLatin1String("Sam Signer <sam@example.org>")), qPrintable(verdict.text));
    // The 40 hex digits of the fingerprint are shown as ten groups of four with single spaces
    // between them.
    QVERIFY2(verdict.text.contains(QLatin1String("0123 4567 89AB CDEF 0123 4567 89AB CDEF 0123 4567")),
             qPrintable(verdict.text));
}

// The good signature stands first and the bad one second, so taking the first result for the whole
// list would give Good and fail.
void TestSignatureVerdict::worstWins()
{
    const QList<SignatureInfo> both{signature(GPG_ERR_NO_ERROR, GPGME_SIGSUM_VALID, GPGME_VALIDITY_FULL),
                                    signature(GPG_ERR_BAD_SIGNATURE, GPGME_SIGSUM_RED, GPGME_VALIDITY_FULL)};
    const velmora::SignatureVerdict verdict = velmora::signatureVerdict(both);
    QCOMPARE(verdict.kind, SignatureKind::Bad);
    QCOMPARE(verdict.text.count(QLatin1Char('\n')), 1);
}

void TestSignatureVerdict::parts_data()
{
    QTest::addColumn<QList<velmora::SignedPart>>("parts");
    QTest::addColumn<bool>("wholeText");
    QTest::addColumn<SignatureKind>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");

    const QString only = QStringLiteral("Only the highlighted text is signed; the rest of the window is not.");
    velmora::SignedPart good;
    good.signatures = {signature(GPG_ERR_NO_ERROR, GPGME_SIGSUM_VALID, GPGME_VALIDITY_FULL)};
    // The time is set as local and stored as UTC. The first row expects 14:03 again, so the
    // verdict has to convert back, and the row holds in whatever time zone the test runs.
    good.signatures.first().created = QDateTime(QDate(2026, 12, 21), QTime(14, 3), Qt::LocalTime).toUTC();
    velmora::SignedPart bad;
    bad.signatures = {signature(GPG_ERR_BAD_SIGNATURE, GPGME_SIGSUM_RED, GPGME_VALIDITY_FULL)};
    // A block with a problem and no signatures: its kind and text must come from problemKind and
    // problem.
    velmora::SignedPart altered;
    altered.problem = QStringLiteral("altered");
    altered.problemKind = SignatureKind::Bad;
    const velmora::SignedPart empty;

    QTest::newRow("the whole text") << QList<velmora::SignedPart>{good} << true << SignatureKind::Good
                                    << QStringList{QStringLiteral("Good signature"),
                                                   QStringLiteral("(signed on 2026-12-21 14:03)")}
                                    << QStringList{only, QStringLiteral("Block")};
    QTest::newRow("inside other text") << QList<velmora::SignedPart>{good} << false << SignatureKind::Good
                                       << QStringList{QStringLiteral("Good signature"), only}
                                       << QStringList{QStringLiteral("Block")};
    // Two blocks bring a count and a heading for each, numbered from 1 in list order. One bad
    // block makes the whole verdict Bad, though the good one comes first.
    QTest::newRow("two blocks, the worst counts")
        << QList<velmora::SignedPart>{good, bad} << false << SignatureKind::Bad
        << QStringList{QStringLiteral("2 signed blocks"), QStringLiteral("Block 1: Good"),
                       QStringLiteral("Block 2: BAD"), only}
        << QStringList();
    QTest::newRow("altered around its signature")
        << QList<velmora::SignedPart>{altered} << true << SignatureKind::Bad << QStringList{QStringLiteral("altered")}
        << QStringList{QStringLiteral("Good")};
    QTest::newRow("no signature") << QList<velmora::SignedPart>{empty} << true << SignatureKind::Error
                                  << QStringList{QStringLiteral("holds no signature")} << QStringList();
}

void TestSignatureVerdict::parts()
{
    QFETCH(QList<velmora::SignedPart>, parts);
    QFETCH(bool, wholeText);
    QFETCH(SignatureKind, kind);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    const velmora::SignatureVerdict verdict = velmora::partsVerdict(parts, wholeText);
    QCOMPARE(verdict.kind, kind);
    for (const QString &part : shown)
        QVERIFY2(verdict.text.contains(part), qPrintable(verdict.text));
    for (const QString &part : notShown)
        QVERIFY2(!verdict.text.contains(part), qPrintable(verdict.text));
}

// The name in a key can hold odd characters. U+202E switches the display to right-to-left, so
// "Evil" and what follows it could be shown reversed; the verdict text must not contain it.
void TestSignatureVerdict::signerIsNeutralised()
{
    SignatureInfo info = signature(GPG_ERR_NO_ERROR, 0, GPGME_VALIDITY_UNKNOWN);
    info.name = QStringLiteral("Bob \u202eEvil");
    const velmora::SignatureVerdict verdict = velmora::signatureVerdict(info);
    QVERIFY(!verdict.text.contains(QChar(0x202e)));
    QVERIFY(verdict.text.contains(QLatin1String("0123 4567 89AB")));
    // With unknown validity the verdict hands on the fingerprint ungrouped, exactly as the result
    // held it.
    QCOMPARE(verdict.uncertifiedFingerprint, info.fingerprint);
}

QTEST_GUILESS_MAIN(TestSignatureVerdict)
#include "tst_signatureverdict.moc"
