#pragma once

// Audio analysis as the object layer uses it: reading an item's metadata
// from its sidecar, tags and audio, loudness measurement and automatic cue
// detection. The classes are registered with the factory under these
// interfaces.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

class IFileData;
class IFilePlaylistItem;
class IProgressIndicator;

// mpGeneral: title and artist (some sources also item type, external ID and end type).
KV_ENUM(TMetadataPart, quint8, mpGeneral, mpComment, mpAttributes, mpDuration, mpCueData, mpLoudness, mpNormalization,
        mpArtwork)

using TMetadataParts = TSet<TMetadataPart>;

// Reads metadata into the item it is bound to. Each reader fills what its
// source holds of the wanted parts and cue markers and removes what it
// filled from both sets.
class IMetadataHandler : public virtual IInterface
{
    KV_INTERFACE_ID("{81866706-B822-4E2D-B63C-66500E9C7556}")
public:
    virtual void SetItem(IFilePlaylistItem* iItem) = 0;
    // The value of a named tag of the item's file; empty when absent.
    virtual QString GetTagData(const QString& iTag) = 0;
    // The metadata sidecar.
    virtual void ReadKMDEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues) = 0;
    // The system's own tag in the audio file.
    virtual void ReadCustomTagEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues) = 0;
    virtual void ReadDurationEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues) = 0;
    // The file format's own tags.
    virtual void ReadNativeTagsEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues) = 0;
    // True when the file carries a picture.
    virtual bool ReadAlbumArt(QString& oMimeType, QByteArray& oData) = 0;
    // Writes the item's sidecar; raises EMessage for a file that is not local.
    virtual void WriteKMD() = 0;
    // Writes the item into the system's own tag of a local MP3 file; raises
    // EMessage for other files.
    virtual void WriteCustomTag() = 0;

protected:
    ~IMetadataHandler() override = default;
};

struct TLoudnessInfo
{
    // Decoded length in seconds.
    double Duration = 0.0;
    // By TLevelType; cUnknownLevel when not measured.
    std::array<double, 3> Levels{cUnknownLevel, cUnknownLevel, cUnknownLevel};
    // Entry k: the time in seconds of the first (last) sample whose magnitude
    // reaches (k - 100) dBFS; -1 when no sample does.
    std::array<double, 101> FirstSampleValuePosition{};
    std::array<double, 101> LastSampleValuePosition{};
};

class ILoudnessAnalyzer : public virtual IInterface
{
    KV_INTERFACE_ID("{EF69D1F2-7B0A-43CD-8EAF-0AC657692638}")
public:
    // Decodes the whole file; iProgress may be null. Raises on decoding errors.
    virtual void AnalyzeFile(IFileData* iData, TLoudnessInfo& ioResult, IProgressIndicator* iProgress) = 0;

protected:
    ~ILoudnessAnalyzer() override = default;
};

class IAutoCueEngine : public virtual IInterface
{
    KV_INTERFACE_ID("{DC03648C-94FB-4366-B102-174A42D4A3CF}")
public:
    // Detects those of cue in, fade out and cue out that are among iTypes and
    // sets them on the item; without iForce only those the auto-cue
    // configuration switches on.
    virtual void PerformAutoCueSelective(IFilePlaylistItem* iItem, TCuePositionTypes iTypes, bool iForce) = 0;

protected:
    ~IAutoCueEngine() override = default;
};

class IPlaylistItem;

// Automatic cue points found off the caller's thread (the engine's auto
// cue engine has it): a shared pool of workers decodes the file and sets
// the markers on the item when they are known, inside an update of the
// item (so its change message goes out), leaving alone a marker someone
// set meanwhile and an item that went. Each file's result is kept by path,
// size and modification time: a file known unchanged fills the item at once.
class IAutoCueAnalysisQueue : public virtual IInterface
{
    KV_INTERFACE_ID("{0E7C4B29-6A15-4D83-B9F2-3C58A1E60D74}")
public:
    // As PerformAutoCueSelective without iForce; true when the markers
    // were set before it returned, false when the item waits for the pool.
    // With iSaveKMD the item's sidecar is written once they are set.
    virtual bool QueueAutoCue(IFilePlaylistItem* iItem, TCuePositionTypes iTypes, bool iSaveKMD) = 0;
    // Items about to play, in playing order: their analysis goes first.
    virtual void HurryAutoCue(const QList<IPlaylistItem*>& iItems) = 0;
    // Whether any item waits for the pool.
    virtual bool AutoCuePending() const = 0;

protected:
    ~IAutoCueAnalysisQueue() override = default;
};
