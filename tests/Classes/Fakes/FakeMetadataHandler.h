#pragma once

// Metadata readers, a loudness analyser and an automatic cue engine that
// play back what a test prepared and note how they were called.

#include "Classes/Fakes/FakePlaylistItems.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What each reader of TFakeMetadataHandler finds. A reader takes what it
// supplies from the wanted sets and notes its name in Calls.
struct TFakeMetadataSource
{
    struct TReader
    {
        TMetadataParts Parts;
        TCuePositionTypes Cues;
    };

    TReader KMD;
    TReader CustomTag;
    TReader Duration;
    TReader NativeTags;
    // Set by the duration reader when it supplies mpDuration.
    double DurationSeconds = 0.0;
    // Set by the native tag reader when it supplies mpGeneral.
    QString Artist;
    QString Title;
    // ReadAlbumArt finds a picture when the MIME type is not empty.
    QString PictureMimeType;
    QByteArray Picture;

    QStringList Calls;
};

class TFakeMetadataHandler final : public TRefCounted, public IMetadataHandler
{
public:
    // iSource is the test's and outlives the handler.
    explicit TFakeMetadataHandler(TFakeMetadataSource& iSource)
        : fSource(iSource)
    {
    }

    void SetItem(IFilePlaylistItem* iItem) override { fItem = TRef<IFilePlaylistItem>(iItem); }
    QString GetTagData(const QString&) override { return QString(); }
    void WriteKMD() override { fSource.Calls.append(QStringLiteral("WriteKMD")); }
    void WriteCustomTag() override { fSource.Calls.append(QStringLiteral("WriteCustomTag")); }
    void ReadKMDEx(TMetadataParts& ioParts, TCuePositionTypes& ioCues) override
    {
        Read(QStringLiteral("ReadKMDEx"), fSource.KMD, ioParts, ioCues);
    }
    void ReadCustomTagEx(TMetadataParts& ioParts, TCuePositionTypes& ioCues) override
    {
        Read(QStringLiteral("ReadCustomTagEx"), fSource.CustomTag, ioParts, ioCues);
    }
    void ReadDurationEx(TMetadataParts& ioParts, TCuePositionTypes& ioCues) override
    {
        if (Read(QStringLiteral("ReadDurationEx"), fSource.Duration, ioParts, ioCues).Contains(mpDuration))
            fItem->SetDuration(fSource.DurationSeconds);
    }
    void ReadNativeTagsEx(TMetadataParts& ioParts, TCuePositionTypes& ioCues) override
    {
        if (Read(QStringLiteral("ReadNativeTagsEx"), fSource.NativeTags, ioParts, ioCues).Contains(mpGeneral)) {
            fItem->SetArtist(fSource.Artist);
            fItem->SetTitle(fSource.Title);
        }
    }
    bool ReadAlbumArt(QString& oMimeType, QByteArray& oData) override
    {
        fSource.Calls.append(QStringLiteral("ReadAlbumArt"));
        oMimeType = fSource.PictureMimeType;
        oData = fSource.Picture;
        return !oMimeType.isEmpty();
    }

private:
    ~TFakeMetadataHandler() override = default;

    // The parts the reader supplied.
    TMetadataParts Read(const QString& iName, const TFakeMetadataSource::TReader& iReader, TMetadataParts& ioParts,
                        TCuePositionTypes& ioCues)
    {
        fSource.Calls.append(iName);
        const TMetadataParts supplied = TMetadataParts::FromMask(ioParts.Mask() & iReader.Parts.Mask());
        ioParts = TMetadataParts::FromMask(ioParts.Mask() & ~iReader.Parts.Mask());
        ioCues = TCuePositionTypes::FromMask(ioCues.Mask() & ~iReader.Cues.Mask());
        return supplied;
    }

    TFakeMetadataSource& fSource;
    TRef<IFilePlaylistItem> fItem;
};

// Measures every file at peak -1, true peak -0.5 and loudness -14.
class TFakeLoudnessAnalyzer final : public TRefCounted, public ILoudnessAnalyzer
{
public:
    void AnalyzeFile(IFileData* iData, TLoudnessInfo& ioResult, IProgressIndicator*) override
    {
        if (iData)
            ++fAnalyzeCount;
        ioResult.Levels = {-1.0, -0.5, -14.0};
    }

    // The files analysed.
    int AnalyzeCount() const { return fAnalyzeCount; }

private:
    ~TFakeLoudnessAnalyzer() override = default;

    int fAnalyzeCount = 0;
};

class TFakeAutoCueEngine final : public TRefCounted, public IAutoCueEngine
{
public:
    struct TCall
    {
        TCuePositionTypes Types;
        bool Force = false;
    };

    void PerformAutoCueSelective(IFilePlaylistItem*, TCuePositionTypes iTypes, bool iForce) override
    {
        fCalls.append({iTypes, iForce});
    }

    const QList<TCall>& Calls() const { return fCalls; }

private:
    ~TFakeAutoCueEngine() override = default;

    QList<TCall> fCalls;
};
