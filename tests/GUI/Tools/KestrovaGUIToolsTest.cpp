/*
 * Checks the shared GUI helpers: saving and loading of tree columns, drop modifiers, panel
 * layouts, z-order, class menus, image loading and the SVG cache. The fixture gives the test
 * instance an ini configuration in its own root folder, and the column and drop tests steer the
 * helpers through values written there. Expected results are exact strings, rectangles and counts,
 * so a change in a stored format or in layout arithmetic shows up here. Widgets are not shown,
 * which is why the layout test sets the geometry by hand.
 */
#include "GUI/Tools/KestrovaGUITools.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/Factory.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/AlignLayout.h"
#include "GUI/Tools/SVGCache.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QBuffer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds the instance and its configuration for the tests below. The instance gets the
// configuration as a plain pointer, so the constructor sets it and the destructor takes it back.
class KestrovaGUIToolsTest : public testing::Test
{
protected:
    KestrovaGUIToolsTest()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
    }
    // Members are destroyed after this body, and fConfig goes before fTest, so the instance has to
    // let go of the configuration while both still exist.
    ~KestrovaGUIToolsTest() override { fTest.Instance().SetConfig(nullptr); }

    // Columns A, B, C, D of widths 50, 60, 70, 80, shown in that order.
    static std::unique_ptr<QTreeWidget> Tree(const QStringList& iCaptions = {QStringLiteral("A"), QStringLiteral("B"),
                                                                           QStringLiteral("C"), QStringLiteral("D")})
    {
        auto tree = std::make_unique<QTreeWidget>();
        tree->setHeaderLabels(iCaptions);
        for (int i = 0; i < iCaptions.size(); ++i)
            tree->header()->resizeSection(i, 50 + 10 * i);
        return tree;
    }

    // Lists the visible columns from left to right as "caption:width". With D moved to the front
    // and B hidden, the default tree gives D:80, A:50, C:70.
    static QStringList Shown(const QHeaderView& iHeader)
    {
        QStringList result;
        for (int visual = 0; visual < iHeader.count(); ++visual) {
            // Sizes, captions and the hidden flag belong to the logical index, so the visual
            // position is translated first.
            const int column = iHeader.logicalIndex(visual);
            if (!iHeader.isSectionHidden(column))
                result.append(iHeader.model()->headerData(column, Qt::Horizontal).toString() + u':' +
                              QString::number(iHeader.sectionSize(column)));
        }
        return result;
    }

    // Puts the prefix T before the key, the same prefix the tests pass to LoadTreeColumns;
    // Store("ColumnWidths", ...) therefore writes TColumnWidths.
    void Store(const QString& iKey, const QString& iValue)
    {
        fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Tree"), QStringLiteral("T") + iKey, iValue);
    }

    // Declared before fConfig because the configuration's path comes from the root folder of this
    // instance.
    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
};

TEST_F(KestrovaGUIToolsTest, ColumnsReadBackWhatWasSaved)
{
    const auto tree = Tree();
    QHeaderView& header = *tree->header();
    header.setSortIndicatorShown(true);
    header.setSortIndicator(2, Qt::AscendingOrder);
    // Moves D to the front, so the visual order is D, A, B, C, which is saved as the logical
    // indexes 3,0,1,2.
    header.moveSection(3, 0);
    header.setSectionHidden(1, true);
    SaveTreeColumns(*fConfig, QStringLiteral("gui"), QStringLiteral("Tree"), header, QStringLiteral("T"));
    // Widths are listed by logical index, not by screen position: the move of D does not change
    // their order, and the hidden B is written as 0.
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("gui"), QStringLiteral("Tree"), QStringLiteral("TColumnWidths"), {}),
              QStringLiteral("50,0,70,80"));
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("gui"), QStringLiteral("Tree"), QStringLiteral("TColumnOrder"), {}),
              QStringLiteral("3,0,1,2"));
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("gui"), QStringLiteral("Tree"), QStringLiteral("TSortDirection"), {}),
              QStringLiteral("Ascending"));

    // A second tree with the default order and all columns visible, so a match can only come from
    // the stored values.
    const auto fresh = Tree();
    fresh->header()->setSortIndicatorShown(true);
    ASSERT_TRUE(LoadTreeColumns(*fConfig, QStringLiteral("gui"), QStringLiteral("Tree"), *fresh->header(),
                                QStringLiteral("T")));
    EXPECT_EQ(Shown(*fresh->header()), Shown(header));
    EXPECT_EQ(fresh->header()->sortIndicatorSection(), 2);
    EXPECT_EQ(fresh->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(KestrovaGUIToolsTest, ColumnsMatchByCaption)
{
    // One stored state and the header it is loaded into. Columns holds the saved captions, and
    // Widths runs parallel to it; when Columns is empty, Widths goes by column index. An empty
    // Current stands for the default captions A to D.
    struct TCase
    {
        const char* Name;
        QString Columns, Widths, Order;
        QStringList Current;
        QStringList Expected;
        // Columns hidden before the load.
        QList<int> Hidden;
    };
    // In the first row, D, C and A are found by caption and get 111, 112 and 114. The saved B has
    // no partner, so X keeps its width 60 and its second place. In the third row, order 1,0 puts B
    // before A, width 0 hides C, and D, which is not mentioned, keeps 80 and stays last.
    const TCase cases[] = {
        {"saved in another order; a renamed column keeps its place and width", QStringLiteral("D,C,B,A"),
         QStringLiteral("111,112,113,114"), QStringLiteral("0,1,2,3"),
         {QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("C"), QStringLiteral("D")},
         {QStringLiteral("D:111"), QStringLiteral("X:60"), QStringLiteral("C:112"), QStringLiteral("A:114")}},
        {"0 hides, a word changes nothing", QStringLiteral("A,B,C,D"), QStringLiteral("0,wide,71,-1"),
         QStringLiteral("0,1,2,3"), {},
         {QStringLiteral("B:60"), QStringLiteral("C:71"), QStringLiteral("D:80")}},
        {"without captions by index; a word keeps the width", QString(), QStringLiteral("121,x,0"),
         QStringLiteral("1,0"), {},
         {QStringLiteral("B:60"), QStringLiteral("A:121"), QStringLiteral("D:80")}},
        {"without captions a word shows a hidden column with its width", QString(), QStringLiteral("50,x,70,80"),
         QString(), {},
         {QStringLiteral("A:50"), QStringLiteral("B:60"), QStringLiteral("C:70"), QStringLiteral("D:80")}, {1}},
        {"with captions a word leaves a hidden column hidden", QStringLiteral("A,B,C,D"),
         QStringLiteral("50,x,70,80"), QString(), {},
         {QStringLiteral("A:50"), QStringLiteral("C:70"), QStringLiteral("D:80")}, {1}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // All three keys are written for each row, even when empty, so that nothing from the row
        // before is still in force.
        Store(QStringLiteral("Columns"), row.Columns);
        Store(QStringLiteral("ColumnWidths"), row.Widths);
        Store(QStringLiteral("ColumnOrder"), row.Order);
        const auto tree = row.Current.isEmpty() ? Tree() : Tree(row.Current);
        for (const int column : row.Hidden)
            tree->header()->setSectionHidden(column, true);
        ASSERT_TRUE(LoadTreeColumns(*fConfig, QStringLiteral("gui"), QStringLiteral("Tree"), *tree->header(),
                                    QStringLiteral("T")));
        EXPECT_EQ(Shown(*tree->header()), row.Expected);
    }
}

TEST_F(KestrovaGUIToolsTest, NoStoredWidthsChangeNothingEvenWithASortColumn)
{
    // Only a sort column is stored. Without widths the load reports false and must not apply the 3
    // either, so the indicator stays on column 0.
    Store(QStringLiteral("SortColumn"), QStringLiteral("3"));
    const auto tree = Tree();
    tree->header()->setSortIndicatorShown(true);
    tree->header()->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_FALSE(LoadTreeColumns(*fConfig, QStringLiteral("gui"), QStringLiteral("Tree"), *tree->header(),
                                 QStringLiteral("T")));
    EXPECT_EQ(tree->header()->sortIndicatorSection(), 0);
    // A header without sort glyphs writes no sort keys.
    const auto plain = Tree();
    // Saved under another name than the tree above, so the SortColumn stored there cannot be
    // mistaken for one written here.
    SaveTreeColumns(*fConfig, QStringLiteral("gui"), QStringLiteral("Other"), *plain->header(), QStringLiteral("T"));
    EXPECT_FALSE(fConfig->ReadString(QStringLiteral("gui"), QStringLiteral("Other"), QStringLiteral("TSortColumn"),
                                     QStringLiteral("none")) != QStringLiteral("none"));
}

TEST_F(KestrovaGUIToolsTest, ModifiersOnADropSetTheTypeOrPackTheItems)
{
    TFactory factory(&fTest.Instance(), RealPlaylistConstructors());
    fTest.Instance().SetFactory(&factory);
    // Makes three new items for each case, because ApplyDropShiftState changes the list it is
    // given.
    const auto items = [&] {
        QList<TRef<IPlaylistItem>> list;
        for (int i = 0; i < 3; ++i)
            list.append(factory.CreateDummyPlaylistItem());
        return list;
    };
    // The key names come in a fixed order with Ctrl first, however the flags were combined; the
    // configuration is looked up by this text.
    EXPECT_EQ(ShiftStateKey(Qt::ControlModifier | Qt::ShiftModifier), QStringLiteral("CtrlShift"));
    EXPECT_EQ(ShiftStateKey(Qt::AltModifier | Qt::ControlModifier), QStringLiteral("CtrlAlt"));

    // No type is configured for Shift yet, so the three items end up in one container. This has to
    // run before the entry below is written, since from then on the same modifier sets a type
    // instead.
    QList<TRef<IPlaylistItem>> packed = items();
    ApplyDropShiftState(&fTest.Instance(), packed, Qt::ShiftModifier);
    ASSERT_EQ(packed.size(), 1);
    EXPECT_TRUE(Supports<IContainerPlaylistItem>(packed.first().Get()));

    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("ShiftStateItemTypes"), QStringLiteral("Shift"),
                         QStringLiteral("Jingle"));
    // With a type configured for Shift the items stay separate, and each of them becomes a jingle.
    QList<TRef<IPlaylistItem>> typed = items();
    ApplyDropShiftState(&fTest.Instance(), typed, Qt::ShiftModifier);
    ASSERT_EQ(typed.size(), 3);
    for (const TRef<IPlaylistItem>& item : typed)
        EXPECT_EQ(item->GetItemType(), pitJingle);

    // An unknown type name is neither an error nor a reason to pack: the count and the type stay
    // as they were.
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("ShiftStateItemTypes"), QStringLiteral("Ctrl"),
                         QStringLiteral("NoSuchType"));
    QList<TRef<IPlaylistItem>> untouched = items();
    const TPlaylistItemType before = untouched.first()->GetItemType();
    ApplyDropShiftState(&fTest.Instance(), untouched, Qt::ControlModifier);
    EXPECT_EQ(untouched.size(), 3);
    EXPECT_EQ(untouched.first()->GetItemType(), before);
    // The factory is a local object, so the instance drops its pointer before the factory is
    // destroyed.
    fTest.Instance().SetFactory(nullptr);
}

TEST_F(KestrovaGUIToolsTest, PanelLayoutsDockTheirGroupsAsTheDocumentSays)
{
    QWidget panel;
    panel.resize(300, 200);
    // The controls exist before the layout and are found by name. "Unknown" in the document has no
    // entry here, and "Loose" is one that the document does not align.
    QHash<QString, QWidget*> controls;
    for (const char* name : {"L1", "L2", "R1", "R2", "T1", "B1", "C", "Loose"}) {
        auto* control = new QWidget(&panel);
        control->resize(20, 10);
        controls.insert(QString::fromLatin1(name), control);
    }
    const TRef<ISXMLDocument> document = CreateXMLDocFromXML(QStringLiteral(
        "<Layout><Object Name=\"L1\" Align=\"Left\" Width=\"30\"/><Object Name=\"R1\" Align=\"Right\" Width=\"40\"/>"
        "<Object Name=\"T1\" Align=\"Top\" Height=\"25\" Margin=\"2\"/><Object Name=\"L2\" Align=\"Left\" Width=\"35\"/>"
        "<Object Name=\"R2\" Align=\"Right\" Width=\"45\"/><Object Name=\"B1\" Align=\"Bottom\" Height=\"15\"/>"
        "<Container Align=\"Client\"><Object Name=\"C\" Align=\"Fill\"/></Container>"
        "<Object Name=\"Unknown\" Align=\"Left\"/><Frame/><Object Name=\"Loose\" Left=\"5\" Top=\"6\"/></Layout>"));
    QList<TRef<ISXMLNode>> nodes;
    const TRef<ISXMLNodeList> children = document->GetDocumentElement()->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i)
        nodes.append(children->GetItem(i));
    QList<QWidget*> created;
    BuildPanelLayout(panel, controls, nodes, &created);
    // The panel is not shown, so no event would run the layout; it is activated and given the 300
    // by 200 rectangle directly.
    panel.layout()->activate();
    panel.layout()->setGeometry(panel.rect());

    // Only the Container element makes a new widget; the unknown name and the Frame element add
    // none.
    EXPECT_EQ(created.size(), 1);
    // The margin of 2 applies on every side: the width is 300 - 4 = 296, and the strip uses up 2 +
    // 25 + 2 = 29 pixels of height.
    EXPECT_EQ(controls["T1"]->geometry(), QRect(2, 2, 296, 25));
    EXPECT_EQ(controls["B1"]->geometry(), QRect(0, 185, 300, 15));
    // The sides get what top and bottom leave: they start at 29 and are 185 - 29 = 156 high. The
    // left controls follow in document order, L1 from 0 to 30 and L2 from 30 to 65.
    EXPECT_EQ(controls["L1"]->geometry(), QRect(0, 29, 30, 156));
    EXPECT_EQ(controls["L2"]->geometry(), QRect(30, 29, 35, 156));
    // The document's last right control sits at the edge.
    EXPECT_EQ(controls["R2"]->geometry(), QRect(255, 29, 45, 156));
    // R2 took 300 - 45 = 255 as its left edge, so R1 starts at 255 - 40 = 215.
    EXPECT_EQ(controls["R1"]->geometry(), QRect(215, 29, 40, 156));
    // The container fills the gap between L2 and R1, 215 - 65 = 150 wide.
    EXPECT_EQ(created.first()->geometry(), QRect(65, 29, 150, 156));
    EXPECT_EQ(controls["Loose"]->pos(), QPoint(5, 6));
    // isVisibleTo asks whether C would appear once the panel is shown; isVisible would be false
    // here, as the panel itself is hidden.
    EXPECT_TRUE(controls["C"]->isVisibleTo(&panel));
}

TEST_F(KestrovaGUIToolsTest, HigherZOrdersEndInFront)
{
    QWidget parent;
    auto* a = new QWidget(&parent);
    auto* b = new QWidget(&parent);
    auto* c = new QWidget(&parent);
    // The widgets a and c share the value 5 and must keep their order relative to each other, so
    // only b moves, to the back.
    ApplyZOrder({{a, 5}, {b, 1}, {c, 5}});
    // Children are listed bottom to top.
    const QObjectList order = parent.children();
    EXPECT_EQ(order, (QObjectList{b, a, c}));
}

TEST_F(KestrovaGUIToolsTest, ClassMenusGroupByCategory)
{
    QMenu menu;
    int clicked = -1;
    // The callback and the action data use the index in this list, not the position in the menu.
    // Digital is the second entry of the Clocks submenu but carries 2, and the submenu's own
    // action carries -1.
    FillClassMenu(menu,
                  {{QStringLiteral("Clocks"), QStringLiteral("Analog")}, {QString(), QStringLiteral("Plain")},
                   {QStringLiteral("Clocks"), QStringLiteral("Digital")}},
                  [&](int iIndex) { clicked = iIndex; });
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Clocks"));
    EXPECT_EQ(actions.at(0)->data().toInt(), -1);
    ASSERT_EQ(actions.at(0)->menu()->actions().size(), 2);
    EXPECT_EQ(actions.at(0)->menu()->actions().at(1)->data().toInt(), 2);
    // The second menu entry is Plain, which has no category and so sits at the top level; its list
    // index is 1.
    actions.at(1)->trigger();
    EXPECT_EQ(clicked, 1);
}

TEST_F(KestrovaGUIToolsTest, SmallRoutines)
{
    EXPECT_EQ(ListCommandToString(bcToggleSelect), QStringLiteral("TOGGLE SELECT"));
    EXPECT_EQ(ListCommandToString(bcInsertBottom), QStringLiteral("INSERT BOTTOM"));
    QStringList colors;
    SetDefaultCustomColors(colors);
    EXPECT_EQ(colors.first(), QStringLiteral("ColorA=3C4CE7"));
    EXPECT_EQ(colors.last(), QStringLiteral("ColorG=B6599B"));
    // The list is not empty at the start, to show that an entry already there does not stay in
    // front of the added formats.
    QStringList formats{QStringLiteral("old")};
    AddTimeFormats(formats);
    EXPECT_EQ(formats.size(), 6);
    EXPECT_EQ(formats.first(), QStringLiteral("hh:n!n:ss"));
    EXPECT_FLOAT_EQ(GetColorBrightness(0xFFFFFF), 255.0f);
    // The low byte is red, as 0.299 is the red weight of the usual luma formula; the result is
    // about 139.4.
    EXPECT_FLOAT_EQ(GetColorBrightness(0x0000FF), static_cast<float>(std::sqrt(0.299) * 255));
    EXPECT_EQ(BusyIndicatorPenWidth(5), 1);
    EXPECT_EQ(BusyIndicatorPenWidth(60), 10);
    EXPECT_EQ(FindOverlappingScreen(QRect(1920, 0, 10, 10), {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}), 1);
    // The screen's last pixel is at 1919, 1079, exactly where the 5 by 5 rectangle begins, so they
    // share that one pixel.
    EXPECT_EQ(FindOverlappingScreen(QRect(1919, 1079, 5, 5), {QRect(0, 0, 1920, 1080)}), 0) << "one pixel suffices";
    EXPECT_EQ(FindOverlappingScreen(QRect(3200, 0, 10, 10), {QRect(0, 0, 1920, 1080)}), -1);
    EXPECT_FALSE(GetInstanceSkinManager(&fTest.Instance()));
    // Without a skin manager the section is still an object, just with no values, so it can be
    // asked for its count straight away.
    EXPECT_EQ(GetSkinSectionValues(&fTest.Instance(), QStringLiteral("Waveform"))->GetCount(), 0);
}

TEST_F(KestrovaGUIToolsTest, ImagesFromOutsideAreBounded)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QImage loaded;
    // The bound of 16 applies to the longer side and the proportions are kept: 64 by 32 becomes 16
    // by 8.
    ASSERT_TRUE(LoadImageFromBytes(loaded, png, 16));
    EXPECT_EQ(loaded.size(), QSize(16, 8));
    EXPECT_FALSE(LoadImageFromBytes(loaded, QByteArray("no picture"), 0));
    // A header that claims a picture far beyond the pixel cap is refused before decoding.
    QByteArray huge = png;
    const uchar size[8] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    // In a PNG the width and height follow the 8-byte signature and the length and type of the
    // first chunk, so they start at offset 16, four big-endian bytes each. Both now claim 65536.
    huge.replace(16, 8, reinterpret_cast<const char*>(size), 8);
    EXPECT_FALSE(LoadImageFromBytes(loaded, huge, 0));
    const QImage grey = GrayScaled(image);
    EXPECT_EQ(qRed(grey.pixel(0, 0)), qGreen(grey.pixel(0, 0)));
}

TEST_F(KestrovaGUIToolsTest, SVGFilesOneFolderDeepOverrideBuiltInIcons)
{
    const QByteArray square = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                              "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
    const QByteArray green = QByteArray(square).replace("#ff0000", "#00ff00");
    TSVGCache& cache = TSVGCache::Instance();
    // Registered before the custom images are loaded, so that there is a built-in icon for the
    // file to override.
    cache.RegisterBuiltInSVG(QStringLiteral("timing\\hard"), square);
    const QString images = fTest.RootFolder() + QStringLiteral("images");
    QDir().mkpath(images + QStringLiteral("/Timing/deeper"));
    WriteFileBytes(images + QStringLiteral("/Timing/Hard.svg"), green);
    // Three files that must not be taken: this one lies directly in the images folder, the next
    // one two folders deep, and the last is not valid SVG.
    WriteFileBytes(images + QStringLiteral("/flat.svg"), green);
    WriteFileBytes(images + QStringLiteral("/Timing/deeper/soft.svg"), green);
    WriteFileBytes(images + QStringLiteral("/Timing/broken.svg"), "<svg");
    cache.LoadCustomImages(images);

    // The folder and file name form the key without regard to case: Timing/Hard.svg answers to
    // TIMING and hard, and replaces the red square.
    EXPECT_EQ(cache.GetSVG(QStringLiteral("TIMING"), QStringLiteral("hard")), green);
    EXPECT_FALSE(cache.Contains(QString(), QStringLiteral("flat")));
    EXPECT_FALSE(cache.Contains(QStringLiteral("deeper"), QStringLiteral("soft")));
    EXPECT_FALSE(cache.Contains(QStringLiteral("timing"), QStringLiteral("broken")));
    // An overridden icon stays in the list of built-in names.
    EXPECT_TRUE(cache.BuiltInNames().contains(QStringLiteral("timing\\hard")));
    const QImage colour = cache.GetImage(QStringLiteral("timing"), QStringLiteral("hard"), false, 16);
    // The middle of the 16-pixel image is green, so drawing uses the file from the folder and not
    // only GetSVG does.
    EXPECT_EQ(colour.pixelColor(8, 8), QColor(0, 255, 0));
    const QImage grey = cache.GetImage(QStringLiteral("timing"), QStringLiteral("hard"), true, 16);
    EXPECT_EQ(grey.pixelColor(8, 8).red(), grey.pixelColor(8, 8).blue());
    // Caught by hand because the message matters too: it has to name the missing icon by category
    // and name.
    try {
        cache.GetSVG(QStringLiteral("timing"), QStringLiteral("nothing"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid SVG: timing\\nothing"));
    }
}

} // namespace
