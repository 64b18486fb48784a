/*
 * Tests the attribute editor and the catalogue search behind its search button. The editor takes a
 * list of name=value lines, gives each standard attribute a control that suits its kind, and puts
 * all other names into a grid; GetValues joins both again. A value the user has not touched comes
 * back as it was given, while an edited one is written from its control, which is why many tests
 * compare the two. The search builds a URL from the item, parses the reply and stores the chosen
 * track ID as the attribute's value. Messages and the choice of a result go through replaceable
 * callbacks, so no dialog has to be answered.
 */
#include "GUI/EditAttributesForm.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Classes/FileAccess/CatalogueTrackSearch.h"
#include "GUI/GUITestSupport.h"
#include "Playlist/Items/DummyPlaylistItem.h"
#include "Support/MarkingTranslator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// One standard attribute in short form. Values holds the choices and stays empty for kinds that
// have none.
struct TAttributeDef
{
    const char* Name;
    TAttributeKind Kind;
    QStringList Values;
};

class EditAttributesFormTest : public testing::Test
{
protected:
    EditAttributesFormTest()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
    }
    // fConfig is released before fTest, so the instance is detached from the configuration first.
    ~EditAttributesFormTest() override { fTest.Instance().SetConfig(nullptr); }

    // The order of iDefs is the order of the form's Attributes(), so the tests can reach a control
    // by its index.
    TRef<TStandardAttributeList> List(const QList<TAttributeDef>& iDefs)
    {
        const TRef<TStandardAttributeList> list = MakeInstanceObject<TStandardAttributeList>(&fTest.Instance(), true);
        for (const TAttributeDef& def : iDefs) {
            const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(&fTest.Instance());
            attribute->SetName(QString::fromLatin1(def.Name));
            attribute->SetKind(def.Kind);
            attribute->GetValues()->AddStringArray(def.Values);
            list->Add(attribute.Get());
        }
        return list;
    }

    // Messages are collected in fMessages instead of being shown. The callback holds the fixture's
    // this pointer, so a form must not outlive its test.
    std::unique_ptr<TEditAttributesForm> Form(IStandardAttributeList* iList)
    {
        auto form = std::make_unique<TEditAttributesForm>(nullptr, false, iList, nullptr, &fTest.Instance());
        form->ShowMessage = [this](const QString& iText) { fMessages.append(iText); };
        return form;
    }

    // Each line has the form name=value, as SetValues expects.
    static TRef<IStrings> Values(const QStringList& iLines)
    {
        const TRef<IStrings> values = MakeRef<TStringsAdapter>();
        values->AddStringArray(iLines);
        return values;
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    QStringList fMessages;
};

TEST_F(EditAttributesFormTest, WithoutStandardAttributesTheHintShowsAndTheGridStillEdits)
{
    const auto form = Form(nullptr);
    // The form is never shown, so isVisible would be false in any case; isHidden tells whether the
    // label itself was hidden.
    EXPECT_FALSE(form->NoAttributesLabel()->isHidden());
    EXPECT_EQ(form->NoAttributesLabel()->text(),
              QStringLiteral("No standard attributes have been defined in the configuration."));
    form->SetValues(Values({"Tempo=120", "Mood=calm"}).Get());
    ASSERT_EQ(form->Table()->rowCount(), 2);
    form->Table()->item(0, 1)->setText(QStringLiteral("128"));
    // The edited row keeps its place, and the other one comes back unchanged.
    EXPECT_EQ(form->GetValues()->ToStringArray(), (QStringList{"Tempo=128", "Mood=calm"}));
}

// Each kind: the value given, what the control shows, what reads back
// untouched and what reads back once the user touched the row.
TEST_F(EditAttributesFormTest, EveryKindReadsAndWritesItsValue)
{
    struct TCase
    {
        TAttributeDef Def;
        QString Given;
        // Gets both controls of the attribute; null where reading the value back is test enough.
        std::function<void(QWidget*, QWidget*)> Check;
        // The value expected after the user touched the row; empty means the attribute is dropped.
        QString Touched;
    };
    // In the list "calm", "wild" the second word is expected at index 2, because an entry stands
    // before the choices. "x y" is not among the tags a and b, so it is added as a third entry and
    // is not lost. In time zones that go to summer time that night, 02:30 on 31 March 2024 does
    // not exist, yet it must come back unchanged.
    const QList<TCase> cases{
        {{"Text", akSingleLine, {}}, "abc",
         [](QWidget* c, QWidget*) { EXPECT_EQ(qobject_cast<QLineEdit*>(c)->text(), "abc"); }, "abc"},
        {{"Mood", akDropDownList, {"calm", "wild"}}, "wild",
         [](QWidget* c, QWidget*) { EXPECT_EQ(qobject_cast<QComboBox*>(c)->currentIndex(), 2); }, "wild"},
        {{"Genre", akDropDown, {"Pop"}}, "Jazz",
         [](QWidget* c, QWidget*) { EXPECT_EQ(qobject_cast<QComboBox*>(c)->currentText(), "Jazz"); }, "Jazz"},
        // A check box given "1" is checked and stores the untranslated word.
        {{"Live", akCheck, {}}, "1",
         [](QWidget* c, QWidget*) { EXPECT_TRUE(qobject_cast<QCheckBox*>(c)->isChecked()); }, "yes"},
        {{"Live2", akCheck, {}}, "YES",
         [](QWidget* c, QWidget*) { EXPECT_TRUE(qobject_cast<QCheckBox*>(c)->isChecked()); }, "yes"},
        {{"Tags", akMultiCheck, {"a", "b"}}, "b;\"x y\"",
         [](QWidget* c, QWidget*) {
             auto* list = qobject_cast<QListWidget*>(c);
             ASSERT_EQ(list->count(), 3);
             EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
             EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
             EXPECT_EQ(list->item(2)->text(), "x y");
         },
         "b;\"x y\""},
        {{"Released", akDate, {}}, "2024-02-29", nullptr, "2024-02-29"},
        {{"Start", akTime, {}}, "07:05:09", nullptr, "07:05:09"},
        {{"Air", akDateTime, {}}, "2024-03-31T02:30:00", nullptr, "2024-03-31T02:30:00"},
        {{"Store", akITunesTrackID, {}}, "12345", nullptr, "12345"},
        {{"Jingle", akDatabaseItem, {}}, "77", nullptr, "77"},
        {{"Season", akSeason, {}}, "3",
         [](QWidget* c, QWidget*) {
             // The index equals the season number, so entry 0 is not a season.
             auto* combo = qobject_cast<QComboBox*>(c);
             EXPECT_EQ(combo->currentIndex(), 3);
             EXPECT_EQ(combo->currentText(), "Season 3");
         },
         "3"},
        // Values no control can show: untouched they stay, touched they go.
        {{"BadDate", akDate, {}}, "2024-13-01", nullptr, ""},
        {{"BadSeason", akSeason, {}}, "spring", nullptr, ""},
        {{"BadList", akDropDownList, {"calm"}}, "gone", nullptr, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Def.Name);
        const TRef<TStandardAttributeList> list = List({c.Def});
        const auto form = Form(list.Get());
        const QString line = QString::fromLatin1(c.Def.Name) + u'=' + c.Given;
        form->SetValues(Values({line}).Get());
        // A reference to the form's own record: Edited is set through it further down, and a copy
        // would leave the form unaware of that.
        const TAttributeInfo& info = form->Attributes().at(0);
        if (c.Check)
            c.Check(info.EditControl, info.EditControl2);
        // Nothing was touched, so the line returns letter for letter: "Live=1" stays "1" and does
        // not become "yes", and the bad date survives.
        EXPECT_EQ(form->GetValues()->ToStringArray(), QStringList{line});
        // Re-setting the control's own value counts as touching it.
        const_cast<TAttributeInfo&>(info).Edited = true;
        // A dropped attribute leaves no line at all, not a name with an empty value.
        const QStringList touched = c.Touched.isEmpty()
                                        ? QStringList()
                                        : QStringList{QString::fromLatin1(c.Def.Name) + u'=' + c.Touched};
        EXPECT_EQ(form->GetValues()->ToStringArray(), touched);
    }
}

TEST_F(EditAttributesFormTest, AnEditedControlWritesWhatItShows)
{
    const TRef<TStandardAttributeList> list =
        List({{"Live", akCheck, {}}, {"Released", akDate, {}}, {"Mood", akDropDownList, {"calm", "wild"}}});
    const auto form = Form(list.Get());
    // Live is missing here, and Mood2 merely begins like a standard name; names have to match as a
    // whole.
    form->SetValues(Values({"Released=2024-13-01", "Mood=calm", "Mood2=x"}).Get());
    // Changing the control marks its row as edited, so Live appears in the result although it was
    // not given.
    qobject_cast<QCheckBox*>(form->Attributes()[0].EditControl)->setChecked(true);
    // Index 2 is "wild", one further than its place in the list of choices.
    qobject_cast<QComboBox*>(form->Attributes()[2].EditControl)->setCurrentIndex(2);
    // The untouched date keeps its text; the grid keeps the unknown name.
    EXPECT_EQ(form->GetValues()->ToStringArray(),
              (QStringList{"Live=yes", "Released=2024-13-01", "Mood=wild", "Mood2=x"}));
    // A grid pair with a standard attribute's name replaces its value.
    const int row = form->Table()->rowCount();
    // The row count taken before the insert is the index of the new last row.
    form->Table()->insertRow(row);
    form->Table()->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Mood")));
    // The empty value wins over "wild" from the control, and an empty value means removal, so Mood
    // disappears from the result.
    form->Table()->setItem(row, 1, new QTableWidgetItem(QString()));
    EXPECT_EQ(form->GetValues()->ToStringArray(), (QStringList{"Live=yes", "Released=2024-13-01", "Mood2=x"}));
}

// Another instance may run in another language: the stored word is the
// untranslated one, and every form of it reads as checked.
TEST_F(EditAttributesFormTest, ACheckBoxStoresTheUntranslatedYes)
{
    TMarkingTranslator translator;
    // Installed before the form is made, so the form works with translated texts from the start.
    QCoreApplication::installTranslator(&translator);
    const TRef<TStandardAttributeList> list = List({{"Live", akCheck, {}}});
    const auto form = Form(list.Get());
    auto* check = qobject_cast<QCheckBox*>(form->Attributes()[0].EditControl);
    // The plain word, its translated form, the number and another spelling all have to check the
    // box.
    for (const char* given : {"yes", "xx:yes", "1", "Yes"}) {
        SCOPED_TRACE(given);
        form->SetValues(Values({QStringLiteral("Live=") + QString::fromLatin1(given)}).Get());
        EXPECT_TRUE(check->isChecked());
        // Setting a checked box to checked again changes nothing and would not count as an edit.
        // Going through unchecked makes it one, so the stored word is written anew instead of the
        // given text being returned.
        check->setChecked(false);
        check->setChecked(true);
        EXPECT_EQ(form->GetValues()->ToStringArray(), QStringList{"Live=yes"});
    }
    form->SetValues(Values({"Live=no"}).Get());
    EXPECT_FALSE(check->isChecked());
    // Later tests in this process compare untranslated texts, so the translator must not stay
    // installed.
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(EditAttributesFormTest, ClearKeepsListsTrackIDsAndItemReferences)
{
    const TRef<TStandardAttributeList> list =
        List({{"Text", akSingleLine, {}}, {"Tags", akMultiCheck, {"a"}}, {"Store", akITunesTrackID, {}}});
    const auto form = Form(list.Get());
    // One value for each outcome: Text is cleared, Other leaves the grid, and Tags and Store stay.
    form->SetValues(Values({"Text=x", "Tags=a", "Store=99", "Other=1"}).Get());
    form->Clear();
    EXPECT_EQ(qobject_cast<QLineEdit*>(form->Attributes()[0].EditControl)->text(), QString());
    EXPECT_EQ(form->Table()->rowCount(), 0);
    EXPECT_EQ(form->GetValues()->ToStringArray(), (QStringList{"Tags=a", "Store=99"}));
}

TEST_F(EditAttributesFormTest, MultiCheckEntriesReadBackExactlyAsWritten)
{
    // The entries contain the separator, the quote and a space, which need quoting. The list with
    // one empty entry must not come back as a list with none.
    const QList<QStringList> cases{{"a"}, {"a", "b"}, {"x y", "semi;colon", "say \"hi\""}, {""}, {"\"", ";"}};
    for (const QStringList& entries : cases) {
        SCOPED_TRACE(entries.join(u'|').toStdString());
        EXPECT_EQ(SplitAttributeEntries(JoinAttributeEntries(entries)), entries);
    }
    // Plain entries are joined without quotes; the round trip above would not notice if that
    // changed.
    EXPECT_EQ(JoinAttributeEntries({"a", "b"}), QStringLiteral("a;b"));
}

TEST_F(EditAttributesFormTest, AnInvalidNumberIsReported)
{
    const TRef<TStandardAttributeList> list = List({{"BPM", akNumber, {}}});
    const auto form = Form(list.Get());
    auto* edit = qobject_cast<QLineEdit*>(form->Attributes()[0].EditControl);
    // Point and comma are both accepted as decimal separator, and an empty field is not an error.
    for (const char* text : {"12.5", "12,5", ""}) {
        edit->setText(QString::fromLatin1(text));
        // setText does not emit editingFinished, so the signal that starts the check is sent by
        // hand.
        emit edit->editingFinished();
    }
    EXPECT_TRUE(fMessages.isEmpty());
    edit->setText(QStringLiteral("fast"));
    emit edit->editingFinished();
    EXPECT_EQ(fMessages, QStringList{"Invalid number: fast"});
}

TEST_F(EditAttributesFormTest, TheSearchButtonNeedsAnItem)
{
    const TRef<TStandardAttributeList> list = List({{"Store", akITunesTrackID, {}}});
    const auto form = Form(list.Get());
    // For this kind the second control is the search button.
    QWidget* search = form->Attributes()[0].EditControl2;
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(search)->text(), QStringLiteral("Search..."));
    EXPECT_FALSE(search->isEnabled());
    const TRef<IPlaylistItem> item = MakeInstanceObject<TDummyPlaylistItem>(&fTest.Instance());
    form->SetItem(item.Get());
    EXPECT_TRUE(search->isEnabled());
    // Taking the item away has to disable the button again, since the search needs an item to look
    // for.
    form->SetItem(nullptr);
    EXPECT_FALSE(search->isEnabled());
}

TEST(CatalogueTrackSearchTest, TheTermIsOneEncodedQueryValue)
{
    // Each term has characters with a meaning of their own in a URL: & and = divide a query, #
    // ends it, + can stand for a space, and % starts an escape.
    for (const QString term : {QStringLiteral("AC/DC Back & Forth=1 #2 +x"), QStringLiteral("Björk ?%"),
                               QStringLiteral("a b")}) {
        SCOPED_TRACE(term.toStdString());
        const QUrl url(CatalogueSearchURL(QStringLiteral("http://127.0.0.1:9"), term));
        EXPECT_EQ(url.path(), QStringLiteral("/search"));
        const QUrlQuery query(url);
        // An unescaped & would give more than one item here.
        ASSERT_EQ(query.queryItems().size(), 1);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded), term);
        // An unescaped # would turn the rest of the term into a fragment.
        EXPECT_FALSE(url.hasFragment());
    }
}

TEST(CatalogueTrackSearchTest, RepliesAreCheckedAndOnlySongsWithNumericIDsTaken)
{
    // Two of the seven results remain. The music video has the wrong kind, the collection the
    // wrong wrapper type, and "14; rm -rf" and -5 are not plain numbers. ID 11 comes twice: it
    // keeps its first place but takes the later caption with T2. The ID "15" is a string, yet made
    // of digits, so it counts.
    const QList<TCatalogueTrack> tracks = ParseCatalogueReply(R"({"results":[
        {"wrapperType":"track","kind":"song","trackId":11,"artistName":"A","trackName":"T","collectionName":"C"},
        {"wrapperType":"track","kind":"music-video","trackId":12,"artistName":"A","trackName":"V"},
        {"wrapperType":"collection","kind":"song","trackId":13},
        {"wrapperType":"track","kind":"song","trackId":"14; rm -rf","artistName":"X"},
        {"wrapperType":"track","kind":"song","trackId":-5},
        {"wrapperType":"track","kind":"song","trackId":11,"artistName":"A","trackName":"T2","collectionName":"C"},
        {"wrapperType":"track","kind":"song","trackId":"15","artistName":"B","trackName":"U","collectionName":"D"}]})");
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0].TrackID, QStringLiteral("11"));
    EXPECT_EQ(tracks[0].Caption, QStringLiteral("A - T2 (C)"));
    EXPECT_EQ(tracks[1].TrackID, QStringLiteral("15"));
    // Four ways to fail: no JSON, an array at the top, results that are not an array, and a reply
    // one byte over the size limit.
    for (const QByteArray reply : {QByteArray("not json"), QByteArray("[]"), QByteArray(R"({"results":{}})"),
                                   QByteArray(int(cMaxCatalogueReplySize) + 1, ' ')}) {
        SCOPED_TRACE(reply.left(20).toStdString());
        try {
            ParseCatalogueReply(reply);
            // Reached if nothing was thrown; it records the failure and lets the loop go on with
            // the next reply.
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid reply: "))) << e.Message().toStdString();
        }
    }
}

// python3's own file server on a free port, serving iFolder.
class TStaticFileServer
{
public:
    explicit TStaticFileServer(const QString& iFolder)
    {
        // Output and error output are read as one stream, so the port line is found in whichever
        // it appears.
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system choose a free port, so test runs side by side do not collide.
        // With -u the line that names the port is not held back in a buffer.
        fProcess.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                   QStringLiteral("0"), QStringLiteral("--bind"),
                                                   QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), iFolder});
        QElapsedTimer timer;
        timer.start();
        const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
        QByteArray output;
        // Ends when the port is known, after about 30 seconds, or as soon as the process is no
        // longer running, for example because python3 cannot be started.
        while (fPort == 0 && timer.elapsed() < 30000 && fProcess.state() != QProcess::NotRunning) {
            fProcess.waitForReadyRead(1000);
            // The text is collected, since the line may arrive in several pieces.
            output += fProcess.readAll();
            const QRegularExpressionMatch match = portLine.match(QString::fromUtf8(output));
            if (match.hasMatch())
                fPort = match.captured(1).toInt();
        }
    }
    // The server does not end by itself. It is killed and waited for, so the process is gone
    // before its QProcess is destroyed.
    ~TStaticFileServer()
    {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
    // 0 means that the server did not start or did not name its port in time.
    int Port() const { return fPort; }

private:
    QProcess fProcess;
    int fPort = 0;
};

TEST_F(EditAttributesFormTest, TheCatalogueSearchOffersTheSongsOfTheServedReply)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        // The file is named after the path of the search URL; the file server ignores the query,
        // so any term gets this reply. The inner block closes the file, which writes it out before
        // the first request.
        QFile reply(folder.filePath(QStringLiteral("search")));
        ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
        reply.write(R"({"resultCount":3,"results":[
            {"wrapperType":"track","kind":"song","trackId":1001,"artistName":"Band","trackName":"Song","collectionName":"First"},
            {"wrapperType":"track","kind":"podcast","trackId":1002,"artistName":"Band","trackName":"Talk","collectionName":"Pod"},
            {"wrapperType":"track","kind":"song","trackId":1003,"artistName":"Band","trackName":"Song","collectionName":"Live"}]})");
    }
    // Declared after the folder and so destroyed before it: the server has ended when its files
    // are deleted.
    TStaticFileServer server(folder.path());
    ASSERT_NE(server.Port(), 0) << "python3 -m http.server did not start";
    // Points the search at the local server before it is started, so the test needs no outside
    // service.
    fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("CatalogueSearchURL"),
                         QStringLiteral("http://127.0.0.1:%1/").arg(server.Port()));

    const TRef<TStandardAttributeList> list = List({{"Store", akITunesTrackID, {}}});
    const auto form = Form(list.Get());
    const TRef<IPlaylistItem> item = MakeInstanceObject<TDummyPlaylistItem>(&fTest.Instance());
    item->SetArtist(QStringLiteral("Band"));
    item->SetTitle(QStringLiteral("Song & more"));
    form->SetItem(item.Get());
    QStringList offered;
    // Stands in for the user, who takes the second entry. The podcast is not offered, so index 1
    // is track 1003 and not 1002.
    form->SelectSearchResult = [&](const QStringList& iCaptions, int& oIndex) {
        offered = iCaptions;
        oIndex = 1;
        return true;
    };
    // 0 is the index of the attribute, here Store. The checks follow at once, so the call must
    // return with the value already set.
    form->SearchCatalogueFor(0);
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    EXPECT_EQ(offered, (QStringList{"Band - Song (First)", "Band - Song (Live)"}));
    EXPECT_EQ(form->GetValues()->ToStringArray(), QStringList{"Store=1003"});

    // A reply that is no catalogue answer is reported and changes nothing.
    {
        // The server reads the file anew for each request, so it can be replaced while the server
        // runs.
        QFile reply(folder.filePath(QStringLiteral("search")));
        ASSERT_TRUE(reply.open(QIODevice::WriteOnly | QIODevice::Truncate));
        reply.write("<html>");
    }
    form->SearchCatalogueFor(0);
    // The list was empty after the first search, so this one message comes from the bad reply; the
    // ID chosen before stays.
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages[0].startsWith(QStringLiteral("Invalid reply: ")));
    EXPECT_EQ(form->GetValues()->ToStringArray(), QStringList{"Store=1003"});
}

} // namespace
