#pragma once

// TCueablePlaylistItem: the base of every item whose audio has positions and
// a known length (file, silence, finite stream and live feed items, all
// containers). It adds tempo and pitch, the 17 cue positions with the copy a
// snapshot keeps, the item's cue data list and its live and snapshot volume
// envelopes, and derives the effective timing from the cue positions.
//
// Positions are seconds from the start of the audio: 0 is "not set", a
// negative one counts back from the end and is stored as given. The
// effective values resolve, clear and clamp such positions; they are worked
// out on each call from the stored positions, the stored duration and the
// instance's current options. Tempo, pitch, padding, gain and the envelope
// enter none of them.
//
// One lock, the item's, guards the item, its cue data and both envelopes
// (they take it over, also when a list lends the item another one).

#include "Playlist/Items/ItemTimingSettings.h"
#include "Playlist/Items/PlayablePlaylistItem.h"

#include <QString>

class TEmbeddedCueData;

class TCueablePlaylistItem : public TPlayablePlaylistItem
{
    KV_CLASS(TCueablePlaylistItem, TPlayablePlaylistItem)

public:
    explicit TCueablePlaylistItem(IInstanceData* iInstance);

    TPlaylistItemCapabilities GetCapabilities() const override;
    // Exact comparison, stored as given; NaN and infinities are ignored.
    double GetTempo() const override;
    void SetTempo(double iValue) override;
    double GetPitch() const override;
    void SetPitch(double iValue) override;
    // Raise EArgumentOutOfRangeException for a type outside TCuePositionType.
    double GetCuePosition(TCuePositionType iType) const override;
    void SetCuePosition(TCuePositionType iType, double iValue) override;
    double GetSnapshotCuePosition(TCuePositionType iType) const override;
    double GetEffectiveCuePosition(TCuePositionType iType) const override;
    TCuePositions GetEffectiveCuePositions() const override;
    double GetEffectivePlaybackEndEx(TCuePositionTypes iIgnoreCuePositions) const override;
    double GetEffectivePlaybackDurationEx(TCuePositionTypes iIgnoreCuePositions) const override;
    double GetEffectiveDisplayEnd() const override;
    double GetEffectiveDisplayDuration() const override;
    double GetEffectivePreroll() const override;
    double GetFadeEnd() const override;
    double GetAudibleDuration() const override;
    TRef<ICueData> GetCueData() override;
    TRef<IEnvelope> GetVolumeEnvelope() override;
    TRef<IEnvelope> GetSnapshotVolumeEnvelope() override;

protected:
    ~TCueablePlaylistItem() override;

    // Hands the lock on to the cue data and both envelopes.
    void SetMutex(TRef<IMutex> iMutex) override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    // Also the positions of a cueable source, as they are.
    void AssignFields(const ISerializable* iSource, bool iCopy) override;
    void DoCreateSnapshot() override;
    void DoDeleteSnapshot() override;
    void DoRevertSnapshot() override;
    TRef<IEnvelope> GetEffectiveVolumeEnvelope() const override;

    // The positions every effective value is derived from: the live ones
    // without those in iIgnoreCuePositions, negative ones counted back from
    // the duration (Start Next, Fade Out, Fade End and Cue Out stay set at
    // 0.001 s at least; the others reaching before the start are cleared).
    virtual TCuePositions GetEffectiveCuePositionsEx(TCuePositionTypes iIgnoreCuePositions) const;
    // The instance's options and default fade length.
    virtual TItemTimingSettings GetTimingSettings() const;

    // Under the item's lock, from the cue data list and the live envelope.
    void CueDataChange();
    void VolumeEnvelopeChange();

private:
    double fTempo = 0.0;
    double fPitch = 0.0;
    TRef<TEmbeddedCueData> fCueData;
    TRef<IEnvelope> fVolumeEnvelope;
    TRef<IEnvelope> fSnapshotVolumeEnvelope;
    TCuePositions fCuePosition{};
    TCuePositions fSnapshotCuePosition{};
};
