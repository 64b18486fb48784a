#pragma once

// What playlist tests share: an instance whose real factory makes playlists,
// multi-playlists, the simple item kinds and file items of its own kind,
// and an item whose timing a test sets directly (duration, cue-in, anchor,
// preroll, padding, capabilities), so the time calculation and the
// multi-playlist can be driven without audio files.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItem.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <ostream>

// Readable QString values in gtest's failure messages.
inline void PrintTo(const QString& iValue, std::ostream* oStream)
{
    *oStream << '"' << iValue.toStdString() << '"';
}

// The titles of the playlist's items, in list order.
QStringList TitlesOf(const IPlaylist& iPlaylist);

// Polls iDone every millisecond; false when it still fails after 10 s.
bool WaitUntil(const std::function<bool()>& iDone);

class TTestTimingItem : public TPlaylistItem
{
    KV_CLASS(TTestTimingItem, TPlaylistItem)

public:
    // Playable and cueable.
    explicit TTestTimingItem(IInstanceData* iInstance);

    TPlaylistItemCapabilities GetCapabilities() const override { return fCapabilities; }
    void SetCapabilities(TPlaylistItemCapabilities iValue) { fCapabilities = iValue; }
    double GetPadding() const override { return LockedRead(fPadding); }
    void SetPadding(double iValue) override { LockedWrite(fPadding, iValue); }
    // Effective positions are the set ones.
    double GetCuePosition(TCuePositionType iType) const override { return LockedRead(fCuePositions[iType]); }
    void SetCuePosition(TCuePositionType iType, double iValue) override { LockedWrite(fCuePositions[iType], iValue); }
    double GetEffectiveCuePosition(TCuePositionType iType) const override { return GetCuePosition(iType); }
    // From cue-in to the end of the file.
    double GetEffectivePlaybackDurationEx(TCuePositionTypes) const override;
    double GetEffectivePlaybackEndEx(TCuePositionTypes) const override { return GetDuration(); }
    double GetEffectivePreroll() const override { return GetCuePosition(ptPreroll); }
    double GetAudibleDuration() const override { return GetEffectivePlaybackDuration(); }
    double GetFadeEnd() const override { return GetDuration(); }
    TRef<ICueData> GetCueData() override { return fCueData; }
    // What the error check reports; empty: fine.
    void SetErrorText(const QString& iValue) { fErrorText = iValue; }
    // Whether its content changes when it is asked to update it.
    void SetContentChanges(bool iValue) { fContentChanges = iValue; }
    bool UpdateDynamicContent() override;
    int UpdateCount() const { return fUpdateCount; }

protected:
    ~TTestTimingItem() override;

    void DoErrorCheck(QString& oResult) override { oResult = fErrorText; }

private:
    TPlaylistItemCapabilities fCapabilities{picPlayable, picCueable};
    double fPadding = 0.0;
    std::array<double, cCuePositionCount> fCuePositions{};
    TRef<ICueData> fCueData;
    QString fErrorText;
    bool fContentChanges = false;
    int fUpdateCount = 0;
};

class TTestBreakItem final : public TTestTimingItem, public virtual IBreakPlaylistItem
{
    KV_CLASS(TTestBreakItem, TTestTimingItem)

public:
    using TTestTimingItem::TTestTimingItem;

private:
    ~TTestBreakItem() override = default;
};

class TTestErrorItem final : public TTestTimingItem, public virtual IErrorPlaylistItem
{
    KV_CLASS(TTestErrorItem, TTestTimingItem)

public:
    using TTestTimingItem::TTestTimingItem;

private:
    ~TTestErrorItem() override = default;
};

// What the file import makes: a timing item that knows its file name.
class TTestFileItem final : public TTestTimingItem, public virtual IFilePlaylistItem
{
    KV_CLASS(TTestFileItem, TTestTimingItem)

public:
    using TTestTimingItem::TTestTimingItem;

    QString GetFilename() const override { return LockedRead(fFilename); }
    void SetFilename(const QString& iValue) override { LockedWrite(fFilename, iValue); }
    QString GetFileTagData(const QString&) const override { return QString(); }
    double GetLevel(TLevelType) const override { return cUnknownLevel; }
    void SetLevel(TLevelType, double) override {}
    TRef<IFileData> CreateFileData(TAudioPurpose) override;
    void SaveKMD() override {}
    void SetBackupFilename(const QString&) override {}
    void SetCacheFilename(const QString&) override {}
    QString GetBackupFilename() const override { return QString(); }
    QString GetCacheFilename() const override { return QString(); }
    qint32 GetMaxAge() const override { return 0; }
    void SetMaxAge(qint32) override {}
    QString GetMaxAgeFilename() const override { return QString(); }
    void SetMaxAgeFilename(const QString&) override {}
    TRef<IFileData> GetRAMFileData() const override { return nullptr; }
    void SetRAMFileData(TRef<IFileData>) override {}
    bool LoadKMD() override { return false; }
    bool GetFileDate(TDateTime&) override { return false; }
    void Normalize(TNormalizationMethod, IProgressIndicator*) override {}

private:
    ~TTestFileItem() override = default;

    QString fFilename;
};

class TPlaylistTestEnvironment
{
public:
    // "mp3" and "wav" are audio files. iAmend may add constructors.
    explicit TPlaylistTestEnvironment(const std::function<void(TFactoryConstructors&)>& iAmend = {});
    ~TPlaylistTestEnvironment();
    TPlaylistTestEnvironment(const TPlaylistTestEnvironment&) = delete;
    TPlaylistTestEnvironment& operator=(const TPlaylistTestEnvironment&) = delete;

    TFakeInstanceData& Instance() { return fInstance; }
    TFactory& Factory() { return *fFactory; }

    // A timing item titled iTitle of iDuration seconds.
    TRef<TTestTimingItem> NewItem(const QString& iTitle, double iDuration);

private:
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};
