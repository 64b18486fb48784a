/*
 * Describes a network stream without a planned end by its URL, timeout, fade-in and silence
 * detection. Placeholders in the URL are resolved in two ways: DoExpandVariables writes the result
 * back into the item, while BuildSource expands a private copy for the one source it builds. The
 * copy is taken with the other settings in one read and then goes to BuildStreamItemSource with a
 * duration of -1.0.
 */
#include "Playlist/Items/InfiniteStreamPlaylistItem.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/StreamItemSources.h"

#include <QCoreApplication>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TInfiniteStreamPlaylistItem, [](TClassInfoBuilder<TInfiniteStreamPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IStreamPlaylistItem, IInfiniteStreamPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("InfiniteStream")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stream (infinite)")));
    b.Attribute(ItemCategoryAttribute(picStream));
    b.Field("fURL", &TInfiniteStreamPlaylistItem::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString(), false, pidURL));
    // The default of 10 is repeated by the initialiser of fTimeout in the header; keep both equal.
    b.Field("fTimeout", &TInfiniteStreamPlaylistItem::fTimeout, PersistentIntegerAttribute(QStringLiteral("Timeout"), 10, false));
    b.Field("fFadeIn", &TInfiniteStreamPlaylistItem::fFadeIn, PersistentIntegerAttribute(QStringLiteral("FadeIn"), 0, false));
    b.Field("fSilenceDetection", &TInfiniteStreamPlaylistItem::fSilenceDetection,
            PersistentIntegerAttribute(QStringLiteral("SilenceDetection"), 0, false));
})

void TInfiniteStreamPlaylistItem::SetDefaults()
{
    TPlayablePlaylistItem::SetDefaults();
    // Set after the base class's defaults, so that they cannot replace it.
    fItemType = pitStream;
}

QString TInfiniteStreamPlaylistItem::GetURL() const
{
    return LockedRead(fURL);
}

void TInfiniteStreamPlaylistItem::SetURL(const QString& iValue)
{
    LockedWrite(fURL, iValue);
}

qint32 TInfiniteStreamPlaylistItem::GetTimeout() const
{
    return LockedRead(fTimeout);
}

void TInfiniteStreamPlaylistItem::SetTimeout(qint32 iValue)
{
    LockedWrite(fTimeout, iValue);
}

qint32 TInfiniteStreamPlaylistItem::GetFadeIn() const
{
    return LockedRead(fFadeIn);
}

void TInfiniteStreamPlaylistItem::SetFadeIn(qint32 iValue)
{
    LockedWrite(fFadeIn, iValue);
}

qint32 TInfiniteStreamPlaylistItem::GetSilenceDetection() const
{
    return LockedRead(fSilenceDetection);
}

void TInfiniteStreamPlaylistItem::SetSilenceDetection(qint32 iValue)
{
    LockedWrite(fSilenceDetection, iValue);
}

TRef<IStrings> TInfiniteStreamPlaylistItem::DoConsistencyCheck() const
{
    TRef<IStrings> result = TPlayablePlaylistItem::DoConsistencyCheck();
    // Only an empty URL is reported; neither its form nor whether the stream can be reached is
    // checked here.
    if (fURL.isEmpty())
        result->Add(Translated("URL must not be empty."));
    return result;
}

void TInfiniteStreamPlaylistItem::DoExpandVariables(TDateTime iTime, bool& oChanged)
{
    // The base class may already have set oChanged. It is only ever set to true below and never
    // cleared, so a change found there survives when the URL itself stays the same.
    TPlayablePlaylistItem::DoExpandVariables(iTime, oChanged);
    if (!ExpandStreamURL(Instance(), this, iTime, fURL))
        return;
    MarkChanged(0xFFFFFFFF);
    oChanged = true;
}

TRef<IAudioSource> TInfiniteStreamPlaylistItem::BuildSource(TAudioPurpose)
{
    // One read, so a setter on another thread cannot mix old and new values.
    TStreamSourceSettings settings;
    // Passed on unchanged, as the item has no length to offer.
    double duration = -1.0;
    bool expand = false;
    RunInRead([&] {
        settings = {fURL, fTimeout, fFadeIn, fSilenceDetection};
        // Read in the same block as the URL, so the option and the text it applies to belong
        // together. The expansion itself runs after the block, on the copy.
        expand = fOptions.Contains(pioExpandVariables);
    });
    // The stored URL stays as it is.
    if (expand)
        settings.URL = ExpandItemVariables(Instance(), this, settings.URL);
    return BuildStreamItemSource(Instance(), this, settings, duration);
}
