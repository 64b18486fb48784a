/*
 * Stores the playlists one entry at a time and settles overwrite conflicts as they come up.
 * SaveSlotPlaylists sends each entry through Save; a backend error with the conflict code leads to
 * a question, answered by the caller's hook or else by a message box. A remembered answer lives in
 * two local flags, so it lasts for one call and no longer. Whether the version stamp can be sent
 * depends on the facade, which is queried once before the loop and may be null.
 */
#include "DB/GUI/Window/DBSlotPlaylistSave.h"

#include "DB/DBAccess.h"
#include "DB/DBExceptions.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

constexpr int cConflict = 409;

// ioRemember is written for each answer, Cancel included, though the caller has no use for it
// then. Escape counts as the Cancel button.
TSlotOverwriteChoice AskWithMessageBox(QWidget* iOwner, const QString& iText, bool& ioRemember)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), Tr("Overwrite existing playlists"),
                    QMessageBox::NoButton, iOwner);
    box.setInformativeText(Tr("The playlist for %1 already exists in the database. Overwrite it?").arg(iText));
    QPushButton* overwrite = box.addButton(Tr("Overwrite"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(Tr("Skip"), QMessageBox::RejectRole);
    QPushButton* cancel = box.addButton(Tr("Cancel"), QMessageBox::DestructiveRole);
    box.setEscapeButton(cancel);
    box.setDefaultButton(overwrite);
    auto* remember = new QCheckBox(Tr("Remember decision"), &box);
    box.setCheckBox(remember);
    box.exec();
    ioRemember = remember->isChecked();
    if (box.clickedButton() == overwrite)
        return TSlotOverwriteChoice::Overwrite;
    if (box.clickedButton() == skip)
        return TSlotOverwriteChoice::Skip;
    // Anything but a click on the two explicit answers ends here, so an unclear result stops the
    // run instead of overwriting.
    return TSlotOverwriteChoice::Cancel;
}

// iForce matters only with a facade. The stamp is built anew on each call, so a forced repeat
// after a conflict carries its own, later edit time.
void Save(TDBAccess* iFacade, IDBAccess* iDatabase, const TDBSlotPlaylistsEntry& iEntry, int iSubPlaylist,
          bool iForce)
{
    if (!iFacade) {
        // Another kind of access only knows the forced save.
        iDatabase->SavePlaylist(iEntry.Station, iEntry.Slot, iSubPlaylist, iEntry.Playlist.Get());
        return;
    }
    TPlaylistVersionInfo stamp;
    stamp.EditUser = GetLocalUserName();
    stamp.EditComputer = GetLocalComputerName();
    stamp.EditTime = TDateTime::Now();
    iFacade->SavePlaylistEx(iEntry.Station, iEntry.Slot, iSubPlaylist, iEntry.Playlist.Get(), stamp, iForce);
}

} // namespace

QString SlotPlaylistCaption(IDBAccess* iDatabase, const QString& iStation, TDateTime iSlot)
{
    QString text = FormatDateTimeEx(QStringLiteral("dddddd t"), false, iSlot);
    const TDBStationInfoArray stations = iDatabase->GetStations();
    // With one station the name would add nothing. If several exist and none has this ID, the
    // caption stays the bare time.
    if (stations.size() > 1)
        for (const TDBStationInfo& station : stations)
            if (station.ID == iStation)
                text += QStringLiteral(" (%1)").arg(station.Name);
    return text;
}

TSlotPlaylistSaveResult SaveSlotPlaylists(QWidget* iOwner, IDBAccess* iDatabase, int iSubPlaylist,
                                          const TDBSlotPlaylists& iEntries, bool iForce,
                                          const TSlotPlaylistSaveHooks& iHooks)
{
    TSlotPlaylistSaveResult result;
    TDBAccess* facade = Query<TDBAccess>(iDatabase).Get();
    TRef<IProgressIndicator> indicator;
    TRef<ISimpleProgressIndicatorAccess> progress;
    if (iHooks.Progress) {
        indicator = iHooks.Progress->CreateProgressIndicator(Tr("Saving playlists..."), false, acAlways);
        if (indicator)
            progress = indicator->StartSimpleProgress(iEntries.size(), rmNumber);
    }
    // If entries A, B and C all conflict, a remembered Overwrite on A sends B and C out forced,
    // giving Saved 3. A remembered Skip on A gives Skipped 3, while entries without a conflict
    // would still be saved.
    bool force = iForce;
    bool skipAll = false;
    for (const TDBSlotPlaylistsEntry& entry : iEntries) {
        if (!entry.Playlist)
            continue;
        const QString text = SlotPlaylistCaption(iDatabase, entry.Station, entry.Slot);
        if (progress) {
            progress->SetCurrentItem(text);
            progress->StepIt();
        }
        try {
            Save(facade, iDatabase, entry, iSubPlaylist, force);
        } catch (const EDBBackendException& error) {
            if (error.Code() != cConflict)
                throw;
            if (skipAll) {
                ++result.Skipped;
                continue;
            }
            bool remember = false;
            const TSlotOverwriteChoice choice = iHooks.AskOverwrite ? iHooks.AskOverwrite(text, remember)
                                                                    : AskWithMessageBox(iOwner, text, remember);
            switch (choice) {
            case TSlotOverwriteChoice::Overwrite:
                // This runs inside the catch handler, so an error here, even a second conflict, is
                // not caught by the same try and reaches the caller. The flag below changes only
                // once this save has succeeded.
                Save(facade, iDatabase, entry, iSubPlaylist, true);
                force = remember;
                break;
            case TSlotOverwriteChoice::Skip:
                ++result.Skipped;
                skipAll = remember;
                // Continues the for loop and so bypasses the Saved count below, whereas the break
                // above only leaves the switch and reaches it.
                continue;
            case TSlotOverwriteChoice::Cancel:
                result.Cancelled = true;
                return result;
            }
        }
        ++result.Saved;
    }
    return result;
}
