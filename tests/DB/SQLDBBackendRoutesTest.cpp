// The routes of stations, storages, sub-playlists, folders and item lists
// on SQLite, PostgreSQL and MariaDB, and the limits of remote requests.

#include "DB/Backend/SQLDBBackend.h"

#include "DB/DBExceptions.h"
#include "DB/DBTools.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Playlists/ItemSearchQuery.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds an upload whose values are all strings, so numbers and flags have to be written as text
// here. Names and values are read as UTF-8 and converted during the call, which lets a caller pass
// constData() of a temporary QByteArray.
TRef<IPersistentObject> Object(std::initializer_list<std::pair<const char*, const char*>> iValues)
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    for (const auto& [name, value] : iValues)
        object->SetString(QString::fromUtf8(name), QString::fromUtf8(value));
    return object;
}

// Writes the item IDs as strings, not numbers, and keeps order and duplicates. The membership test
// needs that, since it posts the same ID twice on purpose.
TRef<IPersistentArray> IDs(std::initializer_list<qint32> iIDs)
{
    const TRef<IPersistentArray> array = CreatePersistentArray();
    for (const qint32 id : iIDs)
        array->AddString(QString::number(id));
    return array;
}

// GoogleTest builds a new fixture for each test and engine, so a test may change or delete rows
// without disturbing the next. The expectations are shared by the engines, so a route that answers
// differently on one of them fails under that engine's name.
class SQLDBBackendRoutesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // The tests count on what this library holds from the start: station 1, three storages and a
    // master playlist with a target duration of 3600. Changing that content changes the expected
    // counts and list positions below.
    TTestItemLibrary fLibrary{GetParam().Engine};

    // Sends a GET without an upload. The path is a Latin-1 C string, so a path built with an ID
    // goes through toLatin1().constData() or calls fLibrary.Request directly. The station travels
    // as text and is "1" unless a test names another.
    TRef<IPersistentStorage> Get(const char* iPath, const QStringList& iParameters = {}, const char* iStation = "1")
    {
        return fLibrary.Request(QStringLiteral("GET"), QString::fromLatin1(iPath), iParameters, {},
                                QString::fromLatin1(iStation));
    }
    // The counterpart of Get for requests that change data. Parameters and station come after the
    // upload, so a call that needs them without an upload passes {} in its place.
    TRef<IPersistentStorage> Send(const char* iMethod, const QString& iPath, TRef<IPersistentStorage> iUpload = {},
                                  const QStringList& iParameters = {}, const char* iStation = "1")
    {
        return fLibrary.Request(QString::fromLatin1(iMethod), iPath, iParameters, std::move(iUpload),
                                QString::fromLatin1(iStation));
    }
    // Checks a failure by code and exact text. EDBBackendException carries its own code; an
    // Exception caught by the second handler has none to compare, so the caller expects 0 for it.
    // Expecting 404 while a plain Exception arrives therefore fails and prints the message
    // received. Other exception types pass through to GoogleTest.
    static void ExpectFailure(const std::function<void()>& iCall, int iCode, const QString& iContent)
    {
        try {
            iCall();
            // Reached only when the call returns normally. ADD_FAILURE records the failure without
            // ending the test, so later checks still run.
            ADD_FAILURE() << "no failure, expected " << iContent.toStdString();
        } catch (const EDBBackendException& e) {
            EXPECT_EQ(e.Code(), iCode);
            EXPECT_EQ(e.Content(), iContent);
        } catch (const Exception& e) {
            EXPECT_EQ(iCode, 0) << e.Message().toStdString();
            EXPECT_EQ(e.Message(), iContent);
        }
    }
    // Sorts as text, not by number, so "10" comes before "9". Compare the result only with a list
    // from Texts, which sorts the same way; this keeps the checks independent of the reply's
    // order.
    QStringList SortedIDs(const TRef<IPersistentStorage>& iReply)
    {
        QStringList ids = TTestItemLibrary::IDsOf(iReply);
        ids.sort();
        return ids;
    }
    static QStringList Texts(std::initializer_list<qint32> iIDs)
    {
        QStringList texts;
        for (const qint32 id : iIDs)
            texts.append(QString::number(id));
        texts.sort();
        return texts;
    }
};

TEST_P(SQLDBBackendRoutesTest, StationsAndTheirConfiguration)
{
    const qint32 folder = fLibrary.AddFolder(QStringLiteral("F"));
    // Station 1 gets three settings for one folder. Adding a station is expected to copy the two
    // that apply across stations, SmartFolderConfig and StandardAttributes, and to leave Rotation
    // with its owner, hence the counts 2 and 0 below.
    fLibrary.Database().Execute(QStringLiteral("INSERT INTO folder_config (station, folder, name, value) VALUES "
                                               "(1, %1, 'SmartFolderConfig', 'smart'), (1, %1, 'StandardAttributes', "
                                               "'std'), (1, %1, 'Rotation', 'own')")
                                    .arg(folder));
    const TRef<IPersistentObject> added = Send("POST", QStringLiteral("/stations"), Object({{"Name", "Second"}}))->AsObject();
    const QString second = added->FindString(QStringLiteral("ID"), {});
    EXPECT_EQ(added->FindString(QStringLiteral("Name"), {}), QStringLiteral("Second"));
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM folder_config WHERE station=%1").arg(second)), 2);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM folder_config WHERE station=%1 AND name='Rotation'")
                                 .arg(second)),
              0);
    // The assertion on the count stops the test before GetItem(1) could reach past the end of a
    // shorter list. The new station is expected after station 1.
    const TRef<IPersistentArray> stations = Get("/stations")->AsArray();
    ASSERT_EQ(stations->GetCount(), 2);
    EXPECT_EQ(stations->GetItem(1)->AsObject()->FindString(QStringLiteral("Name"), {}), QStringLiteral("Second"));
    Send("PUT", QStringLiteral("/stations/") + second, Object({{"Name", "Renamed"}}));
    EXPECT_EQ(Get("/stations")->AsArray()->GetItem(1)->AsObject()->FindString(QStringLiteral("Name"), {}),
              QStringLiteral("Renamed"));
    // A missing name is the empty text, which the NOT NULL column takes.
    Send("PUT", QStringLiteral("/stations/") + second, Object({}));
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM stations WHERE idx=%1 AND name=''").arg(second)), 1);
    Send("PUT", QStringLiteral("/stations/") + second, Object({{"Name", "Renamed"}}));

    // Values: a name may hold "/", an empty value removes the row.
    Send("PUT", QStringLiteral("/stations/%1/config/Path/Foo").arg(second), MakeRef<TPersistentString>(QStringLiteral("x")));
    // The part after "config/" is the name as a whole, so "Path/Foo" is one key and not a nested
    // path. It is read back both by itself and as a member of the complete configuration object.
    EXPECT_EQ(fLibrary.Request("GET", QStringLiteral("/stations/%1/config/Path/Foo").arg(second))->AsString()->GetValue(),
              QStringLiteral("x"));
    EXPECT_EQ(fLibrary.Request("GET", QStringLiteral("/stations/%1/config").arg(second))
                  ->AsObject()
                  ->FindString(QStringLiteral("Path/Foo"), {}),
              QStringLiteral("x"));
    // QString() compares equal to an empty string in Qt, so the read below accepts either a null
    // or an empty text for the removed value.
    Send("PUT", QStringLiteral("/stations/%1/config/Path/Foo").arg(second), MakeRef<TPersistentString>(QString()));
    EXPECT_EQ(fLibrary.Request("GET", QStringLiteral("/stations/%1/config/Path/Foo").arg(second))->AsString()->GetValue(),
              QString());

    ExpectFailure([&] { Send("DELETE", QStringLiteral("/stations/99")); }, 404, QStringLiteral("Station not found"));
    // Deleting the station must take its copied folder settings along. It also leaves station 1 as
    // the last one, which the refusal below depends on, so these steps cannot change places.
    Send("DELETE", QStringLiteral("/stations/") + second);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM folder_config WHERE station=%1").arg(second)), 0);
    ExpectFailure([&] { Send("DELETE", QStringLiteral("/stations/1")); }, 400, QStringLiteral("Cannot delete the last station"));
}

TEST_P(SQLDBBackendRoutesTest, StoragesAndSubPlaylists)
{
    // This one file puts storage 1 in use. Both the ItemCount of 1 and the refusal to delete that
    // storage rest on it; the ID itself is not needed.
    const qint32 item = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("B"));
    const TRef<IPersistentObject> added =
        Send("POST", QStringLiteral("/storages"), Object({{"Name", "New"}, {"Description", "D"}, {"Extra", "kept"}}))
            ->AsObject();
    const QString id = added->FindString(QStringLiteral("ID"), {});
    // A field the storages table has no use for is still handed back in the reply to the POST.
    EXPECT_EQ(added->FindString(QStringLiteral("Extra"), {}), QStringLiteral("kept"));
    const TRef<IPersistentObject> storage = Get(QStringLiteral("/storages/%1").arg(id).toLatin1().constData())->AsObject();
    EXPECT_EQ(storage->FindString(QStringLiteral("Description"), {}), QStringLiteral("D"));
    // The fallback "?" tells a missing field from an empty one: a reply without DefaultLocation
    // would give "?", so the empty result shows that the field is present.
    EXPECT_EQ(storage->FindString(QStringLiteral("DefaultLocation"), QStringLiteral("?")), QString());
    // Missing texts are stored empty, not NULL, on adding and on changing.
    const QString bare = Send("POST", QStringLiteral("/storages"), Object({{"Name", "Bare"}}))
                             ->AsObject()
                             ->FindString(QStringLiteral("ID"), {});
    // Counts the rows among two IDs whose texts are both empty. Passing the same ID twice still
    // matches one row, so (bare, bare) gives 1 and (bare, id) gives 2 once both storages have
    // empty texts.
    const QString emptyTexts = QStringLiteral(
        "SELECT COUNT(*) FROM storages WHERE idx IN (%1, %2) AND description='' AND defaultLocation=''");
    EXPECT_EQ(fLibrary.Count(emptyTexts.arg(bare, bare)), 1);
    // The PUT leaves out Description, which held "D" until now. An omitted text is cleared rather
    // than kept, so a client has to send the complete storage each time.
    Send("PUT", QStringLiteral("/storages/") + id, Object({{"Name", "New"}}));
    EXPECT_EQ(fLibrary.Count(emptyTexts.arg(bare, id)), 2);
    Send("DELETE", QStringLiteral("/storages/") + bare);
    EXPECT_EQ(Get("/storages")->AsArray()->GetItem(0)->AsObject()->FindInteger(QStringLiteral("ItemCount"), -1), 1);
    ExpectFailure([&] { Get("/storages/77"); }, 404, QStringLiteral("The requested resource was not found."));
    // The refusal is a plain exception without a backend code, hence the 0. The count that follows
    // makes sure the row survived the failed deletion.
    ExpectFailure([&] { Send("DELETE", QStringLiteral("/storages/1")); }, 0,
                  QStringLiteral("The storage cannot be removed because it is in use."));
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM storages WHERE idx=1")), 1);
    Send("DELETE", QStringLiteral("/storages/") + id);
    // Both added storages are gone again, so this is the number the library started with.
    EXPECT_EQ(Get("/storages")->AsArray()->GetCount(), 3);
    Q_UNUSED(item);

    EXPECT_EQ(Get("/subplaylists")->AsArray()->GetItem(0)->AsObject()->FindInteger(QStringLiteral("TargetDuration"), 0),
              3600);
    // The first entry stands for the master playlist. Its name is dropped in favour of "Master
    // Playlist" while its duration is taken over, so "ignored" with 1800 comes back as "Master
    // Playlist" with 1800.
    const TRef<IPersistentArray> lists = CreatePersistentArray();
    for (const auto& [name, duration] : {std::pair{"ignored", 1800.0}, std::pair{"One", 900.0}, std::pair{"Two", 0.0}}) {
        const TRef<IPersistentObject> entry = lists->AddObject();
        entry->SetString(QStringLiteral("Name"), QString::fromLatin1(name));
        entry->SetNumber(QStringLiteral("TargetDuration"), duration);
    }
    Send("PUT", QStringLiteral("/subplaylists"), lists);
    const TRef<IPersistentArray> stored = Get("/subplaylists")->AsArray();
    ASSERT_EQ(stored->GetCount(), 3);
    EXPECT_EQ(stored->GetItem(0)->AsObject()->FindString(QStringLiteral("Name"), {}), QStringLiteral("Master Playlist"));
    EXPECT_EQ(stored->GetItem(0)->AsObject()->FindInteger(QStringLiteral("TargetDuration"), 0), 1800);
    EXPECT_EQ(stored->GetItem(1)->AsObject()->FindString(QStringLiteral("Name"), {}), QStringLiteral("One"));
    EXPECT_EQ(stored->GetItem(1)->AsObject()->FindInteger(QStringLiteral("TargetDuration"), 0), 900);
    // An empty list has no first entry to serve as master and is refused. The count afterwards
    // must still be 3, which shows that the stored lists were not cleared before the check.
    ExpectFailure([&] { Send("PUT", QStringLiteral("/subplaylists"), CreatePersistentArray()); }, 0,
                  QStringLiteral("The list of sub-playlists has no master playlist"));
    EXPECT_EQ(Get("/subplaylists")->AsArray()->GetCount(), 3);
}

TEST_P(SQLDBBackendRoutesTest, FoldersConfigurationAndMembership)
{
    const QString top = Send("POST", QStringLiteral("/folders"), Object({{"Name", "top"}, {"Parent", "root"}}))
                            ->AsObject()
                            ->FindString(QStringLiteral("ID"), {});
    // The temporary from toUtf8() lives until the end of the whole statement, long enough for
    // Object to copy the ID out of it.
    const QString child = Send("POST", QStringLiteral("/folders"), Object({{"Name", "Child"}, {"Parent", top.toUtf8().constData()}}))
                              ->AsObject()
                              ->FindString(QStringLiteral("ID"), {});
    // With parent=root the reply holds direct children only, so "Child" shows up just in the
    // SubfolderCount of "top". Without a parent the reply holds both folders.
    const TRef<IPersistentArray> roots = Get("/folders", {QStringLiteral("parent=root")})->AsArray();
    ASSERT_EQ(roots->GetCount(), 1);
    EXPECT_EQ(roots->GetItem(0)->AsObject()->FindString(QStringLiteral("Parent"), {}), QStringLiteral("root"));
    EXPECT_EQ(roots->GetItem(0)->AsObject()->FindInteger(QStringLiteral("SubfolderCount"), -1), 1);
    EXPECT_EQ(Get("/folders")->AsArray()->GetCount(), 2);
    EXPECT_EQ(Get("/folders", {QStringLiteral("parent=") + top})->AsArray()->GetCount(), 1);

    // An empty name and no parent change nothing.
    Send("PUT", QStringLiteral("/folders/") + child, Object({{"Name", ""}}));
    // Sends a parent and no name, moving "Child" out of "top". The root list then has two entries,
    // which the lookup by index further down relies on.
    Send("PUT", QStringLiteral("/folders/") + child, Object({{"Parent", "root"}}));
    EXPECT_EQ(Get("/folders", {QStringLiteral("parent=root")})->AsArray()->GetCount(), 2);

    // All-stations keys go to every station and leave with the next write.
    Send("POST", QStringLiteral("/stations"), Object({{"Name", "Second"}}));
    // Written as station 2, the station added just above. SmartFolderConfig lands in both stations
    // and gives 2 rows, Rotation stays with station 2 and gives 1, and the empty value leaves no
    // row.
    Send("PUT", QStringLiteral("/folders/%1/config").arg(top),
         Object({{"Rotation", "r"}, {"SmartFolderConfig", "<SmartFolderConfig/>"}, {"Empty", ""}}), {}, "2");
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM folder_config WHERE name='SmartFolderConfig'")), 2);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM folder_config WHERE name='Rotation' AND station=2")), 1);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM folder_config WHERE name='Empty'")), 0);
    // Read as station 1 although station 2 did the writing, to show that the smart setting crossed
    // over. "Child" sorts before "top" by name, so index 1 is "top".
    const TRef<IPersistentObject> folderOne = Get("/folders", {QStringLiteral("parent=root")}, "1")->AsArray()->GetItem(1)->AsObject();
    EXPECT_TRUE(folderOne->FindBoolean(QStringLiteral("Smart"), false));
    EXPECT_EQ(Get(QStringLiteral("/folders/%1/config").arg(top).toLatin1().constData(), {}, "2")
                  ->AsObject()
                  ->FindString(QStringLiteral("Rotation"), {}),
              QStringLiteral("r"));
    EXPECT_EQ(Get("/folders/root/config")->AsObject()->GetCount(), 0);
    // No file exists yet, so the refusal depends on the folder being smart and not on the posted
    // ID.
    ExpectFailure([&] { Send("POST", QStringLiteral("/folders/%1/items").arg(top), IDs({1}), {QStringLiteral("add")}); },
                  400, QStringLiteral("Cannot manually manage items in Smart Folders"));
    // This write comes from station 1 and leaves SmartFolderConfig out, which removes it for both
    // stations. The manual additions below need that, because a smart folder would refuse them.
    Send("PUT", QStringLiteral("/folders/%1/config").arg(top), Object({{"Rotation", "r1"}}), {}, "1");
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM folder_config WHERE name='SmartFolderConfig'")), 0);

    const qint32 a = fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("a"));
    const qint32 b = fLibrary.AddFile(QStringLiteral("B"), QStringLiteral("b"));
    const QString items = QStringLiteral("/folders/%1/items").arg(top);
    // The IDs a, a, b give two links: a repeated ID is neither an error nor a second row.
    Send("POST", items, IDs({a, a, b}), {QStringLiteral("add")});
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE folder=%1").arg(top)), 2);
    // Item a is placed in the target beforehand, so the move meets a link that already exists. The
    // source must still end with 0 links and the target with 2, not 3.
    fLibrary.Link(a, child.toInt());
    Send("POST", QStringLiteral("/folders/%1/items").arg(child), IDs({a, b}),
         {QStringLiteral("movefrom=") + top});
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE folder=%1").arg(top)), 0);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE folder=%1").arg(child)), 2);
    // The operation is named by a parameter: add, movefrom or deleteall. An upload with none of
    // them is refused.
    ExpectFailure([&] { Send("POST", items, IDs({a})); }, 0, QStringLiteral("Invalid operation"));
    Send("POST", QStringLiteral("/folders/%1/items").arg(child), {}, {QStringLiteral("deleteall")});
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_folders")), 0);

    fLibrary.Link(a, child.toInt());
    // Puts "Child" back below "top" with an item linked to it, so that deleting "top" has to
    // remove a subfolder and the subfolder's links as well.
    Send("PUT", QStringLiteral("/folders/") + child, Object({{"Parent", top.toUtf8().constData()}}));
    Send("DELETE", QStringLiteral("/folders/") + top);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM folders")), 0);
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM item_folders")), 0);
}

TEST_P(SQLDBBackendRoutesTest, ItemSelections)
{
    // The three items differ in what the filters below look at. This one has an artist, no genre
    // and, through the link below, a folder, which keeps it out of "unsorted".
    const qint32 a = fLibrary.AddFile(QStringLiteral("Artist"), QStringLiteral("One"));
    // Item b has an empty artist and a file in storage 2. Type, external ID and genre are set
    // before Add, which is handed the finished item.
    const TRef<IPlaylistItem> typed = fLibrary.FileItem(QStringLiteral(""), QStringLiteral("Two"),
                                                        QStringLiteral("/storages/2/files/Music/a.mp3"));
    typed->SetItemType(pitNews);
    typed->SetExternalID(QStringLiteral("X1"));
    typed->GetAttributes()->AddValue(QStringLiteral("Genre"), QStringLiteral("Rock"));
    const qint32 b = fLibrary.Add(typed.Get());
    // "Roots" shares the prefix "Ro" with "Rock" without being equal to it, so the value filter
    // finds b alone and the prefix filter finds b and c.
    const TRef<IPlaylistItem> other = fLibrary.FileItem(QStringLiteral("Other"), QStringLiteral("Three"));
    other->GetAttributes()->AddValue(QStringLiteral("Genre"), QStringLiteral("Roots"));
    const qint32 c = fLibrary.Add(other.Get());
    const qint32 folder = fLibrary.AddFolder(QStringLiteral("F"));
    fLibrary.Link(a, folder);
    // Stores the name with a single backslash as separator, so the later lookup with "/" must
    // still find it. Binding the value avoids differences in how engines read a backslash inside
    // an SQL literal.
    const TRef<ISQLPreparedStatement> backslash =
        fLibrary.Database().Raw().PrepareStatement(QStringLiteral("UPDATE items SET filename=:name WHERE idx=:idx"));
    backslash->SetStringByName(QStringLiteral("name"), QStringLiteral("Music\\a.mp3"));
    backslash->SetIntByName(QStringLiteral("idx"), b);
    backslash->ExecuteUpdatePrepared();

    // Works on a copy of the filters, adds the request for bare IDs and sorts the reply, so each
    // check below states only its filter and the expected items.
    const auto ids = [&](const QStringList& iParameters) {
        QStringList parameters = iParameters;
        parameters.append(QStringLiteral("return=ids"));
        return SortedIDs(Get("/items", parameters));
    };
    EXPECT_EQ(ids({}), Texts({a, b, c}));
    EXPECT_EQ(ids({QStringLiteral("folder=unsorted")}), Texts({b, c}));
    // An empty value is a filter of its own: it selects items without an artist instead of
    // switching the filter off.
    EXPECT_EQ(ids({QStringLiteral("artist=")}), Texts({b}));
    EXPECT_EQ(ids({QStringLiteral("attribute=Genre"), QStringLiteral("value=Rock")}), Texts({b}));
    EXPECT_EQ(ids({QStringLiteral("attribute=Genre"), QStringLiteral("prefix=Ro")}), Texts({b, c}));
    EXPECT_EQ(ids({QStringLiteral("storage=2")}), Texts({b}));
    EXPECT_EQ(ids({QStringLiteral("externalid=X1")}), Texts({b}));
    EXPECT_EQ(ids({QStringLiteral("type=News")}), Texts({b}));
    // Items a and c were added without setting a type and are found as "Unknown".
    EXPECT_EQ(ids({QStringLiteral("type=Unknown")}), Texts({a, c}));
    EXPECT_EQ(ids({QStringLiteral("class=File")}), Texts({a, b, c}));
    EXPECT_EQ(ids({QStringLiteral("search=thr")}), Texts({c}));
    // Duplicates reach the list writer; the IDs reply lists each item once.
    EXPECT_EQ(TTestItemLibrary::IDsOf(Get("/items", {QStringLiteral("ids=%1,x,%2,%1").arg(a).arg(c),
                                                     QStringLiteral("return=summary"), QStringLiteral("sorted=false")}))
                  .size(),
              2);
    // With a = 1 and c = 3 the parameter reads "ids=1,x,3,1": the "x" is skipped instead of
    // failing the request, and the repeated 1 is listed once.
    EXPECT_EQ(ids({QStringLiteral("ids=%1,x,%2,%1").arg(a).arg(c)}), Texts({a, c}));
    EXPECT_EQ(ids({QStringLiteral("limit=2")}).size(), 2);

    // Lookups.
    const TRef<IPersistentStorage> found = Get("/items", {QStringLiteral("filename=/storages/2/files/MUSIC/A.mp3")});
    // A lookup by filename answers with a single object, not an array. The request writes
    // MUSIC/A.mp3 and the row holds Music\a.mp3, so neither case nor separator may matter.
    ASSERT_EQ(found->GetType(), ptObject);
    EXPECT_EQ(found->AsObject()->FindString(QStringLiteral("Title"), {}), QStringLiteral("Two"));
    // A name outside the /storages/ form is an error, while a well-formed name that matches no
    // item gives a null reply.
    ExpectFailure([&] { Get("/items", {QStringLiteral("filename=C:\\a.mp3")}); }, 0,
                  QStringLiteral("Invalid filename: C:\\a.mp3"));
    EXPECT_EQ(Get("/items", {QStringLiteral("filename=/storages/2/files/none.mp3")})->GetType(), ptNull);
    const TRef<IPersistentArray> values = Get("/items", {QStringLiteral("attributevalues"), QStringLiteral("name=Genre"),
                                                         QStringLiteral("prefix=Ro")})
                                              ->AsArray();
    EXPECT_EQ(values->GetCount(), 2);
    EXPECT_EQ(Get("/items", {QStringLiteral("attributes")})->AsArray()->GetItem(0)->AsString()->GetValue(),
              QStringLiteral("Genre"));
    fLibrary.SetAlternativeArtists();
    const TRef<IPersistentArray> artists = Get("/items", {QStringLiteral("artists")})->AsArray();
    QStringList names;
    for (int i = 0; i < artists->GetCount(); ++i)
        names.append(artists->GetItem(i)->AsObject()->FindString(QStringLiteral("Name"), {}));
    EXPECT_TRUE(names.contains(QStringLiteral("Artist")));
    EXPECT_TRUE(names.contains(QStringLiteral("Alias")));

    // "used": only the names scheduled before "time", with their last use.
    fLibrary.Database().Execute(QStringLiteral("INSERT INTO playlist (station, subplaylist, slot, pos, item) VALUES "
                                               "(1, 0, '2026-01-05 10:00:00', 0, %1), (1, 0, '2026-01-07 10:00:00', 0, %2)")
                                    .arg(a)
                                    .arg(c));
    // Turns each entry into "name@last use" so that both are compared at once. The time lies
    // between the two scheduled slots: item a on 5 January counts, item c on 7 January does not.
    const auto used = [&](const char* iList) {
        QStringList entries;
        const TRef<IPersistentArray> reply =
            Get("/items", {QString::fromLatin1(iList), QStringLiteral("used"), QStringLiteral("time=2026-01-06T00:00:00")})
                ->AsArray();
        for (int i = 0; i < reply->GetCount(); ++i) {
            const TRef<IPersistentObject> entry = reply->GetItem(i)->AsObject();
            entries.append(entry->FindString(QStringLiteral("Name"), {}) + u'@'
                           + entry->FindString(QStringLiteral("LastUse"), {}));
        }
        return entries;
    };
    EXPECT_EQ(used("artists"), QStringList{QStringLiteral("Artist@2026-01-05T10:00:00")});
    EXPECT_EQ(used("titles"), QStringList{QStringLiteral("One@2026-01-05T10:00:00")});
}

// Builds a query through its objects, turns it into parameter lines and sends those, so the writer
// and the reader of the parameters are checked against each other. "long" finds "Long Song", hence
// starts-with ignores case here.
TEST_P(SQLDBBackendRoutesTest, SearchParametersRoundTripFromTheFacadeForm)
{
    const qint32 a = fLibrary.AddFile(QStringLiteral("Artist"), QStringLiteral("Long Song"));
    fLibrary.AddFile(QStringLiteral("Artist"), QStringLiteral("Other"));
    const TRef<IItemSearchQuery> query = MakeInstanceObject<TItemSearchQuery>(&fLibrary.Environment().Instance());
    query->GetAdvancedFilters()->GetTitle()->SetValue(QStringLiteral("long"));
    query->GetAdvancedFilters()->GetTitle()->SetCondition(istcStartsWith);
    const TRef<IStrings> parameters = ItemSearchQueryToParams(query.Get());
    QStringList lines;
    for (int i = 0; i < parameters->GetCount(); ++i)
        lines.append(parameters->GetItem(i));
    lines.append(QStringLiteral("return=ids"));
    EXPECT_EQ(SortedIDs(Get("/search", lines)), Texts({a}));
}

TEST_P(SQLDBBackendRoutesTest, RemoteRequestsAreCappedAndTimed)
{
    for (int i = 0; i < 5; ++i)
        fLibrary.AddFile(QStringLiteral("A"), QStringLiteral("T%1").arg(i));
    TSQLDBBackendSettings settings;
    settings.RemoteRowLimit = 3;
    settings.RemoteStatementTimeout = 200;
    // A second back end on the same library carries the limits. It sees the five files added
    // above, two more than its row limit of 3.
    const TRef<TSQLDBBackend> backend = fLibrary.NewBackend(settings);
    // Builds the request by hand because the Remote flag has to vary, and sends local and remote
    // requests through one back end to show that the limits follow the request.
    const auto request = [&](bool iRemote, const QStringList& iParameters, const char* iPath = "/items") {
        TDBRequest remote;
        remote.Method = QStringLiteral("GET");
        remote.Document = QString::fromLatin1(iPath);
        remote.Station = QStringLiteral("1");
        remote.Remote = iRemote;
        remote.Parameters = MakeRef<TStringsAdapter>();
        for (const QString& line : iParameters)
            remote.Parameters->Add(line);
        return backend->ProcessRequest(remote, nullptr);
    };
    // Local lists are whole; remote ones fail past the cap unless limited.
    EXPECT_EQ(request(false, {QStringLiteral("return=ids")})->AsArray()->GetCount(), 5);
    ExpectFailure([&] { request(true, {QStringLiteral("return=ids")}); }, 413,
                  QStringLiteral("More than 3 items for a remote request: give a limit or narrow the selection"));
    // The artist "A" of the five files matches the term, so a search runs into the same cap as a
    // plain item list.
    ExpectFailure([&] { request(true, {QStringLiteral("term=a")}, "/search"); }, 413,
                  QStringLiteral("More than 3 items for a remote request: give a limit or narrow the selection"));
    // A limit equal to the cap passes with 3 items. One above it, 4, is refused with an exception
    // type of its own.
    EXPECT_EQ(request(true, {QStringLiteral("return=ids"), QStringLiteral("limit=3")})->AsArray()->GetCount(), 3);
    EXPECT_THROW(request(true, {QStringLiteral("return=ids"), QStringLiteral("limit=4")}), EDBRemoteLimitExceeded);

    // A statement past the time-out ends the request with the named error.
    const QString slow =
        GetParam().Engine == sePostgreSQL ? QStringLiteral("SELECT pg_sleep(3)")
        : GetParam().Engine == seMySQL
            ? QStringLiteral("SELECT SLEEP(3)")
            : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 100000000) SELECT "
                             "COUNT(*) FROM c");
    // Set directly on the connection, since the slow statement does not go through a request. It
    // has to outlast the time-out on each engine: the two servers sleep three seconds, and SQLite
    // counts through a hundred million recursive rows.
    backend->GetConnection()->SetStatementTimeout(200);
    try {
        // PostgreSQL and SQLite have to throw here. Returning normally passes for seMySQL alone.
        backend->GetConnection()->PrepareStatement(slow)->ExecuteQueryPrepared();
        // MariaDB's SLEEP returns 1 when interrupted instead of failing.
        EXPECT_EQ(GetParam().Engine, seMySQL);
    } catch (const ESQLDatabaseError& e) {
        EXPECT_TRUE(IsStatementTimeout(e)) << e.Message().toStdString();
    }
    // The requests below share this connection, so the time-out set for the slow statement is
    // taken back first.
    backend->GetConnection()->SetStatementTimeout(0);
    // The connection must still work after the interrupted statement. A remote request runs first,
    // so that the local one after it would notice a cap left behind.
    EXPECT_EQ(request(true, {QStringLiteral("return=ids"), QStringLiteral("limit=2")})->AsArray()->GetCount(), 2);
    // Local requests of the same back end still see every item.
    EXPECT_EQ(request(false, {QStringLiteral("return=ids")})->AsArray()->GetCount(), 5);
}

// Runs each test above once per engine, with TTestEngineName supplying the name suffix. When
// adding an engine, check the choice of slow statement too: whatever is neither PostgreSQL nor
// seMySQL gets the recursive query.
INSTANTIATE_TEST_SUITE_P(Engines, SQLDBBackendRoutesTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

} // namespace
