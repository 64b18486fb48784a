/*
 * Shows one stored hour of a database and keeps the date field, hour box and playlist in step with
 * fPlaylistSlot. The pickers, the arrow buttons, Reload and matching network messages all end in
 * LoadPlaylistSlot, which rounds the time, updates the controls and fetches the playlist. The
 * database box and fDatabases are parallel lists that SelectedDatabase reads by index. The menu
 * actions pass the shown playlist on to the first playback control, the pane's insert event or the
 * clipboard.
 */
#include "DB/GUI/Forms/Browsers/DatabasePlaylistBrowserForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Lists/BaseList.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "DB/BaseDBConnection.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBTools.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("TDatabasePlaylistBrowserForm", iText); }

// The first on-air playlist, when a playout engine with one exists.
TRef<IPlaybackControl> FirstPlaybackControl(IInstanceData* iInstance)
{
    TRef<IPlayoutEngine> engine;
    // The checks run from left to right: the count is asked of an existing engine, and index 0 is
    // used once there is at least one control.
    if (!TryGetPlayoutEngine(iInstance, engine) || !engine || engine->GetPlaybackControlCount() < 1)
        return {};
    return engine->GetPlaybackControl(0);
}

} // namespace

KV_DEFINE_CLASS(TDatabasePlaylistBrowserForm, [](TClassInfoBuilder<TDatabasePlaylistBrowserForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DatabasePlaylistBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Database Playlist")));
    b.Attribute(BrowserPaneAttribute(DefaultPaneConstructors<TDatabasePlaylistBrowserForm>()));
})

TDatabasePlaylistBrowserForm::TDatabasePlaylistBrowserForm(QWidget* iOwner, const QString& iCustomCaption,
                                                           IInterface* iContext, IInstanceData* iInstance)
    : TBasePlaylistBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
{
    FormCreate();
}

TDatabasePlaylistBrowserForm::TDatabasePlaylistBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                                           IInstanceData* iInstance)
    : TBasePlaylistBrowserForm(iOwner, iXML, iContext, iInstance)
{
    FormCreate();
}

TDatabasePlaylistBrowserForm::~TDatabasePlaylistBrowserForm() = default;

TTextPlaylistTreeViewOptions TDatabasePlaylistBrowserForm::TreeOptions() const
{
    // Read-only: what is shown is the stored hour.
    return TTextPlaylistTreeViewOptions{poDragSource, poSorting, poItemColorsBackground};
}

// The boxes are filled before their signals are connected, and the first load comes last because
// it needs the selected database, the error label and the tree.
void TDatabasePlaylistBrowserForm::FormCreate()
{
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    btnPrevious = new QToolButton(bar);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    btnPrevious->setArrowType(Qt::LeftArrow);
    dtpDate = new QDateEdit(bar);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    btnNext = new QToolButton(bar);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setArrowType(Qt::RightArrow);
    cbHour = new QComboBox(bar);
    cbHour->setObjectName(QStringLiteral("cbHour"));
    btnMenu = new QToolButton(bar);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setText(QStringLiteral("..."));
    barLayout->addWidget(btnPrevious);
    barLayout->addWidget(dtpDate, 1);
    barLayout->addWidget(btnNext);
    barLayout->addWidget(cbHour);
    barLayout->addWidget(btnMenu);
    cbDatabase = new QComboBox(this);
    cbDatabase->setObjectName(QStringLiteral("cbDatabase"));
    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    lblError->hide();
    TreePanel()->addWidget(bar);
    TreePanel()->addWidget(cbDatabase);
    TreePanel()->addWidget(lblError);

    fActionMenu = new QMenu(this);
    connect(fActionMenu->addAction(Tr("Load into playlist")), &QAction::triggered, this, [this] { LoadIntoPlaylist(); });
    fInsertAction = fActionMenu->addAction(Tr("Insert into playlist"));
    // Hidden from the start; the owner of the pane can reach it through InsertAction() to show it.
    fInsertAction->setVisible(false);
    connect(fInsertAction, &QAction::triggered, this, [this] { InsertIntoPlaylist(); });
    connect(fActionMenu->addAction(Tr("Append to playlist")), &QAction::triggered, this, [this] { AppendToPlaylist(); });
    fMergeAction = fActionMenu->addAction(Tr("Merge into playlist"));
    fMergeAction->setVisible(false);
    fActionMenu->addSeparator();
    connect(fActionMenu->addAction(Tr("Copy to clipboard")), &QAction::triggered, this, [this] { CopyToClipboard(); });
    connect(btnMenu, &QToolButton::clicked, this,
            [this] { fActionMenu->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });

    CreateTree(NewPlaylist().Get());
    TTextPlaylistTreeView* tree = TreeView();
    tree->setColumnHidden(1, true);
    // The header must have a section 4 before its resize mode can be set.
    if (tree->header()->count() > 4)
        tree->header()->setSectionResizeMode(4, QHeaderView::Stretch);
    tree->sortByColumn(0, Qt::AscendingOrder);

    FillHourBox();
    FillDatabaseBox();
    // dateChanged also fires when LoadPlaylistSlot sets the date itself, and fLoading filters that
    // out. For a real change the fraction of the slot is added to the new day: with 14:00 shown,
    // picking another date loads 14:00 of that date.
    connect(dtpDate, &QDateEdit::dateChanged, this, [this](QDate iDate) {
        if (fLoading)
            return;
        // The slot's time of day stays.
        const double timeOfDay = fPlaylistSlot.Value() - std::floor(fPlaylistSlot.Value());
        LoadPlaylistSlot(TDateTime(TDateTime::FromDate(iDate).Value() + timeOfDay));
    });
    connect(btnPrevious, &QToolButton::clicked, this, [this] { PreviousHour(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { NextHour(); });
    // Entry 0 is "Now" and also moves the date to today. Entry n stands for hour n - 1 of the date
    // shown: index 15 adds 14/24 of a day and gives 14:00. The signal is activated, which fires on
    // user choices and not on setCurrentIndex, so no guard is needed here.
    connect(cbHour, &QComboBox::activated, this, [this](int iIndex) {
        if (iIndex <= 0)
            LoadPlaylistSlot(TruncToHour(TDateTime::Now()));
        else
            LoadPlaylistSlot(TDateTime(TDateTime::FromDate(dtpDate->date()).Value() + (iIndex - 1) / 24.0));
    });
    // Keeps the slot and fetches the same hour from the newly chosen entry.
    connect(cbDatabase, &QComboBox::activated, this, [this](int) { LoadPlaylistSlot(fPlaylistSlot); });

    // The instance broadcasts network messages to their subscribers.
    if (MessageQueue())
        MessageQueue()->SubscribeToMessage(MSG_NETWORKMSG);
    // The time is cut to the hour first because LoadPlaylistSlot rounds to the nearest one: 14:40
    // passed directly would show 15:00.
    LoadPlaylistSlot(TruncToHour(TDateTime::Now()));
}

void TDatabasePlaylistBrowserForm::FillHourBox()
{
    cbHour->clear();
    cbHour->addItem(Tr("Now"));
    const QLocale locale = QLocale::system();
    // Hour h ends up at index h + 1, behind "Now". The text depends on the system locale, so code
    // must go by the index and not by the text.
    for (int hour = 0; hour < 24; ++hour)
        cbHour->addItem(locale.toString(QTime(hour, 0), QLocale::ShortFormat));
}

// An entry is always added to cbDatabase and fDatabases together, so equal indices belong
// together; the item data holds the sub-playlist number. Refilling does not load anything, since
// setCurrentIndex does not emit activated. Call Reload afterwards to show the new selection.
void TDatabasePlaylistBrowserForm::FillDatabaseBox()
{
    cbDatabase->clear();
    fDatabases.clear();
    IDatabaseList* list = Instance() ? Instance()->GetDatabases() : nullptr;
    if (list) {
        // The lock covers the whole walk, so count and items belong to the same state of the list.
        // The references in fDatabases keep the databases alive after it is released.
        const TListReadLock lock(list);
        // Counts the listed databases, disabled ones included. With one enabled and one disabled
        // database the entries still carry the database caption.
        const bool single = list->GetCount() < 2;
        for (int index = 0; index < list->GetCount(); ++index) {
            const TRef<IDatabase> database = list->GetItem(index);
            if (!database || !database->GetEnabled())
                continue;
            TRef<IStrings> subPlaylists;
            try {
                subPlaylists = database->GetSubPlaylists();
            } catch (const Exception&) {
                // A database that cannot tell its sub-playlists offers none.
                continue;
            }
            if (!subPlaylists || subPlaylists->GetCount() == 0)
                continue;
            // A single sub-playlist needs no name of its own: the entry shows the database caption
            // and stands for number 0.
            if (subPlaylists->GetCount() == 1) {
                cbDatabase->addItem(database->GetCaption(), 0);
                fDatabases.append(database);
                continue;
            }
            for (int sub = 0; sub < subPlaylists->GetCount(); ++sub) {
                const QString name = subPlaylists->GetItem(sub);
                // Both texts go into one arg call, so a "%2" inside a caption is not replaced as a
                // placeholder.
                cbDatabase->addItem(single ? name : QStringLiteral("%1 - %2").arg(database->GetCaption(), name), sub);
                fDatabases.append(database);
            }
        }
    }
    if (cbDatabase->count() > 0)
        cbDatabase->setCurrentIndex(0);
    // With one entry or none there is nothing to choose. The box is then hidden but still supplies
    // the selection.
    cbDatabase->setVisible(cbDatabase->count() > 1);
}

// The pointer is borrowed from fDatabases and can become invalid with the next FillDatabaseBox.
// Without a selection oSubPlaylist is left as it was, so callers initialise it.
IDatabase* TDatabasePlaylistBrowserForm::SelectedDatabase(int* oSubPlaylist) const
{
    const int index = cbDatabase->currentIndex();
    if (index < 0 || index >= fDatabases.size())
        return nullptr;
    if (oSubPlaylist)
        *oSubPlaylist = cbDatabase->itemData(index).toInt();
    return fDatabases[index].Get();
}

void TDatabasePlaylistBrowserForm::LoadPlaylistSlot(TDateTime iTime)
{
    // The nearest full hour; a half hour goes to the even one. Encoded from
    // its parts, so it equals the slot of a message that names that hour.
    const double hours = std::nearbyint(iTime.Value() * 24.0);
    // Splitting the rounded hour count carries over midnight: 23:40 on day d is 24d + 23.67 hours,
    // rounds to 24d + 24, and gives day d + 1 with hour 0. Rounding the hour alone would give 24,
    // which is no valid hour.
    const double day = std::floor(hours / 24.0);
    TDateTimeParts parts = TDateTime(day).Decode();
    // Both operands are whole numbers held in doubles, so the cast loses nothing.
    parts.Hour = int(hours - day * 24.0);
    fPlaylistSlot = TDateTime::Encode(parts);
    // Without this flag setDate would call the dateChanged handler, which would start a second
    // load from inside this one.
    fLoading = true;
    dtpDate->setDate(fPlaylistSlot.ToQDate());
    // Selects the real hour, so "Now" does not stay selected after a load: at 14:00 the index
    // becomes 15.
    cbHour->setCurrentIndex(fPlaylistSlot.ToQTime().hour() + 1);
    fLoading = false;
    int subPlaylist = 0;
    IDatabase* database = SelectedDatabase(&subPlaylist);
    if (!database) {
        Playlist()->Clear();
        return;
    }
    try {
        // A null result means there is no playlist to show for this hour, and the pane is emptied
        // without an error.
        const TRef<IPlaylist> stored = database->GetPlaylist(fPlaylistSlot, subPlaylist);
        if (stored)
            Playlist()->Copy(stored.Get());
        else
            Playlist()->Clear();
        lblError->hide();
    } catch (const Exception& e) {
        // The list is emptied so that the items of the hour shown before do not stand under the
        // error text. The next successful load hides the label again.
        Playlist()->Clear();
        lblError->setText(Tr("Error: %1").arg(e.Message()));
        lblError->show();
    }
}

// Crosses midnight by itself: from 00:00 it goes to 23:00 of the day before. 1/24 is not exact in
// binary, but the rounding in LoadPlaylistSlot removes the error at each step, so it does not
// build up.
void TDatabasePlaylistBrowserForm::PreviousHour() { LoadPlaylistSlot(TDateTime(fPlaylistSlot.Value() - 1.0 / 24)); }

void TDatabasePlaylistBrowserForm::NextHour() { LoadPlaylistSlot(TDateTime(fPlaylistSlot.Value() + 1.0 / 24)); }

// Runs the inherited reload first, then fetches the current slot again from the selected database.
void TDatabasePlaylistBrowserForm::Reload()
{
    TBasePlaylistBrowserForm::Reload();
    LoadPlaylistSlot(fPlaylistSlot);
}

// Does nothing when there is no playback control to load into.
void TDatabasePlaylistBrowserForm::LoadIntoPlaylist()
{
    // The control's Assign is the playlist's copy of another list.
    if (const TRef<IPlaybackControl> control = FirstPlaybackControl(Instance()))
        control->Assign(Playlist());
}

void TDatabasePlaylistBrowserForm::InsertIntoPlaylist()
{
    // Through the pane's insert event, as a selection of everything.
    const TRef<IPlaylist> all = Query<IPlaylist>(Playlist()->CloneList().Get());
    // An empty hour raises no insert event. Unlike the load and append actions, this one needs no
    // playback control.
    if (all && all->GetCount() > 0)
        InsertItems(all.Get(), ipAuto);
}

void TDatabasePlaylistBrowserForm::AppendToPlaylist()
{
    const TRef<IPlaybackControl> control = FirstPlaybackControl(Instance());
    if (!control)
        return;
    // Appends a clone, so the list shown in the pane is not itself handed to the control. The
    // local reference keeps the clone alive during the call.
    const TRef<ISerializableList> clone = Playlist()->CloneList();
    control->Append(Query<IBaseList>(clone.Get()).Get(), true);
}

void TDatabasePlaylistBrowserForm::CopyToClipboard() { Playlist()->CopyToClipboard(); }

void TDatabasePlaylistBrowserForm::DoProcessMessage(const TMessageRec& iMessage)
{
    // The inherited handling sees all messages, including those this pane ignores below.
    TBasePlaylistBrowserForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_NETWORKMSG)
        return;
    int subPlaylist = 0;
    IDatabase* database = SelectedDatabase(&subPlaylist);
    // Databases that do not offer IDBConnection are left out; their hours are refreshed by Reload
    // or a new selection.
    if (!database || !Query<IDBConnection>(database))
        return;
    // The message names the library by its database ID, which a library
    // connection's unique ID carries behind its prefix.
    const auto* connection = dynamic_cast<const TBaseDBConnection*>(database);
    // Another kind of connection has no GetDatabaseID to ask, so its unique ID is compared as it
    // is.
    const QString id = connection ? connection->GetDatabaseID() : database->GetUniqueID();
    // Database, sub-playlist and hour are all passed for comparison, so a change to another hour
    // should not cost a fetch here.
    if (IsPlaylistChangeMessage(iMessage, id, subPlaylist, fPlaylistSlot))
        Reload();
}
