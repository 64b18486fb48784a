/*
 * Defines two advertising containers, one on the plain container and one on the region container,
 * which differ in base class but share their address fields and defaults. As they have no common
 * advertising base class, a macro registers the fields and a helper sets the defaults for both. A
 * change to either therefore affects both kinds, whereas SetAdSlot exists twice and has to be
 * changed in both places.
 */
#include "Playlist/Containers/AdContainerPlaylistItem.h"

#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Looks the text up at the time of the call, so a default title is stored in the language active
// when SetDefaults runs and does not follow a later switch.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The title, type and option every advertising container starts with.
void SetAdvertisingDefaults(QString& ioTitle, TPlaylistItemType& ioType, TPlaylistItemOptions& ioOptions)
{
    ioTitle = Tr("Advertising");
    ioType = pitAdvertising;
    // Include adds to the set, so options chosen by the base class's defaults remain.
    ioOptions.Include(pioFailsafeContainerPlayback);
}

} // namespace

// Both kinds declare the same fields in the same order.
#define KV_AD_ADDRESS_FIELDS(Class)                                                                              \
    b.Field("fAdDatabase", &Class::fAdDatabase,                                                                 \
            PersistentStringAttribute(QStringLiteral("AdDatabase"), QString(), true));                          \
    b.Field("fAdStation", &Class::fAdStation, PersistentStringAttribute(QStringLiteral("AdStation"), QString(), true)); \
    b.Field("fAdSlot", &Class::fAdSlot, PersistentDateTimeAttribute(QStringLiteral("AdSlot"), TDateTime(), true)); \
    b.Field("fAdBlock", &Class::fAdBlock, PersistentIntegerAttribute(QStringLiteral("AdBlock"), 0, true));        \
    b.Field("fRegionMapping", &Class::fRegionMapping,                                                           \
            PersistentStringAttribute(QStringLiteral("RegionMapping"), QString(), true))

// ---- TAdContainerPlaylistItem ----

KV_DEFINE_CLASS(TAdContainerPlaylistItem, [](TClassInfoBuilder<TAdContainerPlaylistItem>& b) {
    b.Implements<IAdContainer, IAdContainerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AdContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Advertising Container")));
    // The macro leaves out its last semicolon, which is supplied here. Its attribute names are the
    // stored form of the fields, so renaming one there changes what both kinds read and write.
    KV_AD_ADDRESS_FIELDS(TAdContainerPlaylistItem);
})

TAdContainerPlaylistItem::~TAdContainerPlaylistItem() = default;

void TAdContainerPlaylistItem::SetDefaults()
{
    // Has to come first: the advertising title and type then replace those of the base, and the
    // failsafe option is added to its options.
    TContainerPlaylistItem::SetDefaults();
    SetAdvertisingDefaults(fTitle, fItemType, fOptions);
}

void TAdContainerPlaylistItem::SetAdSlot(TDateTime iValue)
{
    // A NaN or infinite slot is ignored without an error: the old slot stays and no change is
    // marked. Callers who need to know whether the value was taken must read it back.
    if (std::isfinite(iValue.Value()))
        LockedWrite(fAdSlot, iValue, cAllChanges);
}

// ---- TAdRegionContainerPlaylistItem ----

KV_DEFINE_CLASS(TAdRegionContainerPlaylistItem, [](TClassInfoBuilder<TAdRegionContainerPlaylistItem>& b) {
    b.Implements<IAdContainer, IAdRegionContainerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AdRegionContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Advertising Region Container")));
    // Same fields and names as for the plain container, so a block's address is stored alike in
    // both.
    KV_AD_ADDRESS_FIELDS(TAdRegionContainerPlaylistItem);
})

TAdRegionContainerPlaylistItem::~TAdRegionContainerPlaylistItem() = default;

void TAdRegionContainerPlaylistItem::SetDefaults()
{
    TRegionContainerPlaylistItem::SetDefaults();
    SetAdvertisingDefaults(fTitle, fItemType, fOptions);
}

void TAdRegionContainerPlaylistItem::SetAdSlot(TDateTime iValue)
{
    // Same rule as in the plain container: only a finite value replaces the slot.
    if (std::isfinite(iValue.Value()))
        LockedWrite(fAdSlot, iValue, cAllChanges);
}
