#pragma once

// The base of every playlist file reader: whole files, one hour or one
// block of a file (split here with a per-file cache unless the format reads
// parts itself), the date, hour and block that a file name gives, items
// looked up by database ID (error items when that fails) and file items.

#include "Playlist/Formats/BaseFileStorage.h"

#include <QHash>
#include <QString>

class IDBAccess;

// Part number (hour or block) to the part's playlist.
using TPlaylistParts = QHash<int, TRef<IPlaylist>>;

// How LookupItem reads its ID.
enum class TItemIDKind { InternalID = 0, ExternalID = 1, ID = 2 };

// Cuts iSource into iParts by iMode, numbering from iFirstPart; the parts
// hold the source's item objects themselves. Raises for a duration of 0 or
// an empty title; smAutomatic is a programming error.
void SplitPlaylist(IInstanceData* iInstance, IPlaylist* iSource, TPlaylistSplitMode iMode, int iFirstPart,
                   TPlaylistParts& oParts, const QString& iParameter);

// The date plus hour and the block a file name gives for iStyle (eight- or
// six-digit dates, "-HH" hours, "-N" blocks); false when it gives none.
// A date that cannot exist raises EConvertError.
bool FilenameToSlotOf(const QString& iFilename, TPlaylistImportStyle iStyle, TDateTime& oSlot, int& oBlock);

class TBasePlaylistImporter : public TBaseFileStorage, public virtual IPlaylistImporter
{
    KV_CLASS(TBasePlaylistImporter, TBaseFileStorage)

public:
    explicit TBasePlaylistImporter(IInstanceData* iInstance);

    void SetItemLookup(IItemLookup* iValue) override;
    void SetFileImportTasks(TFileImportTasks iValue) override;
    void SetDefaultItemType(TPlaylistItemType iValue) override;
    void SetHourSplitMode(TPlaylistSplitMode iValue) override;
    void SetHourSplitParameter(const QString& iValue) override;
    void SetBlockSplitMode(TPlaylistSplitMode iValue) override;
    void SetBlockSplitParameter(const QString& iValue) override;
    void SetAudioFileFolder(const QString& iValue) override;
    void SetAudioFileExtension(const QString& iValue) override;
    bool FilenameToSlot(const QString& iFilename, TPlaylistImportStyle iStyle, TDateTime& oSlot,
                        int& oBlock) override;
    TRef<IPlaylist> LoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
    TRef<IPlaylist> LoadPlaylistHour(const QString& iFilename, int iHour, IProgressIndicator* iProgress) override;
    TRef<IPlaylist> LoadPlaylistBlock(const QString& iFilename, int iHour, int iBlock,
                                      IProgressIndicator* iProgress) override;
    TRef<IPlaylistExporter> CreateExporter() override;

    // Entries that name a URL instead of a file are refused (they become
    // error entries) unless the user enabled them for this import.
    void SetAllowURLs(bool iValue) { fAllowURLs = iValue; }

    static bool SupportsHourFilter(TClass iClass);
    static bool SupportsBlockFilter(TClass iClass);

protected:
    ~TBasePlaylistImporter() override;

    // Records the file being loaded and forgets its lookup state.
    virtual void PrepareFile(const QString& iFilename);
    virtual TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                               IProgressIndicator* iProgress) = 0;
    virtual TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) = 0;

    // Never raises: a failing lookup adds a warning and gives an error item.
    TRef<IPlaylistItem> LookupItem(const QString& iID, TItemIDKind iKind);
    TRef<IPlaylistItem> CreateFileItem(const QString& iFilename);
    // Raises when no item can be made of the file.
    TRef<IPlaylistItem> CreateFileItemWithTasks(const QString& iFilename, TFileImportTasks iTasks);
    // The error item for iMessage with the current context as its comment.
    TRef<IPlaylistItem> NewErrorItem(const QString& iMessage) const;

    IItemLookup* ItemLookup() const { return fItemLookup.Get(); }
    TFileImportTasks FileImportTasks() const { return fFileImportTasks; }
    const QString& CurrentFilename() const { return fCurrentFilename; }
    void SetCurrentContext(const QString& iValue) { fCurrentContext = iValue; }
    const QString& CurrentContext() const { return fCurrentContext; }
    bool AllowURLs() const { return fAllowURLs; }

private:
    void DetermineCurrentDatabase();
    TRef<IPlaylistItem> LookupOrCreate(const QString& iID, TItemIDKind iKind);
    TRef<IPlaylist> PartOrEmpty(const TPlaylistParts& iParts, int iNumber);

    TRef<IItemLookup> fItemLookup;
    TFileImportTasks fFileImportTasks;
    TPlaylistItemType fDefaultItemType = pitUnknown;
    TPlaylistSplitMode fHourSplitMode = smAutomatic;
    QString fHourSplitParameter;
    TPlaylistSplitMode fBlockSplitMode = smAutomatic;
    QString fBlockSplitParameter;
    QString fAudioFileFolder;
    QString fAudioFileExtension;
    bool fAllowURLs = false;

    // The hour cache and the block cache each carry the key of what they
    // hold, so filling one never makes the other answer for another file.
    QString fHourPartsFilename;
    bool fHaveHourParts = false;
    TPlaylistParts fLastHourParts;
    QString fBlockPartsFilename;
    int fLastProcessedHour = 0;
    bool fHaveBlockParts = false;
    TPlaylistParts fLastBlockParts;

    QString fCurrentFilename;
    bool fCurrentDatabaseTried = false;
    TRef<IItemLookup> fCurrentDatabase;
    TRef<IDBAccess> fCurrentDBAccess;
    QString fCurrentContext;
    bool fAutoCreateErrorItem = false;
    QString fAutoCreateErrorItemFolder;
};

// True for "scheme://..." names (a scheme of two or more letters, so a
// drive letter is no scheme).
bool IsURLName(const QString& iName);
