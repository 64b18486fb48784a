#include "DB/GUI/Window/DBPlaylistExchange.h"

#include "DB/GUI/Forms/Exchange/DBBatchPlaylistExportForm.h"
#include "DB/GUI/Forms/Exchange/DBBatchPlaylistImportForm.h"
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBPlaylistPage.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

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

QMenu* DropDown(QToolBar* iBar, const QString& iCaption, const QString& iName)
{
    auto* menu = new QMenu(iCaption, iBar);
    menu->setObjectName(iName);
    iBar->addAction(menu->menuAction());
    if (auto* button = qobject_cast<QToolButton*>(iBar->widgetForAction(menu->menuAction())))
        button->setPopupMode(QToolButton::InstantPopup);
    return menu;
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

QToolBar* AddPlaylistExchangeEntries(TDBMainForm& iForm)
{
    TDBPlaylistPage* page = iForm.PlaylistPage();
    if (!page)
        return nullptr;
    auto* bar = new QToolBar(page);
    bar->setObjectName(QStringLiteral("tbPlaylistExchange"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto guarded = [&iForm](const std::function<void()>& iAction) {
        try {
            iAction();
        } catch (const Exception& e) {
            ShowError(iForm, e.Message());
        }
    };
    QMenu* import = DropDown(bar, Tr("Import"), QStringLiteral("mnuPlaylistImport"));
    QAction* importMultiple = import->addAction(Tr("Multiple Playlists..."));
    QObject::connect(importMultiple, &QAction::triggered, &iForm,
                     [&iForm, guarded] { guarded([&iForm] { ImportMultiplePlaylists(iForm); }); });
    QMenu* exportMenu = DropDown(bar, Tr("Export"), QStringLiteral("mnuPlaylistExport"));
    QAction* exportMultiple = exportMenu->addAction(Tr("Multiple Playlists..."));
    QObject::connect(exportMultiple, &QAction::triggered, &iForm,
                     [&iForm, guarded] { guarded([&iForm] { ExportMultiplePlaylists(iForm); }); });
    if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout()))
        layout->insertWidget(0, bar);
    return bar;
}
