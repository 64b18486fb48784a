/*
 * Records the connection's downmix to a file, optionally cutting to a new one every fSplitDuration
 * minutes and keeping a cue sheet. Connecting runs StartFile, which sets up the encoder session;
 * the session reports its end or a split by posting messages, which DoProcessMessage turns into a
 * new file, a delayed retry or the next cue sheet. Started items wait in a pending list until the
 * split that opens their file has been handled. fGeneration ties posted messages to one recording:
 * starting and stopping both raise it, so late messages are dropped.
 */
#include "modules/Encoder/AircheckEncoderConnection.h"

#include "modules/Encoder/Recorders/RecordingFilenames.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TickCount.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Encoding/BassEncoderSession.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A session that ends sooner than this did not really run.
constexpr qint64 cShortestRunMs = 1000;
// How long a recording that could not write waits before it tries a new file.
constexpr qint32 cRetryDelayMs = 5000;
// Less free room than this on the recording's disk counts as a full disk.
constexpr qint64 cLeastFreeBytes = 64 * 1024;

// iName, or iName with " (n)" before its extension when that is taken.
QString FreeName(const QString& iName, const QString& iAvoid)
{
    if (iName != iAvoid && !QFileInfo::exists(iName))
        return iName;
    // Splits at the last dot only: a taken "rec/show.v2.mp3" gives "rec/show.v2 (1).mp3", then
    // "(2)" and so on until a name is free.
    const QFileInfo info(iName);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.path() + u'/' + info.completeBaseName();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
        if (candidate != iAvoid && !QFileInfo::exists(candidate))
            return candidate;
    }
}

// Directory + the format, each folder part expanded and made safe.
QString BuildFilename(IInstanceData* iInstance, const QString& iDirectory, const QString& iFormat)
{
    QString name = ExpandRecordingFilename(iInstance, TExpandVariablesContext::Default(), iFormat);
    // The format counts as relative to the directory, so leading slashes go; the single separator
    // is added below.
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Aircheck");
    QString directory = iDirectory;
    if (!directory.endsWith(u'/'))
        directory += u'/';
    return directory + name;
}

}  // namespace

KV_DEFINE_CLASS(TAircheckEncoderConnection, [](TClassInfoBuilder<TAircheckEncoderConnection>& b) {
    b.Implements<IAircheckEncoderConnection>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Aircheck")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Record to file")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    using C = TAircheckEncoderConnection;
    b.Field("fDirectory", &C::fDirectory, PersistentStringAttribute(QStringLiteral("Directory"), QString()));
    b.Field("fFilenameFormat", &C::fFilenameFormat,
            PersistentStringAttribute(QStringLiteral("FilenameFormat"), QStringLiteral("Aircheck-%Y-%M-%D-%h-%m-%s")));
    b.Field("fSplitDuration", &C::fSplitDuration, PersistentIntegerAttribute(QStringLiteral("SplitDuration"), 0));
    b.Field("fCueSheetEnabled", &C::fCueSheetEnabled, PersistentOnOffAttribute(QStringLiteral("CueSheetEnabled"), false));
    b.Field("fCueSheetItemTypes", &C::fCueSheetItemTypes,
            PersistentEnumSetListAttribute(QStringLiteral("CueSheetItemTypes"), QStringLiteral("All"), false, 0, 1));
})

TAircheckEncoderConnection::TAircheckEncoderConnection(IInstanceData* iInstance)
    : TBaseEncoderConnection(iInstance)
    , fFilenameFormat(QStringLiteral("Aircheck-%Y-%M-%D-%h-%m-%s"))
    , fCueSheetItemTypes(TPlaylistItemTypes::FromMask(0xFFFFFFFFu))
    , fEncoderSettings(MakeInstanceObject<TBassFileEncoderSettings>(iInstance))
    , fCueSheet(iInstance)
{
    // The persistent default for the directory is empty because the real one depends on the
    // instance's root folder; SetDefaults and DoSetConfig fill in the same path.
    fDirectory = iInstance->GetRootFolder() + QStringLiteral("Aircheck");
    fCueSheet.SetItemTypeLines(false);
}

TAircheckEncoderConnection::~TAircheckEncoderConnection() = default;

void TAircheckEncoderConnection::SetDefaults()
{
    // The base call comes first, so the root-folder default holds whatever the base leaves in
    // fDirectory.
    TBaseEncoderConnection::SetDefaults();
    fDirectory = Instance()->GetRootFolder() + QStringLiteral("Aircheck");
}

void TAircheckEncoderConnection::BeforeDestroy()
{
    // Stops the recording while this class's members are still whole and before the base tears
    // down; the raised generation makes messages still queued harmless.
    RunInUpdate([&] { StopFile(); });
    TBaseEncoderConnection::BeforeDestroy();
}

TRef<IFileEncoderSettings> TAircheckEncoderConnection::GetEncoderSettings() const
{
    return TRef<IFileEncoderSettings>(fEncoderSettings);
}

TRef<IConfigValues> TAircheckEncoderConnection::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseEncoderConnection::DoGetConfig();
    // The encoder's settings are merged into the connection's own config, which is why DoSetConfig
    // hands the same whole config on to them.
    config->AddStrings(fEncoderSettings->GetEmbeddedConfig().Get());
    return config;
}

void TAircheckEncoderConnection::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseEncoderConnection::DoSetConfig(iConfig);
    if (fDirectory.isEmpty())
        fDirectory = Instance()->GetRootFolder() + QStringLiteral("Aircheck");
    fEncoderSettings->SetConfig(const_cast<IConfigValues*>(iConfig));
}

QString TAircheckEncoderConnection::SafeFilenamePart(const QString& iText)
{
    // The leading :: picks the free function; without it this member would call itself.
    return ::SafeFilenamePart(iText);
}

QString TAircheckEncoderConnection::MakeFilename() const
{
    return RunInRead([&] { return BuildFilename(Instance(), fDirectory, fFilenameFormat); });
}

QString TAircheckEncoderConnection::GetCurrentFilename() const
{
    // Empty while no session exists, which includes the wait between a failed recording and its
    // retry.
    return RunInRead([&] { return fEncoder ? fEncoder->GetFilename() : QString(); });
}

void TAircheckEncoderConnection::Log(TLogCategory iCategory, const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(iCategory, iText);
}

// Opens a new recording and makes it the current one. Raises when the folder cannot be created,
// and passes on what the session setup raises; in both cases fEncoder and fGeneration are still
// untouched, so a caller can post a retry under the current generation.
void TAircheckEncoderConnection::StartFile()
{
    const QString extension = fEncoderSettings->GetEffectiveExtension();
    // The extension is added before the search for a free name, since the check must look at the
    // name that will really be written.
    QString filename = FreeName(TBassFileEncoder::OutputFilename(MakeFilename(), extension), QString());
    if (!QDir().mkpath(QFileInfo(filename).absolutePath()))
        throw EFCreateError(Tr("Cannot create folder \"%1\".").arg(QFileInfo(filename).absolutePath()));
    const TRef<TBassFileEncoder> encoder = MakeInstanceObject<TBassFileEncoder>(Instance());
    std::unique_ptr<TBassEncoderSession> session =
        encoder->SetupEncoder(fEncoderSettings.Get(), fDownmix, filename, 0.0, false, {});
    // The callbacks below capture this number by value, so what they post can be told apart from
    // messages of an earlier or later recording.
    const quint64 generation = ++fGeneration;
    // The session's thread never takes the connection's lock (stopping it
    // waits for that thread under the lock): it posts, and names files
    // from copies of the settings.
    const TMessageHandle self = GetMessageHandle();
    IInstanceData* instance = Instance();
    const QString directory = fDirectory;
    const QString format = fFilenameFormat;
    // Two values, the second false: the session ended. The delayed retry uses the same message
    // with true there.
    session->SetNotify([this, self, generation](int) {
        PostMessageTo(self, MSG_ENCODER_DIED, TVariantArray{QVariant::fromValue(generation), false}, TRef<IInterface>());
    });
    // Zero or less means one endless file. The setting is in minutes and the session takes
    // seconds, so 30 becomes 1800.0.
    if (fSplitDuration > 0)
        session->SetSplit(
            double(fSplitDuration) * 60.0,
            [instance, directory, format, extension] {
                const QString name =
                    FreeName(TBassFileEncoder::OutputFilename(BuildFilename(instance, directory, format), extension), QString());
                QDir().mkpath(QFileInfo(name).absolutePath());
                return name;
            },
            [this, self, generation](const QString& iDone, const QString& iNext) {
                // Carries the tick count of the cut itself, so a message handled late still gives
                // the next cue sheet the right start time.
                PostMessageTo(self, MSG_ENCODERCONNECTION_CHANGE,
                              TVariantArray{QVariant::fromValue(generation), iDone, iNext,
                                            QVariant::fromValue(qint64(TickCount64()))},
                              TRef<IInterface>());
            });
    // What the downmix renders from now on goes into the recording.
    fRecordingStartBytes = fDownmix != 0 ? qMax<qint64>(0, AlChannelGetPosition(fDownmix)) : 0;
    // The baseline just taken is what ItemStarted subtracts from the downmix position; a negative
    // position counts as 0.
    fEncoder = std::move(session);
    fEncodeStartTime = qint64(TickCount64());
    // File indexes count from 0 within one recording, so entries left from an earlier one would
    // land in the wrong sheet.
    fCueFileIndex = 0;
    fPendingCueEntries.clear();
    Log(lcInfo, Tr("Encoding into %1").arg(filename));
    if (fCueSheetEnabled)
        fCueSheet.Open(filename, fEncodeStartTime);
}

double TAircheckEncoderConnection::GetRecordedSeconds() const
{
    // Derived from the bytes fed to the encoder, not from the clock; 0.0 when nothing records or
    // the rate is unknown.
    return RunInRead([&] {
        return fEncoder && fEncoder->GetBytesPerSecond() > 0
                   ? double(fEncoder->GetBytesFed()) / double(fEncoder->GetBytesPerSecond())
                   : 0.0;
    });
}

bool TAircheckEncoderConnection::WaitForRoom(qint64 iBytes, int iTimeoutMs) const
{
    // Returns false at once when nothing is recording, so false does not have to mean that the
    // timeout ran out.
    return RunInRead([&] { return fEncoder && fEncoder->WaitForRoom(iBytes, iTimeoutMs); });
}

// Sorts the waiting entries against the file now being written: later files' entries stay, the
// current file's are written, earlier ones are dropped. With fCueFileIndex 1 and entries for files
// 0, 1 and 2, the first is discarded, the second written and the third kept.
void TAircheckEncoderConnection::WritePendingCueEntries()
{
    for (qsizetype at = 0; at < fPendingCueEntries.size();) {
        const TPendingCueEntry& entry = fPendingCueEntries.at(at);
        if (entry.FileIndex > fCueFileIndex) {
            ++at;
            continue;
        }
        if (entry.FileIndex == fCueFileIndex)
            fCueSheet.AddItemAt(*entry.Item, fCueSheetItemTypes, entry.ElapsedMs);
        // The next entry slides into this position, so the index must not advance here. The
        // reference to the entry is dead from this line on.
        fPendingCueEntries.removeAt(at);
    }
}

// Ends the recording and may be called when none is running. The generation is raised before the
// early return, so stopping also cancels a retry that is still waiting.
void TAircheckEncoderConnection::StopFile()
{
    ++fGeneration;
    fCueSheet.Close();
    fPendingCueEntries.clear();
    if (!fEncoder)
        return;
    // Moved out first, so fEncoder is already null even if Stop raises; the session itself is
    // destroyed when this method returns.
    std::unique_ptr<TBassEncoderSession> session = std::move(fEncoder);
    try {
        session->Stop();
        // A split right at the end opened a file that got no audio: its sheet goes with it.
        if (session->DiscardedEmptyFile())
            QFile::remove(session->GetFilename() + QStringLiteral(".cue"));
    } catch (const Exception& e) {
        // Logged rather than passed on, so that teardown, disconnecting and the restart in
        // EncoderEnded can go on.
        Log(lcError, Tr("Aircheck: %1").arg(e.Message()));
    }
}

void TAircheckEncoderConnection::DoConnect()
{
    // If this raises, the connected state below is not set.
    StartFile();
    SetState(ecsConnected);
}

void TAircheckEncoderConnection::DoDisconnect()
{
    StopFile();
}

void TAircheckEncoderConnection::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseEncoderConnection::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_ENCODER_DIED && iMessage.Data.size() == 2) {
        RunInUpdate([&] {
            // A message counts only for the current recording of a live, connected connection. For
            // example, one posted under generation 4 is ignored once StopFile has raised the
            // number to 5.
            if (iMessage.Data.value(0).toULongLong() != fGeneration || IsDeleting() || GetState() != ecsConnected)
                return;
            if (iMessage.Data.value(1).toBool()) {
                // A retry after a failure: a new file, or another wait.
                try {
                    StartFile();
                } catch (const Exception& e) {
                    // Only the first failure of a series is logged; otherwise a full disk would
                    // add a line every five seconds.
                    if (!fOutOfRoom)
                        Log(lcError, Tr("Aircheck: %1").arg(e.Message()));
                    fOutOfRoom = true;
                    // Reads fGeneration afresh, because StartFile may or may not have raised it
                    // before failing; an outdated number would end the retries.
                    PostMessageDelayedEx(GetMessageHandle(), cRetryDelayMs, MSG_ENCODER_DIED,
                                         TVariantArray{QVariant::fromValue(fGeneration), true}, TRef<IInterface>());
                }
                return;
            }
            EncoderEnded();
        });
        return;
    }
    if (iMessage.MessageType == MSG_ENCODERCONNECTION_CHANGE && iMessage.Data.size() == 4) {
        RunInUpdate([&] {
            if (iMessage.Data.value(0).toULongLong() != fGeneration || !fEncoder)
                return;
            // The next file's cue sheet starts where its audio does.
            fEncodeStartTime = iMessage.Data.value(3).toLongLong();
            // The order matters: the index moves on and the new sheet opens before the waiting
            // entries are written, so they go into the sheet of the file they belong to.
            ++fCueFileIndex;
            Log(lcInfo, Tr("Encoding into %1").arg(iMessage.Data.value(2).toString()));
            if (fCueSheetEnabled) {
                fCueSheet.Open(iMessage.Data.value(2).toString(), fEncodeStartTime);
                WritePendingCueEntries();
            }
        });
    }
}

// Decides what follows a session that ended by itself: wait and retry when the folder is gone or
// its disk is full, give up after a very short run, otherwise start a new file.
void TAircheckEncoderConnection::EncoderEnded()
{
    if (!fEncoder)
        return;
    // The run time and the folder are taken now because StopFile clears fEncoder.
    const bool shortRun = qint64(TickCount64()) - fEncodeStartTime < cShortestRunMs;
    const QString folder = QFileInfo(fEncoder->GetFilename()).absolutePath();
    StopFile();
    // A full disk or a folder that went: the file keeps what it has, and a
    // new one is tried at intervals until there is room again.
    const QStorageInfo storage(folder);
    // Checked before the short run, so a recording that ends at once on a full disk is retried
    // instead of being reported as a dead encoder.
    if (!QFileInfo(folder).isDir() || (storage.isValid() && storage.bytesAvailable() < cLeastFreeBytes)) {
        if (!fOutOfRoom)
            Log(lcError, Tr("Aircheck: no room to record in %1; trying again").arg(folder));
        fOutOfRoom = true;
        // Must be posted after StopFile, which has just raised the generation that the handler
        // compares.
        PostMessageDelayedEx(GetMessageHandle(), cRetryDelayMs, MSG_ENCODER_DIED,
                             TVariantArray{QVariant::fromValue(fGeneration), true}, TRef<IInterface>());
        return;
    }
    fOutOfRoom = false;
    // No new file is tried here, as an encoder that dies right after starting would otherwise be
    // restarted in a tight loop.
    if (shortRun) {
        Log(lcError, QStringLiteral("Aircheck: Encoder process died"));
        return;
    }
    // A file that could not be written: what it has stays; a new one when room returns.
    try {
        StartFile();
    } catch (const Exception& e) {
        Log(lcError, Tr("Aircheck: %1").arg(e.Message()));
        PostMessageDelayedEx(GetMessageHandle(), cRetryDelayMs, MSG_ENCODER_DIED,
                             TVariantArray{QVariant::fromValue(fGeneration), true}, TRef<IInterface>());
    }
}

// Works out which file of the recording holds the item's start, and how far into it, then queues a
// cue entry.
void TAircheckEncoderConnection::ItemStarted(const TLoggingEventAndStats& iEvent)
{
    RunInUpdate([&] {
        const qint64 bytesPerSecond = DownmixBytesPerSecond();
        if (!fEncoder || !iEvent.Event.Item || !fCueSheetEnabled || fDownmix == 0 || bytesPerSecond <= 0)
            return;
        // Where the item's audio lies in the recording: what the downmix has
        // rendered since the recording began, less what the recorder had to
        // drop; the split cuts every SplitDuration minutes of that.
        qint64 recorded = AlChannelGetPosition(fDownmix) - fRecordingStartBytes;
        // Dropped bytes are counted at the encoder's rate and converted through seconds: 88200
        // dropped at 176400 per second is 0.5 s, or 176400 bytes of a downmix running at 352800
        // per second.
        if (fEncoder->GetBytesPerSecond() > 0)
            recorded -= qint64(double(fEncoder->GetDroppedBytes()) * double(bytesPerSecond) /
                               double(fEncoder->GetBytesPerSecond()));
        recorded = qMax<qint64>(0, recorded);
        // Widened before multiplying: 240 minutes at 192000 bytes per second is 2,764,800,000,
        // more than a 32-bit int holds.
        const qint64 fileBytes = qint64(fSplitDuration) * 60 * bytesPerSecond;
        // With a 10-minute split at 192000 bytes per second, a file spans 115,200,000 bytes. An
        // item at 139,200,000 (725 s) gets index 1, and the remaining 24,000,000 bytes give 125000
        // ms.
        const int fileIndex = fileBytes > 0 ? int(recorded / fileBytes) : 0;
        const qint64 elapsedMs = (fileBytes > 0 ? recorded % fileBytes : recorded) * 1000 / bytesPerSecond;
        // That file's sheet has already been replaced by a later one, so the entry has nowhere to
        // go.
        if (fileIndex < fCueFileIndex)
            return;
        fPendingCueEntries.append({iEvent.Event.Item, fileIndex, elapsedMs});
        // Writes the entry at once if its file is current. If the audio has passed the cut but the
        // split message is not yet handled, the entry waits for that message.
        WritePendingCueEntries();
    });
}
