/*
 * Exercises a single page of carts: numbering, free cells, placing and replacing items, sequences,
 * triggers, selection interlocks and page files. Each test first makes a controller, whose grid
 * and options decide how the page behaves, and then works on the active page through Page(). Dummy
 * items serve where only cells and IDs matter; tests that play use AddCart and wait for the load
 * first. Numbers, the modified flag and the sequence position may lag behind the call that changes
 * them, so they are often polled with WaitFor. Files are checked both by loading them again and
 * with xmllint.
 */
#include "Cartwall/CartwallPageControl.h"

#include "Actions/ActionListIntf.h"
#include "Cartwall/CartwallTestSupport.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/SXMLDocument.h"
#include "scripting/KestrovaScript.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class CartwallPageControlTest : public CartwallTestBase
{
protected:
    // A cart without audio worth loading: a dummy item (its player ends in error).
    TRef<TAudioCartwallItem> AddDummy(int iLeft, int iTop, int iWidth = 1, int iHeight = 1)
    {
        const TRef<TAudioCartwallItem> item =
            MakeInstanceObject<TAudioCartwallItem>(&fInstance, fFactory->CreateDummyPlaylistItem());
        // Right and bottom lie one past the last covered cell: a 1 x 1 item at (2, 0) has the
        // rectangle {2, 0, 3, 1}.
        item->SetRect(TCartwallRect{iLeft, iTop, iLeft + iWidth, iTop + iHeight});
        Page().GetItems()->Add(item.Get());
        return item;
    }

    // Numbers come in list order, not in cell order, and are read afresh on each call, so the
    // method can be polled.
    QList<int> Numbers() const
    {
        QList<int> result;
        const TRef<IActiveCartwallItemList> list = Page().GetItems();
        for (int index = 0; index < list->GetCount(); ++index)
            result.append(list->GetItem(index)->GetIndex());
        return result;
    }

    // The entries are dummies without a title or a file, enough for tests that look at the count
    // and the cells.
    TRef<IPlaylist> PlaylistOf(int iCount)
    {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (int index = 0; index < iCount; ++index)
            playlist->Add(fFactory->CreateDummyPlaylistItem().Get());
        return playlist;
    }
};

} // namespace

TEST_F(CartwallPageControlTest, NumberingFollowsTheScheme)
{
    struct TCase
    {
        TCartwallNumbering Numbering;
        QList<int> Expected;
    };
    // The items lie at (0,0), (2,0) and (1,1) of a 3 x 2 grid. Row by row a cell has number row *
    // 3 + column + 1, giving 1, 3, 5; column by column it is column * 2 + row + 1, giving 1, 5, 4.
    // The occupied schemes rank just the taken cells in the same order, so 1, 5, 4 becomes 1, 3,
    // 2. Without numbering each item has 0.
    const TCase cases[] = {
        {cnLeftToRight, {1, 3, 5}},         {cnLeftToRightOccupied, {1, 2, 3}}, {cnTopToBottom, {1, 5, 4}},
        {cnTopToBottomOccupied, {1, 3, 2}}, {cnNone, {0, 0, 0}},
    };
    MakeControl(3, 2);
    AddDummy(0, 0);
    AddDummy(2, 0);
    AddDummy(1, 1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(TEnum<TCartwallNumbering>::ToKey(c.Numbering).toStdString());
        fControl->SetNumbering(c.Numbering);
        ASSERT_TRUE(WaitFor([&] { return Numbers() == c.Expected; })) << Numbers().size();
    }
    // Two items at one cell: the second in list order gets none.
    fControl->SetNumbering(cnLeftToRight);
    AddDummy(0, 0);
    EXPECT_EQ(Numbers(), (QList<int>{1, 3, 5, 0}));
}

// Scripts name cells by the engine library's TPoint (X the column, Y the
// row), an out TPoint included.
TEST_F(CartwallPageControlTest, AScriptNamesCellsByTPoint)
{
    MakeControl(3, 2);
    const TRef<TAudioCartwallItem> middle = AddDummy(1, 0);
    middle->SetID(QStringLiteral("middle"));
    TKestrovaScript script(&fInstance, nullptr);
    // The search starts on the covered cell (1,0) and finds (2,0), overwriting the 9,9 put in q
    // beforehand; that cell is empty, so the second lookup is False. Number 5 of the 3 x 2 grid is
    // the cell 1,1. The last call adds the playlist's item at column 0, row 1.
    script.SetText(QStringLiteral(
        "function Run(iPage: ICartwallPageControl; iControl: ICartwallControl; iItems: IPlaylist): string;\n"
        "var p, q: TPoint;\n"
        "begin\n"
        "  p.X := 1; p.Y := 0; q.X := 9; q.Y := 9;\n"
        "  Result := BoolToStr(iPage.GetFirstFreeSpot(p, q), True) + Format(' %d,%d ', [q.X, q.Y]);\n"
        "  Result := Result + iPage.GetItemAtPos(p).GetID + ' ' + BoolToStr(Assigned(iPage.GetItemAtPos(q)), True);\n"
        "  q := iControl.IndexToPosition(5);\n"
        "  Result := Result + Format(' %d,%d ', [q.X, q.Y]);\n"
        "  p.X := 0; p.Y := 1;\n"
        "  Result := Result + BoolToStr(iPage.AddPlaylistItems(iItems, p, False), True);\n"
        "end;\n"));
    ASSERT_NO_THROW(script.Compile());
    const TRef<IPlaylist> items = PlaylistOf(1);
    // The arguments are passed as interface references in the order of Run's parameters; the
    // control is cast to ICartwallControl, the interface its parameter names.
    const QVariant result = script.FindProcedure(QStringLiteral("Run"))(
        {QVariant::fromValue(TRef<IInterface>(&Page())), QVariant::fromValue(TRef<IInterface>(static_cast<ICartwallControl*>(fControl.Get()))),
         QVariant::fromValue(TRef<IInterface>(items.Get()))});
    EXPECT_EQ(result.toString().toStdString(), "True 2,0 middle False 1,1 True");
    ASSERT_EQ(Page().GetItems()->GetCount(), 2);
    EXPECT_EQ(Page().GetItems()->GetItem(1)->GetRect(), (TCartwallRect{0, 1, 1, 2}));
}

TEST_F(CartwallPageControlTest, FreeSpotsPositionsAndAddingPlaylistItems)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> middle = AddDummy(1, 0);
    QPoint cell;
    // The start cell itself counts when it is free; from the covered cell (1,0) the search goes on
    // to (2,0).
    ASSERT_TRUE(Page().GetFirstFreeSpot(QPoint(0, 0), cell));
    EXPECT_EQ(cell, QPoint(0, 0));
    ASSERT_TRUE(Page().GetFirstFreeSpot(QPoint(1, 0), cell));
    EXPECT_EQ(cell, QPoint(2, 0));
    EXPECT_EQ(Page().GetItemAtPos(QPoint(1, 0)).Get(), static_cast<ICartwallItem*>(middle.Get()));
    EXPECT_FALSE(Page().GetItemAtPos(QPoint(0, 0)));

    // Moving onto a covered cell fails and leaves the item; onto a free one it moves.
    const TRef<TAudioCartwallItem> last = AddDummy(2, 0);
    EXPECT_FALSE(Page().PositionItem(last.Get(), TCartwallRect{1, 0, 1, 0}));
    EXPECT_EQ(last->GetLeft(), 2);
    // The rectangle passed has no extent, yet the item still covers one cell afterwards: {0, 0, 0,
    // 0} ends as {0, 0, 1, 1}.
    EXPECT_TRUE(Page().PositionItem(last.Get(), TCartwallRect{0, 0, 0, 0}));
    EXPECT_EQ(last->GetRect(), (TCartwallRect{0, 0, 1, 1}));
    // Frees (0,0) and (2,0), which the additions below need, and leaves just the item in the
    // middle.
    Page().GetItems()->Remove(last.Get());

    // Default size 2 x 1 with (1,0) taken: a 1 x 1 item at (0,0).
    fControl->SetDefaultWidth(2);
    EXPECT_TRUE(Page().AddPlaylistItems(PlaylistOf(1).Get(), QPoint(0, 0), false));
    ASSERT_EQ(Page().GetItems()->GetCount(), 2);
    EXPECT_EQ(Page().GetItems()->GetItem(1)->GetRect(), (TCartwallRect{0, 0, 1, 1}));
    // At the last column a 2 x 1 item would stick out of the grid: it is 1 x 1.
    EXPECT_TRUE(Page().AddPlaylistItems(PlaylistOf(1).Get(), QPoint(2, 0), false));
    EXPECT_EQ(Page().GetItems()->GetItem(2)->GetRect(), (TCartwallRect{2, 0, 3, 1}));
    // No free cell left: nothing added, false.
    EXPECT_FALSE(Page().AddPlaylistItems(PlaylistOf(1).Get(), QPoint(0, 0), false));
    EXPECT_EQ(Page().GetItems()->GetCount(), 3);
    // Replacing the first item at a cell of a cart that may close.
    EXPECT_TRUE(Page().AddPlaylistItems(PlaylistOf(1).Get(), QPoint(1, 0), true));
    // The count stays at 3 because one item went and one came. IndexOf tells that the old item is
    // the one that left; the test's own reference keeps it alive for the question.
    EXPECT_EQ(Page().GetItems()->GetCount(), 3);
    EXPECT_EQ(Page().GetItems()->IndexOf(middle.Get()), -1);
}

TEST_F(CartwallPageControlTest, IDsAreUniqueOnAPage)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> a = AddDummy(0, 0);
    const TRef<TAudioCartwallItem> b = MakeInstanceObject<TAudioCartwallItem>(&fInstance, fFactory->CreateDummyPlaylistItem());
    // The duplicate is made on purpose before the item is added. Adding it gives the newcomer
    // another ID, so references to the item already there stay valid.
    b->SetID(a->GetID());
    Page().GetItems()->Add(b.Get());
    // A GUID in text form has 36 characters, and the braces make it 38.
    EXPECT_EQ(a->GetID().size(), 38);
    EXPECT_NE(b->GetID(), a->GetID());
    EXPECT_TRUE(b->GetID().startsWith(QLatin1Char('{')));
}

TEST_F(CartwallPageControlTest, TheNextSequenceSkipsPlayingAndPausedCartsAndDoesNotWrap)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> a = AddCart(QStringLiteral("a"), 0, 0);
    const TRef<TAudioCartwallItem> b = AddCart(QStringLiteral("b"), 1, 0);
    const TRef<TAudioCartwallItem> c = AddCart(QStringLiteral("c"), 2, 0);
    for (ICartwallItem* item : {static_cast<ICartwallItem*>(a.Get()), static_cast<ICartwallItem*>(b.Get()),
                                static_cast<ICartwallItem*>(c.Get())})
        ASSERT_TRUE(Loaded(item));
    const TRef<IStrings> sequence = MakeRef<TStringsAdapter>();
    // The sequence holds IDs, not items, so the three carts have to be on the page, where their
    // IDs are settled, before it is built.
    for (const QString& id : {a->GetID(), b->GetID(), c->GetID()})
        sequence->Add(id);
    Page().SetSequence(sequence.Get());
    // Returns a bare pointer for comparison only; a, b and c keep the items alive.
    const auto next = [&] { return Page().GetNextInSequence().Get(); };
    // NEXT starts A; the next is B.
    Page().StartNext();
    EXPECT_EQ(PlayerOf(a.Get())->GetState(), psPlaying);
    // The player's state is read directly after StartNext, but the position in the sequence
    // follows later and has to be waited for.
    ASSERT_TRUE(WaitFor([&] { return next() == static_cast<ICartwallItem*>(b.Get()); }));
    // With B paused the next after A is C.
    PlayerOf(b.Get())->Play();
    PlayerOf(b.Get())->Pause();
    // Starting A again after B makes A the current cart once more; otherwise the search would go
    // on from B.
    PlayerOf(a.Get())->Play();
    ASSERT_TRUE(WaitFor([&] { return next() == static_cast<ICartwallItem*>(c.Get()); }));
    // NEXT stops A (the current one in the sequence) and starts C.
    Page().StartNext();
    EXPECT_EQ(PlayerOf(a.Get())->GetState(), psStopped);
    EXPECT_EQ(PlayerOf(c.Get())->GetState(), psPlaying);
    ASSERT_TRUE(WaitFor([&] { return Page().GetCurrentInSequence().Get() == static_cast<ICartwallItem*>(c.Get()); }));
    // C is the last entry. A is stopped and could be started, but the search does not go back to
    // the beginning, so there is no next cart.
    EXPECT_FALSE(next());
}

TEST_F(CartwallPageControlTest, AStartTriggerStartsTheOtherCartAndAMissingTargetOnlyRunsTheActions)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> a = AddCart(QStringLiteral("a"), 0, 0);
    const TRef<TAudioCartwallItem> b = AddCart(QStringLiteral("b"), 1, 0);
    ASSERT_TRUE(Loaded(a.Get()));
    ASSERT_TRUE(Loaded(b.Get()));
    const TRef<TCartwallTrigger> trigger = MakeInstanceObject<TCartwallTrigger>(&fInstance);
    // A new trigger already stands for starting an item when its own cart starts, so the target is
    // all that has to be set.
    trigger->SetOtherItem(b->GetID());
    a->GetTriggers()->Add(trigger.Get());
    PlayerOf(a.Get())->Play();
    ASSERT_TRUE(WaitFor([&] { return PlayerOf(b.Get())->GetState() == psPlaying; }));
    // Both start in the same rendered block.
    const QString both = RenderMixer(fMixerChannel, 0.01, QStringLiteral("both.wav"));
    EXPECT_GT(MaxAmplitude(both), 0.6);
    // Both carts are stopped so that the second part can tell whether B was started again.
    PlayerOf(a.Get())->Stop();
    PlayerOf(b.Get())->Stop();

    // The trigger is changed in place after it was added, so the list must hold this very object;
    // with a copy, A would start B again.
    trigger->SetOtherItem(QStringLiteral("{not on the page}"));
    PlayerOf(a.Get())->Play();
    // The expected outcome is that B does not start, so the test lets pending work run before it
    // looks.
    Settle();
    EXPECT_EQ(PlayerOf(b.Get())->GetState(), psStopped);
}

TEST_F(CartwallPageControlTest, SelectingInAColumnWithAPlayingCartChangesNothingWithBothInterlocks)
{
    MakeControl(2, 2);
    const TRef<TAudioCartwallItem> top = AddCart(QStringLiteral("top"), 0, 0);
    const TRef<TAudioCartwallItem> bottom = AddCart(QStringLiteral("bottom"), 0, 1);
    ASSERT_TRUE(Loaded(top.Get()));
    ASSERT_TRUE(Loaded(bottom.Get()));
    // Both carts are in column 0. With this option, selecting the lower one takes the selection
    // from the upper one.
    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Include(coSelectionInterlockColumn));
    Page().SelectItem(top.Get());
    Page().SelectItem(bottom.Get());
    EXPECT_FALSE(top->GetSelected());
    EXPECT_TRUE(bottom->GetSelected());
    // The first interlock stays on and the second is added. While the lower cart plays, the call
    // for the upper one neither selects it nor clears the existing selection.
    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Include(coSelectionInterlockColumnPlaying));
    PlayerOf(bottom.Get())->Play();
    Page().SelectItem(top.Get());
    EXPECT_FALSE(top->GetSelected());
    EXPECT_TRUE(bottom->GetSelected());
}

TEST_F(CartwallPageControlTest, APageSavedAndLoadedIsEqualAndItsNumbersAreRecomputed)
{
    MakeControl(3, 2);
    Page().SetCaption(QStringLiteral("Jingles"));
    const TRef<TAudioCartwallItem> a = AddDummy(0, 0);
    const TRef<TAudioCartwallItem> b = AddDummy(2, 1);
    b->SetOptions(TCartwallItemOptions{cioFadeOnStopCommand});
    const TRef<TCartwallTrigger> trigger = MakeInstanceObject<TCartwallTrigger>(&fInstance);
    trigger->SetAction(taFadeOutItem);
    // Triggers and sequences refer to carts by ID, so both still fit after the items have been
    // made anew from the file.
    trigger->SetOtherItem(a->GetID());
    b->GetTriggers()->Add(trigger.Get());
    const TRef<IStrings> sequence = MakeRef<TStringsAdapter>();
    sequence->Add(b->GetID());
    Page().SetSequence(sequence.Get());
    // The edits are reported with a delay. Saving before the flag is set could let a late report
    // set it again after SaveToFile has cleared it.
    ASSERT_TRUE(WaitFor([&] { return Page().GetModified(); }));
    const QString file = Path(QStringLiteral("page.kcp"));
    Page().SaveToFile(file);
    EXPECT_FALSE(Page().GetModified());
    EXPECT_EQ(Page().GetFilename(), file);

    const QString xpath = RunTool(QStringLiteral("xmllint"),
                                  {QStringLiteral("--xpath"), QStringLiteral("string(/CartwallPage/Caption)"), file});
    EXPECT_EQ(xpath.trimmed(), QStringLiteral("Jingles"));
    // XPath counts from 1, so CartwallItem[2] is the second item, the one with the trigger.
    const QString action = RunTool(
        QStringLiteral("xmllint"),
        {QStringLiteral("--xpath"),
         QStringLiteral("string(/CartwallPage/CartwallItems/CartwallItem[2]/Triggers/CartwallTrigger/Action)"), file});
    EXPECT_EQ(action.trimmed(), QStringLiteral("FadeOutItem"));

    // The new page becomes the active one, so Page() now means it, and the original is reached as
    // page 0 below.
    const TRef<ICartwallPageControl> loaded = fControl->AddPage(true);
    loaded->LoadFromFile(file);
    EXPECT_TRUE(loaded->Equals(fControl->GetPages()->GetItem(0).Get(), 0));
    EXPECT_EQ(loaded->GetFilename(), file);
    EXPECT_FALSE(loaded->GetModified());
    ASSERT_EQ(loaded->GetItems()->GetCount(), 2);
    // The numbers follow from the cells: (0,0) gives 1 and (2,1) gives 1 * 3 + 2 + 1 = 6.
    EXPECT_EQ(loaded->GetItems()->GetItem(0)->GetIndex(), 1);
    EXPECT_EQ(loaded->GetItems()->GetItem(1)->GetIndex(), 6);
    EXPECT_EQ(loaded->GetSequence()->GetItem(0), b->GetID());

    // An empty page is an empty element (plus its caption).
    const TRef<ICartwallPageControl> empty = fControl->AddPage(true);
    empty->SaveToFile(Path(QStringLiteral("empty.kcp")));
    EXPECT_EQ(empty->GetXML(false), QStringLiteral("<CartwallPage/>"));
}

TEST_F(CartwallPageControlTest, OldCartSetsBecomePagesWithTheirTriggers)
{
    MakeControl(3, 1);
    // One entry makes sure that the root element has content and thus a closing tag of its own,
    // which the cutting below relies on.
    const TRef<IPlaylist> playlist = PlaylistOf(1);
    const QString stack = playlist->GetXML(false);
    // The playlist's own XML, renamed to the slot's element.
    const qsizetype nameEnd = stack.indexOf(QRegularExpression(QStringLiteral("[ />]")), 1);
    // The name starts after the opening bracket at 0, so it is nameEnd - 1 characters long. The
    // closing tag is the name plus three characters, "</" and ">", hence the size + 3 cut off
    // below.
    const QString root = stack.mid(1, nameEnd - 1);
    QString content = QStringLiteral("<Stack") + stack.mid(nameEnd);
    content.chop(root.size() + 3);
    content += QStringLiteral("</Stack>");
    // Three slots share the same stack: the first without triggers, the second with three after
    // the stack, the third with one before it.
    const QString xml =
        QStringLiteral("<Set><CartWall><CartSlot>%1</CartSlot><CartSlot>%1<Triggers><Trigger type=\"START\" player=\"0\"/>"
                       "<Trigger type=\"JUMP\" player=\"0\"/><Trigger type=\"STOP\" player=\"7\"/></Triggers></CartSlot>"
                       "<CartSlot><Triggers><Trigger type=\"START\" player=\"0\"/></Triggers>%1</CartSlot></CartWall></Set>")
            .arg(content);
    const QString file = Path(QStringLiteral("Old Set.kvc"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml.toUtf8());
    out.close();
    Page().LoadFromFile(file);
    // The caption is taken from the file name without its extension. The page itself gets no file
    // name, so the old set does not become the file it belongs to.
    EXPECT_EQ(Page().GetCaption(), QStringLiteral("Old Set"));
    EXPECT_TRUE(Page().GetFilename().isEmpty());
    EXPECT_FALSE(Page().GetModified());
    const TRef<IActiveCartwallItemList> items = Page().GetItems();
    ASSERT_EQ(items->GetCount(), 3);
    const TRef<ICartwallTriggerList> triggers = items->GetItem(1)->GetTriggers();
    // Of the three triggers START and STOP are kept, while JUMP has no counterpart and is dropped.
    ASSERT_EQ(triggers->GetCount(), 2);
    EXPECT_EQ(triggers->GetItem(0)->GetAction(), taStartItem);
    // The player attribute counts slots from 0, and the loader turns it into the ID of the item
    // made from that slot.
    EXPECT_EQ(triggers->GetItem(0)->GetOtherItem(), items->GetItem(0)->GetID());
    // Slot 7 of three: the text stays and names nothing.
    EXPECT_EQ(triggers->GetItem(1)->GetAction(), taStopItem);
    EXPECT_EQ(triggers->GetItem(1)->GetOtherItem(), QStringLiteral("7"));
    // Triggers before the stack are lost.
    EXPECT_EQ(items->GetItem(2)->GetTriggers()->GetCount(), 0);
}

TEST_F(CartwallPageControlTest, PageFilesWithADocumentTypeOrOfAnotherKindAreRefused)
{
    MakeControl(3, 1);
    AddDummy(0, 0);
    const QString file = Path(QStringLiteral("evil.kcp"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The caption uses an entity declared in the document type; the load is refused as a whole,
    // not read without the entity.
    out.write("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><CartwallPage><Caption>&a;</Caption>"
              "</CartwallPage>");
    out.close();
    EXPECT_THROW(Page().LoadFromFile(file), EMessage);
    EXPECT_THROW(Page().LoadFromFile(Path(QStringLiteral("none.kcp"))), Exception);
    const QString fifo = Path(QStringLiteral("pipe.kcp"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // loader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_THROW(Page().LoadFromFile(fifo), Exception);
    // The page is as it was.
    EXPECT_EQ(Page().GetItems()->GetCount(), 1);
}

namespace {

TEST_F(CartwallPageControlTest, APageJustLoadedStaysUnmodifiedWhileItsCartsLoadButNotAfterAnEdit)
{
    MakeControl(3, 2);
    const TRef<TAudioCartwallItem> a = AddCart(QStringLiteral("a"), 0, 0, 2.0);
    const TRef<TAudioCartwallItem> b = AddCart(QStringLiteral("b"), 2, 1, 2.0);
    ASSERT_TRUE(Loaded(a.Get()));
    ASSERT_TRUE(Loaded(b.Get()));
    const QString file = Path(QStringLiteral("loaded.kcp"));
    Page().SaveToFile(file);
    // As a page saved before its carts ever loaded: the loads learn the lengths again.
    QString text = QString::fromUtf8(ReadFileBytes(file, 1 << 20));
    // Makes sure that there is something to remove; without it the test would pass even if lengths
    // were not written at all.
    ASSERT_TRUE(text.contains(QStringLiteral("<Duration>")));
    text.remove(QRegularExpression(QStringLiteral("<Duration>[^<]*</Duration>")));
    WriteFileBytes(file, text.toUtf8());

    // Run with the page in the background first, then with it active, since carts load in both
    // cases.
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "the active page" : "a page in the background");
        const TRef<ICartwallPageControl> page = fControl->AddPage(active);
        page->LoadFromFile(file);
        EXPECT_FALSE(page->GetModified());
        const TRef<IActiveCartwallItemList> items = page->GetItems();
        ASSERT_EQ(items->GetCount(), 2);
        // The flag says little until the loads are through: only after both lengths are measured
        // could they have marked the page as modified.
        ASSERT_TRUE(WaitFor([&] {
            for (int index = 0; index < items->GetCount(); ++index)
                if (QueryForced<IAudioCartwallItem>(items->GetItem(index))->GetPlaylistItem()->GetDuration() <= 0.0)
                    return false;
            return true;
        })) << "the loads measured the files";
        // Gives late reports of the measured lengths time to arrive, so that an unmodified page
        // afterwards means something.
        Settle();
        Settle();
        EXPECT_FALSE(page->GetModified()) << "what a load measures is no edit";
        EXPECT_TRUE(page->GetXML(false).contains(QStringLiteral("<Duration>"))) << "but it is saved";

        // The title is changed on the same kind of object that the load wrote the length to, so
        // the page has to tell an edit from a measurement, not just ignore its items.
        QueryForced<IAudioCartwallItem>(items->GetItem(0))->GetPlaylistItem()->SetTitle(QStringLiteral("renamed"));
        EXPECT_TRUE(WaitFor([&] { return page->GetModified(); })) << "an edit of a cart's item still counts";
    }
}

} // namespace
