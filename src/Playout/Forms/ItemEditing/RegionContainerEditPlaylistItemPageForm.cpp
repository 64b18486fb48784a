/*
 * Edits a container item that holds one playlist per region, plus an auto fill method and a filler
 * item. The page works on its own region playlists: DoLoadItem fills them from the container, the
 * tree shows the one of the selected tab, and DoSaveItem assigns them back. The page observes
 * these playlists through the message queue, so a change in one of them leads to new tab captions.
 * Region names, playlists and captions share one index, which is the tab index; the container
 * counts its regions from 1.
 */
#include "Playout/Forms/ItemEditing/RegionContainerEditPlaylistItemPageForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Containers/ContainerItemTypes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

using ItemPages::Translated;

KV_DEFINE_CLASS(TRegionContainerEditPlaylistItemPageForm,
                [](TClassInfoBuilder<TRegionContainerEditPlaylistItemPageForm>& b) {
                    b.Attribute(ClassIDAttribute(QStringLiteral("RegionContainer")));
                    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Region Content")));
                    b.Attribute(ClassPriorityAttribute(1));
                })

namespace {

const QString cDurationFormat = QStringLiteral("hh:n!n:ss");

QString DurationText(double iSeconds) { return FormatDuration(cDurationFormat, true, iSeconds); }

} // namespace

TRegionContainerEditPlaylistItemPageForm::TRegionContainerEditPlaylistItemPageForm(QWidget* iOwner,
                                                                                   IInterface* iContext,
                                                                                   IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    if (IInstanceData* instance = Instance()) {
        const TRegionConfigArray regions = instance->GetRegionConfig();
        // Limits the active count to the configured regions, so the loop cannot read past the
        // array: 4 active with 2 configured gives 2 tabs, and a negative count gives none.
        const int count = qBound(0, instance->GetActiveRegionCount(), static_cast<int>(regions.size()));
        for (int index = 0; index < count; ++index) {
            const QString name = regions[index].Name;
            fRegionNames.append(name.isEmpty() ? QStringLiteral("Region %1").arg(index + 1) : name);
        }
        // Tolerance in seconds used by UpdateTabCaptions; 1.0 applies when the configuration has
        // no value.
        if (IConfiguration* config = instance->GetConfig())
            fGracePeriod = config->ReadFloat(QStringLiteral("gui"), QStringLiteral("RegionContainerProperties"),
                                             QStringLiteral("GracePeriod"), 1.0);
    }

    auto* layout = new QVBoxLayout(this);
    tcRegionContainer = new QTabBar(this);
    tcRegionContainer->setExpanding(false);
    layout->addWidget(tcRegionContainer);
    const TRef<IStrings> context = MakeRef<TStringsAdapter>();
    context->SetValue(QStringLiteral("ColumnConfigSection"), QStringLiteral("RegionContainerContentPlaylist"));
    fTree = new TTextPlaylistTreeView(this, Instance(), context.Get());
    // The options are changed in a local variable, so they take effect only with the
    // SetPlaylistOptions call after the loop.
    TTextPlaylistTreeViewOptions options = fTree->PlaylistOptions();
    for (const TTextPlaylistTreeViewOption option : {poDragSource, poDragDestination, poEditItem, poEditItemOnDblClick})
        options.Include(option);
    fTree->SetPlaylistOptions(options);
    fTree->setColumnHidden(1, true);
    fTree->setColumnWidth(0, 30);
    layout->addWidget(fTree, 1);

    auto* form = new QFormLayout;
    cbAutoFill = new QComboBox(this);
    // The captions fill the combo box in the order of the enum, because loading and saving cast
    // between row index and TAutoFillMethod.
    cbAutoFill->addItems(TEnum<TAutoFillMethod>::GetCaptions());
    edFiller = new QLineEdit(this);
    edFiller->setReadOnly(true);
    btnFillerEdit = new QPushButton(Translated("Edit..."), this);
    btnFillerClear = new QPushButton(Translated("Clear"), this);
    auto* fillerRow = new QHBoxLayout;
    fillerRow->addWidget(edFiller, 1);
    fillerRow->addWidget(btnFillerEdit);
    fillerRow->addWidget(btnFillerClear);
    form->addRow(Translated("Auto fill:"), cbAutoFill);
    form->addRow(Translated("Filler item:"), fillerRow);
    layout->addLayout(form);

    // Without a factory the tabs still appear but fRegionPlaylists stays empty. The loops that
    // load, save and caption the regions run over that list and then do nothing.
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    for (int index = 0; index < fRegionNames.size(); ++index) {
        tcRegionContainer->addTab(fRegionNames.at(index));
        // Starts equal to the tab text, so UpdateTabCaptions can tell from fCaptions alone whether
        // a tab needs a new text.
        fCaptions.append(fRegionNames.at(index));
        if (!factory)
            continue;
        const TRef<IPlaylist> playlist = factory->CreatePlaylist();
        fRegionPlaylists.append(playlist);
        // Each BeginObserve here is matched by an EndObserve in the destructor.
        if (TMessageQueue* queue = MessageQueue())
            if (const TRef<IObservable> observable = Query<IObservable>(playlist.Get()))
                queue->BeginObserve(observable.Get());
    }

    // Connected after the tabs were added, because QTabBar selects the first added tab by itself
    // and would call ShowSelectedRegion during construction. DoLoadItem makes that call once there
    // is an item.
    connect(tcRegionContainer, &QTabBar::currentChanged, this, [this] { ShowSelectedRegion(); });
    connect(btnFillerEdit, &QPushButton::clicked, this, [this] {
        try {
            EditFiller();
        } catch (const Exception& error) {
            QMessageBox::critical(this, QString(), error.Message());
        }
    });
    connect(btnFillerClear, &QPushButton::clicked, this, &TRegionContainerEditPlaylistItemPageForm::ClearFiller);
    UpdateFillerDisplay();
}

TRegionContainerEditPlaylistItemPageForm::~TRegionContainerEditPlaylistItemPageForm()
{
    // Ends the observation while the playlists are still alive; the members are released only
    // after this body.
    if (TMessageQueue* queue = MessageQueue())
        for (const TRef<IPlaylist>& playlist : std::as_const(fRegionPlaylists))
            if (const TRef<IObservable> observable = Query<IObservable>(playlist.Get()))
                queue->EndObserve(observable.Get());
}

bool TRegionContainerEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    return Query<IRegionContainerPlaylistItem>(iItemInfo.Item.Get()) != nullptr;
}

void TRegionContainerEditPlaylistItemPageForm::showEvent(QShowEvent* iEvent)
{
    TBaseEditPlaylistItemPageForm::showEvent(iEvent);
    // A page can be shown many times, but the drop target is created on the first show only.
    if (fFillerDropTarget)
        return;
    fFillerDropTarget = new TPlaylistDropTarget(Instance(), edFiller);
    fFillerDropTarget->SetOnCanDrop([](QWidget*, const TPlaylistDropInfo&, bool& ioAccept) { ioAccept = true; });
    fFillerDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) { DropFiller(iInfo); });
}

void TRegionContainerEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    const TRef<IRegionContainerPlaylistItem> container = Query<IRegionContainerPlaylistItem>(Item());
    if (!container)
        return;
    // Copies the content into the page's playlists, so edits in the tree reach the container only
    // through DoSaveItem. Tab 0 takes region 1, tab 1 region 2, and so on.
    for (int index = 0; index < fRegionPlaylists.size(); ++index)
        fRegionPlaylists.at(index)->Assign(container->GetContent(static_cast<quint8>(index + 1)).Get());
    cbAutoFill->setCurrentIndex(static_cast<int>(container->GetAutoFillMethod()));
    fFiller = container->GetFiller();
    // Needed even if the tab did not change: currentChanged does not fire then, and DoReleaseItem
    // has taken the playlist out of the tree.
    ShowSelectedRegion();
    UpdateFillerDisplay();
    UpdateTabCaptions();
}

void TRegionContainerEditPlaylistItemPageForm::DoSaveItem()
{
    TBaseEditPlaylistItemPageForm::DoSaveItem();
    const TRef<IRegionContainerPlaylistItem> container = Query<IRegionContainerPlaylistItem>(Item());
    if (!container)
        return;
    // Brackets all the following setters as one update of the container; it ends when the scope is
    // left, also by an exception.
    const TUpdateScope<IUpdateObject> update(*QueryForced<IUpdateObject>(container.Get()));
    for (int index = 0; index < fRegionPlaylists.size(); ++index)
        container->GetContent(static_cast<quint8>(index + 1))->Assign(fRegionPlaylists.at(index).Get());
    // A combo box without a selection reports -1, which is saved as method 0.
    container->SetAutoFillMethod(static_cast<TAutoFillMethod>(qMax(0, cbAutoFill->currentIndex())));
    container->SetFiller(fFiller.Get());
}

void TRegionContainerEditPlaylistItemPageForm::DoReleaseItem()
{
    TBaseEditPlaylistItemPageForm::DoReleaseItem();
    // Empties the playlists but keeps them, as they are observed and reused for the next item.
    for (const TRef<IPlaylist>& playlist : std::as_const(fRegionPlaylists))
        playlist->Clear();
    fTree->SetPlaylist(nullptr);
    fFiller = nullptr;
}

void TRegionContainerEditPlaylistItemPageForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseEditPlaylistItemPageForm::DoProcessMessage(iMessage);
    // The message is not checked for which playlist changed: one region's new length can alter the
    // longest duration, and with it the caption of every other region.
    switch (iMessage.MessageType) {
    case MSG_LIST_CHANGE:
    case MSG_LIST_ITEMCHANGE:
    case MSG_PLAYLIST_CHANGE:
    case MSG_PLAYLIST_ITEMCHANGE:
        UpdateTabCaptions();
        break;
    default:
        break;
    }
}

void TRegionContainerEditPlaylistItemPageForm::ShowSelectedRegion()
{
    const int index = tcRegionContainer->currentIndex();
    // Without an item or a selected tab the tree gets no playlist. value() also yields a null
    // reference when the index has no playlist, where at() would be out of range.
    fTree->SetPlaylist(Item() && index >= 0 ? fRegionPlaylists.value(index).Get() : nullptr);
}

// Builds each caption from the region's distance to the longest one. With a grace period of 1 s
// and regions of 3600, 3599.5 and 3540 s, the first two show their own duration, as they lie 0 and
// 0.5 s below the longest; the third shows the missing 60 s with a minus. An empty region shows
// its name only.
void TRegionContainerEditPlaylistItemPageForm::UpdateTabCaptions()
{
    // The first pass must finish before any caption is built, since the longest duration may
    // belong to the last region.
    QList<double> durations;
    double longest = 0;
    for (const TRef<IPlaylist>& playlist : std::as_const(fRegionPlaylists)) {
        durations.append(playlist->GetEffectiveDuration());
        longest = std::max(longest, durations.last());
    }
    for (int index = 0; index < fRegionPlaylists.size(); ++index) {
        const QString& name = fRegionNames.at(index);
        QString caption = name;
        if (fRegionPlaylists.at(index)->GetCount() > 0) {
            const double duration = durations.at(index);
            caption = fGracePeriod >= longest - duration
                          ? QStringLiteral("%1 (%2)").arg(name, DurationText(duration))
                          : QStringLiteral("%1 (- %2)").arg(name, DurationText(longest - duration));
        }
        // Touches the tab only when its text differs, as this runs on every list or item change
        // message.
        if (caption != fCaptions.at(index)) {
            fCaptions[index] = caption;
            tcRegionContainer->setTabText(index, caption);
        }
    }
}

void TRegionContainerEditPlaylistItemPageForm::DropFiller(const TPlaylistDropInfo& iInfo)
{
    if (!iInfo.Items || iInfo.Items->GetCount() == 0)
        return;
    // Takes a clone of the first dropped item, so that EditFiller works on the page's own object
    // and not on the one in the source playlist.
    fFiller = QueryForced<IPlaylistItem>(iInfo.Items->GetItem(0)->Clone().Get());
    UpdateFillerDisplay();
}

void TRegionContainerEditPlaylistItemPageForm::EditFiller()
{
    if (!fFiller)
        return;
    QPointer<TEditPlaylistItemForm> dialog =
        new TEditPlaylistItemForm(this, Instance(), nullptr, fFiller.Get(), omDefault, false, false, false);
    dialog->setModal(true);
    // The dialog's result is not needed: the title is read again either way, and after a cancel
    // that is merely redundant.
    dialog->exec();
    UpdateFillerDisplay();
}

void TRegionContainerEditPlaylistItemPageForm::ClearFiller()
{
    // Affects the page only; the container receives the null filler in DoSaveItem.
    fFiller = nullptr;
    UpdateFillerDisplay();
}

void TRegionContainerEditPlaylistItemPageForm::UpdateFillerDisplay()
{
    // An empty filler shows the drop hint as ordinary text, so the text of edFiller does not tell
    // whether a filler is set; fFiller does.
    edFiller->setText(fFiller ? fFiller->GetTitle() : Translated("(Drag and drop an item here)"));
    btnFillerEdit->setEnabled(fFiller != nullptr);
    btnFillerClear->setEnabled(fFiller != nullptr);
}
