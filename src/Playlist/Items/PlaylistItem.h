#pragma once

// TPlaylistItem: the base of every playlist item kind. It holds what every
// item has (texts, type, duration, timing, options, colour, icon,
// attributes, database link, start and stop actions, snapshot flag), stores
// it as an XML element "PlaylistItem" with the kind's class ID in "Class"
// or as a JSON object, and gives each IPlaylistItem operation its base
// behaviour: not playable, not cueable, timing from the stored duration.
//
// Fields are stored in declaration order, base class first, so a kind's own
// elements follow the common ones. Kinds plug in through the protected Do...
// hooks; an override calls the inherited one first unless it says otherwise.

#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/CustomAttribute.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TUserDataStringList;

// The category an item class shows under (default picOther).
class ItemCategoryAttribute : public TSingleAttribute<TPlaylistItemCategory>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TPlaylistItemClassConfig : public TSerializableObjectClassConfig
{
    KV_CLASS(TPlaylistItemClassConfig, TSerializableObjectClassConfig)

public:
    explicit TPlaylistItemClassConfig(TClass iClass);

    TPlaylistItemCategory ItemCategory() const { return fItemCategory; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    TPlaylistItemCategory fItemCategory = picOther;
};

class TPlaylistItem : public TSerializableObject, public virtual IPlaylistItem
{
    KV_CLASS(TPlaylistItem, TSerializableObject)

public:
    // The start and stop action lists come from the instance's factory.
    explicit TPlaylistItem(IInstanceData* iInstance);

    const TPlaylistItemClassConfig& GetItemClassConfig() const;

    QString GetTitle() const override;
    void SetTitle(const QString& iValue) override;
    QString GetArtist() const override;
    void SetArtist(const QString& iValue) override;
    QString GetComment() const override;
    void SetComment(const QString& iValue) override;
    TPlaylistItemType GetItemType() const override;
    void SetItemType(TPlaylistItemType iValue) override;
    double GetDuration() const override;
    void SetDuration(double iValue) override;
    double GetEffectivePlaybackDuration() const override;
    double GetEffectivePlaybackDurationEx(TCuePositionTypes iIgnoreCuePositions) const override;
    double GetEffectivePlaybackEnd() const override;
    double GetEffectivePlaybackEndEx(TCuePositionTypes iIgnoreCuePositions) const override;
    double GetEffectiveDisplayDuration() const override;
    double GetEffectiveDisplayEnd() const override;
    double GetEffectivePreroll() const override;
    double GetAudibleDuration() const override;
    QString GetEndType() const override;
    void SetEndType(const QString& iValue) override;
    TColor GetColor() const override;
    void SetColor(TColor iValue) override;
    QString GetDatabase() const override;
    void SetDatabase(const QString& iValue) override;
    QString GetDatabaseID() const override;
    void SetDatabaseID(const QString& iValue) override;
    QString GetExternalID() const override;
    void SetExternalID(const QString& iValue) override;
    TRef<IStrings> GetAttributes() override;
    TPlaylistItemCapabilities GetCapabilities() const override;
    TPlaylistItemOptions GetOptions() const override;
    void SetOptions(TPlaylistItemOptions iValue) override;
    bool GetCustomized() const override;
    void SetCustomized(bool iValue) override;
    TTiming GetTiming() const override;
    void SetTiming(TTiming iValue) override;
    TDateTime GetFixTime() const override;
    void SetFixTime(TDateTime iValue) override;
    qint32 GetFixTimeFrame() const override;
    void SetFixTimeFrame(qint32 iValue) override;
    QString GetFilteredXML(quint32 iFilter) const override;
    QString ErrorCheck() override;
    TRef<IStrings> ConsistencyCheck() const override;
    QString GetIconFilename() const override;
    void SetIconFilename(const QString& iValue) override;
    QByteArray GetIconData() const override;
    void SetIconData(const QByteArray& iValue) override;
    QString GetSummary() const override;
    void CheckMaxAge() override;
    void Traverse(const TItemCallback& iCallback, bool iIncludeCurrent) override;
    void TraverseEx(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                    const TSetOfByte& iRegions, bool iIncludeCurrent, const TPlaylistItemPath& iPath) override;
    void ExpandVariables(TDateTime iTime, bool& oChanged) override;
    TPlaylistItemCategory GetItemCategory() const override;
    bool IsPlayable() const override;
    bool IsCueable() const override;
    bool IsFile() const override;
    TRef<IFilePlaylistItem> AsFile() override;
    bool IsContentEmpty(bool iUseRegionMapping) const override;
    bool IsDynamicContent() const override;
    bool UpdateDynamicContent() override;
    TSetOfByte GetRegions(quint8 iDefault) const override;
    TRef<IActionList> GetStartActions() const override;
    TRef<IActionList> GetStopActions() const override;
    double GetFadeDuration() const override;
    void SetFadeDuration(double iValue) override;
    double GetAmplification() const override;
    void SetAmplification(double iValue) override;
    double GetPadding() const override;
    void SetPadding(double iValue) override;
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override;
    double GetCuePosition(TCuePositionType iType) const override;
    void SetCuePosition(TCuePositionType iType, double iValue) override;
    double GetEffectiveCuePosition(TCuePositionType iType) const override;
    TCuePositions GetEffectiveCuePositions() const override;
    TRef<ICueData> GetCueData() override;
    double GetPitch() const override;
    void SetPitch(double iValue) override;
    double GetTempo() const override;
    void SetTempo(double iValue) override;
    double GetFadeEnd() const override;
    TRef<IEnvelope> GetVolumeEnvelope() override;
    void AutoSearchPosition(TCuePositionType iType) override;
    void AutoSearchPositions(TCuePositionTypes iTypes) override;
    bool HasSnapshot() const override;
    void CreateSnapshot(bool iForce) override;
    void DeleteSnapshot() override;
    void RevertSnapshot() override;
    double GetSnapshotCuePosition(TCuePositionType iType) const override;
    double GetSnapshotPadding() const override;
    TRef<IEnvelope> GetSnapshotVolumeEnvelope() override;
    bool GetAutoMixLocked() const override;
    void SetAutoMixLocked(bool iValue) override;

    // A failure names the item: "message (summary)".
    TRef<ISXMLNode> SaveAsXMLRenamed(ISXMLDocument* iDocument, const QString& iTagName,
                                     quint32 iFilter) const override;

protected:
    ~TPlaylistItem() override;

    void ApplyClassConfig(const TInstanceObjectClassConfig& iConfig) override;
    // The declared defaults, then the class description as the title. Kinds
    // set their own starting values here, after the inherited call.
    void SetDefaults() override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    void AssignFields(const ISerializable* iSource, bool iCopy) override;
    // Then tells a playlist that owns it (its time calculation reads it afresh).
    void IncrementUpdateState() override;

    // Under the read lock; a new empty list here.
    virtual TRef<IStrings> DoConsistencyCheck() const;
    // Without the item's lock: file access can wait for a download.
    virtual void DoErrorCheck(QString& oResult);
    // Walks nested items; nothing here.
    virtual void DoTraverse(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                            const TSetOfByte& iRegions, const TPlaylistItemPath& iPath);
    // Expands the item's own placeholders; nothing here.
    virtual void DoExpandVariables(TDateTime iTime, bool& oChanged);
    // Inside the snapshot operations' update; nothing here.
    virtual void DoCreateSnapshot();
    virtual void DoDeleteSnapshot();
    virtual void DoRevertSnapshot();
    // Under the read lock; false here.
    virtual bool DoIsContentEmpty(bool iUseRegionMapping) const;
    virtual bool DoIsDynamicContent() const;
    // A copy of the live envelope, owned by the caller.
    virtual TRef<IEnvelope> GetEffectiveVolumeEnvelope() const;

    // Stores iValue as it is and marks iChanges when it differs from the
    // field; a NaN or an infinity is ignored, so it is never stored.
    void SetFiniteField(double& ioField, double iValue, quint32 iChanges);

    // The persisted fields; kinds set their starting values in SetDefaults.
    QString fTitle;
    QString fArtist;
    TPlaylistItemType fItemType = pitUnknown;
    double fDuration = 0.0;
    QString fEndType;
    QString fComment;
    QString fDatabase;
    QString fDatabaseID;
    QString fExternalID;
    TTiming fTiming = timNormal;
    QString fIconFilename;
    QByteArray fIconData;
    TPlaylistItemOptions fOptions;
    bool fCustomized = false;
    TColor fColor = clNone;
    TDateTime fFixTime;
    qint32 fFixTimeFrame = 0;
    bool fHasSnapshot = false;
    bool fAutoMixLocked = false;

private:
    // The list and the adapter the stored form uses, made under the read
    // lock when still missing.
    TUserDataStringList& AttributesOnFirstUse() const;

    // Made on first use, like the action lists. Declared before its
    // adapter, which works on it without owning it.
    mutable std::unique_ptr<TUserDataStringList> fAttributes;
    mutable TRef<IStrings> fAttributesAdapter;
    // The list's text when its current change began.
    QString fAttributesBeforeChange;
    // The list, made under the read lock when it is still missing.
    TRef<IActionList> ActionsOnFirstUse(TRef<IActionList>& ioList) const;

    // Made on first use: most items never get actions, and a long playlist
    // would make and free two lists per item for nothing.
    mutable TRef<IActionList> fStartActions;
    mutable TRef<IActionList> fStopActions;
    const TPlaylistItemClassConfig* fItemClassConfig = nullptr;
};

// "Item is not playable" / "Item is not cueable".
[[noreturn]] void RaiseNotPlayable();
[[noreturn]] void RaiseNotCueable();
