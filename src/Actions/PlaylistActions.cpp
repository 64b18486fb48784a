/*
 * Registers the file, playlist, automation and URL actions with the class system and carries them
 * out on the playback control that GetTargetPlaybackControl returns for the given default
 * playlist. The leaf actions hold little code: those that insert one item share InsertFile or
 * InsertItem, those that read a playlist file share LoadPlaylistFile, and the automation kinds
 * override only Drive. Settings live in fields of the base actions and are reached through
 * LockedRead and LockedWrite. Where an action both changes the content and starts, it takes the
 * playing state first, then changes the content, and calls Start last.
 */
#include "Actions/PlaylistActions.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/FilePlaylistItem.h"
#include "Playlist/Items/InfiniteStreamPlaylistItem.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlayoutEngineIntf.h"

namespace {

// Builds the full set by counting from 0 to fitAutoSaveKMD, so that enumerator has to stay the
// last one and the values have to run without gaps. A task added behind it would be missing from
// the set until the bound is moved.
TFileImportTasks AllFileImportTasks()
{
    TFileImportTasks tasks;
    for (int task = 0; task <= static_cast<int>(fitAutoSaveKMD); ++task)
        tasks.Include(static_cast<TFileImportTask>(task));
    return tasks;
}

// A negative next index means there is no next item and becomes 0, so the insertion goes to the
// front: -1 gives 0, while 4 stays 4. The result goes straight to Insert or InsertList, so it has
// to be taken before the content changes.
int NextPosition(const IPlaybackControl* iControl)
{
    const int index = iControl->GetNextIndex();
    return index < 0 ? 0 : index;
}

// New material follows at once on a playing playlist; an idle one starts.
void Start(IPlaybackControl* iControl, bool iWasPlaying)
{
    if (iWasPlaying)
        iControl->AutomationNext();
    else
        iControl->AutomationPlay();
}

} // namespace

// The quoted attribute name is the persistent one and is independent of the C++ field name.
// Renaming "Filename" would therefore change what is stored, whereas renaming fFilename would not.
KV_DEFINE_CLASS(TBaseFileAction, [](TClassInfoBuilder<TBaseFileAction>& b) {
    b.Implements<IBaseFileAction>();
    b.Field("fFilename", &TBaseFileAction::fFilename,
            PersistentStringAttribute(QStringLiteral("Filename"), QString()));
})

KV_DEFINE_CLASS(TFileAction, [](TClassInfoBuilder<TFileAction>& b) {
    b.Attribute(ClassCategoryAttribute(QStringLiteral("File")));
})

KV_DEFINE_CLASS(TPlayFileAction, [](TClassInfoBuilder<TPlayFileAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("PlayFile")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Play file")));
})

KV_DEFINE_CLASS(TInsertFileAction, [](TClassInfoBuilder<TInsertFileAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("InsertFile")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Insert file")));
})

KV_DEFINE_CLASS(TBasePlaylistAction, [](TClassInfoBuilder<TBasePlaylistAction>& b) {
    // The category and the three persistent settings are declared once on this base, so the leaves
    // below add only their class ID and description.
    b.Implements<IPlaylistAction>();
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Playlist")));
    b.Field("fFileFormat", &TBasePlaylistAction::fFileFormat,
            PersistentStringAttribute(QStringLiteral("FileFormat"), QString()));
    // The default "All" goes with the full set that the constructor puts into fFileImportTasks.
    // Change both together, or a new action and one with no stored value would differ.
    b.Field("fFileImportTasks", &TBasePlaylistAction::fFileImportTasks,
            PersistentEnumSetListAttribute(QStringLiteral("FileImportTasks"), QStringLiteral("All")));
    b.Field("fPlaylistOptions", &TBasePlaylistAction::fPlaylistOptions,
            PersistentEnumSetAttribute(QStringLiteral("PlaylistOptions"), QStringLiteral("Option"), QString()));
})

#define KV_DEFINE_LEAF(Name, ClassID, Description)                                                                     \
    KV_DEFINE_CLASS(Name, [](TClassInfoBuilder<Name>& b) {                                                             \
        b.Attribute(ClassIDAttribute(QStringLiteral(ClassID)));                                                        \
        b.Attribute(ClassDescriptionAttribute(QStringLiteral(Description)));                                           \
    })

KV_DEFINE_LEAF(TLoadPlaylistAction, "LoadPlaylist", "Load playlist")
KV_DEFINE_LEAF(TLoadAndPlayPlaylistAction, "LoadAndPlayPlaylist", "Load and play playlist")
KV_DEFINE_LEAF(TInsertPlaylistAction, "InsertPlaylist", "Insert playlist")
KV_DEFINE_LEAF(TInsertAndPlayPlaylistAction, "InsertAndPlayPlaylist", "Insert and play playlist")
KV_DEFINE_LEAF(TAppendPlaylistAction, "AppendPlaylist", "Append playlist")
KV_DEFINE_LEAF(TShufflePlaylistAction, "ShufflePlaylist", "Shuffle playlist")

KV_DEFINE_CLASS(TBaseAutomationAction, [](TClassInfoBuilder<TBaseAutomationAction>& b) {
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Automation")));
})

KV_DEFINE_LEAF(TAutomationOnAction, "AutomationOn", "Enable automation")
KV_DEFINE_LEAF(TAutomationOffAction, "AutomationOff", "Disable automation")
KV_DEFINE_LEAF(TAutomationPlayAction, "AutomationPlay", "Start automation playback")
KV_DEFINE_LEAF(TAutomationNextAction, "AutomationNext", "Fade to next item")
KV_DEFINE_LEAF(TAutomationStopAction, "AutomationStop", "Stop automation playback")

KV_DEFINE_CLASS(TBaseURLAction, [](TClassInfoBuilder<TBaseURLAction>& b) {
    b.Implements<IURLAction>();
    b.Field("fURL", &TBaseURLAction::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString()));
    b.Field("fItemTitle", &TBaseURLAction::fItemTitle,
            PersistentStringAttribute(QStringLiteral("ItemTitle"), QString()));
})

KV_DEFINE_CLASS(TBaseStreamAction, [](TClassInfoBuilder<TBaseStreamAction>& b) {
    b.Implements<IStreamAction>();
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Stream")));
    // The default 0.0 matches the field's initializer in the class, so an action without a stored
    // duration makes an endless stream.
    b.Field("fDuration", &TBaseStreamAction::fDuration,
            PersistentTimeValueAttribute(QStringLiteral("Duration"), 0.0));
})

KV_DEFINE_LEAF(TPlayStreamAction, "PlayStream", "Play stream")
KV_DEFINE_LEAF(TInsertStreamAction, "InsertStream", "Insert stream")

KV_DEFINE_CLASS(TBaseNetworkFileAction, [](TClassInfoBuilder<TBaseNetworkFileAction>& b) {
    b.Attribute(ClassCategoryAttribute(QStringLiteral("File")));
})

KV_DEFINE_LEAF(TPlayNetworkFileAction, "PlayNetworkFile", "Play network file")
KV_DEFINE_LEAF(TInsertNetworkFileAction, "InsertNetworkFile", "Insert network file")

#undef KV_DEFINE_LEAF

// File kinds

TBaseFileAction::TBaseFileAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TBaseFileAction::~TBaseFileAction() = default;

// Shows the file name as it was entered, with variables not expanded. Both texts go into one
// two-argument arg() call, which replaces the markers in a single pass, so a "%2" inside the base
// caption is left as it is.
QString TBaseFileAction::GetCaption() const
{
    return QStringLiteral("%1 (%2)").arg(TBaseAction::GetCaption(), GetFilename());
}

// The other methods read the name through this getter instead of the field, which keeps each read
// on the LockedRead path that pairs with LockedWrite in the setter.
QString TBaseFileAction::GetFilename() const
{
    return LockedRead(fFilename);
}

void TBaseFileAction::SetFilename(const QString& iValue)
{
    LockedWrite(fFilename, iValue);
}

// Shared by the play and insert actions, which differ only in iStart. The item is created before
// Insert is called, so if the factory raises an error the playlist gets no new item, and the
// update scope still ends as the stack unwinds.
void TFileAction::InsertFile(int iDefaultPlaylist, double iTimeOffset, bool iStart)
{
    const TRef<IPlaybackControl> control = GetTargetPlaybackControl(iDefaultPlaylist);
    // Declared after control, so it is destroyed first and the update ends while the reference is
    // still held. Start also runs inside this scope.
    const TUpdateScope update(*control);
    // Has to be read before Insert and Start, which may change the state. Without iStart the
    // control is not asked, and the false result goes unused.
    const bool wasPlaying = iStart && control->IsPlaying();
    const int index = NextPosition(control.Get());
    const QString filename = ExpandVariables(GetFilename(), iTimeOffset, false);
    IFactory* factory = Instance()->GetFactory();
    // Uses the factory's default import tasks; the playlist actions pass their own configured set
    // to the importer instead.
    const TRef<IPlaylistItem> item =
        factory->CreatePlaylistItemFromFile(filename, factory->GetDefaultImportTasks(), nullptr);
    control->Insert(index, item.Get());
    if (iStart)
        Start(control.Get(), wasPlaying);
}

void TPlayFileAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    InsertFile(iDefaultPlaylist, iTimeOffset, true);
}

void TInsertFileAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    InsertFile(iDefaultPlaylist, iTimeOffset, false);
}

// Playlist kinds

TBasePlaylistAction::TBasePlaylistAction(IInstanceData* iInstance)
    : TBaseFileAction(iInstance), fFileImportTasks(AllFileImportTasks())
{
}

TBasePlaylistAction::~TBasePlaylistAction() = default;

QString TBasePlaylistAction::GetFileFormat() const
{
    return LockedRead(fFileFormat);
}

void TBasePlaylistAction::SetFileFormat(const QString& iValue)
{
    LockedWrite(fFileFormat, iValue);
}

TFileImportTasks TBasePlaylistAction::GetFileImportTasks() const
{
    return LockedRead(fFileImportTasks);
}

void TBasePlaylistAction::SetFileImportTasks(TFileImportTasks iValue)
{
    LockedWrite(fFileImportTasks, iValue);
}

PlaylistAction::TPlaylistActionOptions TBasePlaylistAction::GetPlaylistOptions() const
{
    return LockedRead(fPlaylistOptions);
}

void TBasePlaylistAction::SetPlaylistOptions(PlaylistAction::TPlaylistActionOptions iValue)
{
    LockedWrite(fPlaylistOptions, iValue);
}

// Shared by the actions that read a playlist file. An empty format picks the importer from the
// file name; otherwise the format is taken as a class ID, and the object created for it has to
// provide IPlaylistImporter. It touches no playback control, so callers can load first and change
// the playlist only after success.
TRef<IPlaylist> TBasePlaylistAction::LoadPlaylistFile(double iTimeOffset) const
{
    // Expanded before the importer is chosen, since that choice looks at the final name, and the
    // same name is then loaded.
    const QString filename = ExpandVariables(GetFilename(), iTimeOffset, false);
    const QString format = GetFileFormat();
    const TRef<IPlaylistImporter> importer =
        format.isEmpty()
            ? CreatePlaylistImporterForFile(Instance(), filename)
            : QueryForced<IPlaylistImporter>(
                  Instance()->GetFactory()->CreateObjectByClassID(IPlaylistImporter::InterfaceID(), format));
    // The importer has to know the tasks before either load call below.
    importer->SetFileImportTasks(GetFileImportTasks());
    if (!GetPlaylistOptions().Contains(PlaylistAction::paoCurrentHourOnly))
        return importer->LoadPlaylist(filename, nullptr);
    // The hour is that of the action's own offset only, not the caller's.
    const TDateTime time(Instance()->FakeNow().Value() + GetTimeOffset() / cSecondsPerDay);
    // Only the hour is passed on, so a change of date is dropped here. At 23:30 with an own offset
    // of 3600 seconds, 1/24 of a day is added, the time becomes 0:30 of the next day and hour 0 is
    // loaded.
    return importer->LoadPlaylistHour(filename, time.Decode().Hour, nullptr);
}

void TLoadPlaylistAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    // Loaded before the control is fetched, so an import error leaves the current content in
    // place.
    const TRef<IPlaylist> playlist = LoadPlaylistFile(iTimeOffset);
    GetTargetPlaybackControl(iDefaultPlaylist)->Assign(playlist.Get());
}

void TLoadAndPlayPlaylistAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    const TRef<IPlaybackControl> control = GetTargetPlaybackControl(iDefaultPlaylist);
    // Taken ahead of both the load and Assign, because Start needs the state from before the
    // content was replaced. A failing load leaves the function before Assign.
    const bool wasPlaying = control->IsPlaying();
    const TRef<IPlaylist> playlist = LoadPlaylistFile(iTimeOffset);
    control->Assign(playlist.Get());
    Start(control.Get(), wasPlaying);
}

void TInsertPlaylistAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    // The file is read before the update scope opens, so a slow or failing import does not hold
    // the control in an update. InsertFile, by contrast, creates its item inside the scope.
    const TRef<IPlaylist> playlist = LoadPlaylistFile(iTimeOffset);
    const TRef<IPlaybackControl> control = GetTargetPlaybackControl(iDefaultPlaylist);
    const TUpdateScope update(*control);
    control->InsertList(NextPosition(control.Get()), playlist.Get(), true);
}

void TInsertAndPlayPlaylistAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    const TRef<IPlaylist> playlist = LoadPlaylistFile(iTimeOffset);
    const TRef<IPlaybackControl> control = GetTargetPlaybackControl(iDefaultPlaylist);
    const TUpdateScope update(*control);
    // Read after the load but before InsertList, so it reflects the state at the moment of
    // insertion and not at the start of a long import.
    const bool wasPlaying = control->IsPlaying();
    control->InsertList(NextPosition(control.Get()), playlist.Get(), true);
    Start(control.Get(), wasPlaying);
}

void TAppendPlaylistAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    const TRef<IPlaylist> playlist = LoadPlaylistFile(iTimeOffset);
    // Needs neither a next position nor the playing state, as the new items go behind the existing
    // ones and nothing is started.
    GetTargetPlaybackControl(iDefaultPlaylist)->Append(playlist.Get(), true);
}

void TShufflePlaylistAction::DoExecute(int iDefaultPlaylist, double /*iTimeOffset*/)
{
    const TRef<IPlaybackControl> control = GetTargetPlaybackControl(iDefaultPlaylist);
    const TUpdateScope update(*control);
    // Without a next item there is nothing left to shuffle.
    const int next = control->GetNextIndex();
    // Index 0 is a valid start and shuffles from the first item. NextPosition is not used here
    // because it turns "no next item" into 0, which would shuffle the whole playlist instead of
    // leaving it alone.
    if (next >= 0)
        control->ShuffleFrom(next);
}

// Automation kinds

void TBaseAutomationAction::DoExecute(int iDefaultPlaylist, double /*iTimeOffset*/)
{
    // The temporary reference lives until the end of this statement, which keeps the control alive
    // during Drive. An override may use the raw pointer during the call but must not keep it.
    Drive(GetTargetPlaybackControl(iDefaultPlaylist).Get());
}

void TAutomationOnAction::Drive(IPlaybackControl* iControl)
{
    iControl->SetAutomation(true);
}

void TAutomationOffAction::Drive(IPlaybackControl* iControl)
{
    iControl->SetAutomation(false);
}

// Calls the control without checking IsPlaying, unlike Start, so the response to an already
// playing playlist is left to the control. The next and stop actions work the same way.
void TAutomationPlayAction::Drive(IPlaybackControl* iControl)
{
    iControl->AutomationPlay();
}

void TAutomationNextAction::Drive(IPlaybackControl* iControl)
{
    iControl->AutomationNext();
}

void TAutomationStopAction::Drive(IPlaybackControl* iControl)
{
    iControl->AutomationStop();
}

// URL kinds

TBaseURLAction::TBaseURLAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TBaseURLAction::~TBaseURLAction() = default;

QString TBaseURLAction::GetURL() const
{
    return LockedRead(fURL);
}

void TBaseURLAction::SetURL(const QString& iValue)
{
    LockedWrite(fURL, iValue);
}

// May be empty. The stream caption then falls back to the URL, but the created items receive the
// empty title as it is.
QString TBaseURLAction::GetItemTitle() const
{
    return LockedRead(fItemTitle);
}

void TBaseURLAction::SetItemTitle(const QString& iValue)
{
    LockedWrite(fItemTitle, iValue);
}

// Does for URL items what InsertFile does for files, with the item supplied by the virtual
// CreateItem. The position is taken before CreateItem runs, so an override must not change the
// playlist, or the index would no longer fit.
void TBaseURLAction::InsertItem(int iDefaultPlaylist, double iTimeOffset, bool iStart)
{
    const TRef<IPlaybackControl> control = GetTargetPlaybackControl(iDefaultPlaylist);
    const TUpdateScope update(*control);
    const bool wasPlaying = iStart && control->IsPlaying();
    const int index = NextPosition(control.Get());
    const TRef<IPlaylistItem> item = CreateItem(iTimeOffset);
    control->Insert(index, item.Get());
    if (iStart)
        Start(control.Get(), wasPlaying);
}

TBaseStreamAction::TBaseStreamAction(IInstanceData* iInstance)
    : TBaseURLAction(iInstance)
{
}

TBaseStreamAction::~TBaseStreamAction() = default;

// Prefers the title and otherwise shows the URL with its variables not expanded. The network file
// actions do not override this and keep the base caption.
QString TBaseStreamAction::GetCaption() const
{
    const QString title = GetItemTitle();
    return QStringLiteral("%1 (%2)").arg(TBaseAction::GetCaption(), title.isEmpty() ? GetURL() : title);
}

double TBaseStreamAction::GetDuration() const
{
    return LockedRead(fDuration);
}

void TBaseStreamAction::SetDuration(double iValue)
{
    LockedWrite(fDuration, iValue);
}

TRef<IPlaylistItem> TBaseStreamAction::CreateItem(double iTimeOffset)
{
    // Read once, so the test and SetDuration see the same value even if the setting is changed in
    // between.
    const double duration = GetDuration();
    TRef<IStreamPlaylistItem> item;
    // Exactly 0 is the marker for endless: 30 gives a finite item of 30 seconds from the factory,
    // and 0.5 is still finite, while 0 creates the infinite item, which gets no duration.
    if (duration != 0) {
        item = QueryForced<IStreamPlaylistItem>(Instance()->GetFactory()->CreateStreamPlaylistItem());
        item->SetDuration(duration);
    } else {
        item = MakeInstanceObject<TInfiniteStreamPlaylistItem>(Instance());
    }
    // Both kinds of item are filled through the same interface. Variables are expanded in the URL
    // only; the title is passed on unchanged.
    item->SetURL(ExpandVariables(GetURL(), iTimeOffset, false));
    item->SetTitle(GetItemTitle());
    return item;
}

void TPlayStreamAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    InsertItem(iDefaultPlaylist, iTimeOffset, true);
}

void TInsertStreamAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    InsertItem(iDefaultPlaylist, iTimeOffset, false);
}

// Creates the file item directly instead of through CreatePlaylistItemFromFile, so no import tasks
// are involved. InsertItem calls this inside the control's update scope.
TRef<IPlaylistItem> TBaseNetworkFileAction::CreateItem(double iTimeOffset)
{
    const TRef<TFilePlaylistItem> item = MakeInstanceObject<TFilePlaylistItem>(Instance());
    item->SetFilename(ExpandVariables(GetURL(), iTimeOffset, false));
    item->SetTitle(GetItemTitle());
    return item;
}

void TPlayNetworkFileAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    // The flag is all that separates this from the insert action below; the item itself comes from
    // the CreateItem of their common base.
    InsertItem(iDefaultPlaylist, iTimeOffset, true);
}

void TInsertNetworkFileAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    InsertItem(iDefaultPlaylist, iTimeOffset, false);
}
