/*
 * Hosts an embedded mix editor in a tool window and feeds it from playlist selections. The editor
 * comes from a process-wide maker, which has to be registered before the class is offered and
 * before a window is built. ApplyConfig copies the options and item count into the form; each
 * selection event then uses these copies to build a fresh playlist and hand it to the editor. The
 * config object writes and reads the same settings as configuration values.
 */
#include "GUI/ScreenObjects/MixEditorToolWindow.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/Module.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

// The static lives inside the function, so it is constructed on first use and a maker can be
// registered even during the start-up of another translation unit.
TEmbeddedMixEditorMaker& Maker()
{
    static TEmbeddedMixEditorMaker maker;
    return maker;
}

const QString cItemCountKey = QStringLiteral("ItemCount");

} // namespace

// Windows that already exist keep the editor they were built with, because the maker is called in
// the form's constructor and nowhere else here.
void SetEmbeddedMixEditorMaker(TEmbeddedMixEditorMaker iMaker) { Maker() = std::move(iMaker); }
const TEmbeddedMixEditorMaker& EmbeddedMixEditorMaker() { return Maker(); }

bool ProvideMixEditorToolWindowClass(IFactory* iFactory)
{
    if (!iFactory || !Maker())
        return false;
    ProvideClass(iFactory, ClassOf<TMixEditorToolWindowConfigObject>(), 0);
    return true;
}

TRef<IPlaylist> MixEditorItemsOfSelection(IInstanceData* iInstance, IPlaylist* iParent, IPlaylist* iSelection,
                                          int iItemCount)
{
    // Null means that no playlist could be made, while an empty playlist is a real answer.
    // PlaylistItemsSelected keeps the editor's content for the first and replaces it for the
    // second.
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        return nullptr;
    const TRef<IPlaylist> result = factory->CreatePlaylist();
    if (!iSelection)
        return result;
    // Without a parent there is nothing to look for followers in, so a single selected item takes
    // the general path below and is added alone.
    if (iSelection->GetCount() == 1 && iParent) {
        const TRef<IPlaylistItem> selected = iSelection->GetItem(0);
        // The lock is held from the search to the last GetItem, so the index and the count stay
        // true while items are collected.
        const TReadScope<IPlaylist> read(*iParent);
        const int index = iParent->IndexOf(selected.Get());
        if (index >= 0) {
            // In a playlist of 10 with index 8 and a count of 3, the end is min(10, 11) = 10,
            // which gives items 8 and 9. A count of 0 or less gives no items, not even the
            // selected one.
            const int end = std::min(iParent->GetCount(), index + std::max(0, iItemCount));
            for (int i = index; i < end; ++i)
                result->Add(iParent->GetItem(i).Get());
        }
        return result;
    }
    for (int i = 0; i < iSelection->GetCount(); ++i)
        result->Add(iSelection->GetItem(i).Get());
    return result;
}

KV_DEFINE_CLASS(TMixEditorToolWindowConfigObject, [](TClassInfoBuilder<TMixEditorToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MixEditor")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Mix Editor")));
    b.Attribute(FormClassAttribute(ClassOf<TMixEditorToolWindowForm>()));
    b.Implements<IMixEditorToolWindow>();
})

TMixEditorToolWindowConfigObject::TMixEditorToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
}

TMixEditorToolWindowConfigObject::~TMixEditorToolWindowConfigObject() = default;

TMixEditorToolWindowOptions TMixEditorToolWindowConfigObject::GetOptions() const { return LockedRead(fOptions); }
void TMixEditorToolWindowConfigObject::SetOptions(TMixEditorToolWindowOptions iValue) { LockedWrite(fOptions, iValue); }
int TMixEditorToolWindowConfigObject::GetItemCount() const { return LockedRead(fItemCount); }

void TMixEditorToolWindowConfigObject::SetItemCount(int iValue)
{
    // A value of 250 is stored as 100 and -1 as 0, the same range that DoSetConfig enforces.
    LockedWrite(fItemCount, std::clamp(iValue, 0, cMaxMixEditorItemCount));
}

TRef<IConfigValues> TMixEditorToolWindowConfigObject::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseToolWindowConfigObject::DoGetConfig();
    const QStringList keys = TEnum<TMixEditorToolWindowOption>::GetKeys();
    // The position in the key list doubles as the enum value, so the keys must stay in the order
    // of the enum, starting at 0 without gaps.
    for (int i = 0; i < keys.size(); ++i)
        config->WriteOnOff(keys.at(i), fOptions.Contains(static_cast<TMixEditorToolWindowOption>(i)));
    config->WriteInteger(cItemCountKey, fItemCount);
    return config;
}

void TMixEditorToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseToolWindowConfigObject::DoSetConfig(iConfig);
    const QStringList keys = TEnum<TMixEditorToolWindowOption>::GetKeys();
    for (int i = 0; i < keys.size(); ++i) {
        const auto option = static_cast<TMixEditorToolWindowOption>(i);
        // The present state is passed as the default, so a key missing from the configuration
        // leaves its option as it was.
        if (iConfig->ReadOnOff(keys.at(i), fOptions.Contains(option)))
            fOptions.Include(option);
        else
            fOptions.Exclude(option);
    }
    // A hand-edited count cannot make a selection load thousands of items.
    fItemCount = std::clamp(iConfig->ReadInteger(cItemCountKey, fItemCount), 0, cMaxMixEditorItemCount);
}

KV_DEFINE_CLASS(TMixEditorToolWindowForm, [](TClassInfoBuilder<TMixEditorToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Mix Editor")));
})

TMixEditorToolWindowForm::TMixEditorToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                   IInterface* iContext, IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    if (const TEmbeddedMixEditorMaker& maker = EmbeddedMixEditorMaker())
        fMixEditor = maker(MainPanel(), iContext, iInstance);
    // A class offered earlier can still be instantiated after the maker was taken away, and a
    // maker may return null. The window then stays empty, and PlaylistItemsSelected checks for
    // this.
    if (!fMixEditor)
        return;
    layout->addWidget(fMixEditor->Widget());
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr)
        fMixEditor->SetPlaylist(factory->CreatePlaylist().Get());
    fMixEditor->Widget()->show();
}

TMixEditorToolWindowForm::~TMixEditorToolWindowForm() = default;

void TMixEditorToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    if (const TRef<IMixEditorToolWindow> object = Query<IMixEditorToolWindow>(ConfigObject())) {
        // New settings take effect with the next selection; what the editor shows now is not
        // loaded again.
        fOptions = object->GetOptions();
        fItemCount = object->GetItemCount();
    }
}

void TMixEditorToolWindowForm::PlaylistItemsSelected(IPlaylist* iParent, IPlaylist* iSelection)
{
    if (!fMixEditor || !fOptions.Contains(metwoFollowSelection))
        return;
    const TRef<IPlaylist> items = MixEditorItemsOfSelection(Instance(), iParent, iSelection, fItemCount);
    if (!items)
        return;
    // The playlist goes in before the zoom, because the first mix point has to be found among the
    // new items.
    fMixEditor->SetPlaylist(items.Get());
    if (fOptions.Contains(metwoAutoZoom))
        fMixEditor->ZoomToFirstMixPoint();
}
