/*
 * Keeps one playlist item in a read-only line edit and lets the user replace, edit or clear it.
 * Drop, ClearItem and an accepted EditItem all end in ItemChanged, which notifies the owner and
 * then refreshes text and buttons. SetItem takes the shorter path straight to UpdateDisplay, so an
 * owner can load an item without getting its own change event back.
 */
#include "Playout/Forms/ItemEditing/PlaylistItemEdit.h"

#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/Exceptions.h"
#include "GUI/Tools/SVGCache.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"

#include <QAction>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>

namespace {

constexpr int cIconSize = 16;

const char* const cCancelIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M5 5 L19 19 M19 5 L5 19\" "
    "stroke=\"#303030\" stroke-width=\"3\" fill=\"none\"/></svg>";
const char* const cEditIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M4 20 L5 15 L16 4 L20 8 L9 19 Z\" "
    "stroke=\"#303030\" stroke-width=\"2\" fill=\"none\"/></svg>";

// Looks the glyph up in the shared cache and registers iSource only if the cache has no image of
// that name. Later edits therefore reuse the first registration.
QIcon IconOf(const char* iName, const char* iSource)
{
    TSVGCache& icons = TSVGCache::Instance();
    const QString name = QLatin1String(iName);
    // An "icons8" folder of the images folder replaces the built-in glyphs.
    if (!icons.Contains(QStringLiteral("icons8"), name))
        icons.RegisterBuiltInSVG(QStringLiteral("icons8\\") + name, QByteArray(iSource));
    return QIcon(QPixmap::fromImage(icons.GetImage(QStringLiteral("icons8"), name, false, cIconSize)));
}

} // namespace

TPlaylistItemEdit::TPlaylistItemEdit(QWidget* iOwner, IInstanceData* iInstance)
    : QLineEdit(iOwner)
    , fInstance(iInstance)
{
    setReadOnly(true);
    fEditAction = addAction(IconOf("edit", cEditIcon), QLineEdit::LeadingPosition);
    fClearAction = addAction(IconOf("cancel", cCancelIcon), QLineEdit::TrailingPosition);
    // EditItem can throw, and Qt does not support exceptions leaving a slot, so the error ends
    // here in a message box.
    connect(fEditAction, &QAction::triggered, this, [this] {
        try {
            EditItem();
        } catch (const Exception& error) {
            QMessageBox::critical(this, QString(), error.Message());
        }
    });
    connect(fClearAction, &QAction::triggered, this, &TPlaylistItemEdit::ClearItem);
    // Default editor, run only through EditItem. An owner may assign another function; its result
    // decides whether OnItemChange fires.
    OnEditItem = [this](TPlaylistItemEdit*, IPlaylistItem* iItem) {
        QPointer<TEditPlaylistItemForm> dialog =
            new TEditPlaylistItemForm(this, fInstance, nullptr, iItem, omFirst, false, false, false);
        dialog->setModal(true);
        return dialog->exec() == QDialog::Accepted;
    };
    fDropTarget = new TPlaylistDropTarget(iInstance, this);
    fDropTarget->SetOnCanDrop([this](QWidget*, const TPlaylistDropInfo& iInfo, bool& ioAccept) {
        ioAccept = CanDrop(iInfo);
    });
    fDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) { Drop(iInfo); });
    // Needs both actions to exist already, since UpdateDisplay dereferences them without a check.
    UpdateDisplay();
}

TPlaylistItemEdit::~TPlaylistItemEdit() = default;

void TPlaylistItemEdit::SetItem(IPlaylistItem* iItem)
{
    fItem = TRef<IPlaylistItem>(iItem);
    UpdateDisplay();
}

void TPlaylistItemEdit::ClearItem()
{
    // Called directly on an empty edit, this still fires OnItemChange.
    fItem = nullptr;
    ItemChanged();
}

void TPlaylistItemEdit::EditItem()
{
    if (fItem && OnEditItem && OnEditItem(this, fItem.Get()))
        ItemChanged();
}

bool TPlaylistItemEdit::CanDrop(const TPlaylistDropInfo& iInfo) const
{
    return iInfo.SourceControl != this;
}

void TPlaylistItemEdit::Drop(const TPlaylistDropInfo& iInfo)
{
    // CanDrop is asked again because Drop is public and can be called without the drop target. A
    // missing or empty list leaves the current item as it is.
    if (!CanDrop(iInfo) || !iInfo.Items || iInfo.Items->GetCount() == 0)
        return;
    fItem = iInfo.Items->GetItem(0);
    ItemChanged();
}

void TPlaylistItemEdit::ItemChanged()
{
    // The handler runs before the refresh: Item() already returns the new item while the text is
    // still the old one. If the handler calls SetItem, the refresh below shows that item.
    if (OnItemChange)
        OnItemChange(this);
    UpdateDisplay();
}

void TPlaylistItemEdit::UpdateDisplay()
{
    fEditAction->setEnabled(fItem != nullptr);
    fClearAction->setEnabled(fItem != nullptr);
    setText(fItem ? FormatArtistTitle(*fItem) : QString());
}
