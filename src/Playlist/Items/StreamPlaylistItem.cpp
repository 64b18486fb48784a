/*
 * Keeps a stream's URL and three integer settings as saved fields and builds a source that plays
 * them for the item's duration. The accessors go through LockedRead and LockedWrite, while
 * BuildSource copies all it needs in one read and works on the copy. Placeholders in the URL are
 * handled in two ways: DoExpandVariables stores the expanded text, whereas BuildSource expands
 * only its own copy.
 */
#include "Playlist/Items/StreamPlaylistItem.h"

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

KV_DEFINE_CLASS(TStreamPlaylistItem, [](TClassInfoBuilder<TStreamPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IStreamPlaylistItem, IFiniteStreamPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Stream")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stream")));
    b.Attribute(ItemCategoryAttribute(picStream));
    // The values 10, 0, 0 and the empty URL match the initial values of the members in the header;
    // change both places together.
    b.Field("fTimeout", &TStreamPlaylistItem::fTimeout, PersistentIntegerAttribute(QStringLiteral("Timeout"), 10, false));
    b.Field("fURL", &TStreamPlaylistItem::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString(), false, pidURL));
    b.Field("fFadeIn", &TStreamPlaylistItem::fFadeIn, PersistentIntegerAttribute(QStringLiteral("FadeIn"), 0, false));
    b.Field("fSilenceDetection", &TStreamPlaylistItem::fSilenceDetection,
            PersistentIntegerAttribute(QStringLiteral("SilenceDetection"), 0, false));
})

void TStreamPlaylistItem::SetDefaults()
{
    TCueablePlaylistItem::SetDefaults();
    // Set after the base defaults, so that the type given here is the one that stands.
    fItemType = pitStream;
}

QString TStreamPlaylistItem::GetURL() const
{
    return LockedRead(fURL);
}

void TStreamPlaylistItem::SetURL(const QString& iValue)
{
    LockedWrite(fURL, iValue);
}

qint32 TStreamPlaylistItem::GetTimeout() const
{
    return LockedRead(fTimeout);
}

void TStreamPlaylistItem::SetTimeout(qint32 iValue)
{
    LockedWrite(fTimeout, iValue);
}

qint32 TStreamPlaylistItem::GetFadeIn() const
{
    return LockedRead(fFadeIn);
}

void TStreamPlaylistItem::SetFadeIn(qint32 iValue)
{
    LockedWrite(fFadeIn, iValue);
}

qint32 TStreamPlaylistItem::GetSilenceDetection() const
{
    return LockedRead(fSilenceDetection);
}

void TStreamPlaylistItem::SetSilenceDetection(qint32 iValue)
{
    LockedWrite(fSilenceDetection, iValue);
}

TPlaylistItemCapabilities TStreamPlaylistItem::GetCapabilities() const
{
    TPlaylistItemCapabilities result = TCueablePlaylistItem::GetCapabilities();
    result.Include(picEditDuration);
    return result;
}

QString TStreamPlaylistItem::GetSummary() const
{
    return GetURL();
}

TRef<IStrings> TStreamPlaylistItem::DoConsistencyCheck() const
{
    TRef<IStrings> result = TCueablePlaylistItem::DoConsistencyCheck();
    // Tests the stored text, before any expansion: a URL made only of placeholders passes.
    if (fURL.isEmpty())
        result->Add(Translated("URL must not be empty."));
    if (fDuration == 0)
        result->Add(Translated("Duration should be greater than 0 seconds."));
    return result;
}

// The base expands its own fields first and may already have set oChanged. An unchanged URL
// therefore returns without touching the flag, which is set here but not cleared.
void TStreamPlaylistItem::DoExpandVariables(TDateTime iTime, bool& oChanged)
{
    TCueablePlaylistItem::DoExpandVariables(iTime, oChanged);
    if (!ExpandStreamURL(Instance(), this, iTime, fURL))
        return;
    // fURL was changed in place, not through SetURL, so the change has to be marked by hand; the
    // mask sets all 32 change bits.
    MarkChanged(0xFFFFFFFF);
    oChanged = true;
}

TRef<IAudioSource> TStreamPlaylistItem::BuildSource(TAudioPurpose)
{
    // One read, so a setter on another thread cannot mix old and new values.
    TStreamSourceSettings settings;
    // Placeholder only: the read below overwrites it with the item's duration.
    double duration = -1.0;
    bool expand = false;
    RunInRead([&] {
        settings = {fURL, fTimeout, fFadeIn, fSilenceDetection};
        expand = fOptions.Contains(pioExpandVariables);
        duration = fDuration;
    });
    // The stored URL stays as it is.
    if (expand)
        settings.URL = ExpandItemVariables(Instance(), this, settings.URL);
    // Expansion and building run after the read has ended, on local copies alone.
    return BuildStreamItemSource(Instance(), this, settings, duration);
}
