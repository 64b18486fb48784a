/*
 * Declares what the core GUI module provides, runs its life within an instance and builds the list
 * of text commands. Initialize creates the services first, then reads the colours, then adds
 * routing nodes if an audio module is there; Finalize takes the nodes out first and drops the
 * services last. The service getters hand out what Initialize made and hold nothing outside that
 * span. The command list is put together anew for each request from the playout configuration, by
 * a free function that needs no module object. The item-type colours are the state that can change
 * in between, so they are read and written under the module's lock.
 */
#include "GUI/Core/CoreGUIModule.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Browsers/BrowserPaneClasses.h"
#include "GUI/Browsers/BrowserTypes.h"
#include "GUI/MainWindow/GUIMainWindows.h"
#include "GUI/Caches/AlbumArtService.h"
#include "GUI/Caches/PeakDataService.h"
#include "GUI/CueDataItemConfigForms.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/SVGCache.h"
#include "GUI/Windows/BaseToolWindowConfigForm.h"
#include "GUI/Windows/RemoteControlConsoleForm.h"
#include "GUI/ScreenObjects/ALButtonToolWindow.h"
#include "GUI/ScreenObjects/BaseStatusToolWindowConfigForm.h"
#include "GUI/ScreenObjects/BaseStatusToolWindowForm.h"
#include "GUI/ScreenObjects/BaseTextToolWindowConfigForm.h"
#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowConfigForm.h"
#include "GUI/ScreenObjects/ButtonToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/EventCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/FixedTimeCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/HourCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/LEDClockToolWindowConfigForm.h"
#include "GUI/ScreenObjects/CommentViewerToolWindowConfig.h"
#include "GUI/ScreenObjects/CommentViewerToolWindowConfigForm.h"
#include "GUI/ScreenObjects/Clocks/LEDClockToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/PlayerCountdownToolWindowConfigForm.h"
#include "GUI/ScreenObjects/Clocks/PlayerCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/DynamicTextToolWindow.h"
#include "GUI/ScreenObjects/ImageToolWindow.h"
#include "GUI/ScreenObjects/ImageToolWindowConfig.h"
#include "GUI/ScreenObjects/MixEditorToolWindow.h"
#include "GUI/ScreenObjects/MixEditorToolWindowConfig.h"
#include "GUI/ScreenObjects/Clocks/NextEventToolWindow.h"
#include "GUI/ScreenObjects/PeakmeterToolWindow.h"
#include "GUI/ScreenObjects/PeakmeterToolWindowConfig.h"
#include "GUI/ScreenObjects/StaticTextToolWindowConfig.h"
#include "GUI/ScreenObjects/Clocks/TalkTimerToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/TimeToolWindowForm.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Commands that carry no playlist or player number, so they enter the list once, whatever the
// playout configuration.
const QStringList cFixedCommands = {
    QStringLiteral("CUEEDITOR ZOOM IN"),   QStringLiteral("CUEEDITOR ZOOM OUT"),  QStringLiteral("CUEEDITOR ZOOM OUT FULL"),
    QStringLiteral("MIXEDITOR ZOOM IN"),   QStringLiteral("MIXEDITOR ZOOM OUT"),  QStringLiteral("MIXEDITOR ZOOM OUT FULL"),
    QStringLiteral("MIXEDITOR PLAY"),      QStringLiteral("MIXEDITOR PAUSE"),     QStringLiteral("MIXEDITOR PREVIOUS"),
    QStringLiteral("MIXEDITOR NEXT"),      QStringLiteral("MIXEDITOR REDO"),      QStringLiteral("MIXEDITOR UNDO"),
    QStringLiteral("MIXEDITOR CLOSE"),     QStringLiteral("MIXEDITOR CANCEL"),    QStringLiteral("DARKMODE ON"),
    QStringLiteral("DARKMODE OFF"),        QStringLiteral("DARKMODE ON/OFF"),     QStringLiteral("EVENTSCHEDULER SHOW")};

// Each entry is repeated for every playlist behind its number: "LOAD" becomes "PLAYLIST 1 LOAD",
// "PLAYLIST 2 LOAD" and so on. "MIXEDITOR NEXT" is also a fixed command; the prefix keeps the two
// apart.
const QStringList cPlaylistCommands = {
    QStringLiteral("LOAD"),          QStringLiteral("INSERT"),           QStringLiteral("APPEND"),
    QStringLiteral("INSERTFILE"),    QStringLiteral("ADDFILE"),          QStringLiteral("INSERTID"),
    QStringLiteral("ADDID"),         QStringLiteral("CLEAR"),            QStringLiteral("SAVE"),
    QStringLiteral("SAVEAS"),        QStringLiteral("LINK"),             QStringLiteral("UNLINK"),
    QStringLiteral("LINK/UNLINK"),   QStringLiteral("EXPAND"),           QStringLiteral("COLLAPSE"),
    QStringLiteral("EXPAND/COLLAPSE"), QStringLiteral("EXPAND ALL"),     QStringLiteral("COLLAPSE ALL"),
    QStringLiteral("HOOKSTOCARTWALL"), QStringLiteral("MIXEDITOR SELECTION"), QStringLiteral("MIXEDITOR PREVIOUS"),
    QStringLiteral("MIXEDITOR NEXT"), QStringLiteral("SETOVERLAY"),      QStringLiteral("SETOVERLAYTIMEOUT"),
    QStringLiteral("CLEAROVERLAY"),  QStringLiteral("COPY"),             QStringLiteral("CUT"),
    QStringLiteral("PASTE")};

// Appends three commands per key. The head "PLAYLIST 1 PROGRESSBAR " with a key X gives "PLAYLIST
// 1 PROGRESSBAR X ON", then the same with OFF and ON/OFF. The head has to end in a space, since
// only the one between key and state is added here.
void AddSwitches(QStringList& ioCommands, const QString& iHead, const QStringList& iKeys)
{
    for (const QString& key : iKeys)
        for (const char* state : {"ON", "OFF", "ON/OFF"})
            ioCommands.append(iHead + key + u' ' + QLatin1String(state));
}

} // namespace

void AddCoreGUIRoutingNodes(IPlaybackAudioRouting& ioRouting)
{
    // The group name and the titles are translated, but the IDs are not, so removal finds the
    // nodes in any language.
    const QString pfl = Translated("PFL");
    // The nodes differ in ID and title alone. The title is joined to the group with a backslash,
    // as in "PFL\Cue Editor" when nothing is translated.
    const auto add = [&](const QString& iID, const char* iTitle) {
        ioRouting.AddPlaybackNode(iID, QStringLiteral("DefaultPFL"), QString(), pfl + u'\\' + Translated(iTitle), 4,
                                  ncPFL, {});
    };
    add(QStringLiteral("CueEditor"), "Cue Editor");
    add(QStringLiteral("PFLScreenObject"), "PFL Player Screen Object");
    add(QStringLiteral("MixEditor"), "Mix Editor");
}

// The names have to match the IDs given in AddCoreGUIRoutingNodes; a node added there needs an
// entry here. Deletion goes by prefix, so other nodes must not have IDs that begin with one of
// these names.
void RemoveCoreGUIRoutingNodes(IPlaybackAudioRouting& ioRouting)
{
    // With their region nodes ("CueEditor_Region1" ...).
    for (const char* node : {"CueEditor", "PFLScreenObject", "MixEditor"})
        ioRouting.DeleteNodesByPrefix(QString::fromLatin1(node));
}

QStringList CoreGUICommands(const QList<int>& iPlayerCounts)
{
    // The keys read below belong to enumerations of the GUI, and this function can be called
    // before a module's Initialize. Registration therefore runs on every call and has to bear
    // repetition.
    RegisterGUIEnumerationTables();
    QStringList commands = cFixedCommands;
    // removeLast needs a list that is not empty, and it drops by position: a new progress bar
    // option has to go before the last one, or the wrong key loses its commands.
    QStringList progressKeys = TEnum<TProgressBarOption>::GetKeys();
    // The progress panel's own option (the last one) has no command.
    progressKeys.removeLast();
    // Counts of {2, 0} give the commands of playlist 1, those of players 1-1 and 1-2, then the
    // commands of playlist 2 and no player commands for it. An empty list leaves just the fixed
    // and the browser commands.
    for (int p = 0; p < iPlayerCounts.size(); ++p) {
        const QString playlist = QStringLiteral("PLAYLIST %1 ").arg(p + 1);
        for (const QString& command : cPlaylistCommands)
            commands.append(playlist + command);
        AddSwitches(commands, playlist + QStringLiteral("GUIOPTION "), TEnum<TPlaylistGUIOption>::GetKeys());
        AddSwitches(commands, playlist + QStringLiteral("PROGRESSBAR "), progressKeys);
        for (const QString& timing : TEnum<TTiming>::GetKeys())
            commands.append(playlist + QStringLiteral("TIMING ") + timing);
        for (int q = 0; q < iPlayerCounts.at(p); ++q) {
            // Both numbers start at 1 in the text, though the loops start at 0: p = 1, q = 0 is
            // "PLAYER 2-1 ".
            const QString player = QStringLiteral("PLAYER %1-%2 ").arg(p + 1).arg(q + 1);
            commands.append(player + QStringLiteral("LOAD"));
            for (const char* state : {"ON", "OFF", "ON/OFF"})
                commands.append(player + QStringLiteral("EXTRAPFL ") + QLatin1String(state));
            AddSwitches(commands, player + QStringLiteral("GUIOPTION "), TEnum<TPlayerOption>::GetKeys());
            AddSwitches(commands, player + QStringLiteral("PROGRESSBAR "), progressKeys);
        }
    }
    // Casts each number from 0 to Count() - 1, which relies on TBrowserCommand having no gaps in
    // its values.
    for (int c = 0; c < EnumTypeInfo<TBrowserCommand>().Count(); ++c)
        commands.append(QStringLiteral("BROWSER ") + ListCommandToString(static_cast<TBrowserCommand>(c)));
    return commands;
}

// The mix editor's object is absent here because Initialize provides it separately through
// ProvideMixEditorToolWindowClass; its dialog does stand in the list of dialogs below.
QList<TClass> ScreenObjectClasses()
{
    return {ClassOf<TTimeToolWindowConfigObject>(),
            ClassOf<TLEDClockToolWindowConfigObject>(),
            ClassOf<TPlayerCountdownToolWindowConfigObject>(),
            ClassOf<THourCountdownToolWindowConfigObject>(),
            ClassOf<TEventCountdownToolWindowConfigObject>(),
            ClassOf<TFixedTimeCountdownToolWindowConfigObject>(),
            ClassOf<TOnAirStatusToolWindowConfigObject>(),
            ClassOf<TOnAirSwitchToolWindowConfigObject>(),
            ClassOf<TStatusDisplayToolWindowConfigObject>(),
            ClassOf<TButtonToolWindowConfigObject>(),
            ClassOf<TTalkTimerToolWindowConfigObject>(),
            ClassOf<TCommentViewerToolWindowConfigObject>(),
            ClassOf<TALButtonToolWindowConfigObject>(),
            ClassOf<TStaticTextToolWindowConfigObject>(),
            ClassOf<TDynamicTextToolWindowConfigObject>(),
            ClassOf<TImageToolWindowConfigObject>(),
            ClassOf<TPeakmeterToolWindowConfigObject>(),
            ClassOf<TNextEventToolWindowConfigObject>()};
}

// Not paired with the objects by position: there are ten dialogs for eighteen classes.
QList<TClass> ScreenObjectConfigFormClasses()
{
    return {ClassOf<TBaseTextToolWindowConfigForm>(), ClassOf<TBaseTimeToolWindowConfigForm>(),
            ClassOf<TPlayerCountdownToolWindowConfigForm>(), ClassOf<TLEDClockToolWindowConfigForm>(),
            ClassOf<TBaseStatusToolWindowConfigForm>(), ClassOf<TCommentViewerToolWindowConfigForm>(),
            ClassOf<TStaticTextToolWindowConfigForm>(), ClassOf<TImageToolWindowConfigForm>(),
            ClassOf<TPeakmeterToolWindowConfigForm>(), ClassOf<TMixEditorToolWindowConfigForm>()};
}

// The class lists are walked here, so a new item editor, screen object or browser pane is added to
// its own list and needs no line in this definition.
KV_DEFINE_CLASS(TCoreGUIModule, [](TClassInfoBuilder<TCoreGUIModule>& b) {
    b.Implements<ICoreGUIModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("CoreGUI")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Core GUI")));
    for (const TClass formClass : ItemEditorFormClasses())
        b.Attribute(ProvidesFormAttribute(formClass, 0));
    // The dialogs of form configuration objects and screen objects.
    b.Attribute(ProvidesFormAttribute(ClassOf<TFormConfigObjectConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseToolWindowConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TRemoteControlConsoleForm>(), 0));
    for (const TClass formClass : ScreenObjectConfigFormClasses())
        b.Attribute(ProvidesFormAttribute(formClass, 0));
    for (const TClass objectClass : ScreenObjectClasses())
        b.Attribute(ProvidesClassAttribute(objectClass, 0));
    // The panes of the browser side panel.
    for (const TClass paneClass : BrowserPaneClasses())
        b.Attribute(ProvidesFormAttribute(paneClass, 0));
    // Main windows are provided under a name, "config" or "tag", in addition to their class.
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("config"), ClassOf<TConfigMainWindow>(), 0));
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("tag"), ClassOf<TTagMainWindow>(), 0));
})

TCoreGUIModule::TCoreGUIModule(IInstanceData* iInstance) : TModule(iInstance)
{
    // The member's own initialiser only value-initialises the array. clNone is the mark for a type
    // without a colour, so it is set here for anyone who asks before Initialize has read the
    // configuration.
    fItemTypeColors.fill(clNone);
}

TCoreGUIModule::~TCoreGUIModule() = default;

void TCoreGUIModule::Initialize()
{
    TModule::Initialize();
    RegisterGUIEnumerationTables();
    // Finalize releases these in the reverse order; keep the two in step when adding a service.
    fAlbumArtService = MakeInstanceObject<TAlbumArtService>(Instance());
    fPeakDataService = MakeInstanceObject<TPeakDataService>(Instance());
    fSkinManager = MakeInstanceObject<TSkinManager>(Instance());
    // Icons of the images folder replace built-in ones of their names.
    TSVGCache::Instance().LoadCustomImages(TSVGCache::DefaultImagesFolder());

    // Collected in a local array that starts as clNone throughout, so types without a stored
    // colour, or an instance without a configuration, end up with none.
    TPlaylistItemTypeColorArray colors;
    colors.fill(clNone);
    if (IConfiguration* config = Instance()->GetConfig()) {
        const QStringList keys = TEnum<TPlaylistItemType>::GetKeys();
        // Bounded by both sizes: with 10 keys, slots 10 to 31 stay clNone, and keys past the
        // array's 32 slots are not read. Slot i takes the colour of key i, so the key order
        // decides which type a colour belongs to.
        for (int i = 0; i < keys.size() && i < static_cast<int>(colors.size()); ++i)
            colors[i] = config->ReadColor(QStringLiteral("gui"), QStringLiteral("ItemTypeColors"), keys.at(i), clNone);
    }
    // The finished array goes in as a single assignment, which keeps the configuration reads above
    // out of the update.
    RunInUpdate([&] { fItemTypeColors = colors; });

    IModuleList* modules = Instance()->GetModules();
    // Any link of this chain may be null. Without an audio module or its playback routing the GUI
    // runs on and simply has no PFL nodes.
    const TRef<IBassAudioModule> audio = modules ? modules->Find<IBassAudioModule>(false) : nullptr;
    const TRef<IPlaybackAudioRouting> routing = audio ? audio->GetPlaybackRouting() : nullptr;
    if (routing)
        AddCoreGUIRoutingNodes(*routing);
    // The mix editor object once the mix editor can be embedded.
    ProvideMixEditorToolWindowClass(Instance()->GetFactory());
}

void TCoreGUIModule::Finalize()
{
    // The routing is looked up again rather than kept from Initialize, so the module holds no
    // reference to the audio module in between. This comes before the base class's Finalize, while
    // the module is still initialised.
    IModuleList* modules = Instance()->GetModules();
    const TRef<IBassAudioModule> audio = modules ? modules->Find<IBassAudioModule>(false) : nullptr;
    if (const TRef<IPlaybackAudioRouting> routing = audio ? audio->GetPlaybackRouting() : nullptr)
        RemoveCoreGUIRoutingNodes(*routing);
    TModule::Finalize();
    // Drops the module's own references, in the reverse order of their creation and after the base
    // class has finished.
    fSkinManager = nullptr;
    fPeakDataService = nullptr;
    fAlbumArtService = nullptr;
}

TRef<IStrings> TCoreGUIModule::GetCommandList()
{
    const TPlayoutConfig config = Instance()->GetPlayoutConfig();
    QList<int> players;
    // The clamp keeps the index into PlayerCount below cMaxPlaylistCount; a negative count gives
    // no playlists.
    const int playlists = std::clamp(config.PlaybackControlCount, 0, cMaxPlaylistCount);
    // Player counts are bounded in the same way: 12 becomes 8 and -1 becomes 0. A playlist with 0
    // players still takes its place, since its position in the list is its number.
    for (int p = 0; p < playlists; ++p)
        players.append(std::clamp(config.PlayerCount.at(p), 0, 8));
    // A new list for each call, so a caller sees the configuration of that moment and can change
    // its list without touching another's.
    const TRef<TStringsAdapter> list = MakeRef<TStringsAdapter>();
    for (const QString& command : CoreGUICommands(players))
        list->Add(command);
    return list;
}

TRef<IPeakDataService> TCoreGUIModule::GetPeakDataService() const { return fPeakDataService; }

TRef<IAlbumArtService> TCoreGUIModule::GetAlbumArtService() const { return fAlbumArtService; }

TRef<ISkinManager> TCoreGUIModule::GetSkinManager() const { return fSkinManager; }

TPlaylistItemTypeColorArray TCoreGUIModule::GetItemTypeColors() const { return LockedRead(fItemTypeColors); }

void TCoreGUIModule::SetItemTypeColors(const TPlaylistItemTypeColorArray& iColors)
{
    // The 2 is the change bit that IsItemTypeColorChange looks for; change both together, or the
    // views stop noticing new colours. Nothing here writes the colours back to the configuration
    // they were read from.
    LockedWrite(fItemTypeColors, iColors, 2);
}
