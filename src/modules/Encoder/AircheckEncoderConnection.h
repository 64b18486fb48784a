#pragma once

// TAircheckEncoderConnection ("Aircheck", "Record to file"): records the
// connection's bus into files, one after another every SplitDuration
// minutes of audio (0: one file), each with an optional cue sheet of the
// items played in it. The split is cut inside one encoder session, so the
// files joined are the bus sample for sample.
//
// File names are Directory plus FilenameFormat with its date and time
// placeholders expanded per folder part; what an expansion puts in (path
// separators, control characters, "..") cannot reach the file system.
// When a file cannot be written (a full disk, a removed folder) the file
// keeps what was written, the failure is logged and a new file is tried
// every few seconds until room returns. An encoder that ends within its
// first second ends the recording ("Aircheck: Encoder process died").

#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/SystemLogEntry.h"
#include "modules/Encoder/EncoderConnection.h"
#include "modules/Encoder/Recorders/RecordingCueSheet.h"

#include <memory>

class IFileEncoderSettings;
class IPlaylistItem;
class TBassEncoderSession;
class TBassFileEncoderSettings;

class IAircheckEncoderConnection : public virtual IEncoderConnection
{
    KV_INTERFACE_ID("{5DB3EEFC-A63E-42D3-9CD6-2C11C3528DB9}")
public:
    virtual QString GetDirectory() const = 0;
    virtual void SetDirectory(const QString& iValue) = 0;
    virtual QString GetFilenameFormat() const = 0;
    virtual void SetFilenameFormat(const QString& iValue) = 0;
    virtual qint32 GetSplitDuration() const = 0;
    virtual void SetSplitDuration(qint32 iValue) = 0;
    virtual TRef<IFileEncoderSettings> GetEncoderSettings() const = 0;
    virtual bool GetCueSheetEnabled() const = 0;
    virtual void SetCueSheetEnabled(bool iValue) = 0;
    virtual TPlaylistItemTypes GetCueSheetItemTypes() const = 0;
    virtual void SetCueSheetItemTypes(TPlaylistItemTypes iValue) = 0;

protected:
    ~IAircheckEncoderConnection() override = default;
};

class TAircheckEncoderConnection : public TBaseEncoderConnection, public virtual IAircheckEncoderConnection
{
    KV_CLASS(TAircheckEncoderConnection, TBaseEncoderConnection)

public:
    explicit TAircheckEncoderConnection(IInstanceData* iInstance);

    QString GetDirectory() const override { return LockedRead(fDirectory); }
    void SetDirectory(const QString& iValue) override { LockedWrite(fDirectory, iValue, 0x4004); }
    QString GetFilenameFormat() const override { return LockedRead(fFilenameFormat); }
    void SetFilenameFormat(const QString& iValue) override { LockedWrite(fFilenameFormat, iValue, 0x4004); }
    qint32 GetSplitDuration() const override { return LockedRead(fSplitDuration); }
    void SetSplitDuration(qint32 iValue) override { LockedWrite(fSplitDuration, iValue, 0x400); }
    TRef<IFileEncoderSettings> GetEncoderSettings() const override;
    bool GetCueSheetEnabled() const override { return LockedRead(fCueSheetEnabled); }
    void SetCueSheetEnabled(bool iValue) override { LockedWrite(fCueSheetEnabled, iValue); }
    TPlaylistItemTypes GetCueSheetItemTypes() const override { return LockedRead(fCueSheetItemTypes); }
    void SetCueSheetItemTypes(TPlaylistItemTypes iValue) override { LockedWrite(fCueSheetItemTypes, iValue); }

    // The file being recorded now (empty while none).
    QString GetCurrentFilename() const;
    // Directory + the expanded format, each folder part of the expansion
    // made safe; iFormat's own "/" separates folders.
    QString MakeFilename() const;
    // One path part as a file name can carry it.
    static QString SafeFilenamePart(const QString& iText);
    // Seconds of audio recorded since the recording began (0 while none).
    double GetRecordedSeconds() const;
    // For a caller that renders the bus faster than real time: waits until
    // the recorder can take iBytes more of the downmix, at most iTimeoutMs;
    // false on timeout, without a recording or after a failure.
    bool WaitForRoom(qint64 iBytes, int iTimeoutMs) const;

protected:
    ~TAircheckEncoderConnection() override;

    void BeforeDestroy() override;
    // The stored defaults, and the folder's, which follows the instance.
    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    QString GetDefaultCaption() const override { return QStringLiteral("Record to file"); }
    void DoConnect() override;
    void DoDisconnect() override;
    TPlaylistItemTypes GetMetadataItemTypes() const override { return fCueSheetItemTypes; }
    void ItemStarted(const TLoggingEventAndStats& iEvent) override;

private:
    // Under the lock: a new file on the downmix; raises when it cannot start.
    void StartFile();
    void StopFile();
    // On the session's thread.
    void FileSplit(const QString& iDone, const QString& iNext);
    void EncoderEnded();
    void Log(TLogCategory iCategory, const QString& iText) const;
    // Under the lock: the entries of items that start in file fCueFileIndex.
    void WritePendingCueEntries();

    QString fDirectory;
    QString fFilenameFormat;
    qint32 fSplitDuration = 0;
    bool fCueSheetEnabled = false;
    TPlaylistItemTypes fCueSheetItemTypes;

    TRef<TBassFileEncoderSettings> fEncoderSettings;
    std::unique_ptr<TBassEncoderSession> fEncoder;
    qint64 fEncodeStartTime = 0;
    TRecordingCueSheet fCueSheet;
    // Cue entries are placed by the audio, not by the clock: the downmix's
    // byte position where the recording began, the number of the file whose
    // sheet is open, and the items that started in a file whose sheet is not
    // open yet (its split is still on its way).
    qint64 fRecordingStartBytes = 0;
    int fCueFileIndex = 0;
    struct TPendingCueEntry
    {
        TRef<IPlaylistItem> Item;
        int FileIndex = 0;
        qint64 ElapsedMs = 0;
    };
    QList<TPendingCueEntry> fPendingCueEntries;
    // Bumped by every start and stop: a retry or an ending of an older session does nothing.
    quint64 fGeneration = 0;
    // Logged once per outage of the disk.
    bool fOutOfRoom = false;
};
