/*
 * Runs text commands that start with "CARTWALL " against a cartwall control, and builds a list of
 * command texts. ExecuteCartwallCommand tries the fixed texts first, then the patterns that carry
 * a number, a target or a file name, and stops at the first match. Helpers then work on the pages,
 * on the active page's items or on the items' players. A preset load is handed to a thread of its
 * own; the rest is called directly. A text that matches nothing has no effect, and standard
 * exceptions end in the system log.
 */
#include "Cartwall/CartwallCommands.h"

#include "Actions/BackgroundActionLists.h"
#include "Cartwall/CartwallControl.h"
#include "Classes/Instance/CommandFilePath.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/Vocabularies.h"
#include "logging/SystemLogIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QRegularExpression>

#include <memory>

namespace {

// One command that sets a mode. From is an int so that -1 can stand beside the mode values; the
// test is From < 0, so it relies on modes not being negative.
struct TModeCommand
{
    // The whole command text, prefix included; it is compared for equality, never as a prefix.
    const char* Text;
    // -1: any mode.
    int From;
    TCartwallOnAirMode To;
};

// Three unconditional rows, then one for each ordered pair of different modes. CartwallCommandList
// spells these texts out again, so a new row has to be added there too if it is to be listed.
const TModeCommand cModeCommands[] = {
    {"CARTWALL MODE ON AIR", -1, oamOnAir},
    {"CARTWALL MODE OFF AIR", -1, oamOffAir},
    {"CARTWALL MODE PFL", -1, oamPFL},
    {"CARTWALL MODE ON AIR IF OFF AIR", oamOffAir, oamOnAir},
    {"CARTWALL MODE ON AIR IF PFL", oamPFL, oamOnAir},
    {"CARTWALL MODE PFL IF OFF AIR", oamOffAir, oamPFL},
    {"CARTWALL MODE PFL IF ON AIR", oamOnAir, oamPFL},
    {"CARTWALL MODE OFF AIR IF PFL", oamPFL, oamOffAir},
    {"CARTWALL MODE OFF AIR IF ON AIR", oamOnAir, oamOffAir},
};

// Swaps between A and B; the order of the two does not matter. In a third mode the command does
// nothing: ON AIR/OFF AIR leaves PFL as it is.
struct TToggleCommand
{
    const char* Text;
    TCartwallOnAirMode A;
    TCartwallOnAirMode B;
};

const TToggleCommand cToggleCommands[] = {
    {"CARTWALL MODE TOGGLE ON AIR/OFF AIR", oamOnAir, oamOffAir},
    {"CARTWALL MODE TOGGLE ON AIR/PFL", oamOnAir, oamPFL},
    {"CARTWALL MODE TOGGLE OFF AIR/PFL", oamOffAir, oamPFL},
};

// LoadIntoCart accepts a cart number only under these two numberings; any other value of the enum,
// also one added later, counts as not fixed.
bool HasFixedCells(TCartwallNumbering iNumbering) { return iNumbering == cnLeftToRight || iNumbering == cnTopToBottom; }

// Puts a file into cart iCart (from 1) of the active page, in place of the item there. Gives up
// silently on a number outside 1 to the player count, a missing factory or page, or an item that
// cannot be created.
void LoadIntoCart(TCartwallControl& iControl, int iCart, const QString& iFilename)
{
    if (!HasFixedCells(iControl.GetNumbering()) || iCart < 1 || iCart > iControl.GetPlayerCount())
        return;
    IInstanceData* instance = iControl.Instance();
    IFactory* factory = instance->GetFactory();
    if (!factory)
        return;
    // Created before anything on the page changes, so a file that yields no item leaves the
    // present cart as it was.
    const TRef<IPlaylistItem> item = factory->CreateFilePlaylistItem(iFilename, factory->GetDefaultImportTasks());
    if (!item)
        return;
    // Stays open to the end of the function, so a new page, the removal and the insertion fall
    // within one update.
    const TUpdateScope<TCartwallControl> update(iControl);
    if (iControl.GetPages()->GetCount() == 0)
        iControl.AddPage(true);
    const TRef<ICartwallPageControl> page = iControl.GetActivePage();
    if (!page)
        return;
    const TRef<IActiveCartwallItemList> list = page->GetItems();
    // The old item has to go first. When Delete refuses, the load is dropped and the new item is
    // discarded.
    if (const TRef<ICartwallItem> present = list->FindByIndex(iCart)) {
        const int index = list->IndexOf(present.Get());
        // An active player keeps its item.
        if (index >= 0 && !list->Delete(index))
            return;
    }
    // AddPlaylistItems takes a playlist, so the single item travels in a temporary one.
    const TRef<IPlaylist> playlist = factory->CreatePlaylist();
    playlist->Add(item.Get());
    page->AddPlaylistItems(playlist.Get(), iControl.IndexToPosition(iCart), true);
}

// Applies iAction to the items of one page that iTarget names: a cart number, ALL or SELECTED. The
// closing and selecting words are handled on the list and page; any other action goes to the
// item's player, and an item without a player is skipped.
void PerCart(ICartwallPageControl& iPage, const QString& iTarget, const QString& iAction)
{
    const TRef<IActiveCartwallItemList> list = iPage.GetItems();
    bool isNumber = false;
    // For ALL and SELECTED, and for digits too large for an int, isNumber stays false, so the
    // number never matches by accident.
    const int number = iTarget.toInt(&isNumber);
    const bool all = iTarget == QLatin1String("ALL");
    const bool selected = iTarget == QLatin1String("SELECTED");
    // A snapshot: closing an item does not skip its neighbour.
    QList<TRef<ICartwallItem>> affected;
    {
        const TReadScope<IActiveCartwallItemList> read(*list);
        for (int index = 0; index < list->GetCount(); ++index) {
            const TRef<ICartwallItem> item = list->GetItem(index);
            if (all || (selected && item->GetSelected()) || (isNumber && item->GetIndex() == number))
                affected.append(item);
        }
    }
    for (const TRef<ICartwallItem>& item : affected) {
        if (iAction == QLatin1String("CLOSE")) {
            // Looked up anew each time, because earlier deletions shift the rest: after item 0 is
            // closed, the former item 1 is at 0. A negative index means the item has already left
            // the list.
            const int index = list->IndexOf(item.Get());
            if (index >= 0)
                list->Delete(index);
        } else if (iAction == QLatin1String("SELECT")) {
            iPage.SelectItem(item.Get());
        } else if (iAction == QLatin1String("DESELECT")) {
            iPage.UnselectItem(item.Get());
        } else if (iAction == QLatin1String("SELECT/DESELECT")) {
            if (item->GetSelected())
                iPage.UnselectItem(item.Get());
            else
                iPage.SelectItem(item.Get());
        } else if (const TRef<ICartPlayerControl> player = iPage.GetPlayerControlOfItem(item.Get())) {
            player->ExecuteCommand(iAction);
        }
    }
}

// STOP reaches every player in the column, any other action only the players of selected items.
// Unlike in PerCart, the action always goes to the player, CLOSE and SELECT included.
void PerColumn(TCartwallControl& iControl, ICartwallPageControl& iPage, int iColumn, const QString& iAction)
{
    const TRef<IActiveCartwallItemList> list = iPage.GetItems();
    const bool stop = iAction == QLatin1String("STOP");
    QList<TRef<ICartPlayerControl>> affected;
    {
        const TReadScope<IActiveCartwallItemList> read(*list);
        for (int index = 0; index < list->GetCount(); ++index) {
            const TRef<ICartwallItem> item = list->GetItem(index);
            // Columns count from 1 in the command and from 0 in the cell: x = 2 is column 3.
            const QPoint cell = iControl.IndexToPosition(item->GetIndex());
            // Items without a cell ((-1, -1)) belong to no column, column 0 included.
            if (cell.x() < 0 || cell.x() + 1 != iColumn)
                continue;
            if (!stop && !item->GetSelected())
                continue;
            if (const TRef<ICartPlayerControl> player = iPage.GetPlayerControlOfItem(item.Get()))
                affected.append(player);
        }
    }
    // Runs after the read scope has closed, on players held by reference, so a command may change
    // the list without disturbing the search.
    for (const TRef<ICartPlayerControl>& player : affected)
        player->ExecuteCommand(iAction);
}

// A preset opens many page files: read on a thread of its own, so the
// shared "Audio" dispatch thread that runs the commands goes on meanwhile.
void LoadPresetInBackground(TCartwallControl& iControl, const QString& iFilename)
{
    // Counted with the background action lists: the program's end waits
    // for it as for them. Members go in reverse order, the count last.
    struct TRun
    {
        TBackgroundActionListRun Counted;
        // Declared before Control, so the control is released while the instance is still held.
        TRef<IInstanceData> Instance;
        TRef<TCartwallControl> Control;
    };
    // Created on the calling thread, so the run is already counted before the new thread starts.
    // Copies of the lambda share this one object, and it lives until the last copy is gone.
    auto run = std::make_shared<TRun>();
    run->Instance = TRef<IInstanceData>(iControl.Instance());
    run->Control = TRef<TCartwallControl>(&iControl);
    TAsyncThread::Run(
        [run, iFilename] {
            const TRef<TCartwallControl>& control = run->Control;
            const TRef<IInstanceData>& instance = run->Instance;
            // The catch in ExecuteCartwallCommand does not cover this thread, so errors have to be
            // caught and logged here.
            try {
                control->LoadPageListFromFile(iFilename);
            } catch (const std::exception& e) {
                if (ISystemLog* log = instance->GetSystemLog())
                    log->Log(lcError, QStringLiteral("Cartwall preset %1 not loaded: %2")
                                          .arg(iFilename, QString::fromUtf8(e.what())));
            }
        },
        QStringLiteral("Cartwall LoadPreset"));
}

// Activates the first page that already has this file name, without reading the file again; only
// when there is none is a page added and loaded. The names are compared exactly, case included.
void LoadPage(TCartwallControl& iControl, const QString& iFilename)
{
    const TUpdateScope<TCartwallControl> update(iControl);
    const TRef<ICartwallPageControlList> pages = iControl.GetPages();
    for (int index = 0; index < pages->GetCount(); ++index) {
        if (pages->GetItem(index)->GetFilename() == iFilename) {
            iControl.SetActivePageIndex(index);
            return;
        }
    }
    iControl.AddPage(true)->LoadFromFile(iFilename);
}

} // namespace

// Matching is case-sensitive. The order of the tests matters where patterns overlap, as noted at
// the LOAD and CLOSE tests below.
void ExecuteCartwallCommand(TCartwallControl& iControl, const QString& iText)
{
    if (!iText.startsWith(QLatin1String("CARTWALL ")))
        return;
    try {
        for (const TModeCommand& command : cModeCommands) {
            if (iText == QLatin1String(command.Text)) {
                // A conditional command in the wrong mode is still recognised and ends here: PFL
                // IF ON AIR does nothing while off air.
                if (command.From < 0 || int(iControl.GetOnAirMode()) == command.From)
                    iControl.SetOnAirMode(command.To);
                return;
            }
        }
        for (const TToggleCommand& command : cToggleCommands) {
            if (iText == QLatin1String(command.Text)) {
                const TCartwallOnAirMode mode = iControl.GetOnAirMode();
                if (mode == command.A)
                    iControl.SetOnAirMode(command.B);
                else if (mode == command.B)
                    iControl.SetOnAirMode(command.A);
                return;
            }
        }
        if (iText == QLatin1String("CARTWALL NEXT")) {
            if (const TRef<ICartwallPageControl> page = iControl.GetActivePage())
                page->StartNext();
            return;
        }
        const TRef<ICartwallPageControlList> pages = iControl.GetPages();
        if (iText == QLatin1String("CARTWALL STOP ALL")) {
            iControl.StopAllPlayers();
            return;
        }
        // Covers all pages, whereas CARTWALL NEXT and the cart and column commands act on the
        // active page only.
        if (iText == QLatin1String("CARTWALL FADEOUT ALL")) {
            for (int index = 0; index < pages->GetCount(); ++index)
                pages->GetItem(index)->FadeOutAll();
            return;
        }
        if (iText == QLatin1String("CARTWALL NEXT PAGE") || iText == QLatin1String("CARTWALL PREVIOUS PAGE")) {
            const TUpdateScope<TCartwallControl> update(iControl);
            const int count = pages->GetCount();
            // With one page there is nothing to switch to, and with none the remainder below would
            // divide by zero.
            if (count > 1) {
                const int active = iControl.GetActivePageIndex();
                const bool next = iText == QLatin1String("CARTWALL NEXT PAGE");
                // Wraps at both ends. With 3 pages, next from 2 gives 3 % 3 = 0, and previous from
                // 0 gives (3 + 0 - 1) % 3 = 2; adding count keeps the left side from going
                // negative.
                iControl.SetActivePageIndex(next ? (active + 1) % count : (count + active - 1) % count);
            }
            return;
        }
        // The patterns are static, so they are built once, when the first command gets this far.
        static const QRegularExpression page(QStringLiteral("^CARTWALL PAGE (\\d+)$"));
        static const QRegularExpression load(QStringLiteral("^CARTWALL (\\d+) LOAD (.*)"));
        static const QRegularExpression perCart(QStringLiteral("^CARTWALL (\\d+|ALL|SELECTED) (\\S.*)"));
        static const QRegularExpression perColumn(QStringLiteral("^CARTWALL COLUMN (\\d) (\\S.*)"));
        static const QRegularExpression loadPage(QStringLiteral("^CARTWALL LOAD PAGE (.+)"));
        static const QRegularExpression loadPreset(QStringLiteral("^CARTWALL LOAD PRESET (.+)"));
        QRegularExpressionMatch match;
        if ((match = page.match(iText)).hasMatch()) {
            const TUpdateScope<TCartwallControl> update(iControl);
            bool ok = false;
            const int number = match.captured(1).toInt(&ok);
            // Pages count from 1 in the command. Zero, a number past the last page or one too
            // large for an int is ignored.
            if (ok && number >= 1 && number <= pages->GetCount())
                iControl.SetActivePageIndex(number - 1);
            return;
        }
        // Has to come before perCart, which also matches "CARTWALL 5 LOAD x" and would pass "LOAD
        // x" to the player of cart 5.
        if ((match = load.match(iText)).hasMatch()) {
            bool ok = false;
            const int cart = match.captured(1).toInt(&ok);
            if (ok)
                LoadIntoCart(iControl, cart, CommandFilePath(iControl.Instance(), match.captured(2)));
            return;
        }
        // Also matched by perCart, so it is tested first: the list is emptied by one Clear instead
        // of item by item.
        if (iText == QLatin1String("CARTWALL ALL CLOSE")) {
            if (const TRef<ICartwallPageControl> active = iControl.GetActivePage())
                active->GetItems()->Clear();
            return;
        }
        if ((match = perCart.match(iText)).hasMatch()) {
            if (const TRef<ICartwallPageControl> active = iControl.GetActivePage())
                PerCart(*active, match.captured(1), match.captured(2));
            return;
        }
        // The pattern takes a single digit, so toInt cannot fail here; column 0 matches no cell.
        if ((match = perColumn.match(iText)).hasMatch()) {
            if (const TRef<ICartwallPageControl> active = iControl.GetActivePage())
                PerColumn(iControl, *active, match.captured(1).toInt(), match.captured(2));
            return;
        }
        if ((match = loadPage.match(iText)).hasMatch()) {
            LoadPage(iControl, CommandFilePath(iControl.Instance(), match.captured(1)));
            return;
        }
        if ((match = loadPreset.match(iText)).hasMatch()) {
            LoadPresetInBackground(iControl, CommandFilePath(iControl.Instance(), match.captured(1)));
            return;
        }
    } catch (const std::exception& e) {
        // The command edge: logged, the cartwall goes on.
        if (ISystemLog* log = iControl.Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("%1: %2").arg(iText, QString::fromUtf8(e.what())));
    }
}

// Returns a new list on each call. The forms for a page number, a column, LOAD PAGE and LOAD
// PRESET are not in it. With a count of 0 or less the numbered carts are left out.
TRef<IStrings> CartwallCommandList(int iCartPlayerCount)
{
    const TRef<IStrings> result = MakeRef<TStringsAdapter>();
    for (const char* text :
         {"CARTWALL MODE ON AIR", "CARTWALL MODE OFF AIR", "CARTWALL MODE PFL", "CARTWALL MODE ON AIR IF OFF AIR",
          "CARTWALL MODE ON AIR IF PFL", "CARTWALL MODE OFF AIR IF ON AIR", "CARTWALL MODE OFF AIR IF PFL",
          "CARTWALL MODE PFL IF ON AIR", "CARTWALL MODE PFL IF OFF AIR", "CARTWALL MODE TOGGLE ON AIR/OFF AIR",
          "CARTWALL MODE TOGGLE ON AIR/PFL", "CARTWALL MODE TOGGLE OFF AIR/PFL", "CARTWALL NEXT", "CARTWALL STOP ALL",
          "CARTWALL FADEOUT ALL", "CARTWALL NEXT PAGE", "CARTWALL PREVIOUS PAGE", "CARTWALL SHOW", "CARTWALL HIDE",
          "CARTWALL SHOW/HIDE"})
        result->Add(QString::fromLatin1(text));
    QStringList words;
    // Relies on the command values running from 0 without gaps; a value placed after
    // cicSelectDeselect would not be listed.
    for (int ordinal = 0; ordinal <= cicSelectDeselect; ++ordinal)
        words.append(CartwallItemCommandToStr(static_cast<TCartwallItemCommand>(ordinal)));
    for (const QString& word : words) {
        result->Add(QStringLiteral("CARTWALL ALL %1").arg(word));
        result->Add(QStringLiteral("CARTWALL SELECTED %1").arg(word));
    }
    for (const char* text :
         {"CARTWALL SELECTED EXTRAPFL ON", "CARTWALL SELECTED EXTRAPFL OFF", "CARTWALL SELECTED EXTRAPFL ON/OFF"})
        result->Add(QString::fromLatin1(text));
    // Each cart gets all the words plus four extra entries; VOLUME is listed without a value.
    for (int cart = 1; cart <= iCartPlayerCount; ++cart) {
        for (const QString& word : words)
            result->Add(QStringLiteral("CARTWALL %1 %2").arg(cart).arg(word));
        for (const char* suffix : {"VOLUME", "EXTRAPFL ON", "EXTRAPFL OFF", "EXTRAPFL ON/OFF"})
            result->Add(QStringLiteral("CARTWALL %1 %2").arg(cart).arg(QString::fromLatin1(suffix)));
    }
    return result;
}
