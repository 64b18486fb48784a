#pragma once

// Chains of DSP plug-ins. A live chain (TBassStreamDSPPluginList) belongs
// to the owner of a live mixer stream, which loads it from configuration,
// attaches it to the stream and detaches it before freeing the stream. A
// file chain (TBassFileDSPPluginList) processes whole files offline.
//
// The plug-ins run in list order: when an update of a chain that is not
// passive ends with a change of its contents, of an item or of its
// channel, every plug-in is attached at priority -3 x its index (0, -3,
// -6 ...), which only moves plug-ins already running on the channel, so a
// reorder or an edit never interrupts the audio. A plug-in that cannot
// start is logged ("Error initializing sound processing plugin %s: %s")
// and the others go on. Lock order: the chain, then its plug-ins.

#include "modules/BassAudio/DSP/DSPPluginIntf.h"

// The chain's channel changed.
inline constexpr quint32 cdDSPChainChannel = 0x1000;

class TBaseBassDSPPluginList : public TConfigObjectList, public virtual IDSPPluginList
{
    KV_CLASS(TBaseBassDSPPluginList, TConfigObjectList)

public:
    // Active from the start.
    TBaseBassDSPPluginList(IInstanceData* iInstance, bool iOwnsObjects);

    void Attach(TBassHandle iChannel) override;
    void Detach() override;
    TRef<ILevelInfo> GetLevelBefore() const override;
    TRef<ILevelInfo> GetLevelAfter() const override;
    TRef<IDSPPlugin> GetItem(qint32 iIndex) const override;

    TBassHandle GetChannel() const;

protected:
    ~TBaseBassDSPPluginList() override;

    // Without the lock, inside the list's own update or read.
    TRef<IDSPPlugin> InternalGetItem(qint32 iIndex) const;
    // Only plug-ins whose capabilities include iCapability.
    void CheckCapability(IInterface* iItem, TDSPPluginCapability iCapability) const;

    void IncrementUpdateState() override;
    void ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    void AttachItems();

    TBassHandle fChannel = 0;
};

class TBassStreamDSPPluginList : public TBaseBassDSPPluginList, public virtual IStreamDSPPluginList
{
    KV_CLASS(TBassStreamDSPPluginList, TBaseBassDSPPluginList)

public:
    using TBaseBassDSPPluginList::TBaseBassDSPPluginList;

    TRef<IStreamDSPPlugin> GetStreamItem(qint32 iIndex) const override;

protected:
    ~TBassStreamDSPPluginList() override;
    // Only plug-ins for live streams (pcHandleStream).
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};

class TBassFileDSPPluginList : public TBaseBassDSPPluginList, public virtual IFileDSPPluginList
{
    KV_CLASS(TBassFileDSPPluginList, TBaseBassDSPPluginList)

public:
    using TBaseBassDSPPluginList::TBaseBassDSPPluginList;
    // The factory's form: the chain holds its plug-ins by reference only.
    explicit TBassFileDSPPluginList(IInstanceData* iInstance) : TBaseBassDSPPluginList(iInstance, false) {}

    TRef<IFileDSPPlugin> GetFileItem(qint32 iIndex) const override;
    // Splits the enabled plug-ins into passes (a plug-in that needs the
    // pre-pass starts a new one), clones them and runs each pass over the
    // result of the one before, on the calling thread. Output beyond
    // GetSpillSize bytes goes to a temporary file instead of memory.
    TRef<IFileData> ProcessFile(IFileData* iFile, IProgressIndicator* iProgress) override;

    // Bytes of processed audio held in memory before a pass spills to a
    // temporary file (default 256 MiB).
    qint64 GetSpillSize() const;
    void SetSpillSize(qint64 iValue);

protected:
    ~TBassFileDSPPluginList() override;
    // Only plug-ins for files (pcHandleFile).
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    qint64 fSpillSize = 256LL * 1024 * 1024;
};
