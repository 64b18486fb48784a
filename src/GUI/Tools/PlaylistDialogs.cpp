/*
 * Builds a file dialog request for opening or saving playlists, runs it through the given runner,
 * and maps the returned filter index back to the factory class that reads or writes the file. When
 * opening, LoadPlaylistInteractive builds on OpenPlaylistInteractive, which builds on
 * SelectAndLoadPlaylistFiles; when saving, SavePlaylistInteractive uses SelectPlaylistSaveFile,
 * which takes its filters from PlaylistExportFormats. Filter indexes are 1-based and the class
 * lists are kept in filter order, so plain index arithmetic links the two. Exceptions are not
 * caught here and reach the caller.
 */
#include "GUI/Tools/PlaylistDialogs.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/UpdateObject.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString cPreferences = QStringLiteral("preferences");
const QString cFilterIndex = QStringLiteral("FilterIndex");

// "Description|*.a;*.b|..." as Qt filters ("Description (*.a *.b)").
QStringList QtFilters(const QString& iFilter)
{
    // Descriptions sit at even positions and patterns at odd ones: "A|*.a;*.b|B|*.c" gives "A (*.a
    // *.b)" and "B (*.c)". The loop needs a full pair, so a last part without a partner is dropped
    // and an empty string gives no filters.
    const QStringList parts = iFilter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts.at(i) + QStringLiteral(" (") + QString(parts.at(i + 1)).replace(u';', u' ') + u')');
    return filters;
}

IConfiguration* Config(IInstanceData* iInstance) { return iInstance ? iInstance->GetConfig() : nullptr; }

// Gives 1, the first filter, without a configuration or a stored value. The stored number is not
// checked against the current filters; the users of the index check its range.
int ReadFilterIndex(IInstanceData* iInstance, const QString& iSection)
{
    IConfiguration* config = Config(iInstance);
    return config ? config->ReadInteger(cPreferences, iSection, cFilterIndex, 1) : 1;
}

void WriteFilterIndex(IInstanceData* iInstance, const QString& iSection, int iIndex)
{
    if (IConfiguration* config = Config(iInstance))
        config->WriteInteger(cPreferences, iSection, cFilterIndex, iIndex);
}

} // namespace

// The runner keeps iParent as a plain pointer, so the widget must still exist whenever the runner
// is called.
TFileDialogRunner StandardFileDialog(QWidget* iParent)
{
    return [iParent](const TFileDialogRequest& iRequest) {
        QFileDialog dialog(iParent, iRequest.Title, iRequest.Folder);
        dialog.setNameFilters(iRequest.Filters);
        // A remembered index may lie beyond the filters offered now; then nothing is preselected
        // here.
        if (iRequest.FilterIndex >= 1 && iRequest.FilterIndex <= iRequest.Filters.size())
            dialog.selectNameFilter(iRequest.Filters.at(iRequest.FilterIndex - 1));
        if (iRequest.Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDefaultSuffix(iRequest.DefaultSuffix);
            dialog.selectFile(iRequest.FileName);
        } else {
            dialog.setFileMode(iRequest.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        }
        TFileDialogResult result;
        result.Accepted = dialog.exec() == QDialog::Accepted;
        result.Files = dialog.selectedFiles();
        // Position 2 becomes index 3; a filter that is not in the list gives -1 and so 0. Opening
        // treats 0 as choice by extension, saving treats it as no choice.
        result.FilterIndex = static_cast<int>(iRequest.Filters.indexOf(dialog.selectedNameFilter())) + 1;
        return result;
    };
}

bool SelectAndLoadPlaylistFiles(IInstanceData* iInstance, const QString& iTitle, bool iMultiSelect,
                                IItemLookup* iItemLookup, IProgressIndicator* iProgress,
                                QList<TImportedPlaylistInfo>& oInfos, const TFileDialogRunner& iDialog)
{
    // Emptied first, so a cancelled dialog leaves no records of an earlier call. When a later file
    // raises, the records of the files before it remain.
    oInfos.clear();
    QList<TRef<IFactoryClass>> classes;
    TFileDialogRequest request;
    request.Title = iTitle;
    request.Filters = QtFilters(GetPlaylistImportFilter(iInstance, classes));
    request.MultiSelect = iMultiSelect;
    request.Folder = GetDefaultDirectory(Config(iInstance), ddOpenPlaylist, QString());
    request.FilterIndex = ReadFilterIndex(iInstance, QStringLiteral("OpenPlaylist"));
    const TFileDialogResult result = (iDialog ? iDialog : StandardFileDialog(nullptr))(request);
    if (!result.Accepted || result.Files.isEmpty())
        return false;
    // Stored before any file is read, so the choice is remembered even when loading fails.
    WriteFilterIndex(iInstance, QStringLiteral("OpenPlaylist"), result.FilterIndex);
    for (const QString& file : result.Files) {
        // Each file gets its own importer, which its record keeps. With three classes, indexes 2
        // to 4 pick classes 0 to 2, while 1 and 5 fall through to the choice by extension.
        TRef<IPlaylistImporter> importer;
        // Filter 1 is all supported files, the last all files: both go by extension.
        if (result.FilterIndex >= 2 && result.FilterIndex <= classes.size() + 1)
            importer = QueryForced<IPlaylistImporter>(classes.at(result.FilterIndex - 2)->CreateInstance(iInstance));
        else
            importer = CreatePlaylistImporterForFile(iInstance, file);
        // The lookup has to be set before LoadPlaylist on the next line, so that the importer has
        // it while it reads.
        importer->SetItemLookup(iItemLookup);
        oInfos.append({file, importer, importer->LoadPlaylist(file, iProgress)});
    }
    return true;
}

bool OpenPlaylistInteractive(IInstanceData* iInstance, const QString& iTitle, bool iMultiSelect,
                             IItemLookup* iItemLookup, IProgressIndicator* iProgress, TImportedPlaylistInfo& oInfo,
                             const TFileDialogRunner& iDialog)
{
    QList<TImportedPlaylistInfo> infos;
    if (!SelectAndLoadPlaylistFiles(iInstance, iTitle, iMultiSelect, iItemLookup, iProgress, infos, iDialog))
        return false;
    // Holds because a true result means at least one file, and each file appended one record.
    Q_ASSERT(!infos.isEmpty());
    if (infos.size() == 1) {
        oInfo = infos.first();
        return true;
    }
    // Clears what the caller's record held before, so that no file name or importer of an earlier
    // file stays with the merged playlist.
    oInfo = {};
    oInfo.Playlist = iInstance->GetFactory()->CreatePlaylist();
    for (const TImportedPlaylistInfo& info : infos)
        oInfo.Playlist->Append(info.Playlist.Get(), false);
    return true;
}

bool LoadPlaylistInteractive(IInstanceData* iInstance, IPlaylist* ioTarget, const QString& iTitle,
                             IItemLookup* iItemLookup, IProgressIndicator* iProgress, bool iMultiSelect,
                             const TFileDialogRunner& iDialog)
{
    TImportedPlaylistInfo info;
    if (!OpenPlaylistInteractive(iInstance, iTitle, iMultiSelect, iItemLookup, iProgress, info, iDialog))
        return false;
    // Reached only after every file has loaded, so a cancelled dialog or a failed import leaves
    // ioTarget as it was. The target object itself stays and only takes over the content.
    QueryForced<ISerializable>(ioTarget)->Assign(QueryForced<ISerializable>(info.Playlist).Get());
    return true;
}

QList<TPlaylistExportFormat> PlaylistExportFormats(IInstanceData* iInstance)
{
    QList<TPlaylistExportFormat> formats;
    for (const TRef<IFactoryClass>& cls : iInstance->GetFactory()->GetClasses(IPlaylistExporter::InterfaceID())) {
        TRef<IFileStorageClass> storage;
        // A class that offers no IFileStorageClass has no file filter to show and is left out.
        if (!Supports<IFileStorageClass>(cls, storage))
            continue;
        const TRef<IStrings> filters = storage->GetFileFilter();
        for (int i = 0; i < filters->GetCount(); ++i) {
            // Only the first pattern counts: "*.abc;*.abd" is cut to "*.abc" and gives ".abc". A
            // pattern without a dot gives an empty extension.
            const QString suffix = QFileInfo(filters->GetValueFromIndex(i).section(u';', 0, 0)).suffix();
            formats.append({cls, filters->GetName(i), suffix.isEmpty() ? QString() : u'.' + suffix});
        }
    }
    return formats;
}

bool SelectPlaylistSaveFile(IInstanceData* iInstance, const QString& iTitle, IFileStorage* iCurrentStorage,
                            QString& oFilename, TRef<IPlaylistExporter>& oExporter, const QString& iDefaultFilename,
                            const TFileDialogRunner& iDialog)
{
    QList<TRef<IFactoryClass>> classes;
    QStringList extensions;
    TFileDialogRequest request;
    request.Title = iTitle;
    request.Save = true;
    request.FileName = iDefaultFilename;
    request.Folder = GetDefaultDirectory(Config(iInstance), ddSavePlaylist, QString());
    const TRef<IUpdateObject> current = Query<IUpdateObject>(iCurrentStorage);
    int currentIndex = 0;
    for (const TPlaylistExportFormat& format : PlaylistExportFormats(iInstance)) {
        request.Filters.append(format.Description);
        classes.append(format.Class);
        // The dot goes, since the dialog's default suffix is given without it; an empty extension
        // stays empty. Filters, classes and extensions grow together, so one index serves all
        // three.
        extensions.append(format.Extension.mid(1));
        // The first match wins, which for a class with several filter lines is its first line. The
        // size is read after the append and is therefore already 1-based: a match on the third
        // format gives 3.
        if (current && currentIndex == 0 && format.Class->GetClassID() == current->GetObjectClassID())
            currentIndex = static_cast<int>(request.Filters.size());
    }
    request.FilterIndex = currentIndex > 0 ? currentIndex : ReadFilterIndex(iInstance, QStringLiteral("SavePlaylist"));
    if (request.FilterIndex >= 1 && request.FilterIndex <= extensions.size())
        request.DefaultSuffix = extensions.at(request.FilterIndex - 1);
    const TFileDialogResult result = (iDialog ? iDialog : StandardFileDialog(nullptr))(request);
    // Unlike opening, saving has no fallback by extension, so an index without a class ends here,
    // before it is used to address the list. The output parameters are untouched on this path.
    if (!result.Accepted || result.Files.isEmpty() || result.FilterIndex < 1 || result.FilterIndex > classes.size())
        return false;
    WriteFilterIndex(iInstance, QStringLiteral("SavePlaylist"), result.FilterIndex);
    oExporter = QueryForced<IPlaylistExporter>(classes.at(result.FilterIndex - 1)->CreateInstance(iInstance));
    oFilename = result.Files.first();
    return true;
}

bool SavePlaylistInteractive(IInstanceData* iInstance, IPlaylist* iPlaylist, const QString& iTitle,
                             IProgressIndicator* iProgress, const TFileDialogRunner& iDialog)
{
    QString filename;
    TRef<IPlaylistExporter> exporter;
    if (!SelectPlaylistSaveFile(iInstance, iTitle, nullptr, filename, exporter, QString(), iDialog))
        return false;
    exporter->SavePlaylist(iPlaylist, filename, iProgress);
    return true;
}
