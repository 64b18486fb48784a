/*
 * Turns a list of items into a row of short hooks with framing elements. For a layout, the inner
 * items are filtered by the blacklist, reversed if the instance asks for it, listed in the comment
 * and then replaced by hook copies in a new playlist. The automatic variant uses the same layout
 * but gets its inner items through SetCurrentItems, which copies them only when the list handed in
 * differs from the last one. The marker item has no content of its own, just a title and a type.
 */
#include "Playlist/Containers/HookContainerPlaylistItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/MultiPlaylist.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The literal is both the lookup key in the "Kestrova" context and the text shown when no
// translation exists.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Gives a separate object for every use, so one repository item can stand at several places of a
// layout and the original is never put into a playlist.
TRef<IPlaylistItem> CloneOf(const TRef<IPlaylistItem>& iItem)
{
    return QueryForced<IPlaylistItem>(iItem->Clone());
}

} // namespace

// ---- THookContainerPlaylistItem ----

KV_DEFINE_CLASS(THookContainerPlaylistItem, [](TClassInfoBuilder<THookContainerPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IContainerPlaylistItem, IHookContainerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("HookContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Hook Container")));
})

THookContainerPlaylistItem::THookContainerPlaylistItem(IInstanceData* iInstance)
    : TBaseContainerPlaylistItem(iInstance)
    , fOpenerItem(iInstance->GetRepositoryItem(riHookOpener))
    , fSweeperItem(iInstance->GetRepositoryItem(riHookSweeper))
    , fCloserItem(iInstance->GetRepositoryItem(riHookCloser))
{
}

THookContainerPlaylistItem::~THookContainerPlaylistItem() = default;

void THookContainerPlaylistItem::SetDefaults()
{
    // Sets the title, fade and options after the base, which would otherwise put its own fade of
    // 2.0 back.
    TBaseContainerPlaylistItem::SetDefaults();
    fTitle = Tr("Hook Container");
    fInnerFadeDuration = 1.0;
    fOptions.Include(pioNoLogging);
}

void THookContainerPlaylistItem::UpdateLayoutComment(const QString& iText)
{
    // The comment may be replaced if it is empty, is the text written last, or already equals the
    // new text. The last case matters after loading: fLayoutComment is not a declared field and
    // starts empty, so a stored layout comment is recognised by its text. If the user writes
    // "mine", it stays; once they clear it, the next layout fills it again.
    const bool layoutsComment = fComment.isEmpty() || fComment == fLayoutComment || fComment == iText;
    if (!layoutsComment)
        return;
    fLayoutComment = iText;
    SetComment(iText);
}

// The error count is left as the caller handed it in. With no inner items left, the layout still
// holds the opener and closer, if there are any.
TRef<IMultiPlaylist> THookContainerPlaylistItem::DoGetMultiPlaylist(IPlaylist* iBlacklist, int& /*oErrorCount*/)
{
    IInstanceData* instance = Instance();
    IFactory* factory = instance->GetFactory();
    const TRef<IPlaylist> inner = GetPlaylist();
    QList<TRef<IPlaylistItem>> collected;
    for (int index = 0; index < inner->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = inner->GetItem(index);
        // The blacklist has to be applied to the inner items here, since the layout holds only
        // copies, which it would not contain. That is also why AddPlaylist below gets no
        // blacklist.
        if (!iBlacklist || !iBlacklist->Contains(item.Get()))
            collected.append(item);
    }
    // Reversing after the filter and before the titles keeps comment and hooks in the same order;
    // opener and closer are added later and keep their places.
    if (instance->GetOptions().Contains(goReverseHookContainers))
        std::reverse(collected.begin(), collected.end());

    QString titles;
    for (const TRef<IPlaylistItem>& item : collected)
        titles += item->GetTitle() + QStringLiteral("\r\n");
    UpdateLayoutComment(titles);

    const TRef<IPlaylist> hooks = factory->CreatePlaylist();
    if (fOpenerItem)
        hooks->Add(CloneOf(fOpenerItem).Get());
    for (int index = 0; index < collected.size(); ++index) {
        // Sweepers go only between hooks, so n hooks take n - 1 of them. Three items with all
        // framing present give seven entries: opener, hook, sweeper, hook, sweeper, hook, closer.
        if (index > 0 && fSweeperItem)
            hooks->Add(CloneOf(fSweeperItem).Get());
        hooks->Add(CreateHookItem(instance, collected[index].Get()).Get());
    }
    if (fCloserItem)
        hooks->Add(CloneOf(fCloserItem).Get());

    const TRef<IMultiPlaylist> result = factory->CreateMultiPlaylist();
    result->AddPlaylist(hooks.Get(), 0.0, true, 0, 0, 0.0, nullptr);
    return result;
}

// ---- TAutoHookContainerPlaylistItem ----

KV_DEFINE_CLASS(TAutoHookContainerPlaylistItem, [](TClassInfoBuilder<TAutoHookContainerPlaylistItem>& b) {
    b.Implements<IAutoHookContainerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AutoHookContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Automatic Hook Container")));
    // The default of 3 repeats the member initialiser in the header.
    b.Field("fCount", &TAutoHookContainerPlaylistItem::fCount, PersistentIntegerAttribute(QStringLiteral("Count"), 3));
})

TAutoHookContainerPlaylistItem::TAutoHookContainerPlaylistItem(IInstanceData* iInstance)
    : THookContainerPlaylistItem(iInstance)
{
}

TAutoHookContainerPlaylistItem::~TAutoHookContainerPlaylistItem() = default;

void TAutoHookContainerPlaylistItem::SetDefaults()
{
    THookContainerPlaylistItem::SetDefaults();
    fTitle = Tr("Automatic Hook Container");
}

qint32 TAutoHookContainerPlaylistItem::GetCount() const
{
    return LockedRead(fCount);
}

void TAutoHookContainerPlaylistItem::SetCount(qint32 iValue)
{
    LockedWrite(fCount, iValue, cAllChanges);
}

// A null iItems counts as an empty list and so empties the container if it was filled before.
void TAutoHookContainerPlaylistItem::SetCurrentItems(IPlaylist* iItems)
{
    QList<TRef<IPlaylistItem>> items;
    if (iItems) {
        // The scope ends with this block, so iItems' lock is released before the container's own
        // update begins and the two are not held together. The references in the list keep the
        // items alive in between.
        const TReadScope read(*iItems);
        for (int index = 0; index < iItems->GetCount(); ++index)
            items.append(iItems->GetItem(index));
    }
    RunInUpdate([&] {
        // The same objects in the same order: nothing to copy, nothing to rebuild.
        if (items == fCurrentItems)
            return;
        // The originals are remembered, not the copies, as only they can match the next call.
        // After A, B, C, the same three again change nothing, while B, C, D replace all the
        // copies. Holding references also keeps a new item from reusing the address of a
        // remembered one.
        fCurrentItems = items;
        const TRef<IPlaylist> copies = Instance()->GetFactory()->CreatePlaylist();
        for (const TRef<IPlaylistItem>& item : items)
            copies->Add(CloneOf(item).Get());
        // The content is assigned into the existing inner playlist, which keeps its holder, its
        // lock and its observer.
        GetPlaylist()->Assign(copies.Get());
    });
}

// ---- TAutoHookContainerMarkerPlaylistItem ----

KV_DEFINE_CLASS(TAutoHookContainerMarkerPlaylistItem, [](TClassInfoBuilder<TAutoHookContainerMarkerPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IAutoHookContainerMarkerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AutoHookContainerMarker")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Automatic Hook Container Marker")));
})

TAutoHookContainerMarkerPlaylistItem::~TAutoHookContainerMarkerPlaylistItem() = default;

void TAutoHookContainerMarkerPlaylistItem::SetDefaults()
{
    TPlaylistItem::SetDefaults();
    fTitle = Tr("Automatic Hook Container Marker");
    // Set after the base defaults so that the marker's own type stands.
    fItemType = pitDummy;
}
