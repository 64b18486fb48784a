/*
 * Drives the item dialog with real files, fake and real databases and the tests' mixer, and checks
 * what reaches the dialog's clone, the caller's item, the disk, the library and the player. A
 * typical test opens a dialog through Make, edits the title page's line edit or the clone, then
 * acts through a method, an action or an EXTRAPFL remote command. Exports and re-reads work on the
 * clone, while a save assigns it to the caller's item, so many tests compare the two titles. A
 * closed dialog is freed later by the event loop, hence the QPointers that are polled until they
 * turn null. The engine fixture repeats the database round trip on three SQL servers or files, and
 * the last tests cover playback, Extra PFL, stepping and the file tagger.
 */
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"

#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/Backend/SQLDBBackend.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ExtraPFL.h"
#include "GUI/ItemEditing/CueEditorEditPlaylistItemPageForm.h"
#include "GUI/ItemEditing/GraphicalCueEditorForm.h"
#include "GUI/MainWindow/TagFilesForm.h"
#include "Classes/ObjectTestSupport.h"
#include "Playout/Forms/ItemEditing/ItemEditingModule.h"
#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <QTimer>

namespace {

// A page for every item: its line edit holds the title; it counts the
// change bits the dialog passes on.
class TTestTitlePage : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TTestTitlePage, TBaseEditPlaylistItemPageForm)

public:
    TTestTitlePage(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
        : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
    {
        auto* layout = new QVBoxLayout(this);
        edTitle = new QLineEdit(this);
        layout->addWidget(edTitle);
    }

    // Accepting every item that isn't null keeps this page visible for command items too, so the
    // dialog still has a page to show when the cue page is hidden.
    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iInfo) const override { return iInfo.Item != nullptr; }
    // The bits themselves are ignored. Tests compare the counter before and after a change to see
    // that the dialog passed one on.
    void ItemChange(quint32) override { ++Changes; }

    QLineEdit* edTitle = nullptr;
    int Changes = 0;

protected:
    // The base class runs first, then the line edit is filled from the item. This runs again when
    // a re-read replaces the clone's content, which is how tests see that the pages were reloaded.
    void DoLoadItem() override
    {
        TBaseEditPlaylistItemPageForm::DoLoadItem();
        edTitle->setText(Item()->GetTitle());
    }
    // Typed text reaches the page's item, which is the dialog's clone, here and not while typing.
    // A title that turns up in an export therefore shows that the dialog made its pages save
    // first.
    void DoSaveItem() override
    {
        TBaseEditPlaylistItemPageForm::DoSaveItem();
        Item()->SetTitle(edTitle->text());
    }
};

// A writable library that keeps what is saved by database ID.
class TStoringDatabase final : public TStubDatabase
{
public:
    // With dcUpdateItem as its capability the library counts as writable, and the database test
    // expects the export entry to be enabled for its items.
    TStoringDatabase(IInstanceData* iInstance, QString iUniqueID)
        : TStubDatabase(iInstance, std::move(iUniqueID), TDatabaseCapabilities{dcUpdateItem})
    {
    }
    // Hands out a clone, so edits to the returned item can't change what is stored. An unknown ID
    // throws, and the dialog shows that text as its error, for example "Item 7 not found".
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID) override
    {
        const TRef<IPlaylistItem> stored = Stored.value(iID);
        if (!stored)
            throw EMessage(QStringLiteral("Item %1 not found").arg(iID));
        return QueryForced<IPlaylistItem>(stored->Clone());
    }
    // Stores a clone under the item's database ID. Saving the same ID again replaces the earlier
    // entry, and later edits to the saved item don't reach the stored one.
    void SavePlaylistItem(IPlaylistItem* iItem) override
    {
        Stored.insert(iItem->GetDatabaseID(), QueryForced<IPlaylistItem>(iItem->Clone()));
    }
    QHash<QString, TRef<IPlaylistItem>> Stored;

private:
    // The private destructor rules out stack objects and plain deletes from outside, so an
    // instance is held through TRef and ends by its reference count.
    ~TStoringDatabase() override = default;
};

} // namespace

// Priority 0 sorts this page before the cue page with its 10. Tests count on that order when they
// use tab 0 for the title and tab 1 for the cue editor.
KV_DEFINE_CLASS(TTestTitlePage, [](TClassInfoBuilder<TTestTitlePage>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestTitle")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Title")));
    b.Attribute(ClassPriorityAttribute(0));
})

namespace {

// Base of the plain tests and, through inheritance, of the engine tests. Errors are collected
// instead of failing the test, since several tests provoke one and check its text or count.
class EditPlaylistItemFormTest : public ItemEditingTestBase
{
protected:
    void SetUp() override
    {
        ItemEditingTestBase::SetUp();
        // The form registry is the process's: entered once.
        static const bool registered = [] {
            // The initializer of a function's static runs on the first call in the process. The
            // engine fixture calls this same SetUp, so its tests share the one registration.
            RegisterItemPageOnce(ClassOf<TCueEditorEditPlaylistItemPageForm>());
            TBaseInstanceForm::RegisterClass(ClassOf<TTestTitlePage>(), 0);
            return true;
        }();
        Q_UNUSED(registered);
    }

    void TearDown() override
    {
        // A test that stops at a failed assertion leaves its dialogs open. They are scheduled for
        // deletion here, before the base class tears down what they were built on.
        for (TEditPlaylistItemForm* dialog : TEditPlaylistItemForm::OpenDialogs())
            dialog->deleteLater();
        ItemEditingTestBase::TearDown();
    }

    // The defaults give a writable dialog with the previous and next controls, opened in omFirst
    // mode. The error callback captures the fixture, so a dialog mustn't report anything once the
    // fixture is gone.
    TEditPlaylistItemForm* Make(IPlaylistItem* iItem, TEditPlaylistItemOpenMode iMode = omFirst, bool iReadOnly = false,
                                bool iPrevNext = true)
    {
        auto* dialog = new TEditPlaylistItemForm(nullptr, &fInstance, nullptr, iItem, iMode, false, iReadOnly, iPrevNext);
        dialog->ShowError = [this](const QString& iMessage) { fErrors.append(iMessage); };
        dialog->show();
        return dialog;
    }

    // Returns the first page of the wanted type, or null. The title page exists for every item, so
    // tests dereference that result at once, while a cue page may be there but hidden.
    template <class T>
    static T* PageOf(TEditPlaylistItemForm& iDialog)
    {
        for (TBaseEditPlaylistItemPageForm* page : iDialog.Pages())
            if (auto* wanted = dynamic_cast<T*>(page))
                return wanted;
        return nullptr;
    }

    // Runs a program to its end and returns what it printed. Standard error is merged in, so a
    // failing tool's message ends up in the assertion's text. A run that isn't finished within 60
    // s records a failure but doesn't stop the test, so callers check the exit code themselves.
    static QString Run(const QString& iProgram, const QStringList& iArguments, int* oExitCode = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(iProgram, iArguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << iProgram.toStdString();
        if (oExitCode)
            *oExitCode = process.exitCode();
        return QString::fromUtf8(process.readAll());
    }

    // Messages the dialogs wanted to show, in order. Tests that expect none print the list when it
    // isn't empty.
    QStringList fErrors;
};

TEST_F(EditPlaylistItemFormTest, PagesRunByPriorityAndAnItemThatIsNotCueableGetsNoCuePage)
{
    const TRef<IPlaylistItem> file = MakeFileItem(10.0);
    // A QPointer turns null when its object is deleted, which is how the end of this test sees
    // that Cancel really freed the dialog.
    QPointer<TEditPlaylistItemForm> dialog = Make(file.Get());
    ASSERT_EQ(dialog->Pages().size(), 2);
    EXPECT_NE(dynamic_cast<TTestTitlePage*>(dialog->Pages().at(0)), nullptr) << "priority 0 before 10";
    auto* cuePage = PageOf<TCueEditorEditPlaylistItemPageForm>(*dialog);
    ASSERT_NE(cuePage, nullptr);
    EXPECT_EQ(dialog->PageControl()->tabText(1), QStringLiteral("Cue Editor"));
    EXPECT_TRUE(dialog->IsPageVisible(cuePage));
    EXPECT_EQ(cuePage->CueEditor()->GetItem(), dialog->ClonedItem()) << "pages edit the clone";
    EXPECT_NE(dialog->ClonedItem(), file.Get());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tone - Sox"));
    EXPECT_TRUE(dialog->PlaybackPanel()->isVisibleTo(dialog));

    // The cue page is brought to the front first. Loading an item that hides this page then forces
    // the dialog to choose another tab, which the index check below observes.
    dialog->PageControl()->setCurrentIndex(1);
    const TRef<IPlaylistItem> command = MakeCommandItem();
    command->SetTitle(QStringLiteral("Command"));
    dialog->LoadItem(command.Get());
    EXPECT_FALSE(dialog->IsPageVisible(cuePage));
    EXPECT_EQ(cuePage->Item(), nullptr) << "the earlier item was released";
    EXPECT_EQ(cuePage->CueEditor()->GetItem(), nullptr);
    EXPECT_EQ(dialog->PageControl()->currentIndex(), 0) << "the first visible page";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Command"));
    EXPECT_FALSE(dialog->PlaybackPanel()->isVisibleTo(dialog));
    // Loading the file item again makes the same page object visible, so a page that doesn't fit
    // an item is hidden and kept, not destroyed.
    dialog->LoadItem(file.Get());
    EXPECT_TRUE(dialog->IsPageVisible(cuePage));
    dialog->Cancel();
    ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); })) << "closing frees the dialog";
    EXPECT_TRUE(TEditPlaylistItemForm::OpenDialogs().isEmpty());
}

TEST_F(EditPlaylistItemFormTest, TheDefaultModeRestoresTheLastPageByItsClassID)
{
    const TRef<IPlaylistItem> file = MakeFileItem(10.0);
    const QString category = QStringLiteral("preferences");
    const QString section = QStringLiteral("EditPlaylistItemDialog");
    {
        QPointer<TEditPlaylistItemForm> dialog = Make(file.Get(), omDefault);
        // Nothing has been stored yet, so even the default mode begins on the first tab.
        EXPECT_EQ(dialog->PageControl()->currentIndex(), 0);
        dialog->PageControl()->setCurrentIndex(1);
        dialog->Cancel();
        ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));
    }
    // The cancelled dialog stored the page's class ID and not its tab number, so the stored choice
    // doesn't depend on the order of the pages.
    EXPECT_EQ(fConfig->ReadString(category, section, QStringLiteral("ActivePage"), {}), QStringLiteral("CueEditor"));
    {
        QPointer<TEditPlaylistItemForm> dialog = Make(file.Get(), omDefault);
        EXPECT_EQ(dialog->PageControl()->currentIndex(), 1);
        dialog->Cancel();
        ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));
    }
    {
        // This dialog closes on tab 0. Had it stored its page, the entry would now read
        // "TestTitle", so finding "CueEditor" below proves that omFirst leaves the setting alone.
        QPointer<TEditPlaylistItemForm> dialog = Make(file.Get(), omFirst);
        EXPECT_EQ(dialog->PageControl()->currentIndex(), 0) << "omFirst restores nothing";
        dialog->Cancel();
        ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));
    }
    EXPECT_EQ(fConfig->ReadString(category, section, QStringLiteral("ActivePage"), {}), QStringLiteral("CueEditor"))
        << "and stores nothing";
}

TEST_F(EditPlaylistItemFormTest, SavingAssignsTheCloneAnnouncesItAndStepsOnlyAfterSaving)
{
    TPostRecorder broadcasts(fInstance.Dispatcher());
    // The subscription has to be in place before the first save, otherwise the count of two
    // messages waited for below would never be reached.
    fInstance.Dispatcher().SubscribeToMessage(broadcasts.Handle(), MSG_AFTEREDITPLAYLISTITEM);
    const TRef<IPlaylistItem> item = MakeFileItem(10.0);
    TEditPlaylistItemForm* dialog = Make(item.Get());
    auto* page = PageOf<TTestTitlePage>(*dialog);
    ASSERT_NE(page, nullptr);
    QStringList steps;
    // The callbacks read the title of the caller's item at the moment they run. "next Edited" can
    // come out only if the clone was assigned before the step was announced.
    dialog->OnLoadNext = [&](TEditPlaylistItemForm*) { steps.append(QStringLiteral("next ") + item->GetTitle()); };
    dialog->OnLoadPrevious = [&](TEditPlaylistItemForm*) {
        steps.append(QStringLiteral("previous ") + item->GetTitle());
    };

    page->edTitle->setText(QStringLiteral("Edited"));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone")) << "only a save changes the item";
    // The callback loads no other item, so the dialog stays on this one and Previous below saves
    // the same item a second time, now as "Again".
    dialog->Next();
    page->edTitle->setText(QStringLiteral("Again"));
    dialog->Previous();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("next Edited"), QStringLiteral("previous Again")}));
    // The announcements arrive through the dispatcher and not within the call, so the test waits
    // for them. Two saves make two messages.
    ASSERT_TRUE(broadcasts.WaitForCount(2));
    const QList<TMessageRec> after = broadcasts.MessagesOf(MSG_AFTEREDITPLAYLISTITEM);
    ASSERT_EQ(after.size(), 2);
    // The message carries the caller's own item, not the clone. Both sides are converted to
    // IInterface pointers so that they can be compared.
    EXPECT_EQ(after.at(0).Data.value(0).value<TRef<IInterface>>().Get(), static_cast<IInterface*>(item.Get()));

    // The clone's own change messages reach the pages.
    const int before = page->Changes;
    dialog->ClonedItem()->SetCuePosition(ptCueIn, 1.0);
    EXPECT_TRUE(ProcessUntil([&] { return page->Changes > before; }));

    // A new item cannot step.
    dialog->SetIsNew(true);
    EXPECT_FALSE(dialog->NextAction()->isEnabled());
    // Calling the method directly goes past the disabled action. The list still holds two steps
    // afterwards, so the method itself refuses to step for a new item.
    dialog->Next();
    EXPECT_EQ(steps.size(), 2);
}

TEST_F(EditPlaylistItemFormTest, CancelOnTheConsistencyWarningAssignsNothing)
{
    // An item without a filename is what draws the consistency warning on saving.
    const TRef<IPlaylistItem> item = MakeNamedFileItem(QString(), 10.0);
    TEditPlaylistItemForm* dialog = Make(item.Get());
    QStringList asked;
    bool ignore = false;
    // Both variables are captured by reference, so setting ignore to true further down changes the
    // answer for the next Save without installing a new callback.
    dialog->ConfirmWarnings = [&](const QStringList& iLines) {
        asked = iLines;
        return ignore;
    };
    bool saved = false;
    dialog->OnSave = [&](TEditPlaylistItemForm*, bool&) { saved = true; };
    PageOf<TTestTitlePage>(*dialog)->edTitle->setText(QStringLiteral("Edited"));
    // The question comes before anything else takes effect: when it is declined, the item keeps
    // its title and OnSave isn't called.
    EXPECT_FALSE(dialog->Save());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Filename/URL must not be empty.")});
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone"));
    EXPECT_FALSE(saved);
    ignore = true;
    EXPECT_TRUE(dialog->Save());
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Edited"));
    EXPECT_TRUE(saved);
    // OnSave may keep the dialog open.
    dialog->OnSave = [](TEditPlaylistItemForm*, bool& ioCanClose) { ioCanClose = false; };
    QPointer<TEditPlaylistItemForm> guard = dialog;
    // OK saves and would normally close the dialog. Pending events are served before the check, so
    // a close that had been posted gets its chance to happen.
    dialog->OK();
    ProcessPending();
    EXPECT_FALSE(guard.isNull());
}

TEST_F(EditPlaylistItemFormTest, AReadOnlyDialogIgnoresSaveButClosesOnCommand)
{
    const TRef<IPlaylistItem> item = MakeFileItem(10.0);
    QPointer<TEditPlaylistItemForm> dialog = Make(item.Get(), omFirst, true);
    // Stepping would save first, so a read-only dialog has the previous and next actions disabled
    // together with OK.
    EXPECT_FALSE(dialog->OKButton()->isEnabled());
    EXPECT_FALSE(dialog->PreviousAction()->isEnabled());
    EXPECT_FALSE(dialog->NextAction()->isEnabled());
    PageOf<TTestTitlePage>(*dialog)->edTitle->setText(QStringLiteral("Edited"));
    fRemote->ExecuteCommand(QStringLiteral("EXTRAPFL SAVE"));
    // The command reaches the dialog through the event loop. Without serving events here, the
    // unchanged title would prove nothing.
    ProcessPending();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone"));
    // CLOSE works where SAVE was ignored, and the edited line is dropped on the way.
    fRemote->ExecuteCommand(QStringLiteral("EXTRAPFL CLOSE"));
    ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone"));
}

// The same commands from a console through the TCP remote, sent by socat.
TEST_F(EditPlaylistItemFormTest, ExtraPFLCommandsFromATCPClient)
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is needed";
    // A fatal failure in a helper function ends just that helper. The wrapper makes the test stop
    // too, instead of sending commands to a remote that never started.
    ASSERT_NO_FATAL_FAILURE(StartTCPRemote());
    const auto send = [this](const QByteArray& iLines) { SendByTCP(iLines); };
    const TRef<IPlaylistItem> item = MakeFileItem(10.0);
    QPointer<TEditPlaylistItemForm> readOnly = Make(item.Get(), omFirst, true);
    PageOf<TTestTitlePage>(*readOnly)->edTitle->setText(QStringLiteral("Read-only"));
    QPointer<TEditPlaylistItemForm> other = Make(MakeFileItem(5.0, QStringLiteral("other.wav")).Get());
    // Every open dialog executes them: the writable one saves and closes.
    send("EXTRAPFL SAVE\n");
    // The writable dialog's end shows that the command arrived and was executed, so the read-only
    // dialog is still open because it refused and not because nothing came.
    ASSERT_TRUE(ProcessUntil([&] { return other.isNull(); }));
    ASSERT_FALSE(readOnly.isNull());
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone"));
    send("EXTRAPFL CLOSE\n");
    ASSERT_TRUE(ProcessUntil([&] { return readOnly.isNull(); }));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone"));
}

TEST_F(EditPlaylistItemFormTest, SaveByCommandAssignsAndCloses)
{
    const TRef<IPlaylistItem> item = MakeFileItem(10.0);
    QPointer<TEditPlaylistItemForm> dialog = Make(item.Get());
    PageOf<TTestTitlePage>(*dialog)->edTitle->setText(QStringLiteral("Edited"));
    fRemote->ExecuteCommand(QStringLiteral("EXTRAPFL SAVE"));
    // SAVE without a further word does both things, assigning the clone to the item and closing
    // the dialog.
    ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Edited"));
}

TEST_F(EditPlaylistItemFormTest, EntriesFollowTheItemsKindAndPlace)
{
    const QString local = MakeTone(QStringLiteral("local.wav"), 1.0, 440, -6);
    // The two flags differ for files that aren't local: their tag and sidecar can be re-read but
    // not written. A command item has no file and allows neither.
    const struct
    {
        const char* Name;
        TRef<IPlaylistItem> Item;
        bool FileExports;
        bool FileRereads;
    } rows[] = {
        {"a local file", MakeNamedFileItem(local, 1.0), true, true},
        {"a file on a web server", MakeNamedFileItem(QStringLiteral("http://127.0.0.1:1/a.mp3"), 1.0), false, true},
        {"a file in memory", MakeNamedFileItem(QStringLiteral("ram:VoiceTrack-1.wav"), 1.0), false, true},
        {"a database server's file", MakeNamedFileItem(QStringLiteral("dbserver:1/a.mp3"), 1.0), false, true},
        {"a command item", MakeCommandItem(), false, false},
    };
    // One dialog serves all the rows, so the entries must be worked out anew on each LoadItem. The
    // second to fourth rows would otherwise keep the first row's enabled exports.
    TEditPlaylistItemForm* dialog = Make(rows[0].Item.Get());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        dialog->LoadItem(row.Item.Get());
        EXPECT_EQ(dialog->ExportToFileTagAction()->isEnabled(), row.FileExports);
        EXPECT_EQ(dialog->ExportToKMDAction()->isEnabled(), row.FileExports);
        EXPECT_EQ(dialog->RereadFileTagAction()->isEnabled(), row.FileRereads);
        EXPECT_EQ(dialog->RereadKMDAction()->isEnabled(), row.FileRereads);
        EXPECT_FALSE(dialog->ExportToDatabaseAction()->isEnabled()) << "from no database";
        EXPECT_FALSE(dialog->RereadFromDatabaseAction()->isEnabled());
        // The button is enabled for every file item of the table, whether or not an export is
        // possible, and disabled for the command item. That is the re-read column, not the export
        // one.
        EXPECT_EQ(dialog->ExportButton()->isEnabled(), row.FileRereads);
        // Nothing reaches the file system for what is not a local file.
        dialog->ExportToKMD();
        // The sidecar export is tried by method and by command for each row, going past the
        // disabled entries. That makes ten attempts over five rows, of which the local file's two
        // write the same sidecar.
        fRemote->ExecuteCommand(QStringLiteral("EXTRAPFL SAVE KMD"));
        ProcessPending();
    }
    QStringList sidecars;
    // Whatever is neither a tone file nor a configuration file in the test's folder must have been
    // written by an export. The walk includes subfolders, so a file put in an unexpected place is
    // counted too.
    for (QDirIterator it(Path(QString()), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString name = it.next();
        if (!name.endsWith(QLatin1String(".wav")) && !name.endsWith(QLatin1String(".ini")))
            sidecars.append(name);
    }
    EXPECT_EQ(sidecars.size(), 1) << sidecars.join(u' ').toStdString() << ": the local file's sidecar only";
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
}

TEST_F(EditPlaylistItemFormTest, TheSidecarExportIsWellFormedReadsBackAndCancelLeavesTheItem)
{
    const TRef<IPlaylistItem> item = MakeFileItem(10.0);
    QPointer<TEditPlaylistItemForm> dialog = Make(item.Get());
    // One edit goes straight into the clone and the other waits in the page's line edit. The
    // exported sidecar must hold both.
    dialog->ClonedItem()->SetCuePosition(ptCueIn, 1.25);
    // The angle brackets and the ampersand have a meaning in XML. Unless the writer escapes them,
    // the file isn't well-formed and xmllint rejects it.
    PageOf<TTestTitlePage>(*dialog)->edTitle->setText(QStringLiteral("Exported <&> title"));
    dialog->ExportToKMDAction()->trigger();
    // "Done" is shown for a while and then gives way to the normal text, so it is checked at once,
    // before any events are served, and the return is waited for.
    EXPECT_EQ(dialog->ExportButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(ProcessUntil([&] { return dialog->ExportButton()->text() == QStringLiteral("Export..."); }));
    dialog->Cancel();
    ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone"));
    EXPECT_EQ(item->GetCuePosition(ptCueIn), 0.0);

    QString sidecar;
    for (QDirIterator it(Path(QString()), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString name = it.next();
        if (!name.endsWith(QLatin1String(".wav")) && !name.endsWith(QLatin1String(".ini")))
            sidecar = name;
    }
    ASSERT_FALSE(sidecar.isEmpty());
    int exitCode = -1;
    // With --noout the tool prints nothing but its complaints, and an exit code of 0 means the
    // file parsed. The code starts at -1, so a value that was never set can't pass.
    const QString lint = Run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), sidecar}, &exitCode);
    EXPECT_EQ(exitCode, 0) << lint.toStdString();

    // This item has the file's name and default values, with no link to the dialog. The cue point
    // 1.25 and the title can therefore come only from the sidecar.
    const TRef<IPlaylistItem> fresh = MakeNamedFileItem(QueryForced<IFilePlaylistItem>(item.Get())->GetFilename(), 10.0);
    ASSERT_TRUE(QueryForced<IFilePlaylistItem>(fresh.Get())->LoadKMD());
    EXPECT_DOUBLE_EQ(fresh->GetCuePosition(ptCueIn), 1.25);
    EXPECT_EQ(fresh->GetTitle(), QStringLiteral("Exported <&> title"));
}

TEST_F(EditPlaylistItemFormTest, TheTagExportIsReadBackAndThePlayerGoesOnWhereItWas)
{
    const QString mp3 = Path(QStringLiteral("tone.mp3"));
    int exitCode = -1;
    // Makes a 20 s sine tone as an MP3 file, a format that can carry an ID3 tag.
    Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("sine=frequency=440:duration=20"), QStringLiteral("-c:a"),
                                   QStringLiteral("libmp3lame"), mp3},
        &exitCode);
    ASSERT_EQ(exitCode, 0);
    const TRef<IPlaylistItem> item = MakeNamedFileItem(mp3, 20.0);
    TEditPlaylistItemForm* dialog = Make(item.Get());
    // 15.5 is searched for as text in the written tag and later compared as a number after the
    // re-read, so it checks both the writer and the reader.
    dialog->ClonedItem()->SetCuePosition(ptCueOut, 15.5);
    PageOf<TTestTitlePage>(*dialog)->edTitle->setText(QStringLiteral("Tagged"));
    dialog->PlayPause();
    PlayFor(3.0);
    // The position is read and not taken to be 3.0, so the check after the export compares the
    // player with where it actually was.
    const double position = dialog->SourceControl()->GetPosition();
    dialog->ExportToFileTag();
    // SourceControl is asked for again after the export, since the player isn't necessarily the
    // same object as before. What must survive is its state and its position.
    ASSERT_NE(dialog->SourceControl(), nullptr) << "the player is back";
    EXPECT_EQ(dialog->SourceControl()->GetState(), scsPlaying);
    EXPECT_NEAR(dialog->SourceControl()->GetPosition(), position, 0.05);
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone")) << "the caller's item is unchanged";

    // Reads the tag with a separate library, so a writer and a reader that share a mistake can't
    // hide it. The script prints the TIT2 title on the first line and the text of the TXXX frame
    // described as 'Kestrova' on the second. If that frame is missing, the index [0] raises an
    // error and the exit code isn't 0.
    const QString script = QStringLiteral(
        "import sys, mutagen.id3\n"
        "tags = mutagen.id3.ID3(sys.argv[1])\n"
        "print(tags['TIT2'].text[0])\n"
        "print([f.text[0] for f in tags.getall('TXXX') if f.desc == 'Kestrova'][0])\n");
    const QString output = Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, mp3}, &exitCode);
    ASSERT_EQ(exitCode, 0) << output.toStdString();
    const QStringList lines = output.split(u'\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("Tagged"));
    EXPECT_TRUE(lines.value(1).contains(QStringLiteral("15.5"))) << lines.value(1).toStdString();

    // The stored tag reads back into a new dialog's clone.
    dialog->LoadItem(MakeNamedFileItem(mp3, 20.0).Get());
    // LoadItem gave the dialog a new clone from an item without the edits, so the title and the
    // cue point below must come from the file's tag.
    dialog->RereadFileTag();
    EXPECT_EQ(dialog->ClonedItem()->GetTitle(), QStringLiteral("Tagged"));
    EXPECT_DOUBLE_EQ(dialog->ClonedItem()->GetCuePosition(ptCueOut), 15.5);
}

TEST_F(EditPlaylistItemFormTest, AFailedTagWriteLeavesTheFileAndStillRestoresThePlayer)
{
    // A WAV file cannot carry the tag: the write is refused, the file stays.
    const TRef<IPlaylistItem> item = MakeFileItem(10.0);
    const QString filename = QueryForced<IFilePlaylistItem>(item.Get())->GetFilename();
    QFile original(filename);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The whole content is kept in memory and the file closed again, so the test holds no handle
    // on it while the dialog tries to write. The same object is reopened at the end for the
    // comparison.
    const QByteArray before = original.readAll();
    original.close();
    TEditPlaylistItemForm* dialog = Make(item.Get());
    dialog->PlayPause();
    PlayFor(2.0);
    dialog->ExportToFileTagAction()->trigger();
    // One refused write gives exactly one message, and the button must not claim success.
    EXPECT_EQ(fErrors.size(), 1);
    EXPECT_NE(dialog->ExportButton()->text(), QStringLiteral("Done"));
    ASSERT_NE(dialog->SourceControl(), nullptr);
    // The player is restored on the failing path too: still playing, and near the 2.0 s it had
    // reached before the export.
    EXPECT_EQ(dialog->SourceControl()->GetState(), scsPlaying);
    EXPECT_NEAR(dialog->SourceControl()->GetPosition(), 2.0, 0.05);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
}

TEST_F(EditPlaylistItemFormTest, TheDatabaseExportStoresTheCloneAndTheReReadBringsItBack)
{
    TFakeDatabaseList databases;
    const TRef<TStoringDatabase> library = MakeInstanceObject<TStoringDatabase>(&fInstance, QStringLiteral("Library"));
    databases.Add(library);
    // The instance is given a pointer to a local list, so it must be set back to null before this
    // function returns. The last two lines do so, after deleting the dialog that could still use
    // the list.
    fInstance.SetDatabases(&databases);
    const TRef<IPlaylistItem> item = MakeFileItem(10.0);
    // The item names its library by the unique ID "Library" and its row by "42". The export entry
    // is enabled on the strength of these, and "42" becomes the key in Stored.
    item->SetDatabase(QStringLiteral("Library"));
    item->SetDatabaseID(QStringLiteral("42"));
    {
        QPointer<TEditPlaylistItemForm> dialog = Make(item.Get());
        EXPECT_TRUE(dialog->ExportToDatabaseAction()->isEnabled());
        EXPECT_TRUE(dialog->RereadFromDatabaseAction()->isEnabled());
        PageOf<TTestTitlePage>(*dialog)->edTitle->setText(QStringLiteral("Stored"));
        fRemote->ExecuteCommand(QStringLiteral("EXTRAPFL SAVE DATABASE"));
        // The command is carried out by the event loop, so the test waits for the entry to appear.
        // A fixed pause would be too short or too long.
        ASSERT_TRUE(ProcessUntil([&] { return library->Stored.contains(QStringLiteral("42")); }));
        EXPECT_EQ(library->Stored.value(QStringLiteral("42"))->GetTitle(), QStringLiteral("Stored"));
        EXPECT_EQ(dialog->ExportButton()->text(), QStringLiteral("Done"));
        dialog->Cancel();
        ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));
    }
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone")) << "Cancel after an export leaves the item";

    // The second dialog starts from the caller's item, which still has its old title. "Stored" can
    // get into its clone only through the re-read.
    TEditPlaylistItemForm* dialog = Make(item.Get());
    auto* page = PageOf<TTestTitlePage>(*dialog);
    EXPECT_EQ(page->edTitle->text(), QStringLiteral("Tone"));
    dialog->RereadFromDatabaseAction()->trigger();
    EXPECT_EQ(dialog->ClonedItem()->GetTitle(), QStringLiteral("Stored"));
    EXPECT_EQ(page->edTitle->text(), QStringLiteral("Stored")) << "the pages reload";
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone"));

    // A failing re-read is shown and changes nothing.
    item->SetDatabaseID(QStringLiteral("7"));
    // The new clone carries the ID 7, for which the library has no entry. CreatePlaylistItem
    // throws, the dialog turns the exception into one message, and the clone keeps the title it
    // was loaded with.
    dialog->LoadItem(item.Get());
    dialog->RereadFromDatabaseAction()->trigger();
    EXPECT_EQ(fErrors, QStringList{QStringLiteral("Item 7 not found")});
    EXPECT_EQ(dialog->ClonedItem()->GetTitle(), QStringLiteral("Tone"));
    // The dialog goes first, while the list and the library it knows are still registered with the
    // instance.
    delete dialog;
    fInstance.SetDatabases(nullptr);
}

// The same export and re-read through a real library connection on each
// engine: the clone is stored in the library's row, a fresh read of the row
// brings it back, and the caller's item is never touched.
class EditPlaylistItemFormEngineTest : public EditPlaylistItemFormTest,
                                       public ::testing::WithParamInterface<TTestEngine>
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the library's storage folder below lies in the
        // folder it provides and the connection needs its instance.
        EditPlaylistItemFormTest::SetUp();
        RegisterDatabaseEnumerationTables();
        fLibrary = std::make_unique<TTestLibraryDatabase>(GetParam().Engine);
        // The library holds the hash of the password, while ConnectionToLibrary and AddToneRow
        // present the plain one. Both start from the same constant, so signing in succeeds.
        fLibrary->SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cPassword));
        QDir().mkpath(Path(QStringLiteral("storage")));
        // Storage 1 points to a folder of the test. Items refer to it by number, as in
        // "/storages/1/files/tone.wav", so the index here and in AddToneRow must agree.
        fLibrary->Execute(QStringLiteral("INSERT INTO storages (idx, name, description, defaultLocation) VALUES "
                                         "(1, 'Storage 1', '', '%1/')")
                              .arg(Path(QStringLiteral("storage"))));
        // PostgreSQL doesn't advance a sequence when a row is inserted with an explicit key. After
        // setval to 1 the next generated index is 2, which doesn't clash with the storage just
        // added.
        if (GetParam().Engine == sePostgreSQL)
            fLibrary->Execute(QStringLiteral("SELECT setval('storages_idx_seq', 1)"));
        fConnection = ConnectionToLibrary();
        fConnection->SetDatabaseID(fLibrary->ConfigValue(QStringLiteral("dbid")));
        // Connecting synchronously means that the state can be checked on the next line. If that
        // assertion fails, the test's body is not run, but TearDown still is.
        fConnection->SetActiveSync();
        ASSERT_EQ(fConnection->GetState(), dsConnected);
        fDatabases.Add(fConnection);
        fInstance.SetDatabases(&fDatabases);
    }

    void TearDown() override
    {
        // The order matters: the instance forgets the list, then the connection is closed and
        // released, then the base fixture cleans up, and the library that everything was connected
        // to goes last.
        fInstance.SetDatabases(nullptr);
        // SetUp may have stopped before the connection was made, and TearDown runs even then.
        if (fConnection)
            fConnection->SetActive(false);
        fConnection = nullptr;
        EditPlaylistItemFormTest::TearDown();
        fLibrary.reset();
    }

    // The local file on SQLite, the server's database otherwise.
    TRef<TBaseSQLDBConnection> ConnectionToLibrary()
    {
        // The library describes itself by a connection string. Its parts are passed on one by one,
        // as a user would enter them in the connection's settings.
        const TSQLConnectionSettings settings = ParseSQLConnectionString(fLibrary->ConnectionString());
        TRef<TBaseSQLDBConnection> connection;
        if (fLibrary->Engine() == seSQLite) {
            const TRef<TLocalSQLDBConnection> local = MakeInstanceObject<TLocalSQLDBConnection>(&fInstance);
            local->SetFilename(settings.Database);
            connection = local;
        } else {
            const TRef<TNetworkSQLDBConnection> network = MakeInstanceObject<TNetworkSQLDBConnection>(&fInstance);
            network->SetServerType(fLibrary->ServerType());
            network->SetHost(settings.Server);
            network->SetPort(QString::number(settings.Port));
            network->SetDatabase(settings.Database);
            network->SetUser(settings.UserName);
            network->SetPassword(settings.Password);
            connection = network;
        }
        // The sign-in to the library is separate from the server's user and password above, so it
        // is set for the SQLite file as well.
        connection->SetAuthPassword(cPassword);
        return connection;
    }

    // A row of the library holding a file item of a tone in its storage; its ID.
    QString AddToneRow()
    {
        // The file is written below the storage's folder, but the item made next names it by its
        // path within the library and not by its place on disk.
        MakeTone(QStringLiteral("storage/tone.wav"), 10.0, 440, -6);
        const TRef<IPlaylistItem> item =
            MakeNamedFileItem(QStringLiteral("/storages/1/files/tone.wav"), 10.0);
        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary->ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, cPassword);
        // The row is written through a backend with its own database connection, so fConnection
        // hasn't seen the item before a test asks for it.
        const TRef<TSQLDBBackend> backend = TSQLDBBackend::Create(&fInstance, settings, fLibrary->Open());
        // The row begins with an empty title. ExecuteInsert gives back the new value of the idx
        // column, and SaveItem then fills the row with the item's saved form.
        const TRef<ISQLPreparedInsertStatement> insert = backend->GetConnection()->PrepareInsertStatement(
            QStringLiteral("idx"), QStringLiteral("INSERT INTO items (title, created) VALUES ('', :created)"));
        insert->SetTimestampByName(QStringLiteral("created"), TDateTime::Now());
        qint64 id = 0;
        // Insert and save share one transaction, so a failing save doesn't leave an empty row
        // behind. The ID is declared outside because it is needed after the lambda has ended.
        ExecuteInTransaction(*backend->GetConnection(), [&] {
            id = insert->ExecuteInsert();
            backend->SaveItem(qint32(id), item->Save(0).Get());
        });
        return QString::number(id);
    }

    static inline const QString cPassword = QStringLiteral("library-admin");
    // Members are destroyed in reverse order: the list, the connection, then the library. The
    // connection so never outlives the database it uses, even without a complete TearDown.
    std::unique_ptr<TTestLibraryDatabase> fLibrary;
    TRef<TBaseSQLDBConnection> fConnection;
    TFakeDatabaseList fDatabases;
};

TEST_P(EditPlaylistItemFormEngineTest, TheExportIsStoredInTheLibraryAndTheReReadBringsItBack)
{
    const QString id = AddToneRow();
    const TRef<IPlaylistItem> item = fConnection->CreatePlaylistItem(id);
    // The item's database name must equal the connection's unique ID, since that is how the dialog
    // finds the library to export to.
    ASSERT_EQ(item->GetDatabase(), fConnection->GetUniqueID());
    ASSERT_EQ(item->GetTitle(), QStringLiteral("Tone"));
    {
        QPointer<TEditPlaylistItemForm> dialog = Make(item.Get());
        ASSERT_TRUE(dialog->ExportToDatabaseAction()->isEnabled());
        ASSERT_TRUE(dialog->RereadFromDatabaseAction()->isEnabled());
        // The accented letter tests the text encoding on each engine, and the single quotes would
        // break a statement that pasted the title into its SQL.
        PageOf<TTestTitlePage>(*dialog)->edTitle->setText(QStringLiteral("Stored \u00e9 'title'"));
        // Triggering the action runs the export before it returns, so errors and the "Done" text
        // are checked without serving events. In contrast, the remote command in the fake
        // library's test has to be waited for.
        dialog->ExportToDatabaseAction()->trigger();
        EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
        EXPECT_EQ(dialog->ExportButton()->text(), QStringLiteral("Done"));
        dialog->Cancel();
        ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));
    }
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone")) << "Cancel after an export leaves the item";
    // Read back through a connection of its own, so no cache answers.
    const TRef<TBaseSQLDBConnection> other = ConnectionToLibrary();
    // The second connection gets the same database ID as fConnection, so it opens the library
    // under the identity that the first one uses.
    other->SetDatabaseID(fLibrary->ConfigValue(QStringLiteral("dbid")));
    other->SetActiveSync();
    EXPECT_EQ(other->CreatePlaylistItem(id)->GetTitle(), QStringLiteral("Stored \u00e9 'title'"));
    other->SetActive(false);

    TEditPlaylistItemForm* dialog = Make(item.Get());
    auto* page = PageOf<TTestTitlePage>(*dialog);
    EXPECT_EQ(page->edTitle->text(), QStringLiteral("Tone"));
    dialog->RereadFromDatabaseAction()->trigger();
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    EXPECT_EQ(dialog->ClonedItem()->GetTitle(), QStringLiteral("Stored \u00e9 'title'"));
    EXPECT_EQ(page->edTitle->text(), QStringLiteral("Stored \u00e9 'title'")) << "the pages reload";
    // The re-read replaces the clone's content but keeps its link to the row, so a further export
    // would go to the same item.
    EXPECT_EQ(dialog->ClonedItem()->GetDatabaseID(), id);
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone"));
    dialog->Cancel();
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tone")) << "Cancel after a re-read leaves the item";
}

// Runs each TEST_P of the fixture once per engine, with the engine's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, EditPlaylistItemFormEngineTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

TEST_F(EditPlaylistItemFormTest, TheAuditionPlaysOnTheCueEditorRoutingAndTheSliderSeeksWholeSeconds)
{
    // The half second matters: with a whole number of seconds, truncating the target position
    // couldn't be told from using it as it is.
    const TRef<IPlaylistItem> item = MakeFileItem(10.5);
    TEditPlaylistItemForm* dialog = Make(item.Get());
    EXPECT_FALSE(dialog->PositionSlider()->isEnabled()) << "no player yet";
    // The slider counts thousandths of the duration and has one step more, 1001. The loop below
    // checks that this last step seeks to the same place as 1000.
    EXPECT_EQ(dialog->PositionSlider()->maximum(), 1001);
    dialog->PlayPause();
    ASSERT_NE(dialog->SourceControl(), nullptr);
    EXPECT_EQ(fRoutingIDs, QStringList{QStringLiteral("CueEditor")});
    EXPECT_TRUE(dialog->SourceControl()->GetOptions().Contains(scoAutoFadeOut));
    EXPECT_TRUE(dialog->SourceControl()->GetOptions().Contains(scoAutoCueOut));
    auto* cuePage = PageOf<TCueEditorEditPlaylistItemPageForm>(*dialog);
    EXPECT_EQ(cuePage->SourceControl(), dialog->SourceControl()) << "handed to every page";
    EXPECT_TRUE(dialog->PositionSlider()->isEnabled());

    for (const int value : {1000, 1001}) {
        SCOPED_TRACE(value);
        // A slider announces a new value only when it changes, so it is moved elsewhere first. For
        // 1000 that is 0, and for 1001 it is 500, which by itself seeks to 5.25 cut to 5 s.
        dialog->PositionSlider()->setValue(value == 1000 ? 0 : 500);
        dialog->PositionSlider()->setValue(value);
        EXPECT_DOUBLE_EQ(dialog->SourceControl()->GetPosition(), 10.0) << "the duration truncated to seconds";
        EXPECT_EQ(dialog->SourceControl()->GetState(), scsPlaying);
    }
    // 250 thousandths of 10.5 s are 2.625 s, cut to 2.0.
    dialog->PositionSlider()->setValue(250);
    EXPECT_DOUBLE_EQ(dialog->SourceControl()->GetPosition(), 2.0);
    // Moves the slider to match the player, rounding up: 2.0 / 10.5 * 1000 is 190.47, so it lands
    // on 191 and no longer on the 250 that was set.
    dialog->UpdatePlaybackControls();
    EXPECT_EQ(dialog->PositionSlider()->value(), int(std::ceil(2.0 / 10.5 * 1000.0)));
    dialog->PlayPause();
    EXPECT_EQ(dialog->SourceControl()->GetState(), scsPaused);

    // The cue page's space key plays the same player.
    cuePage->KeyPressReceived(u' ');
    EXPECT_EQ(dialog->SourceControl()->GetState(), scsPlaying);
    // Still one routing entry, so resuming from the cue page opened no second player.
    EXPECT_EQ(fRoutingIDs.size(), 1);
}

// What the preview plays, rendered from the tests' mixer: where the tone of
// a file that starts with silence sets in.
TEST_F(EditPlaylistItemFormTest, ThePreviewIsHeardFromTheChosenPointAtTheEndAndInALoop)
{
    // Writes a tone with silence padded in front and none behind, and makes an item as long as
    // both together. Silence 20 and tone 10 give an item of 30 s.
    const auto makeFile = [&](const QString& iName, double iSilence, double iTone) {
        const QString path = Path(iName);
        RunTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(fRate),
                                        QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                        QStringLiteral("16"), path, QStringLiteral("synth"), QString::number(iTone),
                                        QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("gain"),
                                        QStringLiteral("-6"), QStringLiteral("pad"), QString::number(iSilence),
                                        QStringLiteral("0")});
        return MakeNamedFileItem(path, iSilence + iTone);
    };
    // Seconds of silence before the first sound of a rendered file.
    const auto onset = [&](const QString& iRendered) {
        // Cuts the leading part up to the first sound that stays above 1% for 0.5 ms, then
        // compares lengths. A rendering of 1.5 s that is 1.0 s long after the cut had 0.5 s of
        // silence.
        const QString trimmed = iRendered + QStringLiteral(".trimmed.wav");
        RunTool(QStringLiteral("sox"), {iRendered, trimmed, QStringLiteral("silence"), QStringLiteral("1"),
                                        QStringLiteral("0.0005"), QStringLiteral("1%")});
        return StatValue(SoxStat(iRendered), "Length (seconds)") - StatValue(SoxStat(trimmed), "Length (seconds)");
    };

    // From a point chosen on the cue page before the first play.
    const TRef<IPlaylistItem> late = makeFile(QStringLiteral("late.wav"), 5.0, 5.0);
    TEditPlaylistItemForm* dialog = Make(late.Get());
    auto* cuePage = PageOf<TCueEditorEditPlaylistItemPageForm>(*dialog);
    // The position is chosen before any player exists, so Play has to take it over when it creates
    // one. From 4.5 the tone at 5.0 is 0.5 s away.
    cuePage->CueEditor()->SetCurrentPosition(4.5);
    cuePage->CueEditor()->Play();
    EXPECT_NEAR(onset(Render(1.5, QStringLiteral("from-point.wav"))), 0.5, 0.02);

    // END MON plays the last 10 seconds.
    const TRef<IPlaylistItem> tail = makeFile(QStringLiteral("tail.wav"), 20.0, 10.0);
    dialog->LoadItem(tail.Get());
    dialog->EndMon();
    EXPECT_NEAR(onset(Render(1.0, QStringLiteral("end-mon.wav"))), 0.0, 0.02);
    // END MON starts at 30 - 10 = 20 s, and the rendering above moved the player on by 1 s.
    EXPECT_NEAR(dialog->SourceControl()->GetPosition(), 21.0, 0.05);

    // Loop mode plays a short item again.
    const TRef<IPlaylistItem> shortItem = makeFile(QStringLiteral("short.wav"), 0.0, 1.0);
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        dialog->LoadItem(shortItem.Get());
        TBaseCueEditorForm* editor = PageOf<TCueEditorEditPlaylistItemPageForm>(*dialog)->CueEditor();
        editor->Play();
        editor->SetLoopMode(loop);
        // This first rendering takes the player past the end of the 1 s item. The next one covers
        // 1.5 to 2.5 s, which holds the tone again when looping and nothing otherwise.
        Render(1.5, QStringLiteral("first.wav"));
        const double level = StatValue(SoxStat(Render(1.0, QStringLiteral("again.wav"))), "Maximum amplitude");
        if (loop)
            EXPECT_GT(level, 0.2);
        else
            EXPECT_LT(level, 0.01);
        editor->SetLoopMode(false);
    }
}

TEST_F(EditPlaylistItemFormTest, ExtraPFLOpensPlayingTogglesAndHonoursTheSingleDialogOption)
{
    const TRef<IPlaylistItem> item = MakeFileItem(30.0);
    // With no dialog open for the item, the toggle opens one that plays at once. The same call
    // further down finds it open and closes it.
    TEditPlaylistItemForm::ToggleExtraPFL(nullptr, &fInstance, nullptr, item.Get(), false);
    ASSERT_EQ(TEditPlaylistItemForm::OpenDialogs().size(), 1);
    QPointer<TEditPlaylistItemForm> dialog = TEditPlaylistItemForm::OpenDialogs().front();
    EXPECT_FALSE(dialog->isModal());
    ASSERT_NE(dialog->SourceControl(), nullptr);
    EXPECT_EQ(dialog->SourceControl()->GetState(), scsPlaying);
    EXPECT_EQ(dialog->ActivePage(), PageOf<TCueEditorEditPlaylistItemPageForm>(*dialog)) << "the cue page first";
    TEditPlaylistItemForm::ToggleExtraPFL(nullptr, &fInstance, nullptr, item.Get(), false);
    // The list is empty as soon as the dialog is closed, while the object itself is freed later.
    // The two are therefore checked separately.
    EXPECT_TRUE(TEditPlaylistItemForm::OpenDialogs().isEmpty());
    ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));

    // END MON when the item plays on air: the last 10 s.
    TEditPlaylistItemForm::StartExtraPFL(nullptr, &fInstance, nullptr, item.Get(), true);
    ASSERT_EQ(TEditPlaylistItemForm::OpenDialogs().size(), 1);
    dialog = TEditPlaylistItemForm::OpenDialogs().front();
    // The last argument is true this time, so play begins at 30 - 10 = 20 s instead of at the
    // start.
    EXPECT_NEAR(dialog->SourceControl()->GetPosition(), 20.0, 0.05);

    // The options are fetched as a copy, changed and set again. The test switches the option off
    // in the same way at its end.
    TGlobalOptions options = fInstance.GetOptions();
    options.Include(goSinglePropertiesDialog);
    fInstance.SetOptions(options);
    const TRef<IPlaylistItem> other = MakeFileItem(5.0, QStringLiteral("other.wav"));
    TEditPlaylistItemForm::StartExtraPFL(nullptr, &fInstance, nullptr, other.Get(), false);
    EXPECT_EQ(TEditPlaylistItemForm::OpenDialogs().size(), 1) << "one dialog at a time";
    // Stopping names an item, and a dialog that shows another one stays open. The dialog here is
    // still the first item's, because the option kept the other from getting its own.
    TEditPlaylistItemForm::StopExtraPFL(other.Get());
    EXPECT_EQ(TEditPlaylistItemForm::OpenDialogs().size(), 1) << "not that item's";
    TEditPlaylistItemForm::StopExtraPFL(item.Get());
    EXPECT_TRUE(TEditPlaylistItemForm::OpenDialogs().isEmpty());
    options.Exclude(goSinglePropertiesDialog);
    fInstance.SetOptions(options);
    ASSERT_TRUE(ProcessUntil([&] { return dialog.isNull(); }));
}

TEST_F(EditPlaylistItemFormTest, TheModuleOffersTheServiceAndTheExtraPFLRoutines)
{
    const TRef<TItemEditingModule> module = MakeInstanceObject<TItemEditingModule>(&fInstance);
    // Initialize fills the global table of Extra PFL routines, and Finalize empties it again, as
    // the last check shows.
    module->Initialize();
    ASSERT_TRUE(bool(ExtraPFLRoutines().Toggle));
    const TRef<IPlaylistItem> item = MakeFileItem(5.0);
    ExtraPFLRoutines().Toggle(nullptr, &fInstance, false, item.Get(), nullptr);
    EXPECT_EQ(TEditPlaylistItemForm::OpenDialogs().size(), 1);
    // The first toggle went through the global table and this one through the module. It closes
    // the dialog, so both ways work on the same open dialogs.
    module->ToggleExtraPFL(nullptr, false, item.Get(), nullptr);
    EXPECT_TRUE(TEditPlaylistItemForm::OpenDialogs().isEmpty());
    module->StartExtraPFL(nullptr, false, item.Get(), nullptr);
    EXPECT_EQ(TEditPlaylistItemForm::OpenDialogs().size(), 1);
    module->StopExtraPFL(item.Get());
    EXPECT_TRUE(TEditPlaylistItemForm::OpenDialogs().isEmpty());
    module->Finalize();
    EXPECT_FALSE(bool(ExtraPFLRoutines().Toggle));
    // Lets the closed dialogs finish their pending work while the module and the item still exist.
    ProcessPending();
}

TEST_F(EditPlaylistItemFormTest, TheServiceLeadsPreviousAndNextThroughTheCallersList)
{
    const TRef<TItemEditingModule> module = MakeInstanceObject<TItemEditingModule>(&fInstance);
    const TRef<IPlaylistItem> first = MakeFileItem(5.0, QStringLiteral("first.wav"));
    const TRef<IPlaylistItem> second = MakeFileItem(6.0, QStringLiteral("second.wav"));
    QStringList steps;
    QString shownAfterNext;
    // EditItemStepping doesn't return until the dialog is closed. The steps are therefore queued
    // beforehand and run inside the dialog's own event loop, where the final OK ends the call.
    QTimer::singleShot(0, [&] {
        ASSERT_FALSE(TEditPlaylistItemForm::OpenDialogs().isEmpty());
        TEditPlaylistItemForm* dialog = TEditPlaylistItemForm::OpenDialogs().last();
        EXPECT_TRUE(dialog->PrevNextPanel()->isVisibleTo(dialog));
        dialog->Next();
        // Next takes the item that the callback returned, so the dialog is now on the second one,
        // and Previous below reports that item as saved.
        shownAfterNext = dialog->Item() == second.Get() ? QStringLiteral("second") : QStringLiteral("first");
        dialog->Previous();
        dialog->OK();
    });
    const bool ok = module->EditItemStepping(
        nullptr, first.Get(), nullptr, false, [&](IPlaylistItem* iSaved, bool iForward) -> TRef<IPlaylistItem> {
            steps.append(QStringLiteral("%1 %2").arg(iSaved == first.Get() ? "first" : "second",
                                                      iForward ? "next" : "previous"));
            // Previous finds nothing: the dialog stays.
            return iForward ? second : TRef<IPlaylistItem>();
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(shownAfterNext, QStringLiteral("second"));
    EXPECT_EQ(steps, (QStringList{"first next", "second previous"}));
    ProcessPending();
}

TEST_F(EditPlaylistItemFormTest, TheFileTaggerEmbedsTheEditorSavesIntoTheFileAndDropsUnsavedEditsOnSwitching)
{
    const TRef<TItemEditingModule> module = MakeInstanceObject<TItemEditingModule>(&fInstance);
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(module.Get());
    // The tagger window is given just the instance, so it gets the editing module through this
    // list. The list is taken off again at the end of the test.
    fInstance.SetModules(modules.Get());
    const TRef<IPlaylistItem> first = MakeFileItem(5.0, QStringLiteral("first.wav"));
    const TRef<IPlaylistItem> second = MakeFileItem(4.0, QStringLiteral("second.wav"));
    const auto chosen = [this](IPlaylistItem* iItem) {
        const TRef<IPlaylist> items = fFactory->CreatePlaylist();
        items->Add(iItem);
        return items;
    };
    // The title as the metadata handler reads it back from the file's sidecar.
    const auto storedTitle = [this](const QString& iFilename) {
        // Reads into a new item each time, so the title comes from the disk and not from an item
        // that an editor has touched.
        const TRef<IPlaylistItem> fresh = MakeNamedFileItem(iFilename, 1.0);
        const TRef<IMetadataHandler> handler =
            fFactory->CreateMetadataHandler(QueryForced<IFilePlaylistItem>(fresh.Get()).Get());
        TMetadataParts parts = TMetadataParts::FromMask(0xFF);
        TCuePositionTypes cues = TCuePositionTypes::FromMask(0x1FFFF);
        handler->ReadKMDEx(parts, cues);
        return fresh->GetTitle();
    };
    // Serves the GUI thread until iCondition holds; false after 30 s.
    const auto waitFor = [](const std::function<bool()>& iCondition) {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before the first round of events, so something already true
        // returns at once. Each round lasts at most about 5 ms, which keeps the time limit
        // accurate.
        while (!iCondition()) {
            if (timer.elapsed() > 30000)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    };
    // Closed outside an event loop, an editor is freed when deferred
    // deletes are sent.
    const auto freed = [&waitFor](const QPointer<TEditPlaylistItemForm>& iEditor) {
        return waitFor([&] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return iEditor.isNull();
        });
    };
    const QString firstFile = QueryForced<IFilePlaylistItem>(first.Get())->GetFilename();
    const QString secondFile = QueryForced<IFilePlaylistItem>(second.Get())->GetFilename();

    // Held by a pointer so that the test can end the window at a chosen moment, with an editor
    // still open in it.
    auto form = std::make_unique<TTagFilesForm>(&fInstance);
    form->resize(1000, 700);
    form->show();
    form->InsertItems(chosen(first.Get()).Get());
    QPointer<TEditPlaylistItemForm> editor = dynamic_cast<TEditPlaylistItemForm*>(form->ItemEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), form->RightPanel());
    EXPECT_FALSE(editor->isWindow()) << "no border of its own";
    EXPECT_EQ(editor->Item(), first.Get());
    // The editor's size may follow the panel's only after layout events have been served, so the
    // two are compared until they agree.
    EXPECT_TRUE(waitFor([&] { return editor->geometry() == form->RightPanel()->rect(); }))
        << "from the top-left corner, filling the panel";

    // OK writes the edits into the file and closes the editor.
    PageOf<TTestTitlePage>(*editor)->edTitle->setText(QStringLiteral("Tagged title"));
    editor->OK();
    ASSERT_TRUE(freed(editor));
    // The window must forget the editor when it closes, otherwise the next InsertItems would deal
    // with a deleted one.
    EXPECT_EQ(form->ItemEditor(), nullptr);
    EXPECT_EQ(storedTitle(firstFile), QStringLiteral("Tagged title"));
    // The search covers direct children alone, so a label inside an editor couldn't be mistaken
    // for the panel's hint.
    const QLabel* hint = form->RightPanel()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible()) << "the hint is back";

    // Choosing another file closes the editor with its unsaved edits.
    form->InsertItems(chosen(first.Get()).Get());
    editor = dynamic_cast<TEditPlaylistItemForm*>(form->ItemEditor());
    ASSERT_NE(editor, nullptr);
    PageOf<TTestTitlePage>(*editor)->edTitle->setText(QStringLiteral("Never saved"));
    form->InsertItems(chosen(second.Get()).Get());
    // The switch frees the first editor without saving. The sidecar still holds "Tagged title"
    // below, so "Never saved" reached neither the file nor the second editor.
    ASSERT_TRUE(freed(editor));
    ASSERT_EQ(TEditPlaylistItemForm::OpenDialogs().size(), 1);
    auto* secondEditor = dynamic_cast<TEditPlaylistItemForm*>(form->ItemEditor());
    ASSERT_NE(secondEditor, nullptr);
    EXPECT_EQ(secondEditor, TEditPlaylistItemForm::OpenDialogs().front());
    EXPECT_EQ(secondEditor->Item(), second.Get());
    EXPECT_EQ(PageOf<TTestTitlePage>(*secondEditor)->edTitle->text(), QStringLiteral("Tone"));
    EXPECT_EQ(storedTitle(firstFile), QStringLiteral("Tagged title"));

    // A sidecar that cannot be written keeps the editor open on the edits.
    QStringList errors;
    secondEditor->ShowError = [&errors](const QString& iMessage) { errors.append(iMessage); };
    const QString blocker = Path(QStringLiteral("second.wav.kmd"));
    // The folder has another one inside, so it isn't empty and can't simply be removed or replaced
    // by a file. Writing the sidecar to this path has to fail.
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/x"))) << "a folder where the sidecar goes";
    PageOf<TTestTitlePage>(*secondEditor)->edTitle->setText(QStringLiteral("Second"));
    secondEditor->OK();
    ProcessPending();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(form->ItemEditor(), secondEditor);
    EXPECT_TRUE(secondEditor->isVisible());
    // With the obstacle gone, the same editor is confirmed again without typing anything. "Second"
    // in the file then shows that the failed attempt had kept the edits.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    QPointer<TEditPlaylistItemForm> closing = secondEditor;
    secondEditor->OK();
    EXPECT_TRUE(freed(closing));
    EXPECT_EQ(form->ItemEditor(), nullptr);
    EXPECT_EQ(storedTitle(secondFile), QStringLiteral("Second"));

    // The window's end takes an open editor with it.
    form->InsertItems(chosen(first.Get()).Get());
    ASSERT_NE(form->ItemEditor(), nullptr);
    // Destroying the window has to close the embedded editor as well, at once and without the
    // events being served, since the list is checked on the next line.
    form.reset();
    EXPECT_TRUE(TEditPlaylistItemForm::OpenDialogs().isEmpty());
    fInstance.SetModules(nullptr);
}

} // namespace
