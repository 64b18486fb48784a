#include "DB/GUI/Window/DBPlaylistExchange.h"

#include "DB/GUI/Forms/Exchange/DBBatchPlaylistExportForm.h"
#include "DB/GUI/Forms/Exchange/DBBatchPlaylistImportForm.h"
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBMainFormDialogs.h"
#include "DB/GUI/Window/DBPlaylistGeneration.h"
#include "DB/GUI/Window/DBPlaylistPage.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cmath>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("DBMainForm", iText); }

// The hour the tab shows, else the current one.
TDateTime ShownSlot(const TDBMainForm& iForm)
{
    const TDateTime slot = iForm.PlaylistPage() ? iForm.PlaylistPage()->Editor().Slot() : TDateTime();
    const TDateTime base = slot.Value() == 0.0 ? TDateTime::Now() : slot;
    return TDateTime(std::floor(base.Value() * 24.0 + 1e-9) / 24.0);
}

int ShownSubPlaylist(const TDBMainForm& iForm)
{
    return iForm.PlaylistPage() ? iForm.PlaylistPage()->Editor().SubPlaylist() : 0;
}

void ShowError(TDBMainForm& iForm, const QString& iMessage)
{
    if (iForm.Hooks.ShowMessage)
        iForm.Hooks.ShowMessage(iMessage);
    else
        QMessageBox::warning(&iForm, iForm.windowTitle(), iMessage);
}

} // namespace

bool ImportMultiplePlaylists(TDBMainForm& iForm, const TDBPlaylistExchangeHooks& iHooks)
{
    IInstanceData* instance = iForm.Instance();
    const TRef<IProgressIndicator> progress = iForm.CreateProgressIndicator(Tr("Import Playlists"), false, acAlways);
    QList<TImportedPlaylistInfo> infos;
    if (!SelectAndLoadPlaylistFiles(instance, Tr("Import Playlists"), true, Query<IItemLookup>(iForm.DBAccess()).Get(),
                                    progress.Get(), infos, iHooks.OpenDialog ? iHooks.OpenDialog
                                                                             : StandardFileDialog(&iForm)))
        return false;
    QList<TRef<IPlaylist>> playlists;
    for (const TImportedPlaylistInfo& info : infos)
        if (info.Playlist)
            playlists.append(info.Playlist);
    const TDateTime slot = ShownSlot(iForm);
    TDBBatchPlaylistImportForm dialog(&iForm, ShownSubPlaylist(iForm), slot, playlists, iForm.CurrentStation(),
                                      iForm.DBAccess(), iForm.FormContext(), instance);
    const bool saved = (iHooks.RunImport ? iHooks.RunImport(dialog) : dialog.exec()) == QDialog::Accepted;
    if (iForm.PlaylistPage())
        iForm.PlaylistPage()->ShowHour(slot);
    return saved;
}

bool ExportMultiplePlaylists(TDBMainForm& iForm, const TDBPlaylistExchangeHooks& iHooks)
{
    TDBBatchPlaylistExportForm dialog(&iForm, ShownSubPlaylist(iForm), ShownSlot(iForm), iForm.CurrentStation(),
                                      iForm.DBAccess(), iForm.FormContext(), iForm.Instance());
    return (iHooks.RunExport ? iHooks.RunExport(dialog) : dialog.exec()) == QDialog::Accepted;
}

void RegisterPlaylistTabDialogs(bool iRegister)
{
    // The page reloads its hour after an import; "Go To..." loads the chosen one itself.
    RegisterDBMainFormDialog(dmdImportPlaylists, iRegister ? TDBMainFormDialogOpener([](TDBMainForm& iForm) {
        return ImportMultiplePlaylists(iForm);
    })
                                                           : nullptr);
    RegisterDBMainFormDialog(dmdExportPlaylists, iRegister ? TDBMainFormDialogOpener([](TDBMainForm& iForm) {
        return ExportMultiplePlaylists(iForm);
    })
                                                           : nullptr);
    RegisterDBMainFormDialog(dmdSelectPlaylist, iRegister ? TDBMainFormDialogOpener([](TDBMainForm& iForm) {
        return SelectDBPlaylist(PlaylistGenerationTarget(iForm));
    })
                                                          : nullptr);
}
