/*
 * Takes a library file from the file dialog to the database in two phases, gathering and saving.
 * RunLibraryImport builds one dialog from the filters of the registered importer classes, lets the
 * chosen importer sort the file's items into a modified and an added playlist, and starts its
 * saving loops only after the preview hook has returned true. PreviewLibraryImport fits that hook:
 * it runs the preview dialog and turns its state into a TLibraryImportChoice. The two playlists
 * carry the data from one phase to the next.
 */
#include "DB/GUI/Window/DBLibraryImport.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBLibraryImporterIntf.h"
#include "DB/GUI/Forms/Exchange/DBImportPreviewForm.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Formats/BaseFileStorage.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString cPreferences = QStringLiteral("preferences");
const QString cImportSection = QStringLiteral("ImportDatabase");
const QString cFilterIndex = QStringLiteral("FilterIndex");

QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBMainForm", iText);
}

} // namespace

void RunLibraryImport(IInstanceData* iInstance, TDBAccess& iAccess, const TLibraryImportHooks& iHooks,
                      const std::function<void()>& iReload)
{
    IFactory* factory = iInstance->GetFactory();
    IConfiguration* config = iInstance->GetConfig();
    QList<TRef<IFactoryClass>> entryClasses;
    TFileDialogRequest request;
    request.Title = Tr("Import Files");
    QStringList extensions;
    for (const TRef<IFactoryClass>& cls : factory->GetClasses(IDBLibraryImporter::InterfaceID())) {
        TRef<IFileStorageClass> storage;
        if (!Supports<IFileStorageClass>(cls, storage))
            continue;
        const TRef<IStrings> filters = storage->GetFileFilter();
        // A class adds one entry per filter, so entryClasses, extensions and request.Filters stay
        // parallel. If class A has two filters and class B one, entryClasses is A, A, B, and the
        // third filter leads to B.
        for (int index = 0; index < filters->GetCount(); ++index) {
            request.Filters << filters->GetName(index);
            entryClasses << cls;
            extensions << QFileInfo(filters->GetValueFromIndex(index)).suffix();
        }
    }
    if (entryClasses.isEmpty())
        throw EMessage(Tr("There aren't any database import filters available."));
    request.Folder = GetDefaultDirectory(config, ddImportDatabase, QString());
    request.FilterIndex = config ? config->ReadInteger(cPreferences, cImportSection, cFilterIndex, 1) : 1;
    // Filter indexes count from 1. A stored 5 with three filters falls back to 1, since the
    // registered importers may differ from those present when the index was saved.
    if (request.FilterIndex < 1 || request.FilterIndex > entryClasses.size())
        request.FilterIndex = 1;
    request.DefaultSuffix = extensions.value(request.FilterIndex - 1);
    const TFileDialogResult result = (iHooks.OpenDialog ? iHooks.OpenDialog : StandardFileDialog(nullptr))(request);
    if (!result.Accepted || result.Files.isEmpty())
        return;
    if (config) {
        config->WriteInteger(cPreferences, cImportSection, cFilterIndex, result.FilterIndex);
        config->Flush();
    }
    // Clamped because a dialog hook may return another number: of three filters, 0 becomes list
    // position 0 and 9 becomes position 2.
    const int chosen = std::clamp(result.FilterIndex, 1, int(entryClasses.size())) - 1;
    const TRef<IDBLibraryImporter> importer =
        QueryForced<IDBLibraryImporter>(entryClasses[chosen]->CreateInstance(iInstance));

    const TRef<IPlaylist> modified = factory->CreatePlaylist();
    const TRef<IPlaylist> added = factory->CreatePlaylist();
    const auto progressOf = [&](const QString& iTitle) {
        return iHooks.Progress ? iHooks.Progress(iTitle) : TRef<IProgressIndicator>();
    };
    importer->ImportFile(&iAccess, result.Files.first(), modified.Get(), added.Get(),
                         progressOf(Tr("Import Items")).Get());
    TLibraryImportChoice choice;
    if (!iHooks.Preview || !iHooks.Preview(modified.Get(), added.Get(), choice))
        return;
    const auto reload = [&] {
        if (iReload)
            iReload();
    };
    try {
        const TRef<IProgressIndicator> progress = ProgressOrDummy(progressOf(Tr("Saving...")).Get());
        // Declined new items count as zero, which shortens the progress total and skips the second
        // loop: 4 modified and 10 added items make 4 steps, or 14 when the new ones are accepted.
        const int newCount = choice.AddUnidentified ? added->GetCount() : 0;
        const TRef<ISimpleProgressIndicatorAccess> access =
            progress->StartSimpleProgress(modified->GetCount() + newCount, rmNumber);
        for (int index = 0; index < modified->GetCount(); ++index) {
            const TRef<IPlaylistItem> item = modified->GetItem(index);
            if (access)
                access->SetCurrentItem(item->GetTitle());
            iAccess.UpdatePlaylistItem(item.Get());
            if (access)
                access->StepIt();
        }
        for (int index = 0; index < newCount; ++index) {
            // A clone is saved, so the type set below does not reach the item in the importer's
            // list.
            const TRef<IPlaylistItem> item = QueryForced<IPlaylistItem>(added->GetItem(index)->Clone());
            if (access)
                access->SetCurrentItem(item->GetTitle());
            if (choice.ItemType != pitUnknown)
                item->SetItemType(choice.ItemType);
            iAccess.AddPlaylistItem(item.Get(), choice.Folder);
            if (access)
                access->StepIt();
        }
    } catch (...) {
        // Items written before the failure are not taken back here, so the view is refreshed
        // before the exception goes on.
        reload();
        throw;
    }
    reload();
}

bool PreviewLibraryImport(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, IInterface* iContext,
                          IPlaylist* iModified, IPlaylist* iNew, TLibraryImportChoice& oChoice,
                          const std::function<int(TDBImportPreviewForm& iForm)>& iRun)
{
    TDBImportPreviewForm form(iOwner, iNew, iModified, iDatabase, iContext, iInstance);
    if ((iRun ? iRun(form) : form.exec()) != QDialog::Accepted)
        return false;
    // Written only after acceptance; on Cancel the caller's oChoice keeps its values.
    oChoice.AddUnidentified = form.GetAddNew();
    oChoice.ItemType = form.GetAddType();
    oChoice.Folder = form.GetAddFolder();
    return true;
}
