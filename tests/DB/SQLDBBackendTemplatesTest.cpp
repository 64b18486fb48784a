// The template routes of hour, music and transition templates on SQLite,
// PostgreSQL and MariaDB: listing, storing and reading templates, their
// assignment to sub-playlists, and a kind whose class is not registered.

#include "DB/Backend/SQLDBBackend.h"

#include "Classes/Objects/Module.h"
#include "DB/DBExceptions.h"
#include "DB/Templates/DBMusicTemplate.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "DB/Templates/DBTransitionTemplate.h"
#include "DB/DatabaseClasses.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row per template kind. The tests loop over these rows, so each check runs for hour, music
// and transition templates without being written three times.
struct TKind
{
    // Path segment of the kind's routes. TemplateDocument and TemplateXML also branch on it and
    // take whatever is neither "hour" nor "music" for transitions, so a fourth kind needs its own
    // branch in both.
    const char* Word;
    const char* Table;
    const char* AssignmentTable;
    // Name of the root element expected in the stored XML. For hour templates it lacks the leading
    // T of the class name TDBTemplate, so it can't be derived from the class.
    const char* Root;
};

const TKind cKinds[] = {{"hour", "templates", "template_assignment", "DBTemplate"},
                        {"music", "musictemplates", "musictemplate_assignment", "TDBMusicTemplate"},
                        {"transitions", "transitiontemplates", "transitiontemplate_assignment", "TDBTransitionTemplate"}};

// Googletest builds a new fixture, and with it a new fLibrary, for each test and engine. Within
// one test the kinds share that library, which works because each kind has its own template and
// assignment tables.
class SQLDBBackendTemplatesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // The default argument lets googletest construct the fixture without arguments; the derived
    // fixture passes false to leave out the hour class.
    explicit SQLDBBackendTemplatesTest(bool iWithHourTemplates = true)
    {
        // Members are initialised before the constructor body runs, so fLibrary and its factory
        // already exist here. Registration has to be done before the first request that creates a
        // template object.
        for (const TClass templateClass : DatabaseClasses())
            if (iWithHourTemplates || templateClass != ClassOf<TDBTemplate>())
                ProvideClass(fLibrary.Environment().Instance().GetFactory(), templateClass, 0);
    }

    // Kind "hour" with the rest "items/77" gives "/templates/hour/items/77".
    static QString Path(const TKind& iKind, const QString& iRest)
    {
        return QStringLiteral("/templates/%1/%2").arg(QLatin1String(iKind.Word), iRest);
    }
    // An empty iUpload stands for a request without a document, which the POST check relies on.
    // Requests go to station "1" unless a test names another one.
    TRef<IPersistentStorage> Send(const char* iMethod, const QString& iPath, TRef<IPersistentStorage> iUpload = {},
                                  const QStringList& iParameters = {}, const char* iStation = "1")
    {
        return fLibrary.Request(QString::fromLatin1(iMethod), iPath, iParameters, std::move(iUpload),
                                QString::fromLatin1(iStation));
    }
    // Runs the call and checks its exception. An EDBBackendException is compared by code and
    // content, any other Exception by its message, with 0 as the expected code. The checks are
    // non-fatal, so the test goes on after a mismatch.
    static void ExpectFailure(const std::function<void()>& iCall, int iCode, const QString& iContent)
    {
        try {
            iCall();
            ADD_FAILURE() << "no failure, expected " << iContent.toStdString();
        } catch (const EDBBackendException& e) {
            EXPECT_EQ(e.Code(), iCode);
            EXPECT_EQ(e.Content(), iContent);
        } catch (const Exception& e) {
            // A plain Exception carries no code to compare, so a caller expecting 404 fails here
            // and gets the message printed with the failure.
            EXPECT_EQ(iCode, 0) << e.Message().toStdString();
            EXPECT_EQ(e.Message(), iContent);
        }
    }

    // The document of a template of the kind, with something in it.
    TRef<IPersistentObject> TemplateDocument(const TKind& iKind, const QString& iName)
    {
        // Apart from the name and the description derived from it, the content is fixed. Two calls
        // with the same name therefore describe the same template, which ExpectTemplate needs for
        // its comparison.
        IInstanceData* instance = &fLibrary.Environment().Instance();
        if (QLatin1String(iKind.Word) == QLatin1String("hour")) {
            const TRef<TDBTemplate> hour = MakeInstanceObject<TDBTemplate>(instance);
            hour->SetName(iName);
            hour->SetDescription(QStringLiteral("about ") + iName);
            hour->SetPostprocessingScript(QStringLiteral("after.kvs"));
            const TRef<TRandomDBTemplateItem> random = MakeInstanceObject<TRandomDBTemplateItem>(instance);
            random->SetFolder(QStringLiteral("9"));
            hour->Add(random.Get());
            return hour->Save(0);
        }
        if (QLatin1String(iKind.Word) == QLatin1String("music")) {
            const TRef<TDBMusicTemplate> music = MakeInstanceObject<TDBMusicTemplate>(instance);
            music->SetName(iName);
            music->SetDescription(QStringLiteral("about ") + iName);
            // Block 4 gets a mode and an entry with a nested filter, so that nested data has to
            // survive the round trip as well as the name and description.
            music->GetBlockConfig(4)->SetMode(mbmExact);
            const TRef<TDBMusicBlockConfigItem> entry = MakeInstanceObject<TDBMusicBlockConfigItem>(instance);
            entry->SetFolder(QStringLiteral("9"));
            entry->SetSoftAttributeFilters({{QStringLiteral("Genre"), 1, 2, {{QStringLiteral("Pop"), {}, 1, 50}}}});
            music->GetBlockConfig(4)->Add(entry.Get());
            return music->Save(0);
        }
        const TRef<TDBTransitionTemplate> transitions = MakeInstanceObject<TDBTransitionTemplate>(instance);
        transitions->SetName(iName);
        transitions->SetDescription(QStringLiteral("about ") + iName);
        const TRef<TDBTransitionRule> rule = MakeInstanceObject<TDBTransitionRule>(instance);
        rule->SetMusicItemCount(2);
        transitions->GetRules()->Add(rule.Get());
        return transitions->Save(0);
    }

    // The stored form of a template document as the kind's class reads it.
    QString TemplateXML(const TKind& iKind, const TRef<IPersistentStorage>& iDocument)
    {
        IInstanceData* instance = &fLibrary.Environment().Instance();
        // Keeps the new object alive past the branch that creates it, as the temporary TRef there
        // ends with its statement.
        TRef<ISerializable> object;
        if (QLatin1String(iKind.Word) == QLatin1String("hour"))
            object = TRef<ISerializable>(MakeInstanceObject<TDBTemplate>(instance).Get());
        else if (QLatin1String(iKind.Word) == QLatin1String("music"))
            object = TRef<ISerializable>(MakeInstanceObject<TDBMusicTemplate>(instance).Get());
        else
            object = TRef<ISerializable>(MakeInstanceObject<TDBTransitionTemplate>(instance).Get());
        // Loading into the kind's class and writing XML again gives both sides of a comparison the
        // same form, so only what the class itself reads and writes counts.
        object->Load(iDocument.Get());
        return object->GetXML(false);
    }
    // The expected side is built anew from iName, so this only fits a template last stored through
    // TemplateDocument with that name. The ID is checked separately, because the uploaded document
    // has none set.
    void ExpectTemplate(const TKind& iKind, const TRef<IPersistentStorage>& iReply, const QString& iID,
                        const QString& iName)
    {
        EXPECT_EQ(iReply->AsObject()->FindString(QStringLiteral("ID"), {}), iID);
        EXPECT_EQ(TemplateXML(iKind, iReply), TemplateXML(iKind, TemplateDocument(iKind, iName)));
    }

    // Returns the new row's ID as text, ready to be put into paths and SQL, or an empty string if
    // the reply has none.
    QString Add(const TKind& iKind, const QString& iName)
    {
        return Send("POST", Path(iKind, QStringLiteral("items")), TemplateDocument(iKind, iName))
            ->AsObject()
            ->FindString(QStringLiteral("ID"), QString());
    }

    // Reads the first column of each row directly from the database, so stored data can be checked
    // without going through the routes under test.
    QStringList Column(const QString& iSQL)
    {
        QStringList values;
        const TRef<ISQLResultSet> rows = fLibrary.Database().Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
        while (rows->Next())
            values.append(rows->GetString(1));
        return values;
    }

    // The template ID is passed as text so that a test can also send one that is no number, such
    // as "x".
    static TRef<IPersistentObject> Assignment(const char* iCondition, int iDay, int iHour, const QString& iTemplate)
    {
        const TRef<IPersistentObject> entry = CreatePersistentObject();
        entry->SetString(QStringLiteral("Condition"), QString::fromLatin1(iCondition));
        entry->SetNumber(QStringLiteral("Day"), iDay);
        entry->SetNumber(QStringLiteral("Hour"), iHour);
        entry->SetString(QStringLiteral("Template"), iTemplate);
        return entry;
    }

    // Turns each entry into a line such as "Summer 2 8 5" for condition, day, hour and template
    // ID. A missing day or hour shows up as -9, which none of the tests uploads.
    static QStringList Entries(const TRef<IPersistentStorage>& iReply)
    {
        QStringList entries;
        const TRef<IPersistentArray> array = iReply->AsArray();
        for (int i = 0; i < array->GetCount(); ++i) {
            const TRef<IPersistentObject> entry = array->GetItem(i)->AsObject();
            entries.append(QStringLiteral("%1 %2 %3 %4")
                               .arg(entry->FindString(QStringLiteral("Condition"), {}))
                               .arg(entry->FindInteger(QStringLiteral("Day"), -9))
                               .arg(entry->FindInteger(QStringLiteral("Hour"), -9))
                               .arg(entry->FindString(QStringLiteral("Template"), {})));
        }
        // Sorting makes the comparison independent of the reply's order. It sorts as text, so
        // expected lists must be in text order too: day 10 would come before day 2.
        entries.sort();
        return entries;
    }

    // Opens the engine the test is instantiated with. GetParam can be used here because googletest
    // sets the parameter before it constructs the fixture.
    TTestItemLibrary fLibrary{GetParam().Engine};
};

TEST_P(SQLDBBackendTemplatesTest, TemplatesAreListedStoredAndReadBack)
{
    for (const TKind& kind : cKinds) {
        SCOPED_TRACE(kind.Word);
        const QString table = QString::fromLatin1(kind.Table);
        // The names tell the possible orders apart: insertion gives b, A, C, a sort by character
        // code A, C, b, and only a sort that ignores case gives A, b, C.
        const QString b = Add(kind, QStringLiteral("b"));
        Add(kind, QStringLiteral("A"));
        Add(kind, QStringLiteral("C"));

        // By name, without regard to case on SQLite, else as the engine sorts.
        const TRef<IPersistentArray> list = Send("GET", Path(kind, QStringLiteral("items")))->AsArray();
        QStringList names;
        for (int i = 0; i < list->GetCount(); ++i)
            names.append(list->GetItem(i)->AsObject()->FindString(QStringLiteral("Name"), {}));
        // On the other engines the order depends on the database's collation, so the expected list
        // comes from the same database.
        if (GetParam().Engine == seSQLite)
            EXPECT_EQ(names, (QStringList{"A", "b", "C"}));
        else
            EXPECT_EQ(names, Column(QStringLiteral("SELECT name FROM %1 ORDER BY name").arg(table)));
        // Fatal, since the next line takes item 0. That item is A whether or not the sort regards
        // case.
        ASSERT_EQ(list->GetCount(), 3);
        const TRef<IPersistentObject> first = list->GetItem(0)->AsObject();
        EXPECT_EQ(first->FindString(QStringLiteral("Description"), {}), QStringLiteral("about A"));
        EXPECT_FALSE(first->FindString(QStringLiteral("ID"), {}).isEmpty());

        // The row keeps the name, the description and the object's XML.
        const QStringList xml = Column(QStringLiteral("SELECT xmldata FROM %1 WHERE idx=%2").arg(table, b));
        // Fatal as well, because xml[0] needs a row.
        ASSERT_EQ(xml.size(), 1);
        const TRef<ISXMLDocument> document = CreateXMLDocFromXML(xml[0]);
        EXPECT_EQ(document->GetDocumentElement()->GetNodeName(), QString::fromLatin1(kind.Root));
        EXPECT_EQ(document->GetDocumentElement()->GetAttribute(QStringLiteral("Name")), QStringLiteral("b"));

        // Reading gives the uploaded document; the row's name and description win.
        ExpectTemplate(kind, Send("GET", Path(kind, QStringLiteral("items/") + b)), b, QStringLiteral("b"));
        // Changes the columns only; xmldata still says "b" and "about b", so the next read shows
        // which source the reply takes its values from.
        fLibrary.Database().Execute(
            QStringLiteral("UPDATE %1 SET name='Row name', description='Row text' WHERE idx=%2").arg(table, b));
        const TRef<IPersistentObject> renamed = Send("GET", Path(kind, QStringLiteral("items/") + b))->AsObject();
        EXPECT_EQ(renamed->FindString(QStringLiteral("Name"), {}), QStringLiteral("Row name"));
        EXPECT_EQ(renamed->FindString(QStringLiteral("Description"), {}), QStringLiteral("Row text"));

        // Only three rows were added, so 77 stands for an ID without a row.
        ExpectFailure([&] { Send("GET", Path(kind, QStringLiteral("items/77"))); }, 404, QStringLiteral("Invalid ID: 77"));

        // PUT rewrites the row; a missing row changes nothing.
        Send("PUT", Path(kind, QStringLiteral("items/") + b), TemplateDocument(kind, QStringLiteral("New")));
        // The name column held "Row name" before the PUT, so "New" shows that the column follows
        // the uploaded document.
        EXPECT_EQ(Column(QStringLiteral("SELECT name FROM %1 WHERE idx=%2").arg(table, b)), QStringList{"New"});
        ExpectTemplate(kind, Send("GET", Path(kind, QStringLiteral("items/") + b)), b, QStringLiteral("New"));
        Send("PUT", Path(kind, QStringLiteral("items/77")), TemplateDocument(kind, QStringLiteral("Nobody")));
        // The PUT to 77 neither failed nor inserted a row: an exception would have ended the test,
        // and the count is still 3.
        EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 3);

        ExpectFailure([&] { Send("POST", Path(kind, QStringLiteral("items"))); }, 0,
                      QStringLiteral("Missing upload document"));
    }
}

TEST_P(SQLDBBackendTemplatesTest, AssignmentsBySubPlaylistDayAndHour)
{
    // The second station is created once, before the loop, and used by all kinds. It shows that
    // assignments are kept apart by station.
    const QString second =
        Send("POST", QStringLiteral("/stations"), [] {
            const TRef<IPersistentObject> station = CreatePersistentObject();
            station->SetString(QStringLiteral("Name"), QStringLiteral("Second"));
            return station;
        }())->AsObject()->FindString(QStringLiteral("ID"), {});
    for (const TKind& kind : cKinds) {
        SCOPED_TRACE(kind.Word);
        const QString assignments = QString::fromLatin1(kind.AssignmentTable);
        const QString one = Add(kind, QStringLiteral("One"));
        const QString two = Add(kind, QStringLiteral("Two"));
        // Wraps the entries in the array the assignment route takes; upload({}) gives an empty
        // one.
        const auto upload = [&](std::initializer_list<TRef<IPersistentObject>> iEntries) {
            const TRef<IPersistentArray> array = CreatePersistentArray();
            for (const TRef<IPersistentObject>& entry : iEntries)
                array->Add(entry);
            return array;
        };
        // Day 2, hour 8 occurs under two conditions, and both entries must be kept.
        Send("PUT", Path(kind, QStringLiteral("assignment/1")),
             upload({Assignment("Default", 1, 8, one), Assignment("Default", 2, 8, one), Assignment("Default", 2, 9, two),
                     Assignment("Summer", 2, 8, two)}));
        // The same condition, day and hour as in sub-playlist 1, but with the other template, so a
        // mix-up of sub-playlists would show.
        Send("PUT", Path(kind, QStringLiteral("assignment/0")), upload({Assignment("Default", 2, 8, two)}));
        // The Latin-1 bytes are a temporary that lives until the end of the full expression, long
        // enough for Send to copy them into a QString.
        Send("PUT", Path(kind, QStringLiteral("assignment/1")), upload({Assignment("Default", 3, 10, one)}), {},
             second.toLatin1().constData());

        // All four entries are still there after the PUTs to the other sub-playlist and the other
        // station.
        EXPECT_EQ(Entries(Send("GET", Path(kind, QStringLiteral("assignment/1")))),
                  (QStringList{"Default 1 8 " + one, "Default 2 8 " + one, "Default 2 9 " + two, "Summer 2 8 " + two}));
        EXPECT_EQ(Entries(Send("GET", Path(kind, QStringLiteral("assignment/1")), {}, {QStringLiteral("day=2")})),
                  (QStringList{"Default 2 8 " + one, "Default 2 9 " + two, "Summer 2 8 " + two}));
        // Both filters apply together: day=2 leaves three entries, and hour=8 then drops "Default
        // 2 9".
        EXPECT_EQ(Entries(Send("GET", Path(kind, QStringLiteral("assignment/1")), {},
                               {QStringLiteral("day=2"), QStringLiteral("hour=8")})),
                  (QStringList{"Default 2 8 " + one, "Summer 2 8 " + two}));
        EXPECT_EQ(Entries(Send("GET", Path(kind, QStringLiteral("assignment/0")))), (QStringList{"Default 2 8 " + two}));

        // A template that is no number stores nothing of the request.
        ExpectFailure([&] {
            // The valid entry comes first, so a route that stored entry by entry without undoing
            // it would leave day 5 behind.
            Send("PUT", Path(kind, QStringLiteral("assignment/1")),
                 upload({Assignment("Default", 5, 5, one), Assignment("Default", 6, 6, QStringLiteral("x"))}));
        }, 0, QStringLiteral("'x' is not a valid integer value"));
        const TRef<IPersistentObject> farDay = Assignment("Default", 0, 5, one);
        // 4294967296 is 2 to the power of 32; cut to 32 bits it would become day 0 and pass
        // unnoticed. It is set afterwards because Assignment takes the day as an int.
        farDay->SetNumber(QStringLiteral("Day"), 4294967296.0);
        ExpectFailure([&] { Send("PUT", Path(kind, QStringLiteral("assignment/1")), upload({farDay})); }, 0,
                      QStringLiteral("Day is out of range"));
        // A successful PUT replaces the whole set, so the count of 4 shows that the two failed
        // ones neither removed the old entries nor added new ones.
        EXPECT_EQ(Entries(Send("GET", Path(kind, QStringLiteral("assignment/1")))).size(), 4);

        // An empty array empties the station's sub-playlist, nothing else.
        Send("PUT", Path(kind, QStringLiteral("assignment/1")), upload({}));
        EXPECT_TRUE(Entries(Send("GET", Path(kind, QStringLiteral("assignment/1")))).isEmpty());
        EXPECT_EQ(Entries(Send("GET", Path(kind, QStringLiteral("assignment/0")))).size(), 1);
        EXPECT_EQ(Entries(Send("GET", Path(kind, QStringLiteral("assignment/1")), {}, {}, second.toLatin1().constData())),
                  (QStringList{"Default 3 10 " + one}));

        // Deleting a template removes its assignments everywhere.
        Send("PUT", Path(kind, QStringLiteral("assignment/1")), upload({Assignment("Default", 1, 1, one)}));
        // At this point template one is assigned in sub-playlist 1 of both stations, so the count
        // of 0 below covers more than the requesting station.
        Send("DELETE", Path(kind, QStringLiteral("items/") + one));
        EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE template=%2").arg(assignments, one)), 0);
        // The one left is "Default 2 8" in sub-playlist 0; the uses of template two in
        // sub-playlist 1 went with the empty array.
        EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE template=%2").arg(assignments, two)), 1);
        EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idx=%2").arg(QLatin1String(kind.Table), one)),
                  0);
        ExpectFailure([&] { Send("GET", Path(kind, QStringLiteral("items/") + one)); }, 404,
                      QStringLiteral("Invalid ID: ") + one);
    }
}

// The hour templates' class comes from its own module: without it the
// routes that need a template object fail, and nothing is stored.
// The factory without the hour template class.
class SQLDBBackendTemplatesWithoutHourClassTest : public SQLDBBackendTemplatesTest
{
protected:
    SQLDBBackendTemplatesWithoutHourClassTest() : SQLDBBackendTemplatesTest(false) {}
};

TEST_P(SQLDBBackendTemplatesWithoutHourClassTest, AKindWithoutItsClassFailsCleanly)
{
    // Listing works without the class, here on an empty table.
    EXPECT_EQ(Send("GET", QStringLiteral("/templates/hour/items"))->AsArray()->GetCount(), 0);
    // Built by hand with just a name, so the test itself creates no TDBTemplate object.
    const TRef<IPersistentObject> document = CreatePersistentObject();
    document->SetString(QStringLiteral("Name"), QStringLiteral("Hour"));
    ExpectFailure([&] { Send("POST", QStringLiteral("/templates/hour/items"), document); }, 0,
                  QStringLiteral("The template class TDBTemplate is not available"));
    EXPECT_EQ(fLibrary.Count(QStringLiteral("SELECT COUNT(*) FROM templates")), 0);
    // The row is inserted by SQL because the POST route refuses. With the row present, the GET
    // below fails for the missing class and not with 404 for an unknown ID.
    fLibrary.Database().Execute(QStringLiteral("INSERT INTO templates (name, description, xmldata) VALUES ('H', '', "
                                               "'<DBTemplate/>')"));
    // The table holds just this row, so no condition is needed; value(0) gives an empty string if
    // there is none.
    const QString id = Column(QStringLiteral("SELECT idx FROM templates")).value(0);
    ExpectFailure([&] { Send("GET", QStringLiteral("/templates/hour/items/") + id); }, 0,
                  QStringLiteral("The template class TDBTemplate is not available"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SQLDBBackendTemplatesTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());
// A derived fixture is a test suite of its own and needs its own instantiation for its tests to
// run. It runs on SQLite only.
INSTANTIATE_TEST_SUITE_P(Engines, SQLDBBackendTemplatesWithoutHourClassTest, ::testing::Values(cTestSQLite),
                         TTestEngineName());

} // namespace
