#pragma once

// TDBItemTreeView: the item list of the database window's library tab. It
// shows the summary rows of "GET" "/items" that the folder tree or a search
// selects (merged by "DatabaseID"), with typed columns, a text filter over
// the loaded rows, cut, copy and paste between lists of the same database
// through its own clipboard format, drag of the selection as a playlist,
// dropped files, export of the audio files and the context menu around it.
//
// Clipboard and drop data may come from other processes: they are read
// bounded, parsed, and their IDs go to the server only as parameters or in
// upload documents. The audio editor starts from an argument list, never
// through a shell.
//
// GUI thread only; requests are synchronous.

#include "DB/DBAccessIntf.h"
#include "DB/DBTypes.h"
#include "DB/GUI/DBItemListClipboard.h"
#include "DB/GUI/DBMainTypes.h"
#include "DB/GUI/Forms/TreeViews/DBTreeView.h"
#include "Foundation/PlaylistItemTypes.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Tools/ListDragDrop.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IDBPermissions;
class IPersistentArray;
class IPersistentObject;
class IPlaylist;
class IPlaylistItem;
class IProgressIndicator;
class IStandardAttributeList;
class IStrings;
class QAction;
class QMenu;
class QMimeData;
class TDBAccess;

class TDBItemTreeView : public TDBQueryTreeView, public ISerializableListDragSource
{
public:
    // The clipboard and drag format of a database's lists.
    static QString ClipboardFormatName(const QString& iDatabaseID);
    // The most a clipboard document or drop of another process may hold.
    static constexpr qsizetype cMaxClipboardBytes = cMaxItemListClipboardBytes;
    static constexpr int cMaxClipboardItems = cMaxItemListClipboardItems;
    // IDs per full-data request.
    static constexpr int cItemDataChunk = 500;

    // Column indexes of the fixed columns.
    enum : int
    {
        colID,
        colExternalID,
        colTitle,
        colArtist,
        colType,
        colDuration,
        colFilename,
        colFolders,
        colCreated,
        colUpdated,
        colLastScheduled,
        colNextScheduled,
        colLastPlayed,
        colComment,
        colEnding,
        colAmplification,
        colFirstMarker
    };

    // iDBAccess must be a library facade.
    TDBItemTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess, const QString& iStation);
    ~TDBItemTreeView() override;

    QString CellText(IPersistentObject* iObject, int iColumn) const override;
    int CompareRows(IPersistentObject* iA, IPersistentObject* iB, int iColumn) const override;
    bool ComparesAsText(int iColumn) const override;
    // Adds "EffectiveDuration" from an item made of the row when missing.
    void PrepareObject(IPersistentObject* iObject) override;
    // The row's own colour, else its item type's, on the cells ShowItemColors
    // names; numbers right-aligned.
    QVariant CellStyle(IPersistentObject* iObject, int iColumn, int iRole) const override;
    // The background a row's coloured cells get; invalid for none.
    QColor RowColor(IPersistentObject* iObject) const;

    // The path inside the storage of a "dbserver:" name of iDatabaseID;
    // other names as they are.
    static QString StoragePathOfDBServerName(const QString& iFilename, const QString& iDatabaseID);

    int FirstMarkerColumn() const { return fFirstMarkerColumn; }
    int FirstAttributeColumn() const { return fFirstAttributeColumn; }
    int FirstLevelColumn() const { return fFirstLevelColumn; }
    TDBUserLevel UserLevel() const { return fUserLevel; }
    QString ClipboardFormat() const { return fClipboardFormat; }

    // ---- navigation ----
    const TNavigationState& NavigationState() const { return fNavigationState; }
    void NavigateNowhere();
    void NavigateToFolder(const QString& iID, bool iRecursive);
    void NavigateToUnsorted();
    void NavigateToArtist(const QString& iName);
    void NavigateToAttribute(const QString& iName);
    void NavigateToAttributeValue(const QString& iName, const QString& iValue);
    void NavigateToAttributeRange(const QString& iName, const QString& iPrefix);
    void NavigateToStorage(const QString& iID);
    void NavigateToItemType(TPlaylistItemType iItemType);
    void NavigateToCurrentCampaigns();
    void NavigateToAllCampaigns();
    void NavigateToEverything();
    // The parameters (a new list when null) with "sorted" false and
    // "return" summary, on iURL.
    void SetItemFilter(IStrings* iFilter, const QString& iURL);
    // The folder imports and new items go to: the shown folder, else empty.
    QString GetEffectiveFolder() const;

    // ---- rows ----
    QString TextFilter() const { return fTextFilter; }
    void SetTextFilter(const QString& iValue);
    bool IsRowVisible(int iRow) const;
    QStringList GetSelectedIDs() const;
    QStringList GetAllIDs() const;
    // The full item data, fetched cItemDataChunk IDs per request, in list order.
    TRef<IPersistentArray> GetSelectedItemData();
    TRef<IPersistentArray> GetAllItemData();
    TRef<IPersistentArray> GetItemData(const QStringList& iIDs);
    double GetSelectionEffectiveDuration() const;
    // The selected items as a playlist.
    TRef<IPlaylist> GetSelection(IProgressIndicator* iProgress);
    // The first row of that ID, else -1.
    int NodeOfID(const QString& iID) const;
    void UpdateItem(IPlaylistItem* iItem);
    void AddItem(IPlaylistItem* iItem);
    void ReloadAndSelect(const QStringList& iIDs);
    void MergeAndSelect(const QStringList& iIDs);
    void SelectRows(const QList<int>& iRows);

    // ---- clipboard ----
    bool CanCut() const;
    // Whether the clipboard holds a document of this database that may be
    // pasted into what the list shows.
    bool CanPaste() const;
    bool CanPasteData(const TClipboardData& iData) const;
    void Cut();
    void Copy();
    void Paste();
    void PasteData(const TClipboardData& iData);
    // The list's document in mime data, bounded and parsed; false without one.
    bool ReadClipboardData(const QMimeData* iMime, TClipboardData& oData) const;

    // ---- export and editing ----
    // Copies or downloads one audio file; errors other than an abort go to
    // the progress indicator's error text.
    void ExportAudioFile(const QString& iSourceFilename, const QString& iDestinationFilename,
                         IProgressIndicator* iProgressIndicator);
    // Exports the selection ("Export..." / "Export with KMD...").
    void ExportSelection(bool iWithKMD);
    // "Export and open in audio editor...".
    void EditAudioFile();
    // The editor's arguments: iParameters split like a command line, "$FILENAME"
    // replaced inside each argument.
    static QStringList AudioEditorArguments(const QString& iParameters, const QString& iFilename);

    // ---- the context menu ----
    QMenu* ContextMenu() const { return fContextMenu; }
    // Shows, hides, enables and disables the entries for the selection.
    void UpdateContextMenu();

    // The events of the menu entries; file drops are accepted only while
    // OnDropFiles is set.
    std::function<void(TDBItemTreeView*)> OnEditItem;
    std::function<void(TDBItemTreeView*)> OnDuplicateItem;
    std::function<void(TDBItemTreeView*, const QStringList&)> OnDropFiles;
    std::function<void(TDBItemTreeView*)> OnReplaceDummyByFile;
    std::function<void(TDBItemTreeView*)> OnReplaceFileByDummy;
    std::function<void(TDBItemTreeView*)> OnReplaceFileByFile;
    std::function<void(TDBItemTreeView*)> OnCreateCampaign;
    // The export's questions; their defaults are the file dialogs. An empty
    // answer cancels.
    std::function<QString(const QString& iProposedName, const QString& iExtension)> OnChooseExportFile;
    std::function<QString()> OnChooseExportFolder;
    std::function<void(const QString&)> OnMessage;
    // Where each exported file reports (a window's progress); none without.
    TRef<IProgressIndicator> ExportProgress;
    // Starts the audio editor; default a detached process. False when it did not start.
    std::function<bool(const QString& iProgram, const QStringList& iArguments, QString& oError)> OnStartProgram;

    TShowItemColors ShowItemColors() const { return fShowItemColors; }
    void SetShowItemColors(TShowItemColors iValue);

    // The drag's data: the playlist formats of the selection (rendered when
    // a target asks) and the list's document.
    TSerializableListMimeData* CreateDragData();
    // Targets in this process take the selected items as a playlist.
    bool HasDragData(const QUuid& iGUID) const override;
    TRef<ISerializableList> GetDragData(const QUuid& iGUID) override;
    int GetDragDataLevel(const ISerializableList* iParent) const override;
    // Shell files of a drop, without ".dbx" and ".kmd" sidecars; at most
    // cMaxClipboardItems local files.
    static QStringList DroppedFiles(const QMimeData* iMime);

protected:
    // Takes the core GUI module's item-type colours again when they change.
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void contextMenuEvent(QContextMenuEvent* iEvent) override;
    void startDrag(Qt::DropActions iSupportedActions) override;
    void dragEnterEvent(QDragEnterEvent* iEvent) override;
    void dragMoveEvent(QDragMoveEvent* iEvent) override;
    void dropEvent(QDropEvent* iEvent) override;

private:
    QString DateCell(IPersistentObject* iObject, const QString& iMember, const QString& iFormat) const;
    double CachedDate(IPersistentObject* iObject, const QString& iMember) const;
    QString FilenameCell(IPersistentObject* iObject) const;
    QString AttributeCell(IPersistentObject* iObject, int iIndex) const;
    void ApplyTextFilter();
    void LoadItemTypeColors();
    void BuildContextMenu();
    void PasteByItemEdit(const TClipboardData& iData);
    // A "dbserver:" file through the instance's file manager.
    void ExportFileData(const QString& iSource, const QString& iDestinationFilename);
    bool AcceptsFileDrop(const QMimeData* iMime) const;
    void Message(const QString& iText) const;
    QString FolderParameterTarget() const;
    TRef<IPlaylist> LoadItems(const QStringList& iIDs);

    TDBAccess* const fFacade;
    TRef<IDBPermissions> fPermissions;
    TDBUserLevel fUserLevel = dbulReadOnly;
    TDBGeneralPermissions fGeneralPermissions;
    TRef<IStandardAttributeList> fAttributes;
    int fFirstMarkerColumn = colFirstMarker;
    int fFirstAttributeColumn = 0;
    int fFirstLevelColumn = 0;
    QString fDatabaseID;
    QString fTextFilter;
    bool fHasAdvertisingModule = false;
    QString fClipboardFormat;
    TNavigationState fNavigationState;
    TShowItemColors fShowItemColors = sicFirstColumn;
    TRef<ICoreGUIModule> fCoreGUIModule;
    std::unique_ptr<TDragSourceRegistration> fDragSourceRegistration;
    TPlaylistItemTypeColorArray fItemTypeColors{};
    std::vector<bool> fHidden;

    QMenu* fContextMenu = nullptr;
    QAction* fMICut = nullptr;
    QAction* fMICopy = nullptr;
    QAction* fMIPaste = nullptr;
    QAction* fMIDuplicateItem = nullptr;
    QAction* fMIShowInExplorer = nullptr;
    QAction* fMIExportAudioFiles = nullptr;
    QAction* fMIExportAudioFilesKMD = nullptr;
    QAction* fMIEditAudioFile = nullptr;
    QAction* fMIReplaceDummyByFile = nullptr;
    QAction* fMIReplaceFileByFile = nullptr;
    QAction* fMIReplaceFileByDummy = nullptr;
    QAction* fMICreateCampaign = nullptr;
    QAction* fMIMassEditItem = nullptr;
    QAction* fMIEditItem = nullptr;
};
