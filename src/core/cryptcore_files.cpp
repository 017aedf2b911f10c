#include "armor.h"
#include "cryptcore_p.h"
#include "cryptfiles.h"
#include "sysfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace velmora {

namespace {

// Where the engine writes: the staged file, with the first write error kept.
struct FileSink
{
    StagedFile file;
    qint64 written = 0;
    int error = 0;

    static ssize_t write(void *handle, const void *buffer, size_t size)
    {
        auto *sink = static_cast<FileSink *>(handle);
        if (!sink->error && !sink->file.write(static_cast<const char *>(buffer), size))
            sink->error = sink->file.error();
        if (sink->error) {
            errno = sink->error;
            return -1;
        }
        sink->written += qint64(size);
        return ssize_t(size);
    }
};

// What the engine reads: a file, counted for the progress shown; it ends early once the output
// cannot be written, so the engine stops soon instead of working through the rest for nothing.
struct FileSource
{
    int fd = -1;
    qint64 size = 0;
    qint64 done = 0;
    int error = 0;
    int percent = -1;
    const RunOptions *options = nullptr;
    const FileSink *sink = nullptr;
    // Progress goes to the source that counts; a second input (a signature) stays silent.
    bool reportsProgress = true;
    static constexpr size_t readAhead = 1 << 20;
    std::vector<char> ahead;
    size_t start = 0;
    size_t end = 0;
    // Armored input is mended on its way (see ArmorMender): the engine reads the mended text,
    // and served counts what it was given of that.
    std::unique_ptr<ArmorMender> mender;
    QByteArray mended;
    qsizetype mendedAt = 0;
    qint64 served = 0;
    bool atEnd = false;

    ~FileSource()
    {
        if (fd >= 0)
            sysfile::close(fd);
    }

    // Opens a regular file without waiting on a FIFO; false with error set.
    bool open(const QString &path)
    {
        fd = sysfile::openRegular(path, &size);
        if (fd < 0)
            error = errno;
        return fd >= 0;
    }

    // What the engine takes for armor, it mends: input whose first byte starts no packet.
    void mendArmor()
    {
        char first = 0;
        if (sysfile::readAt(fd, &first, 1, 0) == 1 && !(quint8(first) & 0x80))
            mender = std::make_unique<ArmorMender>();
    }

    static ssize_t read(void *handle, void *buffer, size_t size)
    {
        auto *source = static_cast<FileSource *>(handle);
        if (source->error || (source->sink && source->sink->error))
            return 0;
        if (source->mender)
            return source->readMended(buffer, size);
        // GPGME asks for 4 KiB at a time; the file is read a megabyte at a time.
        if (source->ahead.empty())
            source->ahead.resize(readAhead);
        if (source->start == source->end) {
            const qint64 n = sysfile::read(source->fd, source->ahead.data(), qint64(source->ahead.size()));
            if (n < 0) {
                source->error = errno;
                return 0;
            }
            source->start = 0;
            source->end = size_t(n);
        }
        const size_t n = qMin(size, source->end - source->start);
        std::memcpy(buffer, source->ahead.data() + source->start, n);
        source->start += n;
        source->done += qint64(n);
        source->report();
        return ssize_t(n);
    }

    ssize_t readMended(void *buffer, size_t size)
    {
        if (ahead.empty())
            ahead.resize(readAhead);
        while (mendedAt == mended.size() && !atEnd) {
            mended.clear();
            mendedAt = 0;
            const qint64 n = sysfile::read(fd, ahead.data(), qint64(ahead.size()));
            if (n < 0) {
                error = errno;
                return 0;
            }
            if (n == 0) {
                mender->finish(mended);
                atEnd = true;
            } else {
                mender->feed(QByteArrayView(ahead.data(), qsizetype(n)), mended);
                done += n;
                report();
            }
        }
        const size_t n = qMin(size, size_t(mended.size() - mendedAt));
        std::memcpy(buffer, mended.constData() + mendedAt, n);
        mendedAt += qsizetype(n);
        served += qint64(n);
        return ssize_t(n);
    }

    static off_t seek(void *handle, off_t offset, int whence)
    {
        auto *source = static_cast<FileSource *>(handle);
        if (source->mender) {
            // Only where it stands, or back to the start: the mended text is not the file.
            if (whence == SEEK_CUR && offset == 0)
                return off_t(source->served);
            if (whence != SEEK_SET || offset != 0 || sysfile::seek(source->fd, 0, SEEK_SET) != 0) {
                errno = ESPIPE;
                return -1;
            }
            source->mender = std::make_unique<ArmorMender>();
            source->mended.clear();
            source->mendedAt = 0;
            source->served = source->done = 0;
            source->atEnd = false;
            return 0;
        }
        // Relative to what GPGME has been given, not to what was read ahead.
        if (whence == SEEK_CUR) {
            offset += off_t(source->done);
            whence = SEEK_SET;
        }
        const off_t at = off_t(sysfile::seek(source->fd, offset, whence));
        if (at >= 0) {
            source->done = qint64(at);
            source->start = source->end = 0;
        }
        return at;
    }

    void report()
    {
        if (!reportsProgress || !options->progress || size <= 0)
            return;
        // One signal per percent, not one per piece the engine takes.
        const int now = int(qBound(qint64(0), done * 100 / size, qint64(100)));
        if (now != percent) {
            percent = now;
            options->progress(done, size);
        }
    }
};

// The progress shown is what the source has read; the engine's own lines, without a total,
// would make the bar jump back to busy.
RunOptions withoutEngineProgress(const RunOptions &options)
{
    RunOptions quiet = options;
    quiet.progress = nullptr;
    return quiet;
}

gpgme_data_cbs sourceCallbacks = {&FileSource::read, nullptr, &FileSource::seek, nullptr};
gpgme_data_cbs sinkCallbacks = {nullptr, &FileSink::write, nullptr, nullptr};

// Sets up the engine's input from path; false with result's problem filled.
bool openSource(FileSource &source, GpgmeData &data, const RunOptions &options, const QString &path,
                OperationResult &result, FileProblem &problem)
{
    source.options = &options;
    if (!source.open(path)) {
        problem = {path, source.error, false};
        result.error = gpgme_error_from_errno(source.error);
        return false;
    }
    // No size hint for the engine: the progress shown is what the source has read.
    if ((result.error = gpgme_data_new_from_cbs(out(data), &sourceCallbacks, &source)))
        return false;
    useInputBuffers(data);
    return true;
}

bool openSink(FileSink &sink, GpgmeData &data, const QString &folder, OperationResult &result, FileProblem &problem)
{
    if (!sink.file.open(folder)) {
        problem = {folder, sink.file.error(), true};
        result.error = gpgme_error_from_errno(sink.file.error());
        return false;
    }
    if ((result.error = gpgme_data_new_from_cbs(out(data), &sinkCallbacks, &sink)))
        return false;
    useLargeBuffers(data);
    return true;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// A failed read or write outweighs what the engine said about the input it then lacked.
void checkFiles(OperationResult &result, FileProblem &problem, const FileSource &source, const QString &input,
                const FileSink &sink, const QString &output)
{
    if (result.cancelled())
        return;
    if (source.error) {
        problem = {input, source.error, false};
        result.error = gpgme_error_from_errno(source.error);
    } else if (sink.error) {
        problem = {output, sink.error, true};
        result.error = gpgme_error_from_errno(sink.error);
    }
}

bool commitSink(FileSink &sink, const QString &output, OperationResult &result, FileProblem &problem)
{
    if (sink.file.commit(output, true))
        return true;
    problem = {output, sink.file.error(), true};
    result.error = gpgme_error_from_errno(sink.file.error());
    return false;
}

// Whether the file is of a kind compression does not shrink (a video, an archive, an encrypted
// file): the engine would spend most of its time on it for nothing. Judged from a few samples.
bool looksIncompressible(const FileSource &source)
{
    constexpr qint64 sample = 128 * 1024;
    if (source.size < 4 * sample)
        return false;
    qint64 plain = 0;
    qint64 packed = 0;
    QByteArray piece(sample, Qt::Uninitialized);
    for (const qint64 at : {qint64(0), source.size / 2, source.size - sample}) {
        const qint64 n = sysfile::readAt(source.fd, piece.data(), sample, at);
        if (n <= 0)
            return false;
        plain += n;
        packed += qCompress(reinterpret_cast<const uchar *>(piece.constData()), int(n), 1).size();
    }
    return packed * 100 >= plain * 97;
}

// Runs what start() begins, again after a wrong password: each run reads input from its start
// into an empty file.
gpgme_error_t runFromStart(OperationContext &ctx, const GpgmeData &input, FileSink &sink,
                           const std::function<gpgme_error_t()> &start)
{
    bool again = false;
    return ctx.runAskingAgain([&]() -> gpgme_error_t {
        if (again && (gpgme_data_seek(input.get(), 0, SEEK_SET) != 0 || !sink.file.rewind()))
            return gpgme_error_from_errno(errno);
        again = true;
        sink.written = 0;
        return runWithLargePipes(ctx, start);
    });
}

} // namespace

EncryptFileResult encryptFile(const RunOptions &options, const QStringList &keyIds, const QString &input,
                              const QString &output, bool armor)
{
    EncryptFileResult result;
    if (keyIds.isEmpty()) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_PUBKEY);
        result.detail = QStringLiteral("No Key Selected");
        return result;
    }
    const RunOptions quiet = withoutEngineProgress(options);
    OperationContext ctx(quiet);
    if ((result.error = ctx.error()))
        return result;
    gpgme_set_armor(ctx.get(), armor ? 1 : 0);

    std::vector<GpgmeKey> keys;
    std::vector<gpgme_key_t> recipients;
    std::unique_ptr<RecipientIds> byIds;
    if (RecipientIds::usable(keyIds))
        byIds = std::make_unique<RecipientIds>(quiet, keyIds);
    else if (!recipientKeys(ctx, keyIds, result, keys, recipients))
        return result;

    FileSource source;
    FileSink sink;
    source.sink = &sink;
    GpgmeData plain;
    GpgmeData cipher;
    if (!openSource(source, plain, options, input, result, result.problem) ||
        !openSink(sink, cipher, folderOf(output), result, result.problem))
        return result;
    // The name travels in the message, so that decrypting gives the file its name back.
    gpgme_data_set_file_name(plain.get(), QFileInfo(input).fileName().toUtf8().constData());
    gpgme_encrypt_flags_t flags = gpgme_encrypt_flags_t(GPGME_ENCRYPT_ALWAYS_TRUST | GPGME_ENCRYPT_NO_ENCRYPT_TO);
    if (looksIncompressible(source))
        flags = gpgme_encrypt_flags_t(flags | GPGME_ENCRYPT_NO_COMPRESS);
    StatusSeen ended(ctx, "END_ENCRYPTION");
    result.error = ctx.finish(runWithLargePipes(ctx, [&] {
        if (byIds) {
            const gpgme_error_t err =
                gpgme_op_encrypt_ext_start(ctx.get(), nullptr, byIds->lines(), flags, plain.get(), cipher.get());
            byIds->engineStarted();
            return err;
        }
        return gpgme_op_encrypt_start(ctx.get(), recipients.data(), flags, plain.get(), cipher.get());
    }));
    // The session keys come first: a few kilobytes for each recipient.
    const auto messageStart = [&] { return sink.file.head(qint64(keyIds.size() + 1) * 8192 + 4096); };
    if (byIds && !byIds->settle(ctx, result, messageStart))
        return result;
    checkEncryptionRun(ctx, result, ended.seen, sink.written > 0,
                       byIds ? byIds->fingerprints() : QHash<QString, QString>());
    checkFiles(result, result.problem, source, input, sink, output);
    if (!result.error && sink.written == 0) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA);
        result.detail = QStringLiteral("The engine produced no encrypted message.");
    }
    if (!result.error) {
        if (byIds)
            byIds->check(result, messageStart());
        else
            checkRecipients(result, messageStart(), keys);
    }
    if (!result.error)
        commitSink(sink, output, result, result.problem);
    return result;
}

DecryptFileResult decryptFile(const RunOptions &options, const QString &input, const QString &outputFolder)
{
    DecryptFileResult result;
    const RunOptions quiet = withoutEngineProgress(options);
    OperationContext ctx(quiet);
    if ((result.error = ctx.error()))
        return result;
    FileSource source;
    auto sink = std::make_shared<FileSink>();
    source.sink = sink.get();
    GpgmeData cipher;
    GpgmeData plain;
    if (!openSource(source, cipher, options, input, result, result.problem) ||
        !openSink(*sink, plain, outputFolder, result, result.problem))
        return result;
    source.mendArmor();
    IntegrityWatch integrity;
    ctx.setStatusHandler([&integrity](const char *keyword, const char *args) {
        return IntegrityWatch::onStatus(&integrity, keyword, args);
    });
    result.error = runFromStart(ctx, cipher, *sink, [&] {
        integrity = IntegrityWatch();
        return gpgme_op_decrypt_ext_start(ctx.get(), GPGME_DECRYPT_VERIFY, cipher.get(), plain.get());
    });
    result.symmetric = ctx.passphrase().symmetricAsked;
    if (const gpgme_decrypt_result_t r = gpgme_op_decrypt_result(ctx.get())) {
        if (r->unsupported_algorithm)
            result.unsupportedAlgorithm = fromEngine(r->unsupported_algorithm);
        for (gpgme_recipient_t rcp = r->recipients; rcp; rcp = rcp->next)
            result.recipientKeyIds.append(fromEngine(rcp->keyid));
        if (r->file_name)
            result.storedName = storedFileName(QByteArray(r->file_name));
        if (r->legacy_cipher_nomdc)
            integrity.bad = true;
    }
    if (!result.error && integrity.failed()) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_BAD_DATA);
        result.integrityFailure = true;
        result.detail = QStringLiteral("The message's integrity protection is missing or broken; "
                                       "it may have been altered.");
    }
    if (gpgme_err_code(result.error) == GPG_ERR_NO_SECKEY)
        result.recipientsNamed = namedKeys(ctx, result.recipientKeyIds);
    checkFiles(result, result.problem, source, input, *sink, outputFolder);
    if (result.error)
        return result;
    collectSignatures(ctx, result.signatures);
    result.size = sink->written;
    // The sink's file outlives the sink: the caller names it.
    result.staged = std::shared_ptr<StagedFile>(sink, &sink->file);
    return result;
}

SignFileResult signFile(const RunOptions &options, const QString &signerFingerprint, const QString &input,
                        const QString &output, bool armor)
{
    SignFileResult result;
    const RunOptions quiet = withoutEngineProgress(options);
    OperationContext ctx(quiet);
    if ((result.error = ctx.error()))
        return result;
    gpgme_set_armor(ctx.get(), armor ? 1 : 0);
    if (!addSigner(ctx, signerFingerprint, result))
        return result;
    FileSource source;
    FileSink sink;
    source.sink = &sink;
    GpgmeData plain;
    GpgmeData signature;
    if (!openSource(source, plain, options, input, result, result.problem) ||
        !openSink(sink, signature, folderOf(output), result, result.problem))
        return result;
    result.error = runFromStart(ctx, plain, sink, [&] {
        return gpgme_op_sign_start(ctx.get(), plain.get(), signature.get(), GPGME_SIG_MODE_DETACH);
    });
    if (const gpgme_sign_result_t r = gpgme_op_sign_result(ctx.get())) {
        if (!result.error && (r->invalid_signers || !r->signatures))
            result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_UNUSABLE_SECKEY);
    }
    checkFiles(result, result.problem, source, input, sink, output);
    if (!result.error && sink.written == 0) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA);
        result.detail = QStringLiteral("The engine produced no signature.");
    }
    if (!result.error)
        commitSink(sink, output, result, result.problem);
    return result;
}

VerifyFileResult verifyFile(const RunOptions &options, const QString &signature, const QString &data)
{
    VerifyFileResult result;
    const RunOptions quiet = withoutEngineProgress(options);
    OperationContext ctx(quiet);
    if ((result.error = ctx.error()))
        return result;
    StatusSeen spoke(ctx, nullptr);
    FileSource signatureSource;
    signatureSource.reportsProgress = false;
    FileSource dataSource;
    GpgmeData sig;
    GpgmeData signedData;
    if (!openSource(signatureSource, sig, options, signature, result, result.problem) ||
        !openSource(dataSource, signedData, options, data, result, result.problem))
        return result;
    // The signed data is checked byte for byte as it is.
    signatureSource.mendArmor();
    result.error = unlessSilent(spoke, ctx.finish(runWithLargePipes(ctx, [&] {
        return gpgme_op_verify_start(ctx.get(), sig.get(), signedData.get(), nullptr);
    })));
    if (!result.cancelled()) {
        if (signatureSource.error) {
            result.problem = {signature, signatureSource.error, false};
            result.error = gpgme_error_from_errno(signatureSource.error);
        } else if (dataSource.error) {
            result.problem = {data, dataSource.error, false};
            result.error = gpgme_error_from_errno(dataSource.error);
        }
    }
    if (result.error)
        return result;
    collectSignatures(ctx, result.signatures);
    if (result.signatures.isEmpty())
        result.error = unlessSilent(spoke, gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA));
    return result;
}

QString safeFileName(const QString &stored)
{
    QString name = stored.mid(qMax(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\'))) + 1);
    QString clean;
    for (const QChar c : std::as_const(name)) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            clean += c;
    }
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..") ||
        clean == QLatin1String("_CONSOLE"))
        return QString();
    // No file system takes a longer name: the message's own name serves instead.
    constexpr qsizetype nameMax = 255;
    if (QFile::encodeName(clean).size() > nameMax)
        return QString();
    return clean;
}

QString storedFileName(const QByteArray &engineName)
{
    // The engine's status line escapes the name, and GPGME passes it on as it is.
    QByteArray bytes = QByteArray::fromPercentEncoding(engineName);
    // A character the engine cut in two is left out, not shown as a replacement character.
    qsizetype lead = bytes.size() - 1;
    while (lead > 0 && bytes.size() - lead < 4 && (uchar(bytes.at(lead)) & 0xc0) == 0x80)
        --lead;
    if (lead >= 0) {
        const uchar first = uchar(bytes.at(lead));
        const qsizetype length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
        if (bytes.size() - lead < length)
            bytes.truncate(lead);
    }
    return safeFileName(QString::fromUtf8(bytes));
}

QString decryptedFileName(const QString &input)
{
    const QString name = QFileInfo(input).fileName();
    for (const char *suffix : {".gpg", ".pgp", ".asc"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) && name.size() > 4)
            return name.left(name.size() - 4);
    }
    return name + QStringLiteral(".out");
}

namespace {

// The first packet's tag when head starts like an OpenPGP packet whose body looks right; else -1.
int firstPacketTag(const QByteArray &head)
{
    if (head.size() < 3)
        return -1;
    const auto byte = [&head](qsizetype i) {
        return i < head.size() ? int(static_cast<unsigned char>(head.at(i))) : -1;
    };
    const int first = byte(0);
    if (!(first & 0x80))
        return -1;
    int tag;
    qsizetype body;
    if (first & 0x40) {
        tag = first & 0x3f;
        const int len = byte(1);
        body = len < 192 ? 2 : len < 224 ? 3 : len == 255 ? 6 : 2;
    } else {
        tag = (first >> 2) & 0x0f;
        const int type = first & 3;
        body = type == 0 ? 2 : type == 1 ? 3 : type == 2 ? 5 : 1;
    }
    const int version = byte(body);
    switch (tag) {
    case 1: // a key's encrypted session key
        return version == 3 ? tag : -1;
    case 2: // signature
    case 5: // secret key
    case 6: // public key
        return version >= 3 && version <= 5 ? tag : -1;
    case 3: // a password's session key
        return version == 4 || version == 5 ? tag : -1;
    case 4: // one-pass signature
        return version == 3 ? tag : -1;
    case 8: // compressed
        return version >= 0 && version <= 3 ? tag : -1;
    case 11: // literal data
        return std::strchr("btu1lm", version) && version > 0 ? tag : -1;
    default:
        return -1;
    }
}

} // namespace

FileKind classifyFile(const QByteArray &head)
{
    const int tag = firstPacketTag(head);
    if (tag == 5 || tag == 6)
        return FileKind::Key;
    if (tag == 2)
        return FileKind::Signature;
    if (tag > 0)
        return FileKind::Message;
    // The first armor line, wherever it starts.
    qsizetype at = 0;
    while ((at = head.indexOf("-----BEGIN PGP ", at)) >= 0) {
        if (at == 0 || head.at(at - 1) == '\n') {
            const QByteArray rest = head.mid(at + 15, 40);
            if (rest.startsWith("PUBLIC KEY BLOCK-----") || rest.startsWith("PRIVATE KEY BLOCK-----"))
                return FileKind::Key;
            if (rest.startsWith("MESSAGE-----"))
                return FileKind::Message;
            if (rest.startsWith("SIGNATURE-----"))
                return FileKind::Signature;
            if (rest.startsWith("SIGNED MESSAGE-----"))
                return FileKind::ClearSigned;
        }
        at += 15;
    }
    return head.contains('\0') ? FileKind::Binary : FileKind::Text;
}

} // namespace velmora
