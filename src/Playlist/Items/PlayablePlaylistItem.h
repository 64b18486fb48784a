#pragma once

// TPlayablePlaylistItem: the base of every item that produces audio. It adds
// the item's own fade-out length, its gain and its padding (with the copy a
// snapshot keeps), and plays in the one region it is given. The endless
// kinds derive from it directly, the cueable ones through
// TCueablePlaylistItem.

#include "Playlist/Items/PlaylistItem.h"

class TPlayablePlaylistItem : public TPlaylistItem
{
    KV_CLASS(TPlayablePlaylistItem, TPlaylistItem)

public:
    using TPlaylistItem::TPlaylistItem;

    TPlaylistItemCapabilities GetCapabilities() const override;
    TSetOfByte GetRegions(quint8 iDefault) const override;
    // Compared exactly and stored as given; NaN and infinities are ignored.
    double GetFadeDuration() const override;
    void SetFadeDuration(double iValue) override;
    double GetAmplification() const override;
    void SetAmplification(double iValue) override;
    double GetPadding() const override;
    void SetPadding(double iValue) override;
    double GetSnapshotPadding() const override;

protected:
    ~TPlayablePlaylistItem() override = default;

    void DoCreateSnapshot() override;
    void DoDeleteSnapshot() override;
    void DoRevertSnapshot() override;

    double fFadeDuration = 0.0;
    double fAmplification = 0.0;
    double fPadding = 0.0;
    double fSnapshotPadding = 0.0;
};
