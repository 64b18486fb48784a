// The pane bases: captions, the preset element and its column layout, the
// insertion of a selection, the recycle bin and the playlist-file panes.

#include "GUI/Support/ViewRows.h"
#include "GUI/Browsers/BrowserTestSupport.h"

#include "Foundation/SXMLDocument.h"
#include "GUI/Browsers/BaseDirectoryBrowserForm.h"
#include "GUI/Browsers/BrowserColumnSettings.h"
#include "GUI/Browsers/FileSystemTreeView.h"
#include "GUI/Browsers/PlaylistFileBrowserForm.h"
#include "GUI/Browsers/RecycleBinBrowserForm.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

// Checks panes without a main window: forms are built directly, from an XML element or through
// their registered constructors, and then read back through their captions, tree headers, saved
// XML and playlists. The column layout test needs no widget at all; it applies settings to the
// plain layout made here, three visible columns of width 100 in natural order sorted on column 0,
// and its expected values are to be read against that start. The error handler and the folder and
// file pickers are static hooks shared by all panes of their class, so the tests that replace them
// put nullptr back at the end.
THeaderLayout ThreeColumns(bool iSortGlyphs)
{
    THeaderLayout layout;
    layout.Widths = {100, 100, 100};
    layout.Visible = {true, true, true};
    layout.Order = {0, 1, 2};
    layout.SortGlyphs = iSortGlyphs;
    layout.SortColumn = 0;
    return layout;
}

TEST(BrowserColumnSettings, APresetsColumnLayoutAppliesAsFarAsItFitsTheHeader)
{
    // Settings is filled in the order widths, column order, sort column, sort direction; strings
    // left out at the end stay empty, which stands for an attribute missing from the preset.
    struct TRow
    {
        const char* Name;
        int Columns;
        TBrowserColumnSettings Settings;
        bool SortGlyphs;
        std::vector<int> Widths;
        std::vector<bool> Visible;
        std::vector<int> Order;
        int SortColumn;
        Qt::SortOrder SortOrder;
    };
    // In the first row "120,0,80" meets two columns: 120 is taken, 0 hides the second column but
    // leaves its width at 100, and 80 has no column to go to. In the second, "x" leaves 100 in
    // place and the blanks around 70 are ignored. An empty width text switches off the order and
    // sort settings as well, as the "no widths" row expects.
    const TRow rows[] = {
        {"three widths on two columns", 2, {QStringLiteral("120,0,80")}, false, {120, 100}, {true, false}, {0, 1}, 0,
         Qt::AscendingOrder},
        {"bad text keeps the width", 3, {QStringLiteral("x,50, 70 ")}, false, {100, 50, 70}, {true, true, true},
         {0, 1, 2}, 0, Qt::AscendingOrder},
        {"order moves columns, unknown indexes are ignored", 3,
         {QStringLiteral("10,20,30"), QStringLiteral("2,9,x,0")}, false, {10, 20, 30}, {true, true, true}, {2, 1, 0},
         0, Qt::AscendingOrder},
        {"descending restores", 3,
         {QStringLiteral("10,20,30"), QString(), QStringLiteral("2"), QStringLiteral("Descending")}, true,
         {10, 20, 30}, {true, true, true}, {0, 1, 2}, 2, Qt::DescendingOrder},
        {"a missing direction keeps the tree's", 3, {QStringLiteral("10,20,30"), QString(), QStringLiteral("1")},
         true, {10, 20, 30}, {true, true, true}, {0, 1, 2}, 1, Qt::AscendingOrder},
        {"no sort glyphs, no sort", 3,
         {QStringLiteral("10,20,30"), QString(), QStringLiteral("2"), QStringLiteral("Descending")}, false,
         {10, 20, 30}, {true, true, true}, {0, 1, 2}, 0, Qt::AscendingOrder},
        {"no widths, nothing", 3, {QString(), QStringLiteral("2,1,0"), QStringLiteral("2")}, true, {100, 100, 100},
         {true, true, true}, {0, 1, 2}, 0, Qt::AscendingOrder},
        {"a huge width is bounded", 1, {QStringLiteral("99999999")}, false, {cMaxColumnWidth}, {true}, {0}, 0,
         Qt::AscendingOrder},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        THeaderLayout layout = ThreeColumns(row.SortGlyphs);
        // Cuts the three-column start down to the row's column count, so that settings can name
        // more columns than the header has. Sort column 0 stays valid even with one column left.
        layout.Widths.resize(row.Columns);
        layout.Visible.resize(row.Columns);
        layout.Order.resize(row.Columns);
        ApplyColumnSettings(layout, row.Settings);
        EXPECT_EQ(layout.Widths, row.Widths);
        EXPECT_EQ(layout.Visible, row.Visible);
        EXPECT_EQ(layout.Order, row.Order);
        EXPECT_EQ(layout.SortColumn, row.SortColumn);
        EXPECT_EQ(layout.SortOrder, row.SortOrder);
    }
}

class BrowserPanesTest : public BrowserTest
{
protected:
    // The fixture keeps the document in fDocument while a pane reads the returned element. Each
    // call replaces it, so an element should be used before the next one is made.
    TRef<ISXMLNode> Element(const QString& iXML)
    {
        fDocument = MakeRef<TSXMLDocument>();
        fDocument->SetXML(iXML);
        return fDocument->GetDocumentElement();
    }
    // The title is the mark by which the tests recognise an item again in a selection or a tree
    // row.
    TRef<IPlaylistItem> Item(const QString& iTitle)
    {
        const TRef<IPlaylistItem> item = fFactory->CreateDummyPlaylistItem();
        item->SetTitle(iTitle);
        return item;
    }

    TRef<TSXMLDocument> fDocument;
};

TEST_F(BrowserPanesTest, TheRegisteredPaneClassesAreTheMenusEntriesInOrder)
{
    QStringList ids;
    QStringList descriptions;
    for (const TClass cls : RegisteredBrowserPaneClasses()) {
        ids.append(TBaseInstanceForm::GetClassConfig(cls).ID());
        descriptions.append(TBaseInstanceForm::GetClassConfig(cls).Description());
    }
    // The order is part of the expectation, so registering a class at another place fails here. An
    // ID is more than a label: the recycle bin pane also saves itself under its ID as the element
    // name.
    EXPECT_EQ(ids, (QStringList{"RecycleBinBrowser", "DirectoryBrowser", "DirectoryTreeBrowser",
                                "PlaylistFileBrowser"}));
    EXPECT_EQ(descriptions, (QStringList{"Recycle Bin", "Folder", "Folder Tree", "Playlist"}));
}

TEST_F(BrowserPanesTest, APaneFromXMLTakesItsCaptionOrItsClassDescriptionAndSavesItBack)
{
    TRecycleBinBrowserForm plain(nullptr, Element(QStringLiteral("<RecycleBinBrowser/>")).Get(), nullptr,
                                 &Instance());
    EXPECT_EQ(plain.GetCaption(), QStringLiteral("Recycle Bin"));
    EXPECT_EQ(plain.GetHintCaption(), QStringLiteral("Recycle Bin"));
    TRecycleBinBrowserForm named(nullptr, Element(QStringLiteral("<RecycleBinBrowser Caption=\"Gone\"/>")).Get(),
                                 nullptr, &Instance());
    EXPECT_EQ(named.GetCaption(), QStringLiteral("Gone"));

    const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
    // Only a caption that was set is written. The fallback "Recycle Bin" stays out of the preset,
    // so a reloaded pane takes the class description again.
    EXPECT_FALSE(plain.SaveAsXML(document.Get())->HasAttribute(QStringLiteral("Caption")));
    const TRef<ISXMLNode> saved = named.SaveAsXML(document.Get());
    EXPECT_EQ(saved->GetNodeName(), QStringLiteral("RecycleBinBrowser"));
    EXPECT_EQ(saved->GetAttribute(QStringLiteral("Caption")), QStringLiteral("Gone"));
}

TEST_F(BrowserPanesTest, AFolderPaneKeepsItsFolderAndColumnLayoutInThePreset)
{
    QTemporaryDir folder;
    Touch(folder.path(), QStringLiteral("a.mp3"));
    // Caption is left out on purpose, to show that a folder pane falls back to its path where the
    // recycle bin pane falls back to its class description.
    const TRef<ISXMLNode> element =
        Element(QStringLiteral("<DirectoryBrowser Directory=\"%1\" ColumnWidths=\"150,60\" SortColumn=\"0\" "
                               "SortDirection=\"Descending\"/>")
                    .arg(folder.path()));
    TDirectoryBrowserForm pane(nullptr, element.Get(), nullptr, &Instance());
    EXPECT_EQ(pane.GetCaption(), folder.path()) << "without a caption, the folder";
    EXPECT_EQ(pane.GetImage(), biDirectory);
    QHeaderView* header = pane.Tree()->header();
    EXPECT_EQ(header->sectionSize(1), 60) << "the name column stretches, the duration column takes its width";
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
    const TRef<ISXMLNode> saved = pane.SaveAsXML(document.Get());
    EXPECT_EQ(saved->GetAttribute(QStringLiteral("Directory")), folder.path());
    // Only the end is compared, because the first number belongs to the stretching name column and
    // need not be the 150 that was loaded.
    EXPECT_TRUE(saved->GetAttribute(QStringLiteral("ColumnWidths")).endsWith(QLatin1String(",60")));
    EXPECT_EQ(saved->GetAttribute(QStringLiteral("SortDirection")), QStringLiteral("Descending"));
    // Built from a path and a caption instead of XML. The hint adds " (Tree)" to the caption,
    // which tells a tree pane from a plain folder pane with the same name.
    TDirectoryTreeBrowserForm tree(nullptr, folder.path(), QStringLiteral("Jingles"), nullptr, &Instance());
    EXPECT_EQ(tree.GetHintCaption(), QStringLiteral("Jingles (Tree)"));
}

TEST_F(BrowserPanesTest, InsertingHandsOnTheSelectionOnlyWhenItHoldsItems)
{
    fRecycleBin->Add(Item(QStringLiteral("first")).Get());
    fRecycleBin->Add(Item(QStringLiteral("second")).Get());
    TRecycleBinBrowserForm pane(nullptr, QString(), nullptr, &Instance());
    QList<QPair<QStringList, TInsertPosition>> calls;
    // Titles are copied out during the call, so the test does not depend on how long iItems lives
    // afterwards.
    pane.SetOnInsert([&](TBaseBrowserForm*, IPlaylist* iItems, TInsertPosition iPosition) {
        QStringList titles;
        for (int i = 0; i < iItems->GetCount(); ++i)
            titles.append(iItems->GetItem(i)->GetTitle());
        calls.append({titles, iPosition});
    });
    pane.InsertSelection(ipAuto);
    EXPECT_TRUE(calls.isEmpty()) << "an empty selection inserts nothing";

    TTextPlaylistTreeView* tree = pane.TreeView();
    ASSERT_EQ(TopRowCount(tree), 2);
    // Emitting doubleClicked by hand does not select anything as a real click would, so the row is
    // selected first. Row 1 then gives one call with "second" and ipAuto.
    SelectTopRow(tree, 1);
    emit tree->doubleClicked(tree->model()->index(1, 0));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].first, QStringList{"second"});
    EXPECT_EQ(calls[0].second, ipAuto);
    const TRef<IPlaylist> selection = pane.GetSelection();
    // Compares addresses, not titles: the handed-on item must be another object than the bin's
    // entry 1, so that changing one leaves the other alone.
    EXPECT_NE(selection->GetItem(0).Get(), fRecycleBin->GetItem(1).Get()) << "the selection is a clone";
}

TEST_F(BrowserPanesTest, TheRecycleBinShowsWhenEachItemStartedAndOnlyTimeAndTitle)
{
    fRecycleBin->Add(Item(QStringLiteral("kept")).Get());
    // Set before the pane is built. The date part is there to show that the column prints the time
    // alone, "14:30:05".
    fRecycleBin->GetMetadata(0)->SetStartTime(sttCalculated, TDateTime::Encode({2026, 5, 6, 14, 30, 5, 0}));
    TRecycleBinBrowserForm pane(nullptr, QString(), nullptr, &Instance());
    TTextPlaylistTreeView* tree = pane.TreeView();
    const int time = pane.TimeColumn();
    ASSERT_EQ(TopRowCount(tree), 1);
    EXPECT_EQ(TopRowText(tree, 0, time), QStringLiteral("14:30:05"));
    EXPECT_FALSE(tree->header()->isSectionHidden(time)) << "Time";
    EXPECT_FALSE(tree->header()->isSectionHidden(colTitle)) << "Title";
    // Visual indexes give the place on screen, which can differ from the logical column numbers
    // once columns are moved.
    EXPECT_LT(tree->header()->visualIndex(time), tree->header()->visualIndex(colTitle));
    for (const TTextPlaylistTreeViewColumn hidden : {colNumber, colArtist, colDuration})
        EXPECT_TRUE(tree->header()->isSectionHidden(hidden)) << int(hidden);
    // The bin holds one entry, so index 7 is out of range and must give the value -2 instead of
    // failing.
    EXPECT_EQ(pane.GetStartTime(7).Value(), -2) << "no entry, no time";

    // The pane follows the bin.
    fRecycleBin->Insert(0, Item(QStringLiteral("newest")).Get());
    // Events are processed while waiting, since the tree need not have its new row as soon as
    // Insert returns. Inserting at 0 makes "newest" the top row.
    ASSERT_TRUE(ProcessEventsUntil([&] { return TopRowCount(tree) == 2; }));
    EXPECT_EQ(TopRowText(tree, 0, colTitle), QStringLiteral("newest"));
}

TEST_F(BrowserPanesTest, APlaylistFilePaneShowsItsFileAndABrokenOneShowsTheError)
{
    QStringList errors;
    TPlaylistFileBrowserForm::SetErrorHandler([&](const QString& iMessage) { errors.append(iMessage); });
    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("list.m3u"));
    // Neither one.mp3 nor two.mp3 is created, so the count of 2 also shows that entries are kept
    // when their files do not exist.
    WriteFileBytes(good, QByteArray("#EXTM3U\n#EXTINF:10,Artist - One\n") + folder.filePath("one.mp3").toUtf8() +
                             "\n#EXTINF:10,Artist - Two\n" + folder.filePath("two.mp3").toUtf8() + "\n");
    TPlaylistFileBrowserForm pane(nullptr, good, QString(), nullptr, &Instance());
    EXPECT_EQ(pane.GetImage(), biFile);
    EXPECT_EQ(pane.Playlist()->GetCount(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
    EXPECT_EQ(pane.SaveAsXML(document.Get())->GetAttribute(QStringLiteral("Filename")), good);

    struct TRow
    {
        const char* Name;
        QString File;
    };
    // One byte over the cap is the smallest size that must be refused. Resizing sets the length
    // without writing a playlist, and the inner scope closes the file before a pane opens it.
    const QString large = folder.filePath(QStringLiteral("large.m3u"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(cMaxPlaylistFileSize + 1));
    }
    const TRow rows[] = {
        {"missing", folder.filePath(QStringLiteral("gone.m3u"))},
        {"unknown format", Touch(folder.path(), QStringLiteral("list.xyz"))},
        {"beyond the cap", large},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Cleared for each row, so that a size of 1 means exactly one report from this pane.
        errors.clear();
        TPlaylistFileBrowserForm broken(nullptr, row.File, QString(), nullptr, &Instance());
        EXPECT_EQ(errors.size(), 1);
        // value(0) gives an empty string if nothing was reported, where indexing an empty list
        // would be invalid. A failed load still leaves a usable pane with an empty playlist and
        // the message in LastError.
        EXPECT_EQ(broken.LastError(), errors.value(0));
        EXPECT_EQ(broken.Playlist()->GetCount(), 0);
    }
    // The handler captures the local errors list by reference and must not outlive it.
    TPlaylistFileBrowserForm::SetErrorHandler(nullptr);
}

TEST_F(BrowserPanesTest, CancellingTheFolderOrFileQuestionMakesNoPane)
{
    QString askedTitle;
    // An empty path is how a picker reports that the user cancelled; CreateInteractive then
    // returns null instead of a pane without a folder.
    TBaseDirectoryBrowserForm::SetFolderPicker([&](QWidget*, const QString& iTitle, const QString&) {
        askedTitle = iTitle;
        return QString();
    });
    EXPECT_EQ(BrowserPaneConstructors(ClassOf<TDirectoryBrowserForm>()).CreateInteractive(nullptr, &Instance(), nullptr),
              nullptr);
    EXPECT_EQ(askedTitle, QStringLiteral("Add Folder"));
    QTemporaryDir folder;
    TBaseDirectoryBrowserForm::SetFolderPicker([&](QWidget*, const QString&, const QString&) { return folder.path(); });
    // The same hook now answers with a real folder, which is the case that does make a pane. It is
    // declared after the folder and so destroyed before the directory is removed.
    std::unique_ptr<TBaseBrowserForm> made(
        BrowserPaneConstructors(ClassOf<TDirectoryTreeBrowserForm>()).CreateInteractive(nullptr, &Instance(), nullptr));
    // Stops the test on a null or wrongly typed pane, which the static_cast below would not
    // notice.
    ASSERT_NE(dynamic_cast<TDirectoryTreeBrowserForm*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<TDirectoryTreeBrowserForm*>(made.get())->Directory(), folder.path());
    TBaseDirectoryBrowserForm::SetFolderPicker(nullptr);

    // The file picker is a separate hook with its own signature, but an empty answer means cancel
    // here too.
    TPlaylistFileBrowserForm::SetFilePicker([](QWidget*, const QString&, IInstanceData*) { return QString(); });
    EXPECT_EQ(BrowserPaneConstructors(ClassOf<TPlaylistFileBrowserForm>()).CreateInteractive(nullptr, &Instance(),
                                                                                             nullptr),
              nullptr);
    TPlaylistFileBrowserForm::SetFilePicker(nullptr);
}

} // namespace
