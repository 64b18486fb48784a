#pragma once

// The external playlist source "Nexus": the schedule of an hour slot from a
// Nexus server, its songs looked up in the program's own library by the
// server's ID field, cut into blocks at marker log notes.
//
// Each slot is fetched once per importer; later calls for the slot (any
// block) are answered from the cache. A failed load leaves nothing cached,
// so the next call asks the server again. Not locked: the import manager
// that keeps the importer calls it from one thread at a time.

#include "Classes/Config/ConfigObject.h"
#include "Foundation/DateTimeTools.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "modules/Nexus/NexusIntf.h"

#include <QMap>

#include <map>
#include <memory>

class INexusExtPlaylistImporter : public virtual IExtPlaylistImporter
{
    KV_INTERFACE_ID("{4F1B9A63-0E52-4C87-A3D9-52C7E08B16FA}")
public:
    virtual QString GetBackendURL() const = 0;
    virtual void SetBackendURL(const QString& iValue) = 0;
    virtual QString GetBackendStation() const = 0;
    virtual void SetBackendStation(const QString& iValue) = 0;
    // The nested settings object itself.
    virtual TRef<INexusBackendSettings> GetBackendSettings() const = 0;
    virtual bool GetSplitBlocks() const = 0;
    virtual void SetSplitBlocks(bool iValue) = 0;
    virtual QString GetSplitBlocksKeyword() const = 0;
    virtual void SetSplitBlocksKeyword(const QString& iValue) = 0;
    virtual bool GetErrorOnUnscheduled() const = 0;
    virtual void SetErrorOnUnscheduled(bool iValue) = 0;
    virtual bool GetFilterLognotes() const = 0;
    virtual void SetFilterLognotes(bool iValue) = 0;
    virtual bool GetFilterNoExport() const = 0;
    virtual void SetFilterNoExport(bool iValue) = 0;

protected:
    ~INexusExtPlaylistImporter() override = default;
};

class TNexusExtPlaylistImporter : public TBaseConfigObject, public virtual INexusExtPlaylistImporter
{
    KV_CLASS(TNexusExtPlaylistImporter, TBaseConfigObject)

public:
    explicit TNexusExtPlaylistImporter(IInstanceData* iInstance);

    // Ignores iRegion and iImportTasks.
    TRef<IPlaylist> GetPlaylist(TDateTime iSlot, int iBlock, int iRegion, IItemLookup* iLookup,
                                TFileImportTasks iImportTasks) override;

    QString GetBackendURL() const override { return LockedRead(fBackendURL); }
    void SetBackendURL(const QString& iValue) override { LockedWrite(fBackendURL, iValue); }
    QString GetBackendStation() const override { return LockedRead(fBackendStation); }
    void SetBackendStation(const QString& iValue) override { LockedWrite(fBackendStation, iValue); }
    TRef<INexusBackendSettings> GetBackendSettings() const override { return fBackendSettings; }
    bool GetSplitBlocks() const override { return LockedRead(fSplitBlocks); }
    void SetSplitBlocks(bool iValue) override { LockedWrite(fSplitBlocks, iValue); }
    QString GetSplitBlocksKeyword() const override { return LockedRead(fSplitBlocksKeyword); }
    void SetSplitBlocksKeyword(const QString& iValue) override { LockedWrite(fSplitBlocksKeyword, iValue); }
    bool GetErrorOnUnscheduled() const override { return LockedRead(fErrorOnUnscheduled); }
    void SetErrorOnUnscheduled(bool iValue) override { LockedWrite(fErrorOnUnscheduled, iValue); }
    bool GetFilterLognotes() const override { return LockedRead(fFilterLognotes); }
    void SetFilterLognotes(bool iValue) override { LockedWrite(fFilterLognotes, iValue); }
    bool GetFilterNoExport() const override { return LockedRead(fFilterNoExport); }
    void SetFilterNoExport(bool iValue) override { LockedWrite(fFilterNoExport, iValue); }

protected:
    ~TNexusExtPlaylistImporter() override;

private:
    struct TBlockInfo
    {
        TRef<IPlaylist> Playlist;
        bool HasUnscheduled = false;
    };
    using TSlotBlocks = std::map<int, TBlockInfo>;

    TRef<INexusBackendSettings> ConnectionSettings() const;
    TSlotBlocks LoadSlot(TDateTime iSlot, IItemLookup* iLookup);

    QString fBackendURL;
    QString fBackendStation;
    TRef<INexusBackendSettings> fBackendSettings;
    bool fSplitBlocks = false;
    QString fSplitBlocksKeyword;
    bool fErrorOnUnscheduled = false;
    bool fFilterLognotes = false;
    bool fFilterNoExport = false;

    // By slot time, compared exactly.
    std::map<double, TSlotBlocks> fPlaylistCache;
};
