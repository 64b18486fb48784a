// The image (pictures made by ImageMagick, files that cannot be read or
// are too large), the next event's time and the mix editor object over a
// stand-in editor registered the way the mix editor registers itself.

#include "GUI/ScreenObjects/ImageToolWindow.h"
#include "GUI/ScreenObjects/ImageToolWindowConfig.h"
#include "GUI/ScreenObjects/MixEditorToolWindow.h"
#include "GUI/ScreenObjects/MixEditorToolWindowConfig.h"
#include "GUI/ScreenObjects/Clocks/NextEventToolWindow.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"

#include "Actions/EventList.h"
#include "Actions/EventListItem.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Support/ExternalProcess.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Exercises three windows along the same path: a config object is filled, FormOf builds its form,
// and the test then calls the form's update method by hand and reads what it shows. The picture
// test keeps one form while its file name changes, so a failed load is measured against the
// picture already there. The next-event test fixes the clock and brings in the playout module, the
// event list and an event one at a time. The mix editor tests register a recording editor, whose
// counters and titles show what the window passed on.
class ImageToolWindowTest : public ScreenObjectTest
{
protected:
    // A picture of iGeometry ("40x23") made by ImageMagick.
    QString Picture(const QString& iName, const QString& iGeometry, const QString& iColor = QStringLiteral("red"))
    {
        const QString path = fTest.RootFolder() + iName;
        const TProcessResult convert = RunExternal(
            QStringLiteral("convert"), {QStringLiteral("-size"), iGeometry, QStringLiteral("xc:") + iColor, path});
        EXPECT_EQ(convert.ExitCode, 0) << convert.Errors.toStdString();
        return path;
    }
    // A 24-bit BMP of iWidth x iHeight written by hand: ImageMagick's
    // policy refuses to make pictures this wide.
    QString Bitmap(const QString& iName, int iWidth, int iHeight)
    {
        // BMP rows are padded to a multiple of four bytes: one pixel takes 3 bytes and becomes 4,
        // two take 6 and become 8.
        const int row = (iWidth * 3 + 3) / 4 * 4;
        const quint32 pixels = quint32(row) * quint32(iHeight);
        QByteArray data;
        const auto put32 = [&](quint32 iValue) { data.append(reinterpret_cast<const char*>(&iValue), 4); };
        const auto put16 = [&](quint16 iValue) { data.append(reinterpret_cast<const char*>(&iValue), 2); };
        data.append("BM");
        // The file size comes first: 14 bytes of file header, 40 of info header, then the pixels.
        // The later 54 is the offset at which the pixels start, so size and offset must change
        // together.
        put32(54 + pixels);
        put32(0);
        put32(54);
        put32(40);
        put32(quint32(iWidth));
        put32(quint32(iHeight));
        put16(1);
        put16(24);
        put32(0);
        put32(pixels);
        put32(2835);
        put32(2835);
        put32(0);
        put32(0);
        // Padding bytes get the same filler; the tests look at the size of the picture, not its
        // content.
        data.append(QByteArray(int(pixels), '\x40'));
        const QString path = fTest.RootFolder() + iName;
        // Being local, the file is closed and its buffer flushed on return, before a caller loads
        // the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }
    // Searches the PATH; without the program the tests that call this skip themselves instead of
    // failing.
    static bool HaveConvert() { return !QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty(); }
};

TEST_F(ImageToolWindowTest, APictureShowsAtItsOwnHeightAndAFileThatCannotBeReadKeepsIt)
{
    if (!HaveConvert())
        GTEST_SKIP() << "ImageMagick's convert is needed";
    const QString picture = Picture(QStringLiteral("logo.png"), QStringLiteral("40x23"));
    const TRef<TImageToolWindowConfigObject> object = Make<TImageToolWindowConfigObject>();
    object->SetFilename(picture);
    const auto form = FormOf<TImageToolWindowForm>(*object);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Picture().size(), QSize(40, 23));
    EXPECT_EQ(form->GetPreferredHeight(), 23);
    EXPECT_EQ(form->GetCaption(), QStringLiteral("Image (logo.png)"));
    ASSERT_FALSE(form->ImageControl()->pixmap().isNull());

    // The extension promises a PNG but the content is plain text, so the failure has to come from
    // decoding, not from a missing file.
    QFile text(fTest.RootFolder() + QStringLiteral("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture at all");
    text.close();
    // A file bigger than the cap (sparse: nothing is written).
    QFile huge(fTest.RootFolder() + QStringLiteral("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(cMaxScreenPictureBytes + 1));
    huge.close();
    // Besides the two bad files, the list holds a missing name, a path that treats a file as a
    // folder, a bitmap one pixel too wide, another one pixel too tall, and a folder.
    const QStringList unreadable = {
        fTest.RootFolder() + QStringLiteral("missing.png"),
        picture + QStringLiteral("/below-a-file.png"),
        text.fileName(),
        huge.fileName(),
        Bitmap(QStringLiteral("wide.bmp"), cMaxScreenPictureSide + 1, 1),
        Bitmap(QStringLiteral("tall.bmp"), 1, cMaxScreenPictureSide + 1),
        fTest.RootFolder(),
    };
    for (const QString& path : unreadable) {
        object->SetFilename(path);
        // The same form is used throughout, so 40 by 23 proves that the last good picture is
        // retained rather than cleared.
        form->ApplyConfig();
        EXPECT_EQ(form->Picture().size(), QSize(40, 23)) << path.toStdString();
    }
    // At the cap the picture is read.
    object->SetFilename(Bitmap(QStringLiteral("edge.bmp"), cMaxScreenPictureSide, 2));
    form->ApplyConfig();
    // The limit is inclusive: this width loads, while one more pixel was refused above.
    EXPECT_EQ(form->Picture().size(), QSize(cMaxScreenPictureSide, 2));
}

TEST_F(ImageToolWindowTest, TheDialogPreviewsTheChosenFileAndStoresIt)
{
    if (!HaveConvert())
        GTEST_SKIP() << "ImageMagick's convert is needed";
    const QString picture = Picture(QStringLiteral("jingle.bmp"), QStringLiteral("30x30"), QStringLiteral("blue"));
    const TRef<TImageToolWindowConfigObject> object = Make<TImageToolWindowConfigObject>();
    TImageToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    QString offered;
    // Takes the place of the file chooser: it records the filter it was given and returns the
    // picture's path.
    dialog.PickFile = [&](QWidget*, const QString& iFilter) {
        offered = iFilter;
        return picture;
    };
    dialog.Load(object.Get());
    EXPECT_TRUE(dialog.Preview()->pixmap().isNull());
    dialog.LoadPicture();
    EXPECT_TRUE(offered.contains(QStringLiteral("*.png")) && offered.contains(QStringLiteral("*.bmp")))
        << offered.toStdString();
    EXPECT_FALSE(dialog.Preview()->pixmap().isNull());
    dialog.accept();
    EXPECT_EQ(object->GetFilename(), picture);
    EXPECT_EQ(ValueOf(*object, QStringLiteral("Filename")), picture);
}

class NextEventToolWindowTest : public ScreenObjectTest
{
protected:
    NextEventToolWindowTest()
    {
        // With the time fixed at 10:00:29.5, the event set for 10:02:00 lies 90.5 seconds ahead.
        Instance().SetNow(TDateTime::Encode({2024, 5, 6, 10, 0, 29, 500}));
        fEngine = MakeRef<TFakePlayoutEngine>();
        fPlayout = MakeInstanceObject<TFakePlayoutModule>(&Instance(), fEngine);
    }

    TRef<TFakePlayoutEngine> fEngine;
    TRef<TFakePlayoutModule> fPlayout;
};

TEST_F(NextEventToolWindowTest, FourDashesWithoutEngineOrEventsElseTheEventsTime)
{
    const TRef<TNextEventToolWindowConfigObject> object = Make<TNextEventToolWindowConfigObject>();
    object->SetAutoHide(true);
    object->SetTextFormat(QStringLiteral("Next: %s"));
    EXPECT_EQ(object->GetTimeFormat(), SystemLongTimeFormat());
    const auto form = FormOf<TNextEventToolWindowForm>(*object);
    ASSERT_TRUE(form);
    // Waiting for the event list further down runs the event loop; with the timer stopped, the
    // display changes just when Tick is called.
    form->UpdateTimer()->stop();
    form->show();
    form->Tick();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("----")) << "no playout";
    EXPECT_FALSE(form->isVisible()) << "auto-hide";

    fModules->Add(fPlayout.Get());
    form->Tick();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("----")) << "an engine without an event list";
    const TRef<TEventList> events = Make<TEventList>();
    fEngine->SetEventList(events);
    form->Tick();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("----")) << "nothing scheduled";

    const TRef<TEventListItem> event = Make<TEventListItem>();
    {
        const TUpdateScope<IEventListItem> update(*event);
        event->SetHour(QStringLiteral("10"));
        event->SetMinute(QStringLiteral("2"));
        event->SetSecond(QStringLiteral("0"));
    }
    events->Add(event.Get());
    // The next time may arrive while events are processed rather than at once, so the test waits
    // for it. A value of -1 means that nothing is scheduled.
    ASSERT_TRUE(ProcessEventsUntil([&] { return events->GetNextExecution().Value() != -1; }));
    form->Tick();
    EXPECT_EQ(form->DisplayText(),
              QStringLiteral("Next: ") + FormatDateTimeEx(SystemLongTimeFormat(), false, events->GetNextExecution()));
    // The check above takes its expected time from the list itself; this one ties it to 10:02. The
    // long format follows the system, so the seconds are optional.
    EXPECT_TRUE(form->DisplayText().contains(QStringLiteral("10:02:00")) ||
                form->DisplayText().contains(QStringLiteral("10:02")))
        << form->DisplayText().toStdString();
    EXPECT_TRUE(form->isVisible()) << "shown while an event is ahead";
    events->Clear();
}

// What the window asks of the mix editor, recorded.
class TStandInMixEditor final : public IEmbeddedMixEditor
{
public:
    // The label belongs to iParent through Qt's parent link; the editor keeps a plain pointer and
    // does not delete it.
    explicit TStandInMixEditor(QWidget* iParent) : fWidget(new QLabel(QStringLiteral("mix editor"), iParent)) {}
    QWidget* Widget() override { return fWidget; }
    // A null playlist is treated as an empty one: the call is still counted, and the earlier
    // titles and items are dropped.
    void SetPlaylist(IPlaylist* iPlaylist) override
    {
        ++PlaylistsSet;
        Titles.clear();
        for (int i = 0; iPlaylist && i < iPlaylist->GetCount(); ++i)
            Titles.append(iPlaylist->GetItem(i)->GetTitle());
        Items.clear();
        // Bare addresses for an identity check; they hold no reference, so the playlist must
        // outlive their use.
        for (int i = 0; iPlaylist && i < iPlaylist->GetCount(); ++i)
            Items.append(iPlaylist->GetItem(i).Get());
    }
    void ZoomToFirstMixPoint() override { ++Zooms; }

    QWidget* fWidget;
    int PlaylistsSet = 0;
    int Zooms = 0;
    QStringList Titles;
    QList<IPlaylistItem*> Items;
};

class MixEditorToolWindowTest : public ScreenObjectTest
{
protected:
    MixEditorToolWindowTest()
    {
        TFactoryConstructors constructors;
        AddPlaylistConstructors(constructors);
        fPlaylistFactory = std::make_unique<TFactory>(&Instance(), std::move(constructors));
        Instance().SetFactory(fPlaylistFactory.get());
        SetEmbeddedMixEditorMaker([this](QWidget* iParent, IInterface*, IInstanceData*) {
            auto editor = std::make_unique<TStandInMixEditor>(iParent);
            // fEditor merely watches: ownership passes to the caller, so the pointer is good as
            // long as the form keeps its editor.
            fEditor = editor.get();
            return std::unique_ptr<IEmbeddedMixEditor>(std::move(editor));
        });
    }
    ~MixEditorToolWindowTest() override
    {
        // The maker captures this and must go before the fixture does. The old factory is put back
        // while fPlaylistFactory still exists, so the instance is not left with a dangling
        // pointer.
        SetEmbeddedMixEditorMaker({});
        Instance().SetFactory(fFactory.get());
    }

    TRef<IPlaylist> Playlist(const QStringList& iTitles)
    {
        const TRef<IPlaylist> playlist = fPlaylistFactory->CreatePlaylist();
        for (const QString& title : iTitles) {
            const TRef<TFakePlaylistItem> item = Make<TFakePlaylistItem>();
            item->SetTitle(title);
            playlist->Add(item.Get());
        }
        return playlist;
    }
    // Hands the parent's own items to a second playlist, in the order of iIndexes, so that a
    // selection shares its items with the list it came from.
    TRef<IPlaylist> Selection(const TRef<IPlaylist>& iParent, const QList<int>& iIndexes)
    {
        const TRef<IPlaylist> selection = fPlaylistFactory->CreatePlaylist();
        for (int index : iIndexes)
            selection->Add(iParent->GetItem(index).Get());
        return selection;
    }

    std::unique_ptr<TFactory> fPlaylistFactory;
    TStandInMixEditor* fEditor = nullptr;
};

TEST_F(MixEditorToolWindowTest, OfferedOnlyOnceAMixEditorIsRegistered)
{
    TFactoryConstructors constructors;
    TFactory factory(&Instance(), std::move(constructors));
    const auto offered = [&] {
        for (const TRef<IFactoryClass>& objectClass : factory.GetClasses(IToolWindow::InterfaceID()))
            if (objectClass->GetClassID() == QStringLiteral("MixEditor"))
                return true;
        return false;
    };
    // The fixture has already registered a maker; it is saved here, cleared to test the refusal,
    // then put back.
    const TEmbeddedMixEditorMaker maker = EmbeddedMixEditorMaker();
    SetEmbeddedMixEditorMaker({});
    EXPECT_FALSE(ProvideMixEditorToolWindowClass(&factory));
    EXPECT_FALSE(offered());
    SetEmbeddedMixEditorMaker(maker);
    EXPECT_TRUE(ProvideMixEditorToolWindowClass(&factory));
    EXPECT_TRUE(offered());
}

TEST_F(MixEditorToolWindowTest, TheSelectedItemAndTheNextOnesReachTheEditor)
{
    const TRef<TMixEditorToolWindowConfigObject> object = Make<TMixEditorToolWindowConfigObject>();
    EXPECT_EQ(object->GetItemCount(), 3);
    const auto form = FormOf<TMixEditorToolWindowForm>(*object);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->MixEditor(), fEditor);
    EXPECT_EQ(fEditor->PlaylistsSet, 1) << "an empty playlist from the start";
    EXPECT_TRUE(fEditor->Titles.isEmpty());
    const TRef<IPlaylist> parent = Playlist({"A", "B", "C", "D", "E"});

    struct TCase
    {
        const char* Name;
        int ItemCount;
        QList<int> Selected;
        QStringList Titles;
    };
    // With one item selected the count includes it: index 1 and a count of 3 give B, C and D, and
    // index 3 stops at E. With several selected, the count plays no part.
    const QList<TCase> cases = {
        {"the selected item and the next two", 3, {1}, {"B", "C", "D"}},
        {"not beyond the end", 3, {3}, {"D", "E"}},
        {"the last item alone", 3, {4}, {"E"}},
        {"a count of 0 loads nothing", 0, {2}, {}},
        {"several selected items as they are", 3, {0, 3, 4}, {"A", "D", "E"}},
        {"no selection", 3, {}, {}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        object->SetItemCount(test.ItemCount);
        form->ApplyConfig();
        // The counter runs on across cases, so the test compares the difference: one zoom per
        // selection, even when nothing was loaded.
        const int zooms = fEditor->Zooms;
        form->PlaylistItemsSelected(parent.Get(), Selection(parent, test.Selected).Get());
        EXPECT_EQ(fEditor->Titles, test.Titles);
        EXPECT_EQ(fEditor->Zooms, zooms + 1);
    }
    // The items themselves, not copies.
    form->PlaylistItemsSelected(parent.Get(), Selection(parent, {0}).Get());
    ASSERT_FALSE(fEditor->Items.isEmpty());
    EXPECT_EQ(fEditor->Items.front(), parent->GetItem(0).Get());

    // SetOptions replaces the whole set, so naming one option switches the other off.
    object->SetOptions({metwoFollowSelection});
    form->ApplyConfig();
    const int zooms = fEditor->Zooms;
    form->PlaylistItemsSelected(parent.Get(), Selection(parent, {2}).Get());
    EXPECT_EQ(fEditor->Zooms, zooms) << "no automatic zoom";
    object->SetOptions({metwoAutoZoom});
    form->ApplyConfig();
    const int set = fEditor->PlaylistsSet;
    form->PlaylistItemsSelected(parent.Get(), Selection(parent, {0}).Get());
    EXPECT_EQ(fEditor->PlaylistsSet, set) << "not following the selection";
    // C, D and E come from the earlier selection of index 2; the later selection of A left no
    // trace.
    EXPECT_EQ(fEditor->Titles, QStringList({"C", "D", "E"}));
}

TEST_F(MixEditorToolWindowTest, StoredKeysAndTheDialog)
{
    const TRef<TMixEditorToolWindowConfigObject> object = Make<TMixEditorToolWindowConfigObject>();
    EXPECT_EQ(ValueOf(*object, QStringLiteral("FollowSelection")), QStringLiteral("on"));
    EXPECT_EQ(ValueOf(*object, QStringLiteral("AutoZoom")), QStringLiteral("on"));
    EXPECT_EQ(ValueOf(*object, QStringLiteral("ItemCount")), QStringLiteral("3"));
    // AutoZoom is not in the text and stays on. The item count is clamped at both ends: 100000
    // drops to the maximum and -4, read next, rises to 0.
    Read(*object, {"FollowSelection=off", "ItemCount=100000"});
    EXPECT_EQ(object->GetOptions(), TMixEditorToolWindowOptions({metwoAutoZoom}));
    EXPECT_EQ(object->GetItemCount(), cMaxMixEditorItemCount) << "bounded as the dialog bounds it";
    Read(*object, {"ItemCount=-4"});
    EXPECT_EQ(object->GetItemCount(), 0);

    TMixEditorToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    dialog.Load(object.Get());
    EXPECT_EQ(dialog.ItemCountEdit()->maximum(), 100);
    ASSERT_EQ(dialog.OptionsList()->count(), 2);
    EXPECT_EQ(dialog.OptionsList()->item(0)->text(), QStringLiteral("Follow playlist selection"));
    EXPECT_EQ(dialog.OptionsList()->item(1)->text(), QStringLiteral("Automatically zoom to first mix point"));
    EXPECT_EQ(dialog.OptionsList()->item(0)->checkState(), Qt::Unchecked);
    dialog.OptionsList()->item(0)->setCheckState(Qt::Checked);
    dialog.ItemCountEdit()->setValue(5);
    dialog.accept();
    EXPECT_EQ(object->GetOptions(), TMixEditorToolWindowOptions({metwoFollowSelection, metwoAutoZoom}));
    EXPECT_EQ(object->GetItemCount(), 5);
}

} // namespace
