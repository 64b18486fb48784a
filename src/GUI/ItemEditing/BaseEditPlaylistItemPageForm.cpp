/*
 * Carries an item into a dialog page and back out again. LoadItem clears what the page held,
 * stores the new record and calls the virtual DoLoadItem, which fills the linked controls;
 * DoSaveItem runs the same binding the other way. The database context is read once, in the
 * constructor, whereas a source control comes and goes with the item.
 */
#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/UpdateObject.h"
#include "Classes/Persistence/FormControlBinding.h"
#include "DB/DBAccessIntf.h"
#include "GUI/Windows/FormContext.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/SourceControlIntf.h"

#include <QKeyEvent>

KV_DEFINE_CLASS(TBaseEditPlaylistItemPageForm, [](TClassInfoBuilder<TBaseEditPlaylistItemPageForm>&) {})

namespace {

QString TextOf(IInterface* iContext, const QString& iKey)
{
    const TRef<IDataWrapper<QString>> text = TFormContext::ValueOf<IDataWrapper<QString>>(iContext, iKey);
    return text ? text->GetData() : QString();
}

} // namespace

// fDBAccess comes from the form context and stays for the page's lifetime; the DBAccess inside an
// item record is separate and reached through ItemInfo().
TBaseEditPlaylistItemPageForm::TBaseEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fDBAccess(TFormContext::ValueOf<IDBAccess>(Context(), QStringLiteral("DBAccess")))
    , fDBStation(TextOf(Context(), QStringLiteral("DBStation")))
    , fDBFolder(TextOf(Context(), QStringLiteral("DBFolder")))
{
    // A page lives inside the dialog and shows its background.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(false);
}

TBaseEditPlaylistItemPageForm::~TBaseEditPlaylistItemPageForm() = default;

void TBaseEditPlaylistItemPageForm::LoadItem(const TEditPlaylistItemPageItemInfo& iItemInfo)
{
    // Releasing first lets a derived page detach its editors from the old item. It also clears the
    // source control, so one set before LoadItem has to be set again afterwards.
    ReleaseItem();
    fItemInfo = iItemInfo;
    fItem = iItemInfo.Item;
    fOriginalItem = iItemInfo.OriginalItem;
    DoLoadItem();
}

void TBaseEditPlaylistItemPageForm::ReleaseItem()
{
    fItem = nullptr;
    fSourceControl = nullptr;
    fOriginalItem = nullptr;
    fItemInfo = TEditPlaylistItemPageItemInfo();
    // Runs last, so an override already sees Item() and SourceControl() return null.
    DoReleaseItem();
}

void TBaseEditPlaylistItemPageForm::SetSourceControl(ISourceControl* iValue)
{
    fSourceControl = TRef<ISourceControl>(iValue);
}

void TBaseEditPlaylistItemPageForm::DoLoadItem()
{
    // Without an item the controls keep their present contents.
    if (fItem)
        LoadControlsFromObject(AddressOf(*this), *QueryForced<TUpdateObject>(fItem.Get()));
}

void TBaseEditPlaylistItemPageForm::DoSaveItem()
{
    if (fItem)
        SaveControlsToObject(AddressOf(*this), *QueryForced<TUpdateObject>(fItem.Get()));
}

void TBaseEditPlaylistItemPageForm::keyPressEvent(QKeyEvent* iEvent)
{
    switch (iEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // An ignored key event travels on to the parent widget; returning here also keeps the
        // inherited handler from acting on it.
        iEvent->ignore();
        return;
    default:
        TBaseInstanceForm::keyPressEvent(iEvent);
    }
}

void TBaseEditPlaylistItemPageForm::WantSourceControl() const
{
    // Does nothing without a callback, so callers check SourceControl() afterwards.
    if (fOnWantSourceControl)
        fOnWantSourceControl();
}

TRef<ISourceControl> TBaseEditPlaylistItemPageForm::GetPFLSourceControl() const
{
    return fOnGetPFLSourceControl ? fOnGetPFLSourceControl() : TRef<ISourceControl>();
}
