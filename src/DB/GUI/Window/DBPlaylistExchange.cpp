/*
 * Runs the Playlist tab's two batch dialogs and puts their commands into its menus. An import
 * turns the chosen files into playlists, hands them to the import dialog together with the tab's
 * hour and sub-playlist, and then has the tab load that hour again; an export gives its dialog the
 * same starting point. Exceptions pass through both functions to a direct caller, while the menu
 * entries catch them and show a message.
 */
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
#include <QBoxLayout>
#include <QToolButton>

#include <cmath>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("DBMainForm", iText); }

// The hour the tab shows, else the current one.
TDateTime ShownSlot(const TDBMainForm& iForm)
{
    // A slot value of 0 means that the editor has no hour yet; the batch then starts from the
    // present one.
    const TDateTime slot = iForm.PlaylistPage() ? iForm.PlaylistPage()->Editor().Slot() : TDateTime();
    const TDateTime base = slot.Value() == 0.0 ? TDateTime::Now() : slot;
    // TDateTime counts days, so times 24 gives hours: 14:37 is 14.62 hours into the day and
    // becomes 14:00. An hour such as 7/24 has no exact double and its product may land just below
    // the whole number; without the 1e-9 the floor would then give 6:00.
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

// The row of the tab's own buttons that holds iButton, or null.
QBoxLayout* RowOf(QWidget* iPage, QWidget* iButton)
{
    // Looks one level deep: the rows must be layouts placed directly in the page's own layout.
    // Plain widgets there have no layout and fail the cast, and indexOf gives -1 for a row without
    // the button.
    QLayout* layout = iPage->layout();
    for (int index = 0; layout && index < layout->count(); ++index)
        if (auto* row = qobject_cast<QBoxLayout*>(layout->itemAt(index)->layout()); row && row->indexOf(iButton) >= 0)
            return row;
    return nullptr;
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
    // An entry whose file gave no playlist is passed over, so the dialog gets no null playlists.
    for (const TImportedPlaylistInfo& info : infos)
        if (info.Playlist)
            playlists.append(info.Playlist);
    // Taken once, before the dialog, so that the import's first hour and the hour loaded
    // afterwards are the same even if the clock passes a full hour meanwhile.
    const TDateTime slot = ShownSlot(iForm);
    TDBBatchPlaylistImportForm dialog(&iForm, ShownSubPlaylist(iForm), slot, playlists, iForm.CurrentStation(),
                                      iForm.DBAccess(), iForm.FormContext(), instance);
    const bool saved = (iHooks.RunImport ? iHooks.RunImport(dialog) : dialog.exec()) == QDialog::Accepted;
    // Runs after a Cancel too, not just after a save.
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

void AddPlaylistExchangeEntries(TDBMainForm& iForm)
{
    TDBPlaylistPage* page = iForm.PlaylistPage();
    if (!page)
        return;
    // Exceptions must not escape from a slot into Qt's event loop. The connections below copy this
    // lambda, because it ends with the function while the actions stay.
    const auto guarded = [&iForm](const std::function<void()>& iAction) {
        try {
            iAction();
        } catch (const Exception& e) {
            ShowError(iForm, e.Message());
        }
    };
    // Before the contents import, as the menu lists its entries.
    QMenu* import = page->ImportMenu();
    // Becomes the first entry; in an empty menu the null position makes insertAction append it.
    auto* importMultiple = new QAction(Tr("Multiple Playlists..."), import);
    import->insertAction(import->actions().isEmpty() ? nullptr : import->actions().first(), importMultiple);
    QObject::connect(importMultiple, &QAction::triggered, &iForm,
                     [&iForm, guarded] { guarded([&iForm] { ImportMultiplePlaylists(iForm); }); });

    auto* exportButton = new QToolButton(page);
    exportButton->setText(Tr("Export"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    exportMenu->setObjectName(QStringLiteral("mnuPlaylistExport"));
    exportButton->setMenu(exportMenu);
    QAction* exportMultiple = exportMenu->addAction(Tr("Multiple Playlists..."));
    QObject::connect(exportMultiple, &QAction::triggered, &iForm,
                     [&iForm, guarded] { guarded([&iForm] { ExportMultiplePlaylists(iForm); }); });
    QWidget* importButton = nullptr;
    // The Import button is recognised by the menu it opens, not by name or caption.
    for (QToolButton* button : page->findChildren<QToolButton*>())
        if (button->menu() == import)
            importButton = button;
    // Directly to the right of the Import button when that sits in a row of the page, else at the
    // top of the page's layout.
    if (QBoxLayout* row = importButton ? RowOf(page, importButton) : nullptr)
        row->insertWidget(row->indexOf(importButton) + 1, exportButton);
    else if (auto* layout = qobject_cast<QBoxLayout*>(page->layout()))
        layout->insertWidget(0, exportButton);
}
