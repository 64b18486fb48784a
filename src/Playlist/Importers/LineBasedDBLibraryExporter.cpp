/*
 * Exports library items to a file, with a replaceable chooser supplying the file name. The entry
 * points reduce their input, be it stored objects, item IDs or live items, to an iterator that
 * pushes batches into a consumer, and hand it to DoExport. The line-based exporter turns each
 * batch into items and each item into one text line, then writes header, items and footer in a
 * single step at the end. Because of that, the whole text is held in memory until the last item is
 * done.
 */
#include "Playlist/Importers/LineBasedDBLibraryExporter.h"

#include "Classes/Instance/ProcessRandom.h"
#include "Foundation/ClassConfig.h"
#include "Foundation/FileTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace {

std::mutex gChooserLock;
TLibraryExportFileChooser& Chooser()
{
    // Built on first use, so a chooser can be installed even while other static objects are still
    // being initialised. It starts out empty.
    static TLibraryExportFileChooser chooser;
    return chooser;
}

} // namespace

TItemBatchIterator ItemArrayBatchIterator(TRef<IPersistentArray> iItems)
{
    // The lambda holds its own reference, so the array lives as long as the iterator. A null array
    // results in no call to the consumer.
    return [items = std::move(iItems)](const TItemBatchConsumer& iConsumer) {
        if (items)
            iConsumer(items.Get());
    };
}

TItemBatchIterator ItemIDsBatchIterator(TRef<IDBAccess> iDatabase, TRef<IStrings> iItemIDs)
{
    return [database = std::move(iDatabase), ids = std::move(iItemIDs)](const TItemBatchConsumer& iConsumer) {
        const int count = ids ? ids->GetCount() : 0;
        TRef<IStrings> batch = MakeRef<TStringsAdapter>();
        for (int index = 0; index < count; ++index) {
            batch->Add(ids->GetItem(index));
            // Flushes a full batch, and at the last index whatever is left. If the batch size were
            // 100, 250 IDs would go out as 100, 100 and 50. An empty or null ID list never enters
            // the loop, so the database is not asked.
            if (batch->GetCount() == cExportBatchSize || index == count - 1) {
                const TRef<IPersistentArray> objects = database->GetPlaylistItemDataMulti(batch.Get(), false, nullptr);
                if (objects)
                    iConsumer(objects.Get());
                batch = MakeRef<TStringsAdapter>();
            }
        }
    };
}

void SetLibraryExportFileChooser(TLibraryExportFileChooser iChooser)
{
    const std::lock_guard lock(gChooserLock);
    Chooser() = std::move(iChooser);
}

bool ChooseLibraryExportFile(QString& ioFilename, const QString& iFilter, const QString& iDefaultExtension)
{
    TLibraryExportFileChooser chooser;
    {
        const std::lock_guard lock(gChooserLock);
        // Works on a copy so that the lock is released before the chooser runs. A chooser that
        // takes long, or that itself calls SetLibraryExportFileChooser, would otherwise block on
        // this mutex.
        chooser = Chooser();
    }
    // Without a chooser the name passed in is accepted as it stands, and only an empty one counts
    // as a cancel.
    return chooser ? chooser(ioFilename, iFilter, iDefaultExtension) : !ioFilename.isEmpty();
}

QString FileStorageDialogFilter(TClass iClass)
{
    const auto& config = GetClassConfig<TBaseFileStorageClassConfig>(iClass);
    const QString description = GetClassConfig<TDefaultClassConfig>(iClass).Description();
    QString filter;
    // Description "List" with extensions "a" and "b" gives "List (*.a)|*.a|List (*.b)|*.b|". Both
    // arguments go into one arg call, so a percent sign followed by a digit in the description is
    // not taken for a placeholder.
    for (const QString& extension : config.SupportedExtensions())
        filter += QStringLiteral("%1 (*.%2)|*.%2|").arg(description, extension);
    return filter;
}

KV_DEFINE_CLASS(TBaseFileDBLibraryExporter, [](TClassInfoBuilder<TBaseFileDBLibraryExporter>& b) {
    b.Implements<IDBLibraryExporter>();
    b.Implements<IDBLibrarySettingsExporter>();
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Database export filter")));
})

bool TBaseFileDBLibraryExporter::SetupInteractive(IStrings* iSettings)
{
    const TClass own = &ClassInfo();
    const QStringList& extensions = ::GetClassConfig<TBaseFileStorageClassConfig>(own).SupportedExtensions();
    QString filename = iSettings->GetValue(QStringLiteral("Filename"));
    // The chooser edits a local copy, so a cancel leaves iSettings unchanged. A class with no
    // extensions passes an empty default.
    if (!ChooseLibraryExportFile(filename, FileStorageDialogFilter(own), extensions.value(0)))
        return false;
    iSettings->SetValue(QStringLiteral("Filename"), filename);
    return true;
}

void TBaseFileDBLibraryExporter::ExportItems(IDBAccess* iDatabase, IPersistentArray* iItems,
                                             IProgressIndicator* iProgress, IStrings* iSettings)
{
    // The settings are reachable through fSettings only while DoExport runs. iSettings must not be
    // null, whereas a null iItems exports as zero items.
    fSettings = TRef<IStrings>(iSettings);
    const TRef<IPersistentArray> items(iItems);
    DoExport(iDatabase, items ? items->GetCount() : 0, iProgress, iSettings->GetValue(QStringLiteral("Filename")),
             ItemArrayBatchIterator(items));
    fSettings = nullptr;
}

void TBaseFileDBLibraryExporter::ExportItemsByID(IDBAccess* iDatabase, IStrings* iItemIDs,
                                                 IProgressIndicator* iProgress, IStrings* iSettings)
{
    fSettings = TRef<IStrings>(iSettings);
    DoExport(iDatabase, iItemIDs ? iItemIDs->GetCount() : 0, iProgress,
             iSettings->GetValue(QStringLiteral("Filename")),
             ItemIDsBatchIterator(TRef<IDBAccess>(iDatabase), TRef<IStrings>(iItemIDs)));
    fSettings = nullptr;
}

void TBaseFileDBLibraryExporter::ExportItems(IDBAccess* iDatabase, const QList<TRef<IPlaylistItem>>& iItems,
                                             const QString& iFilename, IProgressIndicator* iProgress)
{
    // The items are stored objects on the way through, as in the other forms.
    const TRef<IPersistentArray> objects = CreatePersistentArray();
    for (const TRef<IPlaylistItem>& item : iItems)
        objects->Add(item->Save(0));
    const TRef<IStrings> settings = MakeRef<TStringsAdapter>();
    settings->SetValue(QStringLiteral("Filename"), iFilename);
    fSettings = settings;
    // All items go out as one batch. The lambda refers to the local array, so DoExport must not
    // keep the iterator beyond this call.
    DoExport(iDatabase, iItems.size(), iProgress, iFilename, [&](const TItemBatchConsumer& iConsumer) {
        iConsumer(objects.Get());
    });
    fSettings = nullptr;
}

KV_DEFINE_CLASS(TLineBasedDBLibraryExporter, [](TClassInfoBuilder<TLineBasedDBLibraryExporter>&) {})

void TLineBasedDBLibraryExporter::DoExport(IDBAccess* iDatabase, int iCount, IProgressIndicator* iProgress,
                                           const QString& iFilename, const TItemBatchIterator& iIterator)
{
    // Two callbacks are nested here: WriteLines supplies the sink, and the iterator supplies
    // batches whose objects are deserialised one at a time into it. The progress title is read
    // from the stored object, not from the item.
    WriteLines(iDatabase, iCount, iFilename, iProgress, [&](const TItemSink& iSink) {
        iIterator([&](IPersistentArray* iBatch) {
            for (int index = 0; index < iBatch->GetCount(); ++index) {
                const TRef<IPersistentObject> object = iBatch->GetItem(index)->AsObject();
                const TRef<IPlaylistItem> item = iDatabase->DeserializePlaylistItem(object.Get());
                iSink(item.Get(), object->FindString(QStringLiteral("Title"), QString()));
            }
        });
    });
}

// Live items go straight to the sink, without the save and deserialise round trip that the base
// class makes.
void TLineBasedDBLibraryExporter::ExportItems(IDBAccess* iDatabase, const QList<TRef<IPlaylistItem>>& iItems,
                                              const QString& iFilename, IProgressIndicator* iProgress)
{
    const TRef<IStrings> settings = MakeRef<TStringsAdapter>();
    settings->SetValue(QStringLiteral("Filename"), iFilename);
    WriteLines(iDatabase, iItems.size(), iFilename, iProgress, [&](const TItemSink& iSink) {
        for (const TRef<IPlaylistItem>& item : iItems)
            iSink(item.Get(), item->GetTitle());
    });
}

// Runs iItems to completion before it shuffles or writes, so the sink may use locals by reference.
// The header and the progress total are based on iCount, before any item has been read.
void TLineBasedDBLibraryExporter::WriteLines(IDBAccess* iDatabase, int iCount, const QString& iFilename,
                                             IProgressIndicator* iProgress,
                                             const std::function<void(const TItemSink&)>& iItems)
{
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    BeginExport(iDatabase);
    QStringList lines;
    GetHeaderLines(iDatabase, iCount, lines);
    const qsizetype headerCount = lines.size();
    const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(iCount, rmNumber);
    iItems([&](IPlaylistItem* iItem, const QString& iTitle) {
        if (access)
            access->SetCurrentItem(iTitle);
        QString line;
        DoGenerateLine(iDatabase, iItem, line);
        // Appends exactly one entry per item, even when DoGenerateLine leaves the text empty.
        lines.append(line);
        if (access)
            access->StepIt();
    });
    if (IsShuffled()) {
        QStringList itemLines = lines.mid(headerCount);
        // A seed set beforehand makes the order repeatable; otherwise each export draws a new one.
        ShuffleItemLines(itemLines, fShuffleSeedSet ? fShuffleSeed : quint32(ProcessRandom(0x7fffffff)));
        lines = lines.mid(0, headerCount) + itemLines;
    }
    const QString footer = GetFooter();
    // Added after the shuffle so that the footer stays last. An empty footer adds no blank line.
    if (!footer.isEmpty())
        lines.append(footer);
    WriteFileBytes(iFilename, EncodeTextLines(lines, GetEncoding(), false));
}

void TLineBasedDBLibraryExporter::ShuffleItemLines(QStringList& ioLines, quint32 iSeed)
{
    std::mt19937 generator(iSeed);
    // The same seed and line count give the same order with one standard library, but the standard
    // leaves the algorithm of std::shuffle open, so another library may order the lines
    // differently.
    std::shuffle(ioLines.begin(), ioLines.end(), generator);
}

QString ExportedItemID(IDBAccess* iDatabase, IPlaylistItem* iItem, bool& oIsExternal)
{
    // A null database counts as not using external IDs, so the item's database ID is returned.
    oIsExternal = iDatabase && iDatabase->GetOptions().Contains(dboUseExternalIDs);
    return oIsExternal ? iItem->GetExternalID() : iItem->GetDatabaseID();
}
