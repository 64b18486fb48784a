// The pages of the item properties dialog: which pages each item kind gets
// and in what order, and what the general, file, playback, live feed and
// container pages read from and write into the dialog's clone.

#include "Actions/Forms/ActionListEditForms.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBAccessIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Playlist/Containers/AutoFileContainerPlaylistItem.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Foundation/ColorTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Containers/NewsContainerPlaylistItem.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "GUI/EditAttributesForm.h"
#include "Playout/Forms/ItemEditing/AttributesEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/AutoFileContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/ContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"
#include "Playout/Forms/ItemEditing/FileEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/GeneralEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"
#include "Playout/Forms/ItemEditing/ItemEditorPageClasses.h"
#include "Playout/Forms/ItemEditing/LiveFeedEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/NewsContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/PlaybackEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/PlaylistItemEdit.h"
#include "Playout/Forms/ItemEditing/RegionContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/StreamEditPlaylistItemPageForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <QApplication>
#include <QTimeEdit>
#include <QListWidget>
#include <QGroupBox>
#include <QPushButton>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the pages of the item properties dialog inside the test process: a test makes an item,
// loads it into a page, works the page's widgets or calls its methods, and then checks the item.
// LoadedPage builds one page alone and hands it the same item as clone and as original, so
// whatever the page writes is visible on the item the test holds. Dialog builds the whole form
// instead, for checks on which pages show and in what order. Some edits reach the item at once and
// others wait for SaveItem, and many checks are about that difference. Pages and dialogs use the
// fixture's instance and must be gone before the base class takes it down.
class ItemEditorPagesTest : public ItemEditingTestBase
{
protected:
    void SetUp() override
    {
        ItemEditingTestBase::SetUp();
        // SetUp runs for each test, but the initialiser of a static runs once in the process, so
        // the page classes are entered at the first test and stay for the later ones. The bool
        // exists to carry that call, hence the Q_UNUSED.
        static const bool registered = [] {
            for (const TClass pageClass : ItemEditorPageClasses())
                RegisterItemPageOnce(pageClass);
            return true;
        }();
        Q_UNUSED(registered);
        RegisterPlaylistEnumerationTables();
    }

    void TearDown() override
    {
        // The dialogs were built on fInstance, and the base TearDown takes the file manager, the
        // remote controller and the configuration off it. They are destroyed first so that none is
        // left on a half-dismantled instance.
        fDialogs.clear();
        ItemEditingTestBase::TearDown();
    }

    // Makes a bare item by its factory class ID, such as "LiveFeed". Unlike MakeFileItem it sets
    // no title, file name or duration, so a test that depends on one sets it itself.
    TRef<IPlaylistItem> MakeItem(const QString& iClassID)
    {
        return Query<IPlaylistItem>(fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), iClassID).Get());
    }

    // The form belongs to fDialogs and the returned pointer holds until TearDown. The vector
    // stores unique_ptr, so adding another dialog may move the pointers but not the forms.
    TEditPlaylistItemForm* Dialog(IPlaylistItem* iItem)
    {
        fDialogs.push_back(std::make_unique<TEditPlaylistItemForm>(nullptr, &fInstance, nullptr, iItem, omFirst, false,
                                                                   false, false));
        return fDialogs.back().get();
    }

    // The captions of the tabs shown, in order, of the pages registered here.
    static QStringList ShownPages(TEditPlaylistItemForm& iDialog)
    {
        QStringList captions;
        // The registry is shared by the process and may also hold pages that other suites entered.
        // Those are filtered out by class, so the expected captions do not depend on which suites
        // ran before.
        const QList<TClass> ours = ItemEditorPageClasses();
        for (int index = 0; index < iDialog.Pages().size(); ++index) {
            TBaseEditPlaylistItemPageForm* page = iDialog.Pages().at(index);
            // One index serves both lists: the tab at a position is taken to be the page at the
            // same position in Pages(), whether or not it is visible.
            if (iDialog.IsPageVisible(page) && ours.contains(&page->ClassInfo()))
                captions.append(iDialog.PageControl()->tabText(index));
        }
        return captions;
    }

    // Finds the first page that is a P or derives from it, visible or not, and gives null if the
    // dialog has none. A caller that needs a page on show has to ask IsPageVisible as well.
    template <class P>
    static P* PageOf(TEditPlaylistItemForm& iDialog)
    {
        for (TBaseEditPlaylistItemPageForm* page : iDialog.Pages())
            if (auto* typed = dynamic_cast<P*>(page))
                return typed;
        return nullptr;
    }

    // A page of its own on iItem, as the dialog loads it.
    template <class P>
    std::unique_ptr<P> LoadedPage(IPlaylistItem* iItem)
    {
        auto page = std::make_unique<P>(nullptr, nullptr, &fInstance);
        TEditPlaylistItemPageItemInfo info;
        // Item and OriginalItem are the same object here. SaveItem therefore changes the very item
        // the test passed in, and no copying back by a dialog is involved.
        info.Item = TRef<IPlaylistItem>(iItem);
        info.OriginalItem = TRef<IPlaylistItem>(iItem);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns one. The page is loaded even when this check
        // fails.
        EXPECT_TRUE(page->SupportsItem(info));
        page->LoadItem(info);
        return page;
    }

    std::vector<std::unique_ptr<TEditPlaylistItemForm>> fDialogs;
    // Class name of the widget that received Return in the last test, kept for its failure
    // message.
    std::string fFocusName;
};

TEST_F(ItemEditorPagesTest, EachItemKindShowsItsPagesInPriorityOrder)
{
    struct TCase
    {
        const char* ClassID;
        QStringList Pages;
    };
    const QStringList tail{QStringLiteral("Attributes"), QStringLiteral("Playback")};
    // Wraps the pages special to a kind in those common to all of the cases: {"Stream"} becomes
    // General, Stream, Attributes, Playback, and the empty list of "Command" becomes General,
    // Attributes, Playback. The comparison is on ordered lists, so a swapped pair of tabs fails
    // too.
    const auto pages = [&](std::initializer_list<const char*> iMiddle) {
        QStringList result{QStringLiteral("General")};
        for (const char* caption : iMiddle)
            result.append(QLatin1String(caption));
        return result + tail;
    };
    const std::vector<TCase> cases{
        {"File", pages({"Audio File"})},
        {"LiveFeed", pages({"Live Feed"})},
        {"Stream", pages({"Stream"})},
        {"Container", pages({"Content"})},
        {"HookContainer", pages({"Content"})},
        {"AutoHookContainer", pages({"Hook Container", "Content"})},
        {"RegionContainer", pages({"Region Content"})},
        {"NewsContainer", pages({"News Container"})},
        {"AutoFileContainer", pages({"Container"})},
        {"MultiTrackContainer", pages({"Container Content"})},
        {"Command", pages({})},
    };
    for (const TCase& test : cases) {
        const TRef<IPlaylistItem> item = MakeItem(QLatin1String(test.ClassID));
        ASSERT_TRUE(item) << test.ClassID;
        TEditPlaylistItemForm* dialog = Dialog(item.Get());
        EXPECT_EQ(ShownPages(*dialog), test.Pages) << test.ClassID;
        // The dialog may hold the content page without showing it, so both its presence and its
        // visibility are asked. For the kinds that show it, the mix editor action needs two
        // things: a runner is installed, and the item is not one of the hook containers.
        if (auto* content = PageOf<TContainerEditPlaylistItemPageForm>(*dialog); content && dialog->IsPageVisible(content)) {
            const bool hook = QLatin1String(test.ClassID).contains(QLatin1String("Hook"));
            SetMixEditorRunner([](QWidget*, IInstanceData*, IPlaylist*, bool) {});
            // The action's state is worked out when an item is loaded, and the dialog was built
            // before the runner was set. Without loading again the check would see the state from
            // before.
            dialog->LoadItem(item.Get());
            EXPECT_EQ(content->MixEditorAction()->isEnabled(), !hook) << test.ClassID;
            // The runner is set by a free function and not on the dialog, so it would outlast this
            // test. Taking it away serves the check below and leaves none behind for later tests.
            SetMixEditorRunner({});
            dialog->LoadItem(item.Get());
            EXPECT_FALSE(content->MixEditorAction()->isEnabled()) << "no mix editor offered";
        }
    }
}

TEST_F(ItemEditorPagesTest, GeneralPageKeepsAnUnchangedDurationAndStoresATypedOneInWholeSeconds)
{
    const TRef<IPlaylistItem> item = MakeItem(QStringLiteral("Silence"));
    ASSERT_TRUE(item->GetCapabilities().Contains(picEditDuration));
    // The edit shows whole seconds, so 12.75 reads 00:00:13. If saving wrote that text back,
    // merely opening and confirming the dialog would lengthen the item to 13 seconds; the page
    // must write the duration only when the text was changed.
    item->SetDuration(12.75);
    item->SetColor(0x336699);
    const auto page = LoadedPage<TGeneralEditPlaylistItemPageForm>(item.Get());
    EXPECT_EQ(page->DurationEdit()->text(), QStringLiteral("00:00:13"));
    EXPECT_TRUE(page->ColorClearButton()->isEnabled());
    page->SaveItem();
    EXPECT_DOUBLE_EQ(item->GetDuration(), 12.75) << "the text as loaded is not written back";

    // 1:05.4 is 65.4 seconds. Finishing the edit reformats it to 00:01:05 and drops the fraction,
    // so 65.0 is saved, which is the value the user sees.
    page->DurationEdit()->setText(QStringLiteral("1:05.4"));
    page->DurationEditingFinished();
    EXPECT_EQ(page->DurationEdit()->text(), QStringLiteral("00:01:05"));
    page->SaveItem();
    EXPECT_DOUBLE_EQ(item->GetDuration(), 65.0);
    EXPECT_EQ(item->GetColor(), 0x336699);

    // Stands in for the colour dialog, which would otherwise wait for a user. A new colour is
    // chosen first, so that clearing has to discard a choice made in the page as well as the
    // colour the item came with.
    page->ChooseColor = [](const QColor&) { return std::optional<QColor>(QColor(0x11, 0x22, 0x33)); };
    page->SelectColor();
    page->ClearColor();
    EXPECT_EQ(page->ColorPanel()->text(), QStringLiteral("(not set)"));
    EXPECT_FALSE(page->ColorClearButton()->isEnabled());
    page->SaveItem();
    EXPECT_EQ(item->GetColor(), 0x1FFFFFFF);
}

TEST_F(ItemEditorPagesTest, GeneralPageTitleGoesIntoTheCloneAsTypedAndSaveWritesTheRest)
{
    const TRef<IPlaylistItem> item = MakeFileItem(3);
    // Gives the last check something to lose: saving the general page empties the attribute list.
    // In a dialog with both pages the general page must therefore save before the attributes page;
    // in the reverse order the attributes just written would be gone.
    item->GetAttributes()->SetValue(QStringLiteral("Mood"), QStringLiteral("calm"));
    const auto page = LoadedPage<TGeneralEditPlaylistItemPageForm>(item.Get());
    page->TitleEdit()->setFocus();
    page->TitleEdit()->selectAll();
    // Typed as key events and not set with setText, so that the edit reports user input as it
    // would in the dialog. The title must be in the item after the typing alone, while type,
    // comment and external ID are checked after SaveItem.
    QTest::keyClicks(page->TitleEdit(), QStringLiteral("Jingle"));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Jingle")) << "before any save";
    page->TypeCombo()->setCurrentIndex(static_cast<int>(pitNews));
    page->CommentEdit()->setPlainText(QStringLiteral("line 1\nline 2"));
    page->ExternalIDEdit()->setText(QStringLiteral("X-7"));
    page->SaveItem();
    EXPECT_EQ(item->GetItemType(), pitNews);
    EXPECT_EQ(item->GetComment(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(item->GetExternalID(), QStringLiteral("X-7"));
    EXPECT_EQ(item->GetAttributes()->GetCount(), 0) << "the attributes page writes them back";
}

TEST_F(ItemEditorPagesTest, TheAttributesPageEditsTheInstanceStandardAttributesInTheirControls)
{
    const TRef<TStandardAttributeList> standard = MakeInstanceObject<TStandardAttributeList>(&fInstance, true);
    // Two kinds with different controls: akCheck is edited by a check box, and akITunesTrackID has
    // a second control beside the first, the search, which needs an item to work on.
    for (const auto& [name, kind] : {std::pair{"Live", akCheck}, std::pair{"Store", akITunesTrackID}}) {
        const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(&fInstance);
        attribute->SetName(QString::fromLatin1(name));
        attribute->SetKind(kind);
        standard->Add(attribute.Get());
    }
    fInstance.SetStandardAttributes(standard.Get());
    const TRef<IPlaylistItem> item = MakeFileItem(3);
    item->GetAttributes()->SetValue(QStringLiteral("Live"), QStringLiteral("1"));
    // Mood is not among the standard attributes, so the editor lists two entries, Live and Store,
    // and has none for it. Saving must keep such a value all the same; a page that wrote back just
    // its own controls would delete it.
    item->GetAttributes()->SetValue(QStringLiteral("Mood"), QStringLiteral("calm"));
    const auto page = LoadedPage<TAttributesEditPlaylistItemPageForm>(item.Get());
    TEditAttributesForm* editor = page->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Buttons()->isHidden()) << "embedded";
    EXPECT_EQ(editor->Item(), item.Get());
    ASSERT_EQ(editor->Attributes().size(), 2);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(editor->Attributes()[0].EditControl)->isChecked());
    EXPECT_TRUE(editor->Attributes()[1].EditControl2->isEnabled()) << "the search has an item to look up";
    // Saved untouched, the values stay as they were.
    page->SaveItem();
    EXPECT_EQ(item->GetAttributes()->GetValue(QStringLiteral("Live")), QStringLiteral("1"));
    EXPECT_EQ(item->GetAttributes()->GetValue(QStringLiteral("Mood")), QStringLiteral("calm"));
    // The list is a local of this test, so it is taken off the instance before the test ends.
    fInstance.SetStandardAttributes(nullptr);
}

TEST_F(ItemEditorPagesTest, IconSelectEmbedsThePictureWithShiftAndStoresARelativePathWithout)
{
    const QString icons = Path(QStringLiteral("Icons"));
    QDir().mkpath(icons + QStringLiteral("/news"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The upper-case extension shows that the name is stored as the file has it, with its case
    // unchanged.
    const QString picture = icons + QStringLiteral("/news/Bell.PNG");
    ASSERT_TRUE(image.save(picture, "PNG"));
    // The icon folder is the base for relative names: Icons/news/Bell.PNG is stored as
    // news/Bell.PNG, so the stored name does not contain the folder's own location.
    fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("IconFolder"), icons);
    const TRef<IPlaylistItem> item = MakeFileItem(3);
    const auto page = LoadedPage<TGeneralEditPlaylistItemPageForm>(item.Get());
    page->ChoosePicture = [&](const QString&) { return picture; };

    // The argument tells whether Shift is held. Without it the item gets a path and no data.
    page->SelectIcon(false);
    EXPECT_EQ(item->GetIconFilename(), QStringLiteral("news/Bell.PNG"));
    EXPECT_TRUE(item->GetIconData().isEmpty());
    // The preview is filled in later through the event loop, so it can be checked only after
    // events have run. The 8 by 8 picture must then have the width of the preview widget.
    ASSERT_TRUE(ProcessUntil([&] { return !page->PreviewPending(); }));
    EXPECT_EQ(page->Preview().width(), page->IconPreview()->width()) << "scaled to the preview";

    page->SelectIcon(true);
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The embedded data is the file byte for byte, not a picture encoded again. The name loses its
    // folder, since the item now carries the picture itself.
    EXPECT_EQ(item->GetIconData(), file.readAll());
    EXPECT_EQ(item->GetIconFilename(), QStringLiteral("Bell.PNG"));
    ASSERT_TRUE(ProcessUntil([&] { return !page->PreviewPending(); }));
    EXPECT_FALSE(page->Preview().isNull());

    // A picture outside the icon folder keeps its full path.
    const QString outside = Path(QStringLiteral("other.png"));
    ASSERT_TRUE(image.save(outside, "PNG"));
    page->ChoosePicture = [&](const QString&) { return outside; };
    page->SelectIcon(false);
    EXPECT_EQ(item->GetIconFilename(), QFileInfo(outside).absoluteFilePath());

    page->ClearIcon();
    EXPECT_TRUE(item->GetIconFilename().isEmpty());
    EXPECT_TRUE(item->GetIconData().isEmpty());
}

TEST_F(ItemEditorPagesTest, EmbeddingAPictureAbove4MiBIsRefusedBeforeItIsRead)
{
    const QString big = Path(QStringLiteral("big.png"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives a file one byte over the limit without writing any content. It is no valid
    // picture either, but the size has to be what stops it.
    ASSERT_TRUE(file.resize(cMaxIconFileSize + 1));
    file.close();
    const TRef<IPlaylistItem> item = MakeFileItem(3);
    item->SetIconFilename(QStringLiteral("kept.png"));
    const auto page = LoadedPage<TGeneralEditPlaylistItemPageForm>(item.Get());
    page->ChoosePicture = [&](const QString&) { return big; };
    EXPECT_THROW(page->SelectIcon(true), Exception);
    // The item had an icon before, so this shows that the refusal comes before anything is
    // changed: the old name stays and no data is stored.
    EXPECT_EQ(item->GetIconFilename(), QStringLiteral("kept.png"));
    EXPECT_TRUE(item->GetIconData().isEmpty());
}

// ffmpeg's own measurement of the same file: sample peak, true peak and
// integrated loudness of its summary.
std::array<double, 3> FFmpegLevels(const QString& iFile)
{
    // The null output discards the decoded audio, as just the measurement is wanted. ffmpeg prints
    // it to standard error together with its log, so the text is taken from Errors.
    const TProcessResult run = RunExternal(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostats"), QStringLiteral("-hide_banner"), QStringLiteral("-i"), iFile, QStringLiteral("-af"),
         QStringLiteral("ebur128=peak=true+sample"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
        {}, 60000);
    const QString text = QString::fromUtf8(run.Errors);
    // The filter also logs running values while it measures, and these contain an "I:" of their
    // own. Cutting at the last "Summary:" keeps the patterns off them and on the final figures.
    const QString summary = text.mid(text.lastIndexOf(QStringLiteral("Summary:")));
    // A value that is missing or not a plain number, such as -inf for silence, does not match and
    // becomes cUnknownLevel. The caller asserts against that, so a changed summary format shows as
    // such and not as a wrong level.
    const auto number = [&](const char* iPattern) {
        const QRegularExpressionMatch match = QRegularExpression(QLatin1String(iPattern)).match(summary);
        return match.hasMatch() ? match.captured(1).toDouble() : cUnknownLevel;
    };
    // The caller indexes this array with TLevelType, so the order here must stay that of ltPeak,
    // ltTruePeak and ltLoudness.
    return {number("Sample peak:\\s+Peak:\\s+(-?[0-9.]+)"), number("True peak:\\s+Peak:\\s+(-?[0-9.]+)"),
            number("I:\\s+(-?[0-9.]+) LUFS")};
}

TEST_F(ItemEditorPagesTest, AnalyzeMeasuresLikeFFmpegAndUnmeasuredLevelsShowEmpty)
{
    for (const char* tool : {"sox", "ffmpeg"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is needed";
    const QString path = Path(QStringLiteral("speech.wav"));
    // With -R sox's random generator starts the same way each time, so the noise is repeatable.
    // The tremolo makes the level rise and fall, which keeps peak and integrated loudness well
    // apart, and the gain leaves headroom below full scale.
    const TProcessResult sox = RunExternal(
        QStringLiteral("sox"), {QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                                QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), path,
                                QStringLiteral("synth"), QStringLiteral("8"), QStringLiteral("pinknoise"),
                                QStringLiteral("tremolo"), QStringLiteral("3"), QStringLiteral("60"),
                                QStringLiteral("gain"), QStringLiteral("-9")});
    ASSERT_EQ(sox.ExitCode, 0) << sox.Errors.toStdString();
    const TRef<IPlaylistItem> item = MakeNamedFileItem(path, 8);
    const TRef<IFilePlaylistItem> file = QueryForced<IFilePlaylistItem>(item.Get());
    const auto page = LoadedPage<TFileEditPlaylistItemPageForm>(item.Get());
    for (QLineEdit* edit : {page->PeakEdit(), page->TruePeakEdit(), page->LoudnessEdit()})
        EXPECT_TRUE(edit->text().isEmpty()) << "-1000 is not measured";

    // The measurement is finished when Analyze returns: the button is enabled again and the levels
    // are in the item, with neither SaveItem nor an event loop in between.
    page->Analyze();
    EXPECT_TRUE(page->AnalyzeButton()->isEnabled());
    const std::array<double, 3> expected = FFmpegLevels(path);
    for (const TLevelType level : {ltPeak, ltTruePeak, ltLoudness}) {
        ASSERT_NE(expected[level], cUnknownLevel) << "ffmpeg's summary has level " << int(level);
        // ffmpeg's summary gives one decimal, so 0.1 dB is about as close as the two can be
        // compared.
        EXPECT_NEAR(file->GetLevel(level), expected[level], 0.1) << int(level);
    }
    EXPECT_EQ(page->LoudnessEdit()->text(), QString::asprintf("%.1f", file->GetLevel(ltLoudness)));
}

TEST_F(ItemEditorPagesTest, FilePageMaxAgeIsEmptyForZeroAndSavesZeroForText)
{
    const TRef<IPlaylistItem> item = MakeFileItem(3);
    const TRef<IFilePlaylistItem> file = QueryForced<IFilePlaylistItem>(item.Get());
    // Zero is shown as an empty edit and not as "0". A typed number is stored as it stands, here
    // 90.
    file->SetMaxAge(0);
    file->SetBackupFilename(QStringLiteral("/backup/tone.wav"));
    const auto page = LoadedPage<TFileEditPlaylistItemPageForm>(item.Get());
    EXPECT_TRUE(page->MaxAgeEdit()->text().isEmpty());
    EXPECT_EQ(page->BackupFilenameEdit()->text(), QStringLiteral("/backup/tone.wav"));
    EXPECT_EQ(page->FilenameEdit()->text(), file->GetFilename());
    page->MaxAgeEdit()->setText(QStringLiteral("90"));
    page->MaxAgeFilenameEdit()->setText(QStringLiteral("/news/today.wav"));
    page->SaveItem();
    EXPECT_EQ(file->GetMaxAge(), 90);
    EXPECT_EQ(file->GetMaxAgeFilename(), QStringLiteral("/news/today.wav"));
}

TEST_F(ItemEditorPagesTest, PlaybackTimingEnablesFixedTimeHourlyAndTimeFrame)
{
    const TRef<IPlaylistItem> item = MakeFileItem(3);
    const auto page = LoadedPage<TPlaybackEditPlaylistItemPageForm>(item.Get());
    struct TCase
    {
        TTiming Timing;
        bool Fixed;
        bool Frame;
    };
    // Hard and soft timing enable the fixed time and the hourly check together, and soft alone
    // adds the time frame. The timing is used directly as the combo's index, so the combo's
    // entries must keep the order of the enumeration.
    for (const TCase& test : {TCase{timNormal, false, false}, TCase{timHard, true, false}, TCase{timSoft, true, true},
                              TCase{timBacktimed, false, false}, TCase{timFixed, false, false},
                              TCase{timExcluded, false, false}}) {
        page->TimingCombo()->setCurrentIndex(test.Timing);
        EXPECT_EQ(page->FixTimeEdit()->isEnabled(), test.Fixed) << int(test.Timing);
        EXPECT_EQ(page->HourlyCheck()->isEnabled(), test.Fixed) << int(test.Timing);
        EXPECT_EQ(page->TimeFrameEdit()->isEnabled(), test.Frame) << int(test.Timing);
    }
    // Ties the combo to the table above: a seventh timing fails here until a case is added for it.
    EXPECT_EQ(page->TimingCombo()->count(), 6);
}

TEST_F(ItemEditorPagesTest, PlaybackSettingsFadeAmplificationOptionsAndTimingRoundTrip)
{
    const TRef<IPlaylistItem> item = MakeFileItem(3);
    // 30 seconds is 30000 in the spin box, which counts milliseconds. A Qt spin box clamps to its
    // maximum, so too low a maximum would show less and then save a shorter fade.
    item->SetFadeDuration(30.0);
    item->SetAmplification(-3.4);
    item->SetTiming(timSoft);
    item->SetFixTimeFrame(0);
    item->SetOptions(TPlaylistItemOptions{pioHourlyFixTime, pioNoLogging});
    const auto page = LoadedPage<TPlaybackEditPlaylistItemPageForm>(item.Get());
    EXPECT_TRUE(page->SettingsGroup()->isEnabled());
    EXPECT_EQ(page->FadeDurationSpin()->value(), 30000);
    EXPECT_EQ(page->AmplificationEdit()->text(), QStringLiteral("-3.40"));
    EXPECT_TRUE(page->HourlyCheck()->isChecked());
    EXPECT_TRUE(page->TimeFrameEdit()->text().isEmpty()) << "below 1";
    // The hourly option has a check box of its own. Were it in the list too, two controls could
    // disagree about one flag.
    for (int row = 0; row < page->OptionsList()->count(); ++row)
        EXPECT_NE(page->OptionsList()->item(row)->text(), TEnum<TPlaylistItemOption>::ToCaption(pioHourlyFixTime));

    // A step lands on a whole number: up from -3.4 is -2.0 and not -2.4, and down from there is
    // -3.0. Both are in the item before any save.
    page->StepAmplification(+1);
    EXPECT_DOUBLE_EQ(item->GetAmplification(), -2.0) << "whole dB at once, before a save";
    EXPECT_EQ(page->AmplificationEdit()->text(), QStringLiteral("-2.00"));
    page->StepAmplification(-1);
    EXPECT_DOUBLE_EQ(item->GetAmplification(), -3.0);
    page->AmplificationEditingFinished();
    // setText does not make a line edit emit editingFinished, so the handler is called directly.
    page->AmplificationEdit()->setText(QStringLiteral("1,5"));
    page->AmplificationEditingFinished();
    EXPECT_DOUBLE_EQ(item->GetAmplification(), 1.5) << "either decimal separator";

    page->FixTimeEdit()->setTime(QTime(14, 30, 5));
    page->TimeFrameEdit()->setText(QStringLiteral("120"));
    // The item also carries pioNoLogging. Saving must clear the hourly flag and leave the other
    // option set.
    page->HourlyCheck()->setChecked(false);
    page->SaveItem();
    EXPECT_DOUBLE_EQ(item->GetFadeDuration(), 30.0) << "30000 ms is kept";
    EXPECT_EQ(item->GetFixTimeFrame(), 120);
    EXPECT_NEAR(DateTimeToSeconds(item->GetFixTime()), 14 * 3600 + 30 * 60 + 5, 0.001);
    EXPECT_FALSE(item->GetOptions().Contains(pioHourlyFixTime));
    EXPECT_TRUE(item->GetOptions().Contains(pioNoLogging));
    // Once the item is released, the actions editor must not go on pointing at an action list.
    page->ReleaseItem();
    EXPECT_EQ(page->StartActionsEditor()->ActionList(), nullptr);
}

TEST_F(ItemEditorPagesTest, PlaybackSettingsAreDisabledForItemsThatDoNotPlay)
{
    const TRef<IPlaylistItem> item = MakeCommandItem();
    // Guards the premise: with a playable item the checks below would say nothing about the
    // disabled state.
    ASSERT_FALSE(item->IsPlayable());
    const auto page = LoadedPage<TPlaybackEditPlaylistItemPageForm>(item.Get());
    EXPECT_FALSE(page->SettingsGroup()->isEnabled());
    EXPECT_TRUE(page->TempoEdit()->text().isEmpty());
    EXPECT_FALSE(page->NormalizeButton()->isEnabled());
}

TEST_F(ItemEditorPagesTest, LiveFeedEmptyDeviceSavesZeroAndDelayShowsItsDigits)
{
    const TRef<IPlaylistItem> item = MakeItem(QStringLiteral("LiveFeed"));
    const TRef<ILiveFeedPlaylistItem> feed = QueryForced<ILiveFeedPlaylistItem>(item.Get());
    // Device and delay start at values other than zero, so the zeros expected after saving must
    // have been written by the page and are not left over.
    feed->SetRecordDeviceIndex(3);
    feed->SetDelay(2.5);
    const auto page = LoadedPage<TLiveFeedEditPlaylistItemPageForm>(item.Get());
    EXPECT_EQ(page->DeviceCombo()->count(), 16);
    EXPECT_EQ(page->DeviceCombo()->currentText(), QStringLiteral("Live Feed Input 3"));
    EXPECT_EQ(page->DelayEdit()->text(), QStringLiteral("2.5"));
    // Index -1 is a combo with nothing selected, which saves as device 0. The delay text "x" is no
    // number and saves as 0.0 and does not leave the earlier 2.5.
    page->DeviceCombo()->setCurrentIndex(-1);
    page->DelayEdit()->setText(QStringLiteral("x"));
    page->SaveItem();
    EXPECT_EQ(feed->GetRecordDeviceIndex(), 0);
    EXPECT_DOUBLE_EQ(feed->GetDelay(), 0.0);
}

TEST_F(ItemEditorPagesTest, StreamAndAutoFilePagesBindTheirFields)
{
    const TRef<IPlaylistItem> stream = MakeItem(QStringLiteral("Stream"));
    QueryForced<IStreamPlaylistItem>(stream.Get())->SetURL(QStringLiteral("http://127.0.0.1/a"));
    const auto streamPage = LoadedPage<TStreamEditPlaylistItemPageForm>(stream.Get());
    EXPECT_EQ(streamPage->URLEdit()->text(), QStringLiteral("http://127.0.0.1/a"));
    streamPage->TimeoutSpin()->setValue(40);
    streamPage->SaveItem();
    EXPECT_EQ(QueryForced<IStreamPlaylistItem>(stream.Get())->GetTimeout(), 40);

    const TRef<IPlaylistItem> item = MakeItem(QStringLiteral("AutoFileContainer"));
    const TRef<IAutoFileContainerPlaylistItem> container = QueryForced<IAutoFileContainerPlaylistItem>(item.Get());
    container->SetItemCount(0);
    container->SetMaxAge(0);
    const auto page = LoadedPage<TAutoFileContainerEditPlaylistItemPageForm>(item.Get());
    EXPECT_TRUE(page->ItemCountEdit()->text().isEmpty());
    EXPECT_TRUE(page->MaxAgeEdit()->text().isEmpty());
    page->ItemCountEdit()->setText(QStringLiteral("abc"));
    page->SortOrderCombo()->setCurrentIndex(soDescending);
    // Rows are compared with the enumeration's values, so the list must keep its order. Each row
    // is set explicitly, whatever was checked by default, so the saved set must be exactly the
    // loudness task.
    for (int row = 0; row < page->ImportTasksList()->count(); ++row)
        page->ImportTasksList()->item(row)->setCheckState(row == fitLoudness ? Qt::Checked : Qt::Unchecked);
    page->SaveItem();
    EXPECT_EQ(container->GetItemCount(), 0);
    EXPECT_EQ(container->GetMaxAge(), 0);
    EXPECT_EQ(container->GetSortOrder(), soDescending);
    EXPECT_EQ(container->GetImportTasks(), TFileImportTasks{fitLoudness});
}

TEST_F(ItemEditorPagesTest, RegionTabsShowDurationsOrTheShortfallBeyondTheGracePeriod)
{
    for (int region = 1; region <= 3; ++region)
        fInstance.SetRegionConfig(region, {QStringLiteral("R%1").arg(region), QStringLiteral("Area %1").arg(region)});
    fInstance.SetRegionalization({}, {}, 3);
    const TRef<IPlaylistItem> item = MakeItem(QStringLiteral("RegionContainer"));
    const TRef<IRegionContainerPlaylistItem> container = QueryForced<IRegionContainerPlaylistItem>(item.Get());
    // The longest region sets the measure. 180 shows its duration, 3:00. 179.5 is 0.5 short,
    // within the grace period of 1 second, and shows its own duration cut to 2:59. 150 is 30 short
    // and shows the gap, - 0:30.
    const double seconds[3] = {180, 179.5, 150};
    // Regions count from 1 in the instance and in GetContent, but from 0 in the page's tabs and in
    // RegionPlaylist. The files r0.wav to r2.wav are not created, as the durations are set on the
    // items.
    for (int region = 0; region < 3; ++region)
        container->GetContent(static_cast<quint8>(region + 1))
            ->Add(MakeNamedFileItem(Path(QStringLiteral("r%1.wav").arg(region)), seconds[region]).Get());
    const auto page = LoadedPage<TRegionContainerEditPlaylistItemPageForm>(item.Get());
    EXPECT_DOUBLE_EQ(page->GracePeriod(), 1.0);
    ASSERT_EQ(page->RegionTabs()->count(), 3);
    EXPECT_EQ(page->RegionTabs()->tabText(0), QStringLiteral("Area 1 (3:00)"));
    EXPECT_EQ(page->RegionTabs()->tabText(1), QStringLiteral("Area 2 (2:59)"));
    EXPECT_EQ(page->RegionTabs()->tabText(2), QStringLiteral("Area 3 (- 0:30)"));

    // The tabs follow their playlists.
    page->RegionPlaylist(2)->Clear();
    // The caption changes through the event loop, so it is waited for. An empty region shows its
    // bare name, not a shortfall of the full 3:00.
    ASSERT_TRUE(ProcessUntil([&] { return page->RegionTabs()->tabText(2) == QStringLiteral("Area 3"); }));
    page->RegionTabs()->setCurrentIndex(1);
    EXPECT_EQ(page->Tree()->Playlist(), page->RegionPlaylist(1));

    // A dropped filler is a copy of the first dropped item.
    EXPECT_EQ(page->FillerEdit()->text(), QStringLiteral("(Drag and drop an item here)"));
    EXPECT_FALSE(page->FillerClearButton()->isEnabled());
    const TRef<IPlaylist> dropped = fFactory->CreatePlaylist();
    const TRef<IPlaylistItem> filler = MakeFileItem(5, QStringLiteral("filler.wav"));
    filler->SetTitle(QStringLiteral("Filler"));
    dropped->Add(filler.Get());
    dropped->Add(MakeFileItem(2, QStringLiteral("second.wav")).Get());
    TPlaylistDropInfo info;
    info.Items = dropped;
    page->DropFiller(info);
    ASSERT_TRUE(page->Filler());
    // The filler must be another object than the dropped item, so that editing it in the page
    // leaves the source of the drag alone.
    EXPECT_NE(page->Filler(), filler.Get());
    EXPECT_EQ(page->FillerEdit()->text(), QStringLiteral("Filler"));
    EXPECT_TRUE(page->FillerEditButton()->isEnabled());
    page->AutoFillCombo()->setCurrentIndex(afmFillerFadeOut);
    page->SaveItem();
    EXPECT_EQ(container->GetFiller().Get(), page->Filler());
    EXPECT_EQ(container->GetAutoFillMethod(), afmFillerFadeOut);
    // The region cleared in the page, tab 2, is region 3 of the container and is empty there after
    // saving, while region 1 still has its item.
    EXPECT_EQ(container->GetContent(3)->GetCount(), 0);
    EXPECT_EQ(container->GetContent(1)->GetCount(), 1);
}

// The instance has no regions configured here, so the page loads without a single tab. The
// settings that do not belong to a region must still be saved.
TEST_F(ItemEditorPagesTest, RegionContainerWithoutRegionsShowsNoTabs)
{
    const TRef<IPlaylistItem> item = MakeItem(QStringLiteral("RegionContainer"));
    const auto page = LoadedPage<TRegionContainerEditPlaylistItemPageForm>(item.Get());
    EXPECT_EQ(page->RegionTabs()->count(), 0);
    page->AutoFillCombo()->setCurrentIndex(afmSilence);
    page->SaveItem();
    EXPECT_EQ(QueryForced<IRegionContainerPlaylistItem>(item.Get())->GetAutoFillMethod(), afmSilence);
}

TEST_F(ItemEditorPagesTest, NewsPickerKeepsTheFirstDroppedItemAndRefusesItsOwnDrag)
{
    const TRef<IPlaylistItem> item = MakeItem(QStringLiteral("NewsContainer"));
    const TRef<INewsContainerPlaylistItem> news = QueryForced<INewsContainerPlaylistItem>(item.Get());
    const auto page = LoadedPage<TNewsContainerEditPlaylistItemPageForm>(item.Get());
    TPlaylistItemEdit* picker = page->Picker(ncirOpener);
    EXPECT_FALSE(picker->ClearAction()->isEnabled());
    const TRef<IPlaylist> dropped = fFactory->CreatePlaylist();
    const TRef<IPlaylistItem> first = MakeFileItem(2, QStringLiteral("opener.wav"));
    first->SetTitle(QStringLiteral("Opener"));
    first->SetArtist(QStringLiteral("Station"));
    dropped->Add(first.Get());
    dropped->Add(MakeFileItem(2, QStringLiteral("other.wav")).Get());
    TPlaylistDropInfo info;
    info.Items = dropped;

    // The same items, but with the picker itself as the source of the drag. Drop is called
    // although CanDrop said no, to show that Drop refuses on its own and does not rely on being
    // asked first.
    TPlaylistDropInfo own = info;
    own.SourceControl = picker;
    EXPECT_FALSE(picker->CanDrop(own));
    picker->Drop(own);
    EXPECT_EQ(news->GetItem(ncirOpener), nullptr);

    EXPECT_TRUE(picker->CanDrop(info));
    picker->Drop(info);
    // The picker holds the dropped item itself, where the filler of the region page is a copy. Of
    // the two dropped items the first is taken and the second ignored.
    EXPECT_EQ(picker->Item(), first.Get());
    EXPECT_EQ(picker->text(), QStringLiteral("Station - Opener"));
    EXPECT_TRUE(picker->EditAction()->isEnabled());
    EXPECT_EQ(news->GetItem(ncirOpener).Get(), first.Get()) << "a picker change saves the page at once";
    EXPECT_EQ(news->GetItem(ncirCloser), nullptr);

    // Clearing goes the same way as dropping: the news item loses its opener at once, without a
    // SaveItem from the test.
    picker->ClearAction()->trigger();
    EXPECT_EQ(news->GetItem(ncirOpener), nullptr);
    EXPECT_TRUE(picker->text().isEmpty());
}

TEST_F(ItemEditorPagesTest, LoadFillsAContainerFromAnM3U)
{
    const QString a = MakeTone(QStringLiteral("a.wav"), 2, 440, -6);
    const QString b = MakeTone(QStringLiteral("b.wav"), 3, 660, -6);
    const QString m3u = Path(QStringLiteral("content.m3u"));
    QFile file(m3u);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("#EXTM3U\n#EXTINF:2,Artist A - Title A\n" + a.toUtf8() + "\n#EXTINF:3,Title B\n" + b.toUtf8() + "\n"));
    file.close();
    const TRef<IPlaylistItem> item = MakeItem(QStringLiteral("Container"));
    const TRef<IContainerLikePlaylistItem> container = QueryForced<IContainerLikePlaylistItem>(item.Get());
    // An item from before the load: the count of 2 at the end, and not 3, shows that loading
    // replaces the content and does not append to it.
    container->GetPlaylist()->Add(MakeFileItem(1, QStringLiteral("old.wav")).Get());
    // Enters the playlist storage classes in the factory, which LoadContent needs to read the M3U
    // file.
    RegisterPlaylistStorageClasses(*fFactory);
    const auto page = LoadedPage<TContainerEditPlaylistItemPageForm>(item.Get());
    EXPECT_EQ(page->Grid()->Playlist(), container->GetPlaylist().Get()) << "the clone's own content";

    // A default result is not accepted, which is what a cancelled dialog gives. LoadContent must
    // then report false and leave the old item in place.
    page->FileDialog = [](const TFileDialogRequest&) { return TFileDialogResult{}; };
    EXPECT_FALSE(page->LoadContent());
    EXPECT_EQ(container->GetPlaylist()->GetCount(), 1) << "cancelled";

    page->FileDialog = [&](const TFileDialogRequest& iRequest) {
        EXPECT_EQ(iRequest.Title, QStringLiteral("Load Playlist Content"));
        TFileDialogResult result;
        result.Accepted = true;
        result.Files = {m3u};
        return result;
    };
    ASSERT_TRUE(page->LoadContent());
    const TRef<IPlaylist> content = container->GetPlaylist();
    ASSERT_EQ(content->GetCount(), 2);
    EXPECT_EQ(QueryForced<IFilePlaylistItem>(content->GetItem(0).Get())->GetFilename(), a);
    EXPECT_EQ(QueryForced<IFilePlaylistItem>(content->GetItem(1).Get())->GetFilename(), b);
}

} // namespace

namespace {

// Return in a page's edit is the dialog's OK (a page, a dialog class of its
// own, would take it), and saving an item the pages did not touch raises no
// consistency warning.
TEST_F(ItemEditorPagesTest, ReturnInTheOpenedDialogSavesTheUntouchedItem)
{
    const TRef<IPlaylistItem> item = MakeFileItem(3);
    // 12.3 ms does not fit the spin box's whole milliseconds. If the page wrote back the 12 it
    // shows, the item would differ from the original although nobody touched it.
    item->SetFadeDuration(0.0123);
    auto* dialog = new TEditPlaylistItemForm(nullptr, &fInstance, nullptr, item.Get(), omDefault, false, false, false);
    QStringList warnings;
    // Answers any warning with no and keeps its lines, so a warning that comes up unexpectedly
    // prevents the Accepted result and appears in the failure message.
    dialog->ConfirmWarnings = [&](const QStringList& iLines) {
        warnings = iLines;
        return false;
    };
    dialog->setModal(true);
    // Becomes null if the dialog is destroyed by other means. The delete at the end is then
    // harmless, and the timer below does not touch a dead object.
    QPointer<TEditPlaylistItemForm> guard(dialog);
    int result = -1;
    // exec blocks until the dialog closes, so the key press is queued beforehand and delivered by
    // the dialog's own event loop.
    QTimer::singleShot(0, dialog, [&] {
        // Where the dialog puts the focus: the title of the general page.
        auto* general = PageOf<TGeneralEditPlaylistItemPageForm>(*dialog);
        QWidget* focus = general ? static_cast<QWidget*>(general->TitleEdit()) : dialog;
        fFocusName = focus->metaObject()->className();
        QTest::keyClick(focus, Qt::Key_Return);
        // A way out if Return did not close the dialog: after 200 ms it is rejected, so the test
        // fails on the result and does not hang in exec.
        QTimer::singleShot(200, dialog, [&] {
            if (guard && guard->isVisible())
                guard->reject();
        });
    });
    result = dialog->exec();
    EXPECT_EQ(result, QDialog::Accepted) << fFocusName << " " << warnings.join(u'|').toStdString();
    delete guard.data();
}

} // namespace
