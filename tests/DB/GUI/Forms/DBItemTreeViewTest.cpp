// The library item list over a served SQLite library: typed columns and
// their order, the text filter, full item data in chunks (seen in the
// server's access log through a client connection), the clipboard document
// and its paste rules, cut and paste between folders, rows added and
// updated, export and the audio editor's arguments, and dropped files.

#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Config/DatabaseList.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/FTPTestServer.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccess.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "GUI/Tools/ListDragDrop.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBClient/DBClientDatabase.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TRecordingProgressIndicator final : public TDummyProgressIndicator
{
public:
    void SetError(const QString& iValue) override { Error = iValue; }
    QString Error;
};

// Item-type colours without the rest of the core GUI module.
class TColorsOnlyGUIModule final : public TModule, public virtual ICoreGUIModule
{
public:
    explicit TColorsOnlyGUIModule(IInstanceData* iInstance) : TModule(iInstance) { Colors.fill(clNone); }
    TRef<IPeakDataService> GetPeakDataService() const override { return {}; }
    TRef<IAlbumArtService> GetAlbumArtService() const override { return {}; }
    TRef<ISkinManager> GetSkinManager() const override { return {}; }
    TPlaylistItemTypeColorArray GetItemTypeColors() const override { return Colors; }
    void SetItemTypeColors(const TPlaylistItemTypeColorArray& iColors) override { Colors = iColors; }

    TPlaylistItemTypeColorArray Colors;

private:
    ~TColorsOnlyGUIModule() override = default;
};

// The list with its message handler open to tests.
class TMessagedItemTreeView final : public TDBItemTreeView
{
public:
    using TDBItemTreeView::DoProcessMessage;
    using TDBItemTreeView::TDBItemTreeView;
};

TRef<IPersistentObject> Row(const QString& iJSON)
{
    return JSONToPersistentStorage(iJSON)->AsObject();
}

class DBItemTreeViewTest : public ::testing::Test
{
protected:
    DBItemTreeViewTest()
        : fServed(fProgram, seSQLite)
    {
        fAccess = QueryForced<TDBAccess>(fServed.Connection().CreateAccess(false).Get());
        fView = std::make_unique<TDBItemTreeView>(nullptr, fProgram.Instance(), fAccess.Get(), QStringLiteral("1"));
        fView->OnMessage = [this](const QString& iText) { fMessages << iText; };
    }

    void Rows(const QStringList& iJSON)
    {
        const TRef<IPersistentArray> rows = CreatePersistentArray();
        for (const QString& json : iJSON)
            rows->Add(Row(json));
        fView->AppendRows(*rows);
        fView->Resort();
    }
    QStringList Column(int iColumn) const
    {
        QStringList texts;
        for (int row = 0; row < fView->RowCount(); ++row)
            texts << fView->CellText(fView->GetObject(row), iColumn);
        return texts;
    }
    void SelectAll() { fView->selectAll(); }
    // A WAV file of the storage as a library item.
    QString AddTone(const QString& iName, const QString& iTitle)
    {
        EXPECT_TRUE(MakeTone(fServed.StorageFolder() + iName, 1));
        return fServed.AddItem(iName, iTitle);
    }

    TTestProgram fProgram;
    TServedLibrary fServed;
    TRef<TDBAccess> fAccess;
    std::unique_ptr<TDBItemTreeView> fView;
    QStringList fMessages;
};

TEST_F(DBItemTreeViewTest, ColumnsShowAndSortTypedValues)
{
    EXPECT_EQ(fView->model()->headerData(TDBItemTreeView::colTitle, Qt::Horizontal).toString(), QStringLiteral("Title"));
    EXPECT_EQ(fView->model()->headerData(TDBItemTreeView::colLastScheduled, Qt::Horizontal).toString(),
              QStringLiteral("Last Scheduled"));
    EXPECT_EQ(fView->model()->headerData(fView->FirstMarkerColumn(), Qt::Horizontal).toString(), QStringLiteral("Cue In"));
    EXPECT_EQ(fView->model()->headerData(fView->FirstLevelColumn() + 2, Qt::Horizontal).toString(),
              QStringLiteral("Loudness (LUFS)"));
    EXPECT_TRUE(fView->isColumnHidden(fView->FirstMarkerColumn()));
    EXPECT_EQ(fView->SortColumn(), TDBItemTreeView::colTitle);

    Rows({QStringLiteral(R"({"DatabaseID":"10","Title":"Song 10","EffectiveDuration":83,"Markers":{"CueIn":83,"FadeIn":0},"Levels":{"Peak":-1.25},"Comment":"a\r\nb","Amplification":0})"),
          QStringLiteral(R"({"DatabaseID":"9","Title":"Song 9","EffectiveDuration":0,"Created":"2023-05-06T10:00:00","Type":"Jingle"})"),
          QStringLiteral(R"({"DatabaseID":"x","Title":"Song 100","Type":"nonsense","Created":"not a date","Amplification":1.5})")});
    // Natural order of titles.
    EXPECT_EQ(Column(TDBItemTreeView::colTitle),
              (QStringList{QStringLiteral("Song 9"), QStringLiteral("Song 10"), QStringLiteral("Song 100")}));
    EXPECT_EQ(Column(TDBItemTreeView::colDuration), (QStringList{QString(), QStringLiteral("00:01:23"), QString()}));
    EXPECT_EQ(Column(fView->FirstMarkerColumn()), (QStringList{QString(), QStringLiteral("1:23"), QString()}));
    EXPECT_EQ(Column(fView->FirstMarkerColumn() + 1), (QStringList{QString(), QString(), QString()})) << "0 is empty";
    EXPECT_EQ(Column(fView->FirstLevelColumn()), (QStringList{QString(), QStringLiteral("-1.3"), QString()}));
    EXPECT_EQ(Column(TDBItemTreeView::colComment)[1], QStringLiteral("a b"));
    EXPECT_EQ(Column(TDBItemTreeView::colAmplification), (QStringList{QString(), QString(), QStringLiteral("1.50")}));
    EXPECT_EQ(Column(TDBItemTreeView::colType)[2], TEnum<TPlaylistItemType>::ToCaption(pitUnknown));
    EXPECT_EQ(Column(TDBItemTreeView::colType)[0], TEnum<TPlaylistItemType>::ToCaption(pitJingle));
    EXPECT_TRUE(Column(TDBItemTreeView::colCreated)[2].isEmpty()) << "an unreadable date shows empty";
    EXPECT_FALSE(Column(TDBItemTreeView::colCreated)[0].isEmpty());

    // IDs as numbers (a non-number counts 0); a missing level before every real one.
    fView->HeaderClick(TDBItemTreeView::colID);
    EXPECT_EQ(Column(TDBItemTreeView::colID), (QStringList{QStringLiteral("x"), QStringLiteral("9"), QStringLiteral("10")}));
    fView->HeaderClick(fView->FirstLevelColumn());
    EXPECT_EQ(Column(TDBItemTreeView::colID).last(), QStringLiteral("10"));
    fView->HeaderClick(TDBItemTreeView::colCreated);
    EXPECT_EQ(Column(TDBItemTreeView::colID).last(), QStringLiteral("9"));
}

TEST_F(DBItemTreeViewTest, FilenameCellShowsThePathInsideTheStorage)
{
    const struct
    {
        const char* Name;
        const char* Shown;
    } cases[] = {
        {"dbserver:lib.1:3:music/a.mp3", "music/a.mp3"},
        // The path may hold colons; the storage ends at the first.
        {"dbserver:lib.1:3:music/a:b.mp3", "music/a:b.mp3"},
        // The ID is no pattern: "." matches only itself.
        {"dbserver:libX1:3:music/a.mp3", "dbserver:libX1:3:music/a.mp3"},
        {"dbserver:lib.10:3:a.mp3", "dbserver:lib.10:3:a.mp3"},
        {"/music/a.mp3", "/music/a.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDBItemTreeView::StoragePathOfDBServerName(QString::fromUtf8(c.Name), QStringLiteral("lib.1")),
                  QString::fromUtf8(c.Shown))
            << c.Name;
    Rows({QStringLiteral(R"({"DatabaseID":"1","Title":"A","Filename":"dbserver:%1:2:x:y.wav"})").arg(fServed.DatabaseID())});
    EXPECT_EQ(Column(TDBItemTreeView::colFilename), QStringList{QStringLiteral("x:y.wav")});
    EXPECT_EQ(fView->GetObject(0)->FindString(QStringLiteral("CacheFilename"), {}), QStringLiteral("x:y.wav"));
}

TEST_F(DBItemTreeViewTest, TextFilterNeedsEveryWord)
{
    Rows({QStringLiteral(R"({"DatabaseID":"1","Title":"Beat It","EffectiveDuration":200})"),
          QStringLiteral(R"({"DatabaseID":"2","Title":"Beat Box","EffectiveDuration":65})"),
          QStringLiteral(R"({"DatabaseID":"3","Title":"Slow","Artist":"3:AM","EffectiveDuration":65})")});
    const auto visibleIDs = [&] {
        QStringList ids;
        for (int row = 0; row < fView->RowCount(); ++row)
            if (fView->IsRowVisible(row))
                ids << fView->GetDatabaseID(row);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const struct
    {
        const char* Filter;
        QStringList Visible;
    } cases[] = {
        {"beat 3:", {QStringLiteral("1")}},
        {"  BEAT  ", {QStringLiteral("1"), QStringLiteral("2")}},
        {"3:", {QStringLiteral("1"), QStringLiteral("3")}},
        {"", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        fView->SetTextFilter(QString::fromUtf8(c.Filter));
        EXPECT_EQ(visibleIDs(), c.Visible) << c.Filter;
    }
}

TEST_F(DBItemTreeViewTest, AddedItemShowsAndCountsItsDuration)
{
    const TRef<IPlaylistItem> item = fProgram.Instance()->GetFactory()->CreateFilePlaylistItem(
        fServed.StorageFolder() + QStringLiteral("new.wav"), TFileImportTasks());
    ASSERT_TRUE(MakeTone(fServed.StorageFolder() + QStringLiteral("new.wav"), 2));
    item->SetTitle(QStringLiteral("Fresh"));
    item->SetDuration(125);
    item->SetDatabaseID(QStringLiteral("77"));
    fView->AddItem(item.Get());
    const int row = fView->NodeOfID(QStringLiteral("77"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(fView->CellText(fView->GetObject(row), TDBItemTreeView::colDuration), QStringLiteral("00:02:05"));
    EXPECT_EQ(fView->SelectedRows(), QList<int>{row});
    EXPECT_DOUBLE_EQ(fView->GetSelectionEffectiveDuration(), 125);
}

TEST_F(DBItemTreeViewTest, UpdatedItemThatIsGoneLosesItsRow)
{
    const QString id = AddTone(QStringLiteral("a.wav"), QStringLiteral("Alpha"));
    const QString folder = fAccess->CreateFolder(QStringLiteral("A"), QStringLiteral("root"));
    fAccess->AddItemToFolder(id, folder);
    fView->NavigateToFolder(folder, false);
    ASSERT_EQ(fView->GetAllIDs(), QStringList{id});
    const TRef<IPlaylistItem> item = fAccess->CreatePlaylistItem(id, false);
    item->SetTitle(QStringLiteral("Alpha 2"));
    const TRef<IPlaylist> edited = fProgram.Instance()->GetFactory()->CreatePlaylist();
    edited->Add(item.Get());
    fAccess->UpdatePlaylistItems(edited.Get(), nullptr);
    fView->UpdateItem(item.Get());
    EXPECT_EQ(Column(TDBItemTreeView::colTitle), QStringList{QStringLiteral("Alpha 2")});
    fAccess->ProcessRequestForStation(QStringLiteral("POST"), QStringLiteral("/items"), QStringLiteral("1"),
                                      MakeRef<TStringsAdapter>()->Add(QStringLiteral("deletefromallfolders")).Get(),
                                      JSONToPersistentStorage(QStringLiteral("[\"%1\"]").arg(id)).Get(), nullptr);
    fView->UpdateItem(item.Get());
    EXPECT_EQ(fView->RowCount(), 0);
}

TEST_F(DBItemTreeViewTest, ClipboardDocumentAndPasteRules)
{
    TClipboardData data;
    data.Operation = coCut;
    data.State.DisplayType = dtFolder;
    data.State.Folder = QStringLiteral("5");
    data.Items = {QStringLiteral("1"), QStringLiteral("2")};
    const TRef<IPersistentObject> stored = data.ToPersistentObject();
    EXPECT_EQ(stored->AsJSon(false, false),
              QStringLiteral(R"({"Operation":"Cut","State":{"Type":"Folder","Folder":"5"},"Items":["1","2"]})"));
    const TClipboardData read = TClipboardData::FromPersistentObject(stored.Get());
    EXPECT_EQ(read.Operation, coCut);
    EXPECT_EQ(read.State.Folder, QStringLiteral("5"));
    EXPECT_EQ(read.Items, data.Items);
    const TClipboardData defaults =
        TClipboardData::FromPersistentObject(Row(QStringLiteral(R"({"State":{"Type":"bogus"},"Items":["7",3,{}]})")).Get());
    EXPECT_EQ(defaults.Operation, coCopy);
    EXPECT_EQ(defaults.State.DisplayType, dtNone);
    EXPECT_EQ(defaults.Items, QStringList{QStringLiteral("7")}) << "IDs that are no text are left out";

    // Another process's data: only the own format of this database, bounded and parsed.
    QMimeData mime;
    TClipboardData parsed;
    mime.setData(TDBItemTreeView::ClipboardFormatName(QStringLiteral("other")), stored->AsJSon(true, false).toUtf8());
    EXPECT_FALSE(fView->ReadClipboardData(&mime, parsed));
    mime.setData(fView->ClipboardFormat(), QByteArray("{not json"));
    EXPECT_FALSE(fView->ReadClipboardData(&mime, parsed));
    mime.setData(fView->ClipboardFormat(), QByteArray(TDBItemTreeView::cMaxClipboardBytes + 1, ' '));
    EXPECT_FALSE(fView->ReadClipboardData(&mime, parsed));
    mime.setData(fView->ClipboardFormat(), stored->AsJSon(true, false).toUtf8());
    EXPECT_TRUE(fView->ReadClipboardData(&mime, parsed));

    const auto source = [](TClipboardOperation iOperation, TDisplayType iType, const QString& iFolder) {
        TClipboardData result;
        result.Operation = iOperation;
        result.State.DisplayType = iType;
        result.State.Folder = iFolder;
        result.Items = {QStringLiteral("1")};
        return result;
    };
    fView->NavigateToFolder(QStringLiteral("5"), false);
    EXPECT_FALSE(fView->CanPasteData(source(coCut, dtFolder, QStringLiteral("5")))) << "into the same folder";
    EXPECT_TRUE(fView->CanPasteData(source(coCut, dtFolder, QStringLiteral("6"))));
    EXPECT_TRUE(fView->CanPasteData(source(coCopy, dtArtist, {})));
    fView->NavigateToUnsorted();
    EXPECT_FALSE(fView->CanPasteData(source(coCopy, dtFolder, QStringLiteral("6")))) << "a copy into unsorted";
    EXPECT_FALSE(fView->CanPasteData(source(coCut, dtUnsorted, {})));
    EXPECT_TRUE(fView->CanPasteData(source(coCut, dtFolder, QStringLiteral("6"))));
    fView->NavigateToStorage(QStringLiteral("1"));
    EXPECT_FALSE(fView->CanPasteData(source(coCut, dtFolder, QStringLiteral("6"))));
    EXPECT_EQ(fView->Parameters()->GetValue(QStringLiteral("storage")), QStringLiteral("1"));
    EXPECT_EQ(fView->Parameters()->GetValue(QStringLiteral("return")), QStringLiteral("summary"));
    EXPECT_EQ(fView->Parameters()->GetValue(QStringLiteral("sorted")), QStringLiteral("false"));
}

TEST_F(DBItemTreeViewTest, CutFromOneFolderPastedIntoAnotherMovesTheItems)
{
    const QString first = AddTone(QStringLiteral("a.wav"), QStringLiteral("Alpha"));
    const QString second = AddTone(QStringLiteral("b.wav"), QStringLiteral("Beta"));
    const QString folderA = fAccess->CreateFolder(QStringLiteral("A"), QStringLiteral("root"));
    const QString folderB = fAccess->CreateFolder(QStringLiteral("B"), QStringLiteral("root"));
    fAccess->AddItemToFolder(first, folderA);
    fAccess->AddItemToFolder(second, folderA);

    fView->NavigateToFolder(folderA, false);
    ASSERT_EQ(fView->RowCount(), 2);
    SelectAll();
    EXPECT_TRUE(fView->CanCut());
    fView->Cut();
    EXPECT_FALSE(fView->CanPaste()) << "not back into A";
    fView->NavigateToFolder(folderB, false);
    ASSERT_TRUE(fView->CanPaste());
    fView->Paste();
    EXPECT_EQ(fAccess->GetFolderContent(folderA)->GetCount(), 0);
    EXPECT_EQ(fAccess->GetFolderContent(folderB)->GetCount(), 2);
    QStringList selected = fView->GetSelectedIDs();
    std::sort(selected.begin(), selected.end());
    QStringList expected{first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);

    // A copy keeps the items where they are and adds them to C; the
    // clipboard holds the playlist formats beside the list's own.
    const QString folderC = fAccess->CreateFolder(QStringLiteral("C"), QStringLiteral("root"));
    fView->NavigateToFolder(folderB, false);
    SelectAll();
    fView->Copy();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(fView->ClipboardFormat()));
    EXPECT_GT(mime->formats().size(), 1) << mime->formats().join(u',').toStdString();
    fView->NavigateToFolder(folderC, false);
    ASSERT_TRUE(fView->CanPaste());
    fView->Paste();
    EXPECT_EQ(fAccess->GetFolderContent(folderB)->GetCount(), 2);
    EXPECT_EQ(fAccess->GetFolderContent(folderC)->GetCount(), 2);
    // Into the unsorted view a copy is not offered.
    fView->NavigateToUnsorted();
    EXPECT_FALSE(fView->CanPaste());
}

TEST_F(DBItemTreeViewTest, ExportCopiesFileItemsOnly)
{
    const QString id = AddTone(QStringLiteral("a.wav"), QStringLiteral("Alpha"));
    const QString folder = fAccess->CreateFolder(QStringLiteral("A"), QStringLiteral("root"));
    fAccess->AddItemToFolder(id, folder);
    fView->NavigateToFolder(folder, false);
    SelectAll();
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    const QString exported = target.filePath(QStringLiteral("out.wav"));
    QString askedExtension;
    fView->OnChooseExportFile = [&](const QString&, const QString& iExtension) {
        askedExtension = iExtension;
        return exported;
    };
    fView->ExportSelection(false);
    EXPECT_EQ(askedExtension, QStringLiteral("wav"));
    // With a dummy among the selection nothing is exported.
    const QString dummy = fAccess->AddPlaylistItem(fProgram.Instance()->GetFactory()->CreateDummyPlaylistItem().Get(), folder);
    fView->Reload(false);
    SelectAll();
    ASSERT_EQ(fView->GetSelectedIDs().size(), 2);
    int asked = 0;
    const auto choose = fView->OnChooseExportFile;
    fView->OnChooseExportFile = [&](const QString&, const QString&) {
        ++asked;
        return target.filePath(QStringLiteral("never.wav"));
    };
    fView->OnChooseExportFolder = [&] {
        ++asked;
        return target.path();
    };
    fView->ExportSelection(false);
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("Only file items can be exported.")});
    EXPECT_EQ(asked, 0);
    fMessages.clear();
    fView->OnChooseExportFile = choose;
    QFile original(fServed.StorageFolder() + QStringLiteral("a.wav"));
    QFile copy(exported);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
    EXPECT_TRUE(fMessages.isEmpty());

    // Names the export cannot read end in the progress's error.
    struct TErrorCase
    {
        QString Source;
        QString Error;
    };
    const TErrorCase cases[] = {
        {QString(), QStringLiteral("No filename given")},
        {QStringLiteral("ram:0001"), QStringLiteral("Cannot access RAM data from here.")},
        {QStringLiteral("gopher://host/a.wav"), QStringLiteral("Invalid protocol: gopher")},
        {QStringLiteral("dbserver:nobody:1:a.wav"), QStringLiteral("Cannot resolve URL: dbserver:nobody:1:a.wav")},
    };
    for (const TErrorCase& c : cases) {
        const TRef<TRecordingProgressIndicator> progress = MakeRef<TRecordingProgressIndicator>();
        fView->ExportAudioFile(c.Source, target.filePath(QStringLiteral("x.wav")), progress.Get());
        EXPECT_EQ(progress->Error, c.Error) << c.Source.toStdString();
    }
}

TEST_F(DBItemTreeViewTest, RowsShowTheirOwnOrTheirItemTypesColour)
{
    IModuleList* modules = fProgram.Instance()->GetModules();
    ASSERT_NE(modules, nullptr);
    TRef<ICoreGUIModule> gui = modules->Find<ICoreGUIModule>(false);
    if (!gui) {
        gui = MakeRef<TColorsOnlyGUIModule>(fProgram.Instance());
        modules->Add(gui.Get());
    }
    TPlaylistItemTypeColorArray colors{};
    colors.fill(clNone);
    gui->SetItemTypeColors(colors);
    TMessagedItemTreeView view(nullptr, fProgram.Instance(), fAccess.Get(), QStringLiteral("1"));
    const TRef<IPersistentArray> rows = CreatePersistentArray();
    for (const char* json : {R"({"DatabaseID":"1","Title":"a","Color":"#FF0000","Type":"Jingle"})",
                             R"({"DatabaseID":"2","Title":"b","Color":"255","Type":"Jingle"})",
                             R"({"DatabaseID":"3","Title":"c","Color":"no colour","Type":"Jingle"})",
                             R"({"DatabaseID":"4","Title":"d","Type":"Jingle"})"})
        rows->Add(Row(QString::fromLatin1(json)));
    view.AppendRows(*rows);
    view.Resort();
    const auto background = [&](int iRow, int iColumn) {
        return view.model()->data(view.model()->index(iRow, iColumn), Qt::BackgroundRole).value<QColor>();
    };
    // Own colours as HTML, as a number, else white; no type colour yet.
    EXPECT_EQ(background(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(background(1, 0), QColor(255, 0, 0)) << "255 is red in the stored byte order";
    EXPECT_EQ(background(2, 0), QColor(255, 255, 255));
    EXPECT_FALSE(background(3, 0).isValid());

    // The type's colour arrives with the module's change message (bit 2).
    colors[size_t(pitJingle)] = 0x00FF00;
    gui->SetItemTypeColors(colors);
    const TRef<IObservable> observable = Query<IObservable>(gui.Get());
    ASSERT_TRUE(observable);
    TMessageRec message;
    message.MessageType = MSG_CHANGE;
    message.Sender = observable->GetObjectID();
    message.Data = {QVariant(1u)};
    view.DoProcessMessage(message);
    EXPECT_FALSE(background(3, 0).isValid()) << "other change bits keep the old colours";
    message.Data = {QVariant(2u)};
    view.DoProcessMessage(message);
    EXPECT_EQ(background(3, 0), QColor(0, 255, 0));

    // Which cells: the one at display position 0, every one, or none.
    EXPECT_FALSE(background(0, TDBItemTreeView::colTitle).isValid());
    view.header()->moveSection(view.header()->visualIndex(TDBItemTreeView::colTitle), 0);
    EXPECT_TRUE(background(0, TDBItemTreeView::colTitle).isValid());
    EXPECT_FALSE(background(0, TDBItemTreeView::colID).isValid());
    view.SetShowItemColors(sicRow);
    EXPECT_TRUE(background(0, TDBItemTreeView::colID).isValid());
    EXPECT_TRUE(background(3, TDBItemTreeView::colArtist).isValid());
    view.SetShowItemColors(sicOff);
    EXPECT_FALSE(background(0, TDBItemTreeView::colTitle).isValid());

    const auto alignment = [&](int iColumn) {
        return view.model()->data(view.model()->index(0, iColumn), Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
    };
    EXPECT_TRUE(alignment(TDBItemTreeView::colDuration));
    EXPECT_TRUE(alignment(view.FirstMarkerColumn()));
    EXPECT_TRUE(alignment(view.FirstLevelColumn() + 2));
    EXPECT_FALSE(alignment(TDBItemTreeView::colTitle));
}

TEST_F(DBItemTreeViewTest, ExportDownloadsOverFTP)
{
    QTemporaryDir served;
    ASSERT_TRUE(served.isValid());
    ASSERT_TRUE(QDir(served.path()).mkpath(QStringLiteral("sub dir")));
    ASSERT_TRUE(MakeTone(served.filePath(QStringLiteral("sub dir/take 1.wav")), 1));
    TFTPTestServer server(served.path());
    if (!server.Available())
        GTEST_SKIP() << "No FTP server: " << server.Error().toStdString();
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    QFile original(served.filePath(QStringLiteral("sub dir/take 1.wav")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    for (const QString& url : {QStringLiteral("ftp://127.0.0.1:%1/sub%20dir/take%201.wav").arg(server.Port()),
                               QStringLiteral("ftp://kestrova:s3cret@127.0.0.1:%1/sub%20dir/take%201.wav").arg(server.Port())}) {
        const QString exported = target.filePath(QStringLiteral("ftp.wav"));
        QFile::remove(exported);
        const TRef<TRecordingProgressIndicator> progress = MakeRef<TRecordingProgressIndicator>();
        fView->ExportAudioFile(url, exported, progress.Get());
        EXPECT_TRUE(progress->Error.isEmpty()) << progress->Error.toStdString();
        QFile copy(exported);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << url.toStdString();
        EXPECT_EQ(copy.readAll(), bytes) << url.toStdString();
    }
    // A wrong password ends in the progress's error, naming no password.
    const TRef<TRecordingProgressIndicator> progress = MakeRef<TRecordingProgressIndicator>();
    fView->ExportAudioFile(QStringLiteral("ftp://kestrova:wrong@127.0.0.1:%1/sub%20dir/take%201.wav").arg(server.Port()),
                           target.filePath(QStringLiteral("never.wav")), progress.Get());
    EXPECT_FALSE(progress->Error.isEmpty());
    EXPECT_FALSE(progress->Error.contains(QStringLiteral("wrong")));
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("never.wav"))));
}

TEST_F(DBItemTreeViewTest, AudioEditorGetsTheFileAsOneArgumentWithoutAShell)
{
    const QString name = QStringLiteral("/tmp/it's a \"quoted\" $(name); rm -rf x.wav");
    EXPECT_EQ(TDBItemTreeView::AudioEditorArguments(QStringLiteral("\"$FILENAME\" /dest"), name),
              (QStringList{name, QStringLiteral("/dest")}));
    EXPECT_EQ(TDBItemTreeView::AudioEditorArguments(QStringLiteral("--open=$FILENAME -v"), QStringLiteral("a b")),
              (QStringList{QStringLiteral("--open=a b"), QStringLiteral("-v")}));

    // cp started with "$FILENAME" <dir> copies the exported file into the folder.
    const QString id = AddTone(QStringLiteral("a.wav"), QStringLiteral("Alpha"));
    Rows({QStringLiteral(R"({"DatabaseID":"%1","Title":"Alpha","Class":"File"})").arg(id)});
    SelectAll();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QDir(work.path()).mkdir(QStringLiteral("dest"));
    const QString exported = work.filePath(QStringLiteral("it's \"Alpha\" $(x).wav"));
    const QTemporaryDir configFolder;
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(configFolder.path());
    fView->OnChooseExportFile = [&](const QString&, const QString&) { return exported; };
    IConfiguration* previous = fProgram.Instance()->GetConfig();
    ASSERT_NE(previous, nullptr);
    previous->WriteString(QStringLiteral("Kestrova"), QStringLiteral("AudioEditor"), QStringLiteral("Executable"), QString());
    fView->EditAudioFile();
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("Please set up the audio editor in the configuration first.")});
    previous->WriteString(QStringLiteral("Kestrova"), QStringLiteral("AudioEditor"), QStringLiteral("Executable"),
                          QStringLiteral("cp"));
    previous->WriteString(QStringLiteral("Kestrova"), QStringLiteral("AudioEditor"), QStringLiteral("Parameters"),
                          QStringLiteral("\"$FILENAME\" ") + work.filePath(QStringLiteral("dest")));
    QStringList started;
    fView->OnStartProgram = [&](const QString& iProgram, const QStringList& iArguments, QString& oError) {
        started = iArguments;
        QProcess process;
        process.start(iProgram, iArguments);
        if (!process.waitForFinished(60000)) {
            oError = process.errorString();
            return false;
        }
        return process.exitCode() == 0;
    };
    fView->EditAudioFile();
    EXPECT_EQ(started, (QStringList{exported, work.filePath(QStringLiteral("dest"))}));
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("dest/it's \"Alpha\" $(x).wav"))));
    previous->WriteString(QStringLiteral("Kestrova"), QStringLiteral("AudioEditor"), QStringLiteral("Executable"), QString());
}

TEST_F(DBItemTreeViewTest, DragDataIsTheSelectionAsAPlaylistBesideTheListsDocument)
{
    const QString first = AddTone(QStringLiteral("a.wav"), QStringLiteral("Alpha"));
    const QString second = AddTone(QStringLiteral("b.wav"), QStringLiteral("Beta"));
    const QString folder = fAccess->CreateFolder(QStringLiteral("A"), QStringLiteral("root"));
    fAccess->AddItemToFolder(first, folder);
    fAccess->AddItemToFolder(second, folder);
    fView->NavigateToFolder(folder, false);
    SelectAll();

    EXPECT_TRUE(fView->HasDragData(IPlaylist::InterfaceID()));
    EXPECT_FALSE(fView->HasDragData(IPlaylistItem::InterfaceID()));
    EXPECT_THROW(fView->GetDragData(IPlaylistItem::InterfaceID()), Exception);
    EXPECT_EQ(fView->GetDragDataLevel(nullptr), -1);

    std::unique_ptr<TSerializableListMimeData> mime(fView->CreateDragData());
    ASSERT_TRUE(mime);
    const TRef<IPlaylist> empty = fProgram.Instance()->GetFactory()->CreatePlaylist();
    EXPECT_TRUE(mime->hasFormat(fView->ClipboardFormat()));
    EXPECT_TRUE(DataObjectHasListData(mime.get(), empty.Get()));
    EXPECT_EQ(GetDragSourceFromData(mime.get()), static_cast<ISerializableListDragSource*>(fView.get()));
    // What another process reads: the playlist's form and the document.
    const TRef<IPlaylist> dropped = fProgram.Instance()->GetFactory()->CreatePlaylist();
    ASSERT_TRUE(LoadListFromDataObject(mime.get(), dropped.Get()));
    ASSERT_EQ(dropped->GetCount(), 2);
    EXPECT_EQ(dropped->GetItem(0)->GetTitle(), QStringLiteral("Alpha"));
    EXPECT_EQ(dropped->GetItem(1)->GetTitle(), QStringLiteral("Beta"));
    TClipboardData document;
    ASSERT_TRUE(fView->ReadClipboardData(mime.get(), document));
    EXPECT_EQ(document.Items, (QStringList{first, second}));
    EXPECT_EQ(document.State.Folder, folder);
}

TEST_F(DBItemTreeViewTest, DroppedFilesLeaveOutSidecarsAndOtherThanLocalFiles)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/a.mp3")), QUrl::fromLocalFile(QStringLiteral("/music/a.KMD")),
                  QUrl::fromLocalFile(QStringLiteral("/music/a.dbx")), QUrl(QStringLiteral("http://host/b.mp3")),
                  QUrl::fromLocalFile(QStringLiteral("/music/c d.wav"))});
    EXPECT_EQ(TDBItemTreeView::DroppedFiles(&mime),
              (QStringList{QStringLiteral("/music/a.mp3"), QStringLiteral("/music/c d.wav")}));
}

TEST_F(DBItemTreeViewTest, ContextMenuFollowsSelectionAndLevel)
{
    Rows({QStringLiteral(R"({"DatabaseID":"1","Title":"A","Class":"File","Filename":"/music/a.wav"})"),
          QStringLiteral(R"({"DatabaseID":"2","Title":"B","Class":"Dummy"})")});
    const auto visible = [&] {
        QStringList captions;
        fView->UpdateContextMenu();
        for (QAction* action : fView->ContextMenu()->actions())
            if (!action->isSeparator() && action->isVisible())
                captions << action->text();
        return captions;
    };
    fView->selectionModel()->select(fView->model()->index(fView->NodeOfID(QStringLiteral("1")), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList one = visible();
    EXPECT_TRUE(one.contains(QStringLiteral("Replace audio file")));
    EXPECT_TRUE(one.contains(QStringLiteral("Show in Explorer")));
    EXPECT_TRUE(one.contains(QStringLiteral("Properties")));
    EXPECT_FALSE(one.contains(QStringLiteral("Mass Edit")));
    EXPECT_FALSE(one.contains(QStringLiteral("Upload audio file for dummy")));
    SelectAll();
    const QStringList two = visible();
    EXPECT_TRUE(two.contains(QStringLiteral("Mass Edit")));
    EXPECT_FALSE(two.contains(QStringLiteral("Properties")));
    EXPECT_FALSE(two.contains(QStringLiteral("Duplicate")));
}

// The client instance reaches the library through the server on loopback.
class DBItemTreeViewClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fServed = std::make_unique<TServedLibrary>(fServerProgram, seSQLite);
        fServed->Start();
        ASSERT_NE(fServed->Port(), 0);
        const TRef<IConfigValues> section = MakeRef<TConfigStringList>();
        section->WriteString(QStringLiteral("Type"), QStringLiteral("DBClient"));
        section->WriteString(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        section->WriteInteger(QStringLiteral("Port"), fServed->Port());
        section->WriteString(QStringLiteral("DatabaseID"), fServed->DatabaseID());
        section->WriteString(QStringLiteral("AuthMethod"), QStringLiteral("Credentials"));
        section->WriteString(QStringLiteral("AuthUser"), TServedLibrary::cManager.Name);
        section->WritePassword(QStringLiteral("AuthPassword"), TServedLibrary::cManager.Password);
        const TRef<IConfigValuesList> list = MakeRef<TConfigStringListList>();
        list->Add(section);
        IDatabaseList* databases = fClientProgram.Instance()->GetDatabases();
        QueryForced<IConfigObjectList>(databases)->SetConfig(list.Get());
        fClient = QueryForced<TDBClientDatabase>(databases->GetItem(0).Get());
        fClient->ConnectSync(amCredentials, TServedLibrary::cManager.Name, TServedLibrary::cManager.Password);
    }
    void TearDown() override
    {
        if (fClient)
            fClient->SetActive(false);
    }

    TTestProgram fServerProgram;
    TTestProgram fClientProgram;
    std::unique_ptr<TServedLibrary> fServed;
    TRef<TDBClientDatabase> fClient;
};

TEST_F(DBItemTreeViewClientTest, FullDataOfManyRowsInChunksAndRowOrder)
{
    ASSERT_TRUE(MakeTone(fServed->StorageFolder() + QStringLiteral("t.wav"), 1));
    const QString first = fServed->AddItem(QStringLiteral("t.wav"), QStringLiteral("First"));
    const QString second = fServed->AddItem(QStringLiteral("t.wav"), QStringLiteral("Second"));
    const TRef<IDBAccess> access = fClient->CreateAccess(false);
    TDBItemTreeView view(nullptr, fClientProgram.Instance(), access.Get(), QStringLiteral("1"));
    view.HeaderClick(-1);
    // 1,001 rows: the second item near the start, the first at the end, in
    // between IDs the library does not have.
    const TRef<IPersistentArray> rows = CreatePersistentArray();
    const auto add = [&](const QString& iID) {
        const TRef<IPersistentObject> row = CreatePersistentObject();
        row->SetString(QStringLiteral("DatabaseID"), iID);
        row->SetString(QStringLiteral("Title"), QStringLiteral("same"));
        row->SetNumber(QStringLiteral("EffectiveDuration"), 1);
        rows->Add(row);
    };
    add(second);
    for (int index = 0; index < 999; ++index)
        add(QString::number(900000 + index));
    add(first);
    view.AppendRows(*rows);
    view.Resort();
    view.selectAll();
    ASSERT_EQ(view.GetSelectedIDs().size(), 1001);

    const qsizetype logBefore = fServed->Log().size();
    const TRef<IPersistentArray> data = view.GetSelectedItemData();
    ASSERT_EQ(data->GetCount(), 2);
    EXPECT_EQ(data->GetItem(0)->AsObject()->FindString(QStringLiteral("DatabaseID"), {}), second);
    EXPECT_EQ(data->GetItem(1)->AsObject()->FindString(QStringLiteral("DatabaseID"), {}), first);
    // The server writes a request's line once it has answered: wait for
    // the lines, generously.
    const auto itemRequests = [&] {
        const QStringList log = fServed->Log().mid(logBefore);
        return std::count_if(log.cbegin(), log.cend(), [](const QString& iLine) {
            return iLine.contains(QStringLiteral("/items")) && iLine.contains(QStringLiteral("ids="));
        });
    };
    QElapsedTimer waited;
    waited.start();
    while (itemRequests() < 3 && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_EQ(itemRequests(), 3) << fServed->Log().mid(logBefore).join(u'\n').toStdString();
}

TEST_F(DBItemTreeViewClientTest, ServedFileExportEqualsTheStoredFile)
{
    const QString stored = fServed->StorageFolder() + QStringLiteral("t.wav");
    ASSERT_TRUE(MakeTone(stored, 2));
    fServed->AddItem(QStringLiteral("t.wav"), QStringLiteral("Tone"));
    const TRef<IDBAccess> access = fClient->CreateAccess(false);
    TDBItemTreeView view(nullptr, fClientProgram.Instance(), access.Get(), QStringLiteral("1"));
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    const QString exported = target.filePath(QStringLiteral("export.wav"));
    const TRef<TRecordingProgressIndicator> progress = MakeRef<TRecordingProgressIndicator>();
    view.ExportAudioFile(QStringLiteral("dbserver:%1:1:t.wav").arg(fServed->DatabaseID()), exported, progress.Get());
    EXPECT_TRUE(progress->Error.isEmpty()) << progress->Error.toStdString();
    QFile original(stored);
    QFile copy(exported);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
}

} // namespace
