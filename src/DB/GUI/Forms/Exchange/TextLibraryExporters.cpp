/*
 * Turns library items into text lines of a user-defined format or into a playlist file. Each
 * exporter works in two stages that communicate only through the settings strings:
 * SetupInteractive asks the user and stores the answers, and the export reads them back by the
 * same names. The playlist exporter stores its format as a class ID and creates the exporter
 * object anew when it runs. The prompts go through one shared set of replaceable dialog functions.
 */
#include "DB/GUI/Forms/Exchange/TextLibraryExporters.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/GUI/Forms/InputQueryHistoryForm.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/UpdateScope.h"

#include <QCoreApplication>


namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("LibraryExport", iText);
}

} // namespace

// The function's static object is created on first use and returned by reference, so a function
// assigned to it affects each later setup in the process.
TLibraryExportDialogs& LibraryExportDialogs()
{
    static TLibraryExportDialogs dialogs;
    return dialogs;
}

// Replaces the chooser with one that has no owner window. The file name goes in as the suggestion
// and is changed only when the user accepts a file.
void InstallLibraryExportFileDialog()
{
    SetLibraryExportFileChooser([](QString& ioFilename, const QString& iFilter, const QString& iDefaultExtension) {
        TFileDialogRequest request;
        request.Save = true;
        request.FileName = ioFilename;
        request.DefaultSuffix = iDefaultExtension;
        const QStringList parts = iFilter.split(u'|', Qt::SkipEmptyParts);
        // The filter text alternates captions and masks, and only the captions are passed on:
        // "A|a|B|b" gives A and B. The test on index + 1 drops a last caption that has no mask.
        for (qsizetype index = 0; index + 1 < parts.size(); index += 2)
            request.Filters << parts[index];
        const TFileDialogResult result = StandardFileDialog(nullptr)(request);
        if (!result.Accepted || result.Files.isEmpty())
            return false;
        ioFilename = result.Files.first();
        return true;
    });
}

KV_DEFINE_CLASS(TCustomDBLibraryExporter, [](TClassInfoBuilder<TCustomDBLibraryExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CustomText")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Text file (custom format)")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
})

bool TCustomDBLibraryExporter::SetupInteractive(IStrings* iSettings)
{
    // The base setup runs first; if it is cancelled, the format is not asked for.
    if (!TLineBasedDBLibraryExporter::SetupInteractive(iSettings))
        return false;
    // The current format is the prompt's default. When it is empty, the prompt offers the most
    // recent entry of its history instead.
    QString format = iSettings->GetValue(QStringLiteral("Format"));
    if (!InputQueryWithHistory(Instance(), nullptr, QStringLiteral("CustomDBTextExport"), format,
                               Tr("Enter output format"), Tr("Library Export"), LibraryExportDialogs().FormatPrompt))
        return false;
    // Reached only after OK, so Cancel leaves the earlier format in the settings.
    iSettings->SetValue(QStringLiteral("Format"), format);
    return true;
}

void TCustomDBLibraryExporter::DoGenerateLine(IDBAccess*, IPlaylistItem* iItem, QString& oLine)
{
    // The format is looked up for each line, and expansion needs only the instance and the item,
    // which is why the database parameter has no name.
    oLine = ExpandItemVariables(Instance(), iItem, Settings()->GetValue(QStringLiteral("Format")));
}

KV_DEFINE_CLASS(TPlaylistDBLibraryExporter, [](TClassInfoBuilder<TPlaylistDBLibraryExporter>& b) {
    b.Implements<IDBLibrarySettingsExporter>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Playlist")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playlist file")));
})

bool TPlaylistDBLibraryExporter::SetupInteractive(IStrings* iSettings)
{
    // Both locals are filled by the save dialog and copied to the settings only on success, so
    // Cancel leaves the previous file name and format together.
    QString filename;
    TRef<IPlaylistExporter> exporter;
    if (!SelectPlaylistSaveFile(Instance(), Tr("Save playlist"), nullptr, filename, exporter,
                                iSettings->GetValue(QStringLiteral("Filename")), LibraryExportDialogs().PlaylistSave))
        return false;
    iSettings->SetValue(QStringLiteral("Filename"), filename);
    // Only the class ID is kept, not the exporter the dialog returned; DoExport creates an object
    // of that class from it.
    iSettings->SetValue(QStringLiteral("ExporterClass"), QueryForced<IUpdateObject>(exporter)->GetObjectClassID());
    return true;
}

void TPlaylistDBLibraryExporter::ExportItems(IDBAccess* iDatabase, IPersistentArray* iItems,
                                             IProgressIndicator* iProgress, IStrings* iSettings)
{
    // This and ExportItemsByID differ only in the batch iterator they pass: one walks items
    // already loaded, the other gets IDs and the database to load them from.
    DoExport(iDatabase, iProgress, iSettings, ItemArrayBatchIterator(TRef<IPersistentArray>(iItems)));
}

void TPlaylistDBLibraryExporter::ExportItemsByID(IDBAccess* iDatabase, IStrings* iItemIDs,
                                                 IProgressIndicator* iProgress, IStrings* iSettings)
{
    DoExport(iDatabase, iProgress, iSettings, ItemIDsBatchIterator(TRef<IDBAccess>(iDatabase), TRef<IStrings>(iItemIDs)));
}

void TPlaylistDBLibraryExporter::DoExport(IDBAccess* iDatabase, IProgressIndicator* iProgress, IStrings* iSettings,
                                          const TItemBatchIterator& iIterator)
{
    IFactory* factory = Instance()->GetFactory();
    // The format first: an unknown one writes nothing.
    const TRef<IPlaylistExporter> exporter = QueryForced<IPlaylistExporter>(factory->CreateObjectByClassID(
        IPlaylistExporter::InterfaceID(), iSettings->GetValue(QStringLiteral("ExporterClass"))));
    // The items of all batches are gathered in this playlist before anything is written, so the
    // progress indicator is used only during the save.
    const TRef<IPlaylist> playlist = factory->CreatePlaylist();
    {
        // The block ends the update scope before SavePlaylist reads the playlist; the braces must
        // stay around the filling only.
        const TUpdateScope update(*playlist);
        iIterator([&](IPersistentArray* iBatch) {
            for (int index = 0; index < iBatch->GetCount(); ++index) {
                // An object that yields no playlist item is skipped, and the export goes on with
                // the next.
                const TRef<IPersistentObject> object = iBatch->GetItem(index)->AsObject();
                if (const TRef<IPlaylistItem> item = iDatabase ? iDatabase->DeserializePlaylistItem(object.Get())
                                                               : factory->CreatePlaylistItemFromPersistentObject(object.Get()))
                    playlist->Add(item.Get());
            }
        });
    }
    exporter->SavePlaylist(playlist.Get(), iSettings->GetValue(QStringLiteral("Filename")), iProgress);
}
