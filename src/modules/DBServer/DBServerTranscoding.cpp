// Transcoded delivery of TDBServerSlot: a storage file converted into the
// format of an audio quality as the encoder produces it, one HTTP chunk per
// encoded block, and kept in the quality's cache folder for the next
// request.

#include "modules/DBServer/DBServerSlot.h"

#include "Classes/FileAccess/FileManagerIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FileTools.h"
#include "Foundation/PathTools.h"
#include "Remotes/REST/RESTFileReply.h"
#include "Remotes/REST/RESTPlugin.h"
#include "Remotes/REST/RESTTransfer.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Used for both kinds of finished file: the original and a cached transcode.
const TRESTFileReplyOptions cUnchangedFile{QString(), false, false};

// The encoder's output as it is made, for the cache copy; removed however
// the encoding ends.
class TScratchCopy
{
public:
    // A file that cannot be created is logged, not thrown. Write and Publish then do nothing, and
    // the client still gets its audio without a cache copy.
    TScratchCopy(QString iFilename, std::function<void(const QString&)> iLog)
        : fFile(iFilename)
        , fLog(std::move(iLog))
    {
        fOpen = fFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!fOpen)
            fLog(QStringLiteral("Error creating temporary file %1: %2").arg(fFile.fileName(), fFile.errorString()));
    }
    // Also runs when an exception ends the request, so a partial encoding goes too. The file is
    // closed first because Windows does not remove an open one.
    ~TScratchCopy()
    {
        if (fFile.isOpen())
            fFile.close();
        if (QFile::exists(fFile.fileName()) && !QFile::remove(fFile.fileName()))
            fLog(QStringLiteral("Error deleting temporary file %1: %2").arg(fFile.fileName(), fFile.errorString()));
    }
    TScratchCopy(const TScratchCopy&) = delete;
    TScratchCopy& operator=(const TScratchCopy&) = delete;

    void Write(const char* iData, qint64 iLength)
    {
        // A short write, as on a full disk, ends the copy for good: later blocks are skipped and
        // Publish returns at once, so a file with a gap never reaches the cache.
        if (fOpen && fFile.write(iData, iLength) != iLength) {
            fLog(QStringLiteral("Error writing temporary file %1: %2").arg(fFile.fileName(), fFile.errorString()));
            fOpen = false;
        }
    }
    // Into the cache file through a temporary name beside it, renamed
    // when complete.
    void Publish(const QString& iTarget)
    {
        if (!fOpen)
            return;
        // QFile buffers its writes, so an error may show up only here, after every Write has
        // reported success.
        if (!fFile.flush()) {
            fLog(QStringLiteral("Error writing temporary file %1: %2").arg(fFile.fileName(), fFile.errorString()));
            return;
        }
        fFile.close();
        try {
            QFile source(fFile.fileName());
            if (!source.open(QIODevice::ReadOnly))
                throw EFOpenError(source.errorString());
            WriteFileFromStream(iTarget, source, 0);
        } catch (const Exception& e) {
            // The reply is complete by now, so a failure costs only the cache entry and the next
            // request encodes again.
            fLog(QStringLiteral("Error copying temporary file %1 to %2: %3").arg(fFile.fileName(), iTarget, e.Message()));
        }
    }

private:
    QFile fFile;
    std::function<void(const QString&)> fLog;
    // Tells whether the copy is still whole, not whether the file is open: after a failed write it
    // is false while fFile stays open until the destructor.
    bool fOpen = false;
};

} // namespace

// Answers in one of three ways: the original file, a cached transcode, or a new encoding streamed
// while it is made. The quality's key is matched without regard to case.
void TDBServerSlot::ServeAudioFile(TRESTTransfer& ioTransfer, const QString& iFilename, const QString& iQuality)
{
    const QString wanted = iQuality.toLower();
    const TDBServerTranscodeSettings* settings = nullptr;
    for (const TAudioQuality quality : cAudioQualities)
        if (TEnum<TAudioQuality>::ToKey(quality).toLower() == wanted) {
            settings = &fRunState->Transcode[size_t(quality)];
            break;
        }
    // An unknown or disabled quality is no error; the client gets the original file.
    if (!settings || !settings->Enabled || !settings->FileEncoderSettings) {
        ReplyRESTFile(ioTransfer, iFilename, cUnchangedFile);
        return;
    }
    IFileEncoderSettings* encoderSettings = settings->FileEncoderSettings.Get();

    QString cacheFile;
    if (!settings->CacheFolder.isEmpty()) {
        // The digest turns a full path into a flat name of 32 hex digits, so files of the same
        // name in different folders get separate entries. With the extension "mp3" the entry is
        // the digest followed by ".mp3".
        const QByteArray digest = QCryptographicHash::hash(iFilename.toUtf8(), QCryptographicHash::Md5).toHex();
        cacheFile = IncludeTrailingPathDelimiterOrEmpty(settings->CacheFolder) + QString::fromLatin1(digest) + u'.' +
                    encoderSettings->GetEffectiveExtension();
        const QDateTime source = QFileInfo(iFilename).lastModified();
        const QDateTime cached = QFileInfo(cacheFile).lastModified();
        // A cache file that does not exist has an invalid date and fails the test. Equal times
        // count as stale, so a source changed in the same instant is encoded again.
        if (source.isValid() && cached.isValid() && cached > source) {
            ReplyRESTFile(ioTransfer, cacheFile, cUnchangedFile);
            return;
        }
    }

    const TRef<IFileData> data = Instance()->GetFileManager()->CreateFileDataForFile(iFilename, apOther, false);
    const TRef<IFileEncoder> encoder =
        Query<IFileEncoder>(Instance()->GetFactory()->TryCreateObject(IFileEncoder::InterfaceID(), 0).Get());
    // Checked before BeginReply, while the status can still be 500; after it the 200 is already
    // given.
    if (!encoder)
        throw ERESTException(500, QStringLiteral("No file encoder is available"));
    std::unique_ptr<TScratchCopy> scratch;
    if (!cacheFile.isEmpty())
        scratch = std::make_unique<TScratchCopy>(Instance()->GetTempFilename(QStringLiteral(".tmp")),
                                                 [this](const QString& iLine) { Log(iLine); });

    // The length is -1 because the encoded size is unknown until the encoder has finished.
    ioTransfer.BeginReply(200, QString(), {{"Content-Type", encoderSettings->GetEffectiveMimeType().toUtf8()}}, -1);
    // A client that went does not stop the encoding, which the cache copy
    // still wants; a server that stops does.
    encoder->EncodeFileDataToStreamWithCallback(
        encoderSettings, data.Get(), nullptr,
        [&](const char* iBuffer, qint64 iLength) {
            // When this exception leaves the method, EndReply and Publish are skipped and the
            // scratch file is removed.
            if (ioTransfer.ServerStopping())
                throw EAbort(Tr("The server is stopping"));
            ioTransfer.WriteBody(iBuffer, iLength);
            if (scratch)
                scratch->Write(iBuffer, iLength);
        },
        nullptr);
    // The reply ends before the cache copy is made, so the client does not wait for it.
    ioTransfer.EndReply();
    if (scratch)
        scratch->Publish(cacheFile);
}
