#include "Playlist/Importers/LineBasedDBLibraryExporter.h"

#include "Foundation/FileTools.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Formats/LineBasedPlaylistImporter.h"

KV_DEFINE_CLASS(TBaseFileDBLibraryExporter, [](TClassInfoBuilder<TBaseFileDBLibraryExporter>& b) {
    b.Implements<IDBLibraryExporter>();
})

KV_DEFINE_CLASS(TLineBasedDBLibraryExporter, [](TClassInfoBuilder<TLineBasedDBLibraryExporter>&) {})

void TLineBasedDBLibraryExporter::ExportItems(IDBAccess* iDatabase, const QList<TRef<IPlaylistItem>>& iItems,
                                              const QString& iFilename, IProgressIndicator* iProgress)
{
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(iItems.size(), rmNumber);
    QStringList lines = HeaderLines();
    for (const TRef<IPlaylistItem>& item : iItems) {
        QString line;
        DoGenerateLine(iDatabase, item.Get(), line);
        lines.append(line);
        if (access)
            access->StepIt();
    }
    WriteFileBytes(iFilename, EncodeTextLines(lines, TTextEncoding::Ansi, false));
}

QString ExportedItemID(IDBAccess* iDatabase, IPlaylistItem* iItem, bool& oIsExternal)
{
    oIsExternal = iDatabase && iDatabase->GetOptions().Contains(dboUseExternalIDs);
    return oIsExternal ? iItem->GetExternalID() : iItem->GetDatabaseID();
}
