#pragma once

// The bases of the library exporters: a file storage that writes database
// items (by a list of stored item objects or by a list of database IDs,
// fetched in batches), and one that writes a text file with header lines,
// one line per item and a footer line.

#include "DB/DBLibraryExporterIntf.h"
#include "Playlist/Formats/BaseFileStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Formats/LineBasedPlaylistImporter.h"

#include <functional>

class IPersistentArray;
class IPersistentObject;
class IStrings;

// Hands every batch of stored item objects to the consumer, in order.
using TItemBatchConsumer = std::function<void(IPersistentArray* iBatch)>;
using TItemBatchIterator = std::function<void(const TItemBatchConsumer& iConsumer)>;

// How many IDs one request of an export by IDs asks the database for.
constexpr int cExportBatchSize = 100;

// One batch: the array itself.
TItemBatchIterator ItemArrayBatchIterator(TRef<IPersistentArray> iItems);
// The IDs in order, fetched cExportBatchSize at a time (without icons).
TItemBatchIterator ItemIDsBatchIterator(TRef<IDBAccess> iDatabase, TRef<IStrings> iItemIDs);

// The save dialog of an interactive setup: ioFilename is the proposal and,
// on true, the chosen path. The database window installs the real dialog;
// without one the setup keeps the stored file name.
using TLibraryExportFileChooser =
    std::function<bool(QString& ioFilename, const QString& iFilter, const QString& iDefaultExtension)>;
void SetLibraryExportFileChooser(TLibraryExportFileChooser iChooser);
bool ChooseLibraryExportFile(QString& ioFilename, const QString& iFilter, const QString& iDefaultExtension);

// "Description (*.ext)|*.ext|" for every extension of the storage class.
QString FileStorageDialogFilter(TClass iClass);

class TBaseFileDBLibraryExporter : public TBaseFileStorage,
                                   public virtual IDBLibraryExporter,
                                   public virtual IDBLibrarySettingsExporter
{
    KV_CLASS(TBaseFileDBLibraryExporter, TBaseFileStorage)

public:
    using TBaseFileStorage::TBaseFileStorage;

    // The save dialog for "Filename"; false (settings unchanged) on cancel.
    bool SetupInteractive(IStrings* iSettings) override;
    void ExportItems(IDBAccess* iDatabase, IPersistentArray* iItems, IProgressIndicator* iProgress,
                     IStrings* iSettings) override;
    void ExportItemsByID(IDBAccess* iDatabase, IStrings* iItemIDs, IProgressIndicator* iProgress,
                         IStrings* iSettings) override;
    // The older direct form: the items as they are into iFilename.
    void ExportItems(IDBAccess* iDatabase, const QList<TRef<IPlaylistItem>>& iItems, const QString& iFilename,
                     IProgressIndicator* iProgress) override;

protected:
    ~TBaseFileDBLibraryExporter() override = default;

    virtual void DoExport(IDBAccess* iDatabase, int iCount, IProgressIndicator* iProgress, const QString& iFilename,
                          const TItemBatchIterator& iIterator) = 0;
    // The settings of the running export (empty outside one).
    IStrings* Settings() const { return fSettings.Get(); }

private:
    TRef<IStrings> fSettings;
};

class TLineBasedDBLibraryExporter : public TBaseFileDBLibraryExporter
{
    KV_CLASS(TLineBasedDBLibraryExporter, TBaseFileDBLibraryExporter)

public:
    using TBaseFileDBLibraryExporter::TBaseFileDBLibraryExporter;

    // The seed of the shuffled variants' order; random unless set.
    void SetShuffleSeed(quint32 iSeed) { fShuffleSeed = iSeed; fShuffleSeedSet = true; }
    // The items as they are, without the way through stored objects.
    void ExportItems(IDBAccess* iDatabase, const QList<TRef<IPlaylistItem>>& iItems, const QString& iFilename,
                     IProgressIndicator* iProgress) override;
    using TBaseFileDBLibraryExporter::ExportItems;

protected:
    ~TLineBasedDBLibraryExporter() override = default;

    // Writes the whole file at once through the atomic save: a failed
    // export leaves the file as it was.
    void DoExport(IDBAccess* iDatabase, int iCount, IProgressIndicator* iProgress, const QString& iFilename,
                  const TItemBatchIterator& iIterator) override;

    virtual void BeginExport(IDBAccess* iDatabase) { Q_UNUSED(iDatabase); }
    virtual void GetHeaderLines(IDBAccess* iDatabase, int iCount, QStringList& ioLines)
    {
        Q_UNUSED(iDatabase);
        Q_UNUSED(iCount);
        Q_UNUSED(ioLines);
    }
    // The last line; none when empty.
    virtual QString GetFooter() { return {}; }
    virtual void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) = 0;
    // The item lines in a seeded random order instead of the list's.
    virtual bool IsShuffled() const { return false; }
    // Puts the item lines (without header and footer) into the shuffled order.
    virtual void ShuffleItemLines(QStringList& ioLines, quint32 iSeed);
    virtual TTextEncoding GetEncoding() const { return TTextEncoding::Ansi; }
private:
    quint32 fShuffleSeed = 0;
    bool fShuffleSeedSet = false;

    using TItemSink = std::function<void(IPlaylistItem* iItem, const QString& iTitle)>;
    void WriteLines(IDBAccess* iDatabase, int iCount, const QString& iFilename, IProgressIndicator* iProgress,
                    const std::function<void(const TItemSink&)>& iItems);
};

// The item's ID as the database shows it: the external ID when the
// database uses external IDs, else the database ID; iIsExternal tells which.
QString ExportedItemID(IDBAccess* iDatabase, IPlaylistItem* iItem, bool& oIsExternal);
