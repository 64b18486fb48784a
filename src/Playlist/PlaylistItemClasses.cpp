/*
 * Makes the basic playlist item classes known in three independent ways: captions for their
 * enumerations, class registration with a factory, and direct constructor functions. None of the
 * three public registration functions calls another, so start-up code has to call each one it
 * needs. ItemModelClasses is the single list behind the class registration, while the direct
 * constructors are named one by one.
 */
#include "Playlist/PlaylistItemClasses.h"

#include "Classes/FactoryConstructors.h"
#include "Classes/InstanceObject.h"
#include "Classes/Module.h"
#include "Foundation/EnumHelpers.h"
#include "Playlist/BreakPlaylistItem.h"
#include "Playlist/CommandPlaylistItem.h"
#include "Playlist/DummyPlaylistItem.h"
#include "Playlist/Envelope.h"
#include "Playlist/ErrorPlaylistItem.h"
#include "Playlist/FilePlaylistItem.h"
#include "Playlist/TrackCueDataItem.h"

namespace {

// Captions are given in the order of the enumeration's values, so adding, removing or moving a
// value means changing the list here in step.
void RegisterEnumerations()
{
    RegisterEnum<TPlaylistItemCategory>(QStringLiteral("pic"),
                                        {QStringLiteral("File"), QStringLiteral("Stream"), QStringLiteral("Break"),
                                         QStringLiteral("Command"), QStringLiteral("Container"),
                                         QStringLiteral("Dummy"), QStringLiteral("Other")});
    RegisterEnum<TTiming>(QStringLiteral("tim"),
                          {QStringLiteral("Normal"), QStringLiteral("Hard fixed time"),
                           QStringLiteral("Soft fixed time"), QStringLiteral("Backtimed"), QStringLiteral("Fixed"),
                           QStringLiteral("Excluded from backtiming")});
    // The longest list and the easiest to get out of step: one caption missing in the middle would
    // shift the text of each option after it.
    RegisterEnum<TPlaylistItemOption>(
        QStringLiteral("pio"),
        {QStringLiteral("Exclude from logging"), QStringLiteral("Skip in automation mode"),
         QStringLiteral("Fade out all other players in automation mode"), QStringLiteral("Don't fade out in automation"),
         QStringLiteral("Don't fade out in automation when after Start Next"),
         QStringLiteral("Avoid overlap with previous item"),
         QStringLiteral("Set internal clock to fixed time when started"), QStringLiteral("Always fade out on STOP"),
         QStringLiteral("Linked to next item"), QStringLiteral("Don't move to history"),
         QStringLiteral("Hourly fixed time"), QStringLiteral("Do not prebuffer"),
         QStringLiteral("Do not use File Manager"), QStringLiteral("Extra handling for VBR files"),
         QStringLiteral("Expand variables in URL/filename"),
         QStringLiteral("Don't automatically update duration field"),
         QStringLiteral("Never consider as erroneous during error check"),
         QStringLiteral("Always consider as erroneous during error check"),
         QStringLiteral("Failsafe container playback"), QStringLiteral("Prevent auto float around this item"),
         QStringLiteral("Automatically redo Auto Cue every time the file is opened"),
         QStringLiteral("Automatically redo normalization every time the file is opened"),
         QStringLiteral("Dynamic content"), QStringLiteral("Try to reload player when content changes")});
    // This one and the next are registered with a prefix alone, without captions.
    RegisterEnum<TPlaylistItemCapability>(QStringLiteral("pic"));
    RegisterEnum<TAudioPurpose>(QStringLiteral("ap"));
}

// Gives a function that makes a new T in the given instance on each call and hands it out as
// IPlaylistItem. The lambda captures nothing, so it can be kept for as long as needed.
template <class T>
TFactoryConstructors::TConstructor<IPlaylistItem> ConstructorOf()
{
    return [](IInstanceData* iInstance) -> TRef<IPlaylistItem> { return MakeInstanceObject<T>(iInstance); };
}

} // namespace

// The comma expression runs the registration and then yields true for the static, whose
// initialisation the language performs once even when threads race.
void RegisterPlaylistItemEnumerations()
{
    // A registration that raised is not marked done: later calls raise too.
    static const bool registered = (RegisterEnumerations(), true);
    Q_UNUSED(registered);
}

// A class added here is registered by RegisterPlaylistItemClasses without further change. The list
// also holds classes that get no direct constructor below, such as the error item, the track cue
// marker and the envelope point.
QList<TClass> ItemModelClasses()
{
    return {ClassOf<TDummyPlaylistItem>(), ClassOf<TErrorPlaylistItem>(), ClassOf<TBreakPlaylistItem>(),
            ClassOf<TCommandPlaylistItem>(), ClassOf<TFilePlaylistItem>(), ClassOf<TTrackCueDataItem>(), ClassOf<TEnvelopePoint>()};
}

void RegisterPlaylistItemClasses(IFactory& iFactory)
{
    for (const TClass itemClass : ItemModelClasses())
        ProvideClass(&iFactory, itemClass, 0);
}

// Sets four entries and leaves the rest of the structure as it was, so other modules can fill in
// theirs before or after.
void AddPlaylistItemConstructors(TFactoryConstructors& ioConstructors)
{
    ioConstructors.DummyPlaylistItem = ConstructorOf<TDummyPlaylistItem>();
    ioConstructors.BreakPlaylistItem = ConstructorOf<TBreakPlaylistItem>();
    ioConstructors.CommandPlaylistItem = ConstructorOf<TCommandPlaylistItem>();
    // Written out because this entry returns IFilePlaylistItem, whereas ConstructorOf yields
    // functions returning the general IPlaylistItem.
    ioConstructors.FilePlaylistItem = [](IInstanceData* iInstance) -> TRef<IFilePlaylistItem> {
        return MakeInstanceObject<TFilePlaylistItem>(iInstance);
    };
}
