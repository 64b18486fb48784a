/*
 * Runs TMassEditItemForm on real playlist items by calling its operations directly, without
 * clicking buttons. The fixture builds items, puts them in a playlist and opens the form on it,
 * with the form's progress, error and confirmation hooks replaced by lambdas. What the hooks
 * receive collects in the fixture's log and question list, and the replies come from a queue that
 * a test fills before starting a run. The audio and tag tests make files in a temporary folder and
 * compare the form's results with what external tools such as sox, ffmpeg and mutagen find in the
 * same files.
 */
#include "GUI/ItemEditing/MassEditItemForm.h"

#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/ColorTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/UpdateScope.h"
#include "GUI/TextGrid/ReferenceTools.h"
#include "GUI/TextGrid/TextGridTestBed.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// Every step, result and error of a run, in order.
class TRecordingProgress final : public TDummyProgressIndicator
{
public:
    // The log is held by reference, so it must outlive the indicator. Indicators sharing one log
    // append to it in turn, which keeps the order across several runs.
    explicit TRecordingProgress(QStringList& ioLog) : fLog(ioLog) {}
    void SetResult(const QString& iValue) override { fLog.append("result " + iValue); }
    void SetError(const QString& iValue) override { fLog.append("error " + iValue); }
    void SetCurrentItem(const QString& iValue) override { fLog.append("item " + iValue); }

private:
    QStringList& fLog;
};

// Answers the attribute value requests with iValues; counts them.
class TValuesAccess final : public TFakeDBAccessBase
{
public:
    // Returning the caller's default makes a request for any setting behave as if nothing were
    // configured.
    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("KestrovaDB:1"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return QString(); }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}
    // This number reappears in the request text that the suggestions test expects, between the URL
    // and the question mark.
    QString GetDefaultStation() override { return QStringLiteral("7"); }
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings* iParameters,
                                                      IPersistentStorage*, IProgressIndicator*) override
    {
        // Recorded before the failure check, so a request that throws is counted too. Parameters
        // are joined with "&", giving for example "GET /items 7?attributevalues&name=Genre".
        // iParameters is read without a check and must not be null.
        Requests.append(iMethod + u' ' + iURL + u' ' + iStation + u'?' + iParameters->ToStringArray().join(u'&'));
        if (Fail)
            throw EMessage(QStringLiteral("connection lost"));
        // Builds a JSON array of strings: Soul and Rock become ["Soul","Rock"], and no values give
        // []. The values are not escaped, so a test must not put quotes or backslashes in them.
        QStringList quoted;
        for (const QString& value : Values)
            quoted.append(u'"' + value + u'"');
        return JSONToPersistentStorage(u'[' + quoted.join(u',') + u']');
    }
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject*) override { return {}; }

    // Values and Fail are read anew on each request, so a test can change the reply between two
    // calls on the same form.
    QStringList Values;
    QStringList Requests;
    bool Fail = false;
};

// Shared setup for the tests that need the analysis classes. The hooks set in Form() capture this,
// so a form must not outlive the fixture; the tests keep it in a local variable.
class MassEditItemFormTest : public testing::Test
{
protected:
    // True gives a factory with the analysis classes, which the cue, loudness and normalize tests
    // depend on. MassEditWithoutAnalysisTest passes false.
    MassEditItemFormTest() : fBed(true) {}

    // The path is handed on without checking that the file exists, so a test can also build an
    // item whose file is missing or cannot be written.
    TRef<IPlaylistItem> Item(const QString& iTitle, const QString& iFile = QString())
    {
        const TRef<IPlaylistItem> item = fBed.NewItem(60, iFile);
        item->SetTitle(iTitle);
        return item;
    }
    TRef<IPlaylistItem> Stream(const QString& iTitle)
    {
        // The factory creates the object by its class ID, and QueryForced fetches the playlist
        // item interface from it. The result stands for an item that has no file.
        const TRef<IPlaylistItem> item = QueryForced<IPlaylistItem>(
            fBed.Factory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("Stream")));
        item->SetTitle(iTitle);
        return item;
    }
    TRef<IPlaylist> Playlist(const QList<TRef<IPlaylistItem>>& iItems)
    {
        const TRef<IPlaylist> result = fBed.Factory->CreatePlaylist();
        for (const TRef<IPlaylistItem>& item : iItems)
            result->Add(item.Get());
        return result;
    }
    std::unique_ptr<TMassEditItemForm> Form(IPlaylist* iItems)
    {
        // The false and the final nullptr open the form without database permission and without a
        // source for database values. Tests that need either one construct the form themselves.
        auto form = std::make_unique<TMassEditItemForm>(nullptr, &fBed.Instance, iItems, false, nullptr);
        // Each run gets a new recorder, but all of them write to fLog. The "window" entry
        // therefore comes before the items, results and errors of its run.
        form->MakeProgress = [this](const QString& iTitle, int) -> TRef<IProgressIndicator> {
            fLog.append("window " + iTitle);
            return MakeRef<TRecordingProgress>(fLog);
        };
        form->AskError = [this](const QString& iText) {
            fQuestions.append(iText);
            // Answers are used up from the front. Once they run out the reply is cancel, so a
            // question the test did not expect ends the run instead of repeating it forever.
            return fAnswers.isEmpty() ? TMassEditItemForm::ecCancel : fAnswers.takeFirst();
        };
        // Agrees to every confirmation without recording it. A test that checks the wording has to
        // replace this hook.
        form->Confirm = [](const QString&) { return true; };
        return form;
    }
    // A tone of iSeconds between iLead and iTrail seconds of silence.
    QString Tone(const QString& iName, double iLead, double iSeconds, double iTrail, double iGain = -6.0)
    {
        const QString file = fFolder.filePath(iName);
        // The file lasts iLead + iSeconds + iTrail: 1.0, 3.0 and 0.5 give 4.5 seconds. The -D
        // option turns dithering off, so the padding stays true silence and no noise blurs where
        // the tone begins.
        const QString made = RunTool("sox", {"-D", "-n", "-r", "44100", "-c", "2", "-b", "16", file, "synth",
                                         QString::number(iSeconds), "sine", "1000", "gain", QString::number(iGain),
                                         "pad", QString::number(iLead), QString::number(iTrail)});
        // RunTool signals a failure by a text that begins with "failed". This check does not stop
        // the test, and the path is returned either way.
        EXPECT_FALSE(made.startsWith("failed")) << made.toStdString();
        return file;
    }

    TTextGridTestBed fBed;
    // Removes itself and its files when the fixture is destroyed. Tests that write into it assert
    // isValid() first.
    QTemporaryDir fFolder;
    QStringList fLog;
    QStringList fQuestions;
    // Replies for AskError, one per question, to be filled before the operation starts.
    QList<TMassEditItemForm::TErrorChoice> fAnswers;
};

// Follows one form from opening to several applied fields. A value shared by all items is shown,
// while a differing one leaves its field empty or unknown, and applying that field writes the
// blank to every item.
TEST_F(MassEditItemFormTest, CommonValuesShowAndApplyClearsWhatDiffers)
{
    const TRef<IPlaylistItem> a = Item("One");
    a->SetArtist("Band");
    a->SetItemType(pitMusic);
    const TRef<IPlaylistItem> b = Item("Two");
    b->SetArtist("Band");
    b->SetItemType(pitJingle);
    const TRef<IPlaylist> list = Playlist({a, b});
    const auto form = Form(list.Get());
    EXPECT_EQ(form->TitleEdit()->text(), "");
    EXPECT_EQ(form->ArtistEdit()->text(), "Band");
    // The items are music and jingle, so no common type exists and the combo falls back to
    // unknown. The comparison relies on combo indexes being equal to the enum values.
    EXPECT_EQ(form->TypeCombo()->currentIndex(), int(pitUnknown));
    // The number of entries is fixed here, so adding or removing an item type means changing this
    // line as well.
    EXPECT_EQ(form->TypeCombo()->count(), 32);
    // OK stays off until something has been applied, and the attribute button until a name has
    // been entered.
    EXPECT_FALSE(form->OKButton()->isEnabled());
    EXPECT_FALSE(form->ApplyAttributeButton()->isEnabled());

    // The title field is empty because "One" and "Two" differ. Applying it unchanged clears both
    // titles, which also counts as a change and turns OK on.
    form->ApplyTitle();
    EXPECT_EQ(a->GetTitle(), "");
    EXPECT_EQ(b->GetTitle(), "");
    EXPECT_TRUE(form->OKButton()->isEnabled());

    form->TypeCombo()->setCurrentIndex(int(pitNews));
    form->ApplyType();
    EXPECT_EQ(a->GetItemType(), pitNews);
    EXPECT_EQ(b->GetItemType(), pitNews);

    form->AttributeNameCombo()->setEditText("Mood");
    EXPECT_TRUE(form->ApplyAttributeButton()->isEnabled());
    form->AttributeValueCombo()->setEditText("calm");
    form->ApplyAttribute();
    EXPECT_EQ(b->GetAttributes()->GetValue("Mood"), "calm");

    // Set on the item directly after the form was opened, so the clNone found below has to come
    // from the reset and the apply that follow.
    a->SetColor(0x123456);
    form->ResetColor();
    form->ApplyColor();
    EXPECT_EQ(a->GetColor(), clNone) << "Reset removes the item colour";
}

// Runs the same failing operation with different replies and checks the number of questions, the
// items that got done and the return value.
TEST_F(MassEditItemFormTest, AFailingItemAsksRetryIgnoreIgnoreAllOrCancel)
{
    using E = TMassEditItemForm;
    struct TCase
    {
        const char* Name;
        QList<E::TErrorChoice> Answers;
        // Counts the questions asked, not the items that failed. In "retry then ignore" item b
        // fails once, is retried and succeeds, then d fails and is ignored: two questions, with a,
        // b and c done.
        int Questions;
        QStringList Done;
        // The expected return value of RunOperation. It is also the expected state of the OK
        // button, which stays off after a cancel although "a" was already done.
        bool Completed;
    };
    // "b" and "d" fail (b fails only once when retried after "x" was set).
    const QList<TCase> cases{
        {"ignore all", {E::ecIgnoreAll}, 1, {"a", "c"}, true},
        {"ignore each", {E::ecIgnore, E::ecIgnore}, 2, {"a", "c"}, true},
        {"cancel at once", {E::ecCancel}, 1, {"a"}, false},
        {"retry then ignore", {E::ecRetry, E::ecIgnore}, 2, {"a", "b", "c"}, true},
        {"closed repeats", {E::ecClosed, E::ecIgnore}, 2, {"a", "b", "c"}, true},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // Questions and answers belong to the fixture and would otherwise carry over from the
        // previous row.
        fQuestions.clear();
        fAnswers = row.Answers;
        const TRef<IPlaylist> list = Playlist({Item("a"), Item("b"), Item("c"), Item("d")});
        const auto form = Form(list.Get());
        QStringList done;
        // Declared inside the loop, so "b" fails on its first attempt again in each row.
        QHash<QString, int> attempts;
        const bool completed = form->RunOperation({}, acNoErrors, [&](IPlaylistItem* iItem, IProgressIndicator*) {
            const QString title = iItem->GetTitle();
            // Counted before the throw, so the retry of "b" sees attempt 2 and succeeds, while "d"
            // throws whatever the count.
            const int attempt = ++attempts[title];
            if (title == "d" || (title == "b" && attempt == 1))
                throw EMessage("cannot write " + title);
            done.append(title);
        });
        EXPECT_EQ(completed, row.Completed);
        EXPECT_EQ(fQuestions.size(), row.Questions);
        EXPECT_EQ(done, row.Done);
        EXPECT_EQ(form->OKButton()->isEnabled(), row.Completed);
        // Stops the test here if nothing was asked, because first() on an empty list is not
        // allowed.
        ASSERT_FALSE(fQuestions.isEmpty());
        // A question consists of the item's title, a colon, an empty line and the message of the
        // exception.
        EXPECT_EQ(fQuestions.first(), "b:\n\ncannot write b");
    }
}

// Runs the audio operations one after another on the same form and compares each with an external
// tool. A stream without a file takes part throughout.
TEST_F(MassEditItemFormTest, AudioOperationsMatchTheReferenceToolsAndSkipStreams)
{
    ASSERT_TRUE(fFolder.isValid());
    const QString first = Tone("first.wav", 1.0, 3.0, 0.5, -6.0);
    const QString second = Tone("second.wav", 0.25, 2.0, 1.5, -12.0);
    const TRef<IPlaylistItem> a = Item("first", first);
    const TRef<IPlaylistItem> b = Item("second", second);
    const TRef<IPlaylistItem> stream = Stream("radio");
    // Zeroed so that a duration left over from the setup cannot pass for a measured one.
    a->SetDuration(0);
    b->SetDuration(0);
    // The stream sits between the two files, so a run has to get past it to reach the second one.
    const TRef<IPlaylist> list = Playlist({a, stream, b});
    const auto form = Form(list.Get());
    for (QPushButton* button : form->AutoCueButtons())
        EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(form->NormalizeButton()->isEnabled());

    form->DetermineDurations();
    for (const auto& [item, file] : {std::pair{a, first}, std::pair{b, second}}) {
        // The padding counts as part of the length, so about 4.5 seconds are expected for the
        // first file and 3.75 for the second.
        const double probed =
            RunTool("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file}).toDouble();
        EXPECT_NEAR(item->GetDuration(), probed, 0.01) << file.toStdString();
    }

    form->AutoCueAll();
    for (const auto& [item, file] : {std::pair{a, first}, std::pair{b, second}}) {
        // Where sox's silence effect finds the sound begin: the length it cuts.
        const QString trimmed = fFolder.filePath("trimmed.wav");
        // Cuts from the front until 0.01 seconds of sound exceed 1% and leaves the trailing
        // silence alone. For the first file 4.5 - 3.5 gives a cue-in near 1.0, for the second 3.75
        // - 3.5 gives 0.25.
        RunTool("sox", {file, trimmed, "silence", "1", "0.01", "1%"});
        const double total = RunTool("soxi", {"-D", file}).toDouble();
        const double rest = RunTool("soxi", {"-D", trimmed}).toDouble();
        EXPECT_NEAR(item->GetCuePosition(ptCueIn), total - rest, 0.1) << file.toStdString();
        // The trimming above measures only where the sound begins, so for the cue-out it is enough
        // that one was set.
        EXPECT_GT(item->GetCuePosition(ptCueOut), 0.0);
    }
    EXPECT_EQ(stream->GetCuePosition(ptCueIn), 0.0);

    form->AnalyzeLoudness();
    for (const auto& [item, file] : {std::pair{a, first}, std::pair{b, second}}) {
        const QString report = RunTool("ffmpeg", {"-nostats", "-hide_banner", "-i", file, "-af", "ebur128=peak=true",
                                              "-f", "null", "-"});
        // The ebur128 filter also logs running values while it works. Cutting at the last
        // "Summary:" makes the patterns below match the final figures instead of the first interim
        // ones.
        const QString summary = report.mid(report.lastIndexOf("Summary:"));
        const double integrated = Number(summary, R"(I:\s+(-?[\d.]+) LUFS)");
        const double truePeak = Number(summary, R"(Peak:\s+(-?[\d.]+) dBFS)");
        // Levels are read through the file item interface, which the plain playlist item has to be
        // queried for.
        const TRef<IFilePlaylistItem> fileItem = QueryForced<IFilePlaylistItem>(item.Get());
        EXPECT_NEAR(fileItem->GetLevel(ltLoudness), integrated, 0.1) << file.toStdString();
        EXPECT_NEAR(fileItem->GetLevel(ltTruePeak), truePeak, 0.2) << file.toStdString();
    }
    EXPECT_TRUE(fLog.contains("window Analyze loudness"));

    // Cleared so that the entries checked next can only come from the export.
    fLog.clear();
    form->ExportToFileTag();
    EXPECT_TRUE(fLog.contains("window Export to File Tag"));
    // The stream has no file to write a tag into, and the export notes this in the progress log.
    EXPECT_TRUE(fLog.contains("error not a file")) << fLog.join('\n').toStdString();
}

// Writes a tag, has it read by a separate library and then reads it back through the form. Using
// mutagen keeps a mistake shared by the form's own writing and reading from going unnoticed.
TEST_F(MassEditItemFormTest, ExportToFileTagWritesWhatMutagenReadsBack)
{
    ASSERT_TRUE(fFolder.isValid());
    const QString mp3 = fFolder.filePath("song.mp3");
    // Asserted rather than expected, since nothing after this makes sense without the encoded
    // file.
    ASSERT_FALSE(RunTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a",
                                "libmp3lame", "-b:a", "64k", mp3})
                     .startsWith("failed"));
    const TRef<IPlaylistItem> song = Item("Tagged Title", mp3);
    song->SetArtist("Tagged Artist");
    // Neither the file nor its folder exists, so this item has to fail while the song succeeds.
    const TRef<IPlaylistItem> missing = Item("Gone", fFolder.filePath("missing/x.mp3"));
    const TRef<IPlaylist> list = Playlist({song, missing});
    const auto form = Form(list.Get());
    form->ExportToFileTag();
    EXPECT_TRUE(fLog.contains("result OK")) << fLog.join('\n').toStdString();
    EXPECT_EQ(fLog.filter("error ").size(), 1) << "the missing file is listed, the run goes on";
    // Export failures go to the progress log only, unlike those of Normalize, which ask what to
    // do.
    EXPECT_TRUE(fQuestions.isEmpty());
    // TIT2 holds the title and TPE1 the artist. A missing frame makes the script fail, so the
    // comparison below fails too.
    const QString read = RunTool("/usr/bin/python3",
                             {"-c", "import mutagen.id3,sys; t=mutagen.id3.ID3(sys.argv[1]); "
                                    "print(t['TIT2'].text[0]); print(t['TPE1'].text[0])",
                              mp3});
    EXPECT_EQ(read.trimmed(), "Tagged Title\nTagged Artist");

    // Re-reading the tag brings the title back and keeps the database link.
    song->SetTitle("Changed");
    song->SetDatabase("db:1");
    song->SetDatabaseID("42");
    form->RereadFileTag();
    EXPECT_EQ(song->GetTitle(), "Tagged Title");
    EXPECT_EQ(song->GetDatabase(), "db:1");
    EXPECT_EQ(song->GetDatabaseID(), "42");
}

// Covers suggestions without a database: names and values come from the standard attributes and
// from the items in the list.
TEST_F(MassEditItemFormTest, ValueSuggestionsMergeStandardValuesAndTheItemsOwn)
{
    const TRef<TStandardAttributeList> standard = fBed.StandardAttributes;
    const TRef<TStandardAttribute> genre = MakeInstanceObject<TStandardAttribute>(&fBed.Instance);
    genre->SetName("Genre");
    genre->SetKind(akDropDown);
    genre->GetValues()->AddStringArray({"Rock", "Jazz"});
    standard->Add(genre.Get());
    // The kind is left at its default, which makes this a single-line field. Its value 1999 must
    // therefore not turn up as a suggestion.
    const TRef<TStandardAttribute> year = MakeInstanceObject<TStandardAttribute>(&fBed.Instance);
    year->SetName("Year");
    year->GetValues()->AddStringArray({"1999"});
    standard->Add(year.Get());

    const TRef<IPlaylistItem> a = Item("a");
    a->GetAttributes()->SetValue("Genre", "Blues");
    const TRef<IPlaylistItem> b = Item("b");
    b->GetAttributes()->SetValue("Mood", "calm");
    const TRef<IPlaylist> list = Playlist({a, b});
    const auto form = Form(list.Get());
    // The names are merged, sorted and free of duplicates: Genre is both a standard attribute and
    // set on an item, yet appears once.
    EXPECT_EQ(form->AttributeNames(), (QStringList{"Genre", "Mood", "Year"}));

    form->AttributeNameCombo()->setEditText("Genre");
    // Blues comes from the item and the other two from the standard attribute, all sorted
    // together.
    EXPECT_EQ(form->AttributeValueSuggestions(), (QStringList{"Blues", "Jazz", "Rock"}));
    form->AttributeNameCombo()->setEditText("Year");
    EXPECT_EQ(form->AttributeValueSuggestions(), QStringList()) << "a single-line field offers no list";
    form->AttributeNameCombo()->setEditText("");
    EXPECT_EQ(form->AttributeValueSuggestions(), QStringList());
}

// Adds database values as a third source, then checks the cache, the size limit and what happens
// after a failed request.
TEST_F(MassEditItemFormTest, TheDatabasesValuesJoinTheSuggestionsCappedAndAFailureKeepsNoEntry)
{
    const TRef<TStandardAttribute> genre = MakeInstanceObject<TStandardAttribute>(&fBed.Instance);
    genre->SetName("Genre");
    genre->SetKind(akDropDownList);
    genre->GetValues()->AddStringArray({"Rock"});
    fBed.StandardAttributes->Add(genre.Get());
    const TRef<IPlaylistItem> a = Item("a");
    a->GetAttributes()->SetValue("Genre", "Blues");
    const TRef<IPlaylist> list = Playlist({a});
    const TRef<TValuesAccess> access = MakeRef<TValuesAccess>();
    // Rock is also a standard value, so the merged list must contain it once: three entries, not
    // four.
    access->Values = {"Soul", "Rock"};
    TMassEditItemForm form(nullptr, &fBed.Instance, list.Get(), true, access.Get());
    form.AttributeNameCombo()->setEditText("Genre");
    EXPECT_EQ(form.AttributeValueSuggestions(), (QStringList{"Blues", "Rock", "Soul"}));
    // One request for Genre, although both the edited name and the explicit call need its values.
    EXPECT_EQ(access->Requests, QStringList{"GET /items 7?attributevalues&name=Genre"});
    EXPECT_EQ(form.AttributeValueCombo()->count(), 3);
    // Asked once per name while the dialog lives.
    form.AttributeValueSuggestions();
    EXPECT_EQ(access->Requests.size(), 1);

    // A reply of any length fills at most so many entries.
    for (int k = 0; k < TMassEditItemForm::cMaxAttributeValues + 500; ++k)
        access->Values.append(QStringLiteral("v%1").arg(k, 6, 10, QLatin1Char('0')));
    // A new name is needed, because the values for Genre are already kept and would not be
    // requested again.
    form.AttributeNameCombo()->setEditText("Mood");
    EXPECT_LE(form.AttributeValueSuggestions().size(), TMassEditItemForm::cMaxAttributeValues);

    access->Fail = true;
    form.AttributeNameCombo()->setEditText("Era");
    EXPECT_THROW(form.AttributeValueSuggestions(), EMessage);
    access->Fail = false;
    access->Values = {"Baroque"};
    // The name is still Era, so this result shows that the form asked again instead of remembering
    // an empty list from the failed request.
    EXPECT_EQ(form.AttributeValueSuggestions(), QStringList{"Baroque"}) << "the failed entry was not kept";
}

TEST_F(MassEditItemFormTest, AFileThatCannotBeWrittenAsksAndIgnoreAllFinishesTheRun)
{
    ASSERT_TRUE(fFolder.isValid());
    const QString good = Tone("good.wav", 0.2, 1.0, 0.2);
    // Below a regular file nothing can be written, whoever runs the test.
    const QString blocked = good + "/below.wav";
    const TRef<IPlaylistItem> a = Item("blocked one", blocked);
    const TRef<IPlaylistItem> b = Item("good", good);
    const TRef<IPlaylistItem> c = Item("blocked two", blocked);
    const TRef<IPlaylist> list = Playlist({a, b, c});
    const auto form = Form(list.Get());
    // A single answer is enough: a second question would be answered with cancel, and the checks
    // on the count and the OK button would fail.
    fAnswers = {TMassEditItemForm::ecIgnoreAll};
    form->Normalize();
    ASSERT_EQ(fQuestions.size(), 1) << "later failures are skipped silently";
    // Only the title part is compared; the error text after it is left open.
    EXPECT_TRUE(fQuestions.first().startsWith("blocked one:\n\n")) << fQuestions.first().toStdString();
    EXPECT_TRUE(form->OKButton()->isEnabled());
}

// Uses one item linked to a registered database and one linked to an ID that is not registered,
// then rereads and exports both.
TEST_F(MassEditItemFormTest, DatabaseItemsReReadFromTheirDatabaseAndReportWhatCannotBeSaved)
{
    const TRef<TFakeDatabase> database = MakeInstanceObject<TFakeDatabase>(&fBed.Instance, QStringLiteral("db:1"));
    TFakeDatabaseList databases;
    databases.Add(database);
    // The instance gets a pointer to a local list. It has to be reset before this test returns,
    // because fBed lives longer than the list.
    fBed.Instance.SetDatabases(&databases);
    const TRef<IPlaylistItem> stored = Item("Stored Title");
    stored->SetDatabase("db:1");
    stored->SetDatabaseID("5");
    database->AddItemWithID("5", stored);

    // Has the same database and ID as the stored item but another title, so a changed title proves
    // that the reread took place.
    const TRef<IPlaylistItem> fromDatabase = Item("Old Title");
    fromDatabase->SetDatabase("db:1");
    fromDatabase->SetDatabaseID("5");
    const TRef<IPlaylistItem> elsewhere = Item("Elsewhere");
    elsewhere->SetDatabase("db:gone");
    const TRef<IPlaylist> list = Playlist({fromDatabase, elsewhere});
    TMassEditItemForm form(nullptr, &fBed.Instance, list.Get(), true, nullptr);
    form.MakeProgress = [this](const QString& iTitle, int) -> TRef<IProgressIndicator> {
        fLog.append("window " + iTitle);
        return MakeRef<TRecordingProgress>(fLog);
    };
    bool asked = false;
    form.Confirm = [&](const QString& iText) {
        // Becomes true only if the text matches exactly, so this also fixes the wording of the
        // question.
        asked = iText == "Export metadata for all selected items?";
        return true;
    };
    for (QPushButton* button : form.DatabaseButtons())
        EXPECT_TRUE(button->isEnabled());

    form.RereadDatabase();
    EXPECT_EQ(fromDatabase->GetTitle(), "Stored Title");
    EXPECT_EQ(elsewhere->GetTitle(), "Elsewhere") << "items from no database are left alone";

    form.ExportToDatabase();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(fLog.contains("window Export Metadata"));
    EXPECT_TRUE(fLog.contains("error not from a database")) << fLog.join('\n').toStdString();
    // The stand-in database refuses to save: listed too, the run goes on.
    EXPECT_TRUE(fLog.contains("error not implemented"));
    EXPECT_TRUE(form.OKButton()->isEnabled());
    // Detaches the local list before it is destroyed, while the instance still exists.
    fBed.Instance.SetDatabases(nullptr);
}

// Opens the form as the test before does, but with false for the permission, which alone must keep
// the database buttons off.
TEST_F(MassEditItemFormTest, WithoutPermissionForTheDatabaseItsButtonsStayOff)
{
    const TRef<IPlaylist> list = Playlist({Item("a")});
    TMassEditItemForm form(nullptr, &fBed.Instance, list.Get(), false, nullptr);
    for (QPushButton* button : form.DatabaseButtons())
        EXPECT_FALSE(button->isEnabled());
}

// An instance whose factory knows no analysis classes.
class MassEditWithoutAnalysisTest : public testing::Test
{
protected:
    MassEditWithoutAnalysisTest() : fBed(false) {}
    TTextGridTestBed fBed;
};

TEST_F(MassEditWithoutAnalysisTest, TheirButtonsAreOffAndLoudnessFailsBeforeAnyWindow)
{
    const TRef<IPlaylistItem> item = fBed.NewItem(60);
    const TRef<IPlaylist> list = fBed.Factory->CreatePlaylist();
    list->Add(item.Get());
    TMassEditItemForm form(nullptr, &fBed.Instance, list.Get(), false, nullptr);
    QStringList windows;
    form.MakeProgress = [&](const QString& iTitle, int) -> TRef<IProgressIndicator> {
        windows.append(iTitle);
        // No window is expected at all. If the form asked for one, its title would be recorded and
        // the check at the end would fail.
        return nullptr;
    };
    for (QPushButton* button : form.AutoCueButtons())
        EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(form.NormalizeButton()->isEnabled());
    // Unlike the cue and normalize buttons, this one stays on without an analyzer, and the lack
    // shows up as an exception when the analysis starts.
    EXPECT_TRUE(form.LoudnessButton()->isEnabled());
    // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
    try {
        form.AnalyzeLoudness();
        ADD_FAILURE() << "no analyzer class, no analysis";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Don't have any classes of this kind");
    }
    EXPECT_TRUE(windows.isEmpty());
    EXPECT_FALSE(form.OKButton()->isEnabled());
}

} // namespace
