/*
 * Turns chosen playlist files into hour playlists, shows them in the scheduler's preview and saves
 * them once accepted. The file name gives the slot: an hour file becomes one entry, a day file 24.
 * All files are read before the preview opens, so a name that gives no time or a failed load
 * throws before anything is stored.
 */
#include "DB/GUI/Window/DBPlaylistContentsImport.h"

#include "DB/GUI/Forms/Exchange/DBPlaylistImportSelectFilesForm.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Formats/BaseFileStorage.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

constexpr double cHour = 1.0 / 24;

} // namespace

TDBSlotPlaylists ReadPlaylistContents(IPlaylistImporter* iImporter, const QStringList& iFilenames,
                                      TPlaylistImportStyle iStyle, const QString& iStation,
                                      IProgressIndicator* iProgress)
{
    // Tested here as well as in RunPlaylistContentsImport, since the loop below treats every style
    // other than isHour as a day file.
    if (iStyle == isBlock)
        throw EMessage(Tr("Block-level import is not supported."));
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    const TRef<ISimpleProgressIndicatorAccess> steps = progress->StartSimpleProgress(iFilenames.size(), rmNumber);
    TDBSlotPlaylists entries;
    for (const QString& filename : iFilenames) {
        if (steps)
            steps->SetCurrentItem(QFileInfo(filename).fileName());
        TDateTime slot;
        int block = 0;
        // The block number is required by the call but not used, as block style was refused above.
        // One unreadable name discards the entries read so far.
        if (!iImporter->FilenameToSlot(filename, iStyle, slot, block))
            throw EMessage(Tr("Cannot determine date/time from filename: %1").arg(filename));
        if (iStyle == isHour) {
            const TRef<IPlaylist> playlist = iImporter->LoadPlaylist(filename, nullptr);
            playlist->SetBaseTime(slot);
            entries.append({iStation, slot, playlist});
        } else {
            // Drops the time of day, so hours count from midnight: 45000.25 becomes 45000, and
            // hour 6 gives 45000.25 again.
            const double day = std::floor(slot.Value());
            for (int hour = 0; hour < 24; ++hour) {
                const TDateTime hourSlot(day + hour * cHour);
                // The file is loaded once per hour, each time for that hour's part.
                const TRef<IPlaylist> playlist = iImporter->LoadPlaylistHour(filename, hour, nullptr);
                playlist->SetBaseTime(hourSlot);
                entries.append({iStation, hourSlot, playlist});
            }
        }
        if (steps)
            steps->StepIt();
    }
    return entries;
}

TSlotPlaylistSaveResult RunPlaylistContentsImport(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase,
                                                     IInterface* iContext, const QString& iStation, int iSubPlaylist,
                                                     const TPlaylistContentsImportHooks& iHooks)
{
    QStringList filenames;
    TRef<IPlaylistImporter> importer;
    TPlaylistImportStyle style = isDay;
    {
        TDBPlaylistImportSelectFilesForm form(iOwner, iContext, iInstance);
        if ((iHooks.RunSelectFiles ? iHooks.RunSelectFiles(form) : form.exec()) != QDialog::Accepted)
            return {};
        filenames = form.GetFilenames();
        // The reference keeps the importer alive after the form is destroyed.
        importer = form.GetImporter();
        style = form.GetImportStyle();
    }
    // Must come before the reading below, so the importer has the database's lookup when it loads
    // the files.
    importer->SetItemLookup(Query<IItemLookup>(iDatabase).Get());
    if (style == isBlock)
        throw EMessage(Tr("Block-level import is not supported."));
    TDBSlotPlaylists entries;
    {
        // The block releases the progress before the preview dialog opens.
        const TRef<IProgressIndicator> progress =
            iHooks.Progress ? iHooks.Progress(Tr("Import Playlists")) : TRef<IProgressIndicator>();
        entries = ReadPlaylistContents(importer.Get(), filenames, style, iStation, progress.Get());
    }
    {
        TDBSchedulerPreviewForm form(iOwner, entries, iDatabase, iContext, iInstance);
        // A cancelled preview returns an empty result, as a cancelled file choice does.
        if ((iHooks.RunPreview ? iHooks.RunPreview(form) : form.exec()) != QDialog::Accepted)
            return {};
    }
    // Asking before an hour that holds a playlist is overwritten.
    TSlotPlaylistSaveHooks save;
    save.AskOverwrite = iHooks.AskOverwrite;
    return SaveSlotPlaylists(iOwner, iDatabase, iSubPlaylist, entries, false, save);
}
