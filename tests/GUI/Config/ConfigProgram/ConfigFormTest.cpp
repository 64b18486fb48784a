/*
 * Tests the configuration program's main form, which builds a navigation tree from fixed nodes,
 * the configured playlists and players, and the registered pages. Stored values go into the
 * configuration before the form opens, then nodes are selected and controls changed as a user
 * would do it. Playlists share one tab and players another, so the selected node decides whose
 * values the controls show and change. The test pages only write down which of their methods were
 * called, and saved results are read back from disk. Questions and errors go to callbacks, so no
 * message box can block a test.
 */
#include "GUI/Config/ConfigProgram/ConfigForm.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/GUITestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// One record shared by all test pages, since the form creates them itself and a test has no direct
// hold on them. It outlives the single test, so SetUp has to clear it.
QStringList& Journal()
{
    static QStringList journal;
    return journal;
}

// The derived pages inherit these methods unchanged. ClassInfo supplies the name of the actual
// class, so an entry reads for example "save TProgramPageSound".
class TProgramTestPage : public TBaseConfigPageForm
{
    KV_CLASS(TProgramTestPage, TBaseConfigPageForm)
public:
    using TBaseConfigPageForm::TBaseConfigPageForm;
    void ApplyConfig() override { Journal().append(QStringLiteral("apply ") + ClassInfo().ClassName()); }
    void SaveConfig() override { Journal().append(QStringLiteral("save ") + ClassInfo().ClassName()); }
    void ConfigChanged() override { Journal().append(QStringLiteral("changed ") + ClassInfo().ClassName()); }
};
KV_DEFINE_CLASS(TProgramTestPage, [](TClassInfoBuilder<TProgramTestPage>&) {})

#define KV_PROGRAM_PAGE(Name, Path)                                                                                \
    class Name : public TProgramTestPage                                                                           \
    {                                                                                                              \
        KV_CLASS(Name, TProgramTestPage)                                                                           \
    public:                                                                                                        \
        using TProgramTestPage::TProgramTestPage;                                                                  \
    };                                                                                                             \
    KV_DEFINE_CLASS(Name, [](TClassInfoBuilder<Name>& b) { b.Attribute(ConfigPathAttribute(QStringLiteral(Path))); })
KV_PROGRAM_PAGE(TProgramPageDeepAudio, "Tools\\Sound")
KV_PROGRAM_PAGE(TProgramPageSound, "Sound\\Cards")
KV_PROGRAM_PAGE(TProgramPageSoundAgain, "Sound\\Cards")
KV_PROGRAM_PAGE(TProgramPageSoundMixer, "Sound\\Mixer")
KV_PROGRAM_PAGE(TProgramPageSoundItself, "Sound")

void RegisterProgramPages()
{
    // SetUp calls this before each test, but the registration lasts for the whole process, so the
    // static lets it run once.
    static const bool registered = [] {
        TBaseInstanceForm::RegisterClass(ClassOf<TProgramPageDeepAudio>(), 9050);
        TBaseInstanceForm::RegisterClass(ClassOf<TProgramPageSound>(), 9040);
        TBaseInstanceForm::RegisterClass(ClassOf<TProgramPageSoundAgain>(), 9030);
        TBaseInstanceForm::RegisterClass(ClassOf<TProgramPageSoundMixer>(), 9020);
        TBaseInstanceForm::RegisterClass(ClassOf<TProgramPageSoundItself>(), 9010);
        return true;
    }();
    Q_UNUSED(registered);
}

// Looks at the top level only, so a Sound node below Tools is not returned for "Sound". Returns
// null if there is no such node.
QTreeWidgetItem* TopLevel(QTreeWidget* iTree, const QString& iText)
{
    for (int i = 0; i < iTree->topLevelItemCount(); ++i)
        if (iTree->topLevelItem(i)->text(0) == iText)
            return iTree->topLevelItem(i);
    return nullptr;
}

// A null node yields an empty list, so a folder that was not found fails the comparison instead of
// crashing the test.
QStringList ChildTexts(const QTreeWidgetItem* iNode)
{
    QStringList result;
    for (int i = 0; iNode && i < iNode->childCount(); ++i)
        result.append(iNode->child(i)->text(0));
    return result;
}

class ConfigFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramPages();
        Journal().clear();
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
    }
    // The configuration member is destroyed before the instance, so the instance must drop its
    // pointer first.
    void TearDown() override { fTest.Instance().SetConfig(nullptr); }

    // The callbacks are set before the form is shown. They capture the fixture, which outlives the
    // form, and read fAnswer at the moment of the question, so a test can change the answer while
    // the form is open.
    std::unique_ptr<TConfigForm> Open()
    {
        auto form = std::make_unique<TConfigForm>(&fTest.Instance());
        form->ConfirmDiscard = [this](const QString& iText) {
            fQuestions.append(iText);
            return fAnswer;
        };
        form->ShowError = [this](const QString& iText) { fErrors.append(iText); };
        form->show();
        return form;
    }
    // A new object on the same path reads what was written to the file, not what fConfig may still
    // hold in memory.
    TRef<TIniFileConfiguration> Reread()
    {
        return MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    QStringList fQuestions;
    QStringList fErrors;
    bool fAnswer = false;
};

TEST_F(ConfigFormTest, TheTreeHoldsTheFixedNodesThePlaylistsAndEveryPageByItsPath)
{
    // Sections count from 0 while the tree counts from 1: Playlist1 is shown as "Playlist 2" and
    // gets 3 players. The first playlist has no stored count and falls back to 2.
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("General"), QStringLiteral("PlaylistCount"), 2);
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Playlist1"), QStringLiteral("PlayerCount"), 3);
    const auto form = Open();
    QTreeWidget* tree = form->Menu();
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Welcome"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Playlists"));
    EXPECT_EQ(ChildTexts(form->PlaylistRootNode()), (QStringList{"Playlist 1", "Playlist 2"}));
    EXPECT_EQ(ChildTexts(form->PlaylistNode(0)), (QStringList{"Player 1", "Player 2"}));
    EXPECT_EQ(ChildTexts(form->PlaylistNode(1)), (QStringList{"Player 1", "Player 2", "Player 3"}));

    // "Sound" is looked up among the top-level nodes, not under "Tools".
    EXPECT_EQ(ChildTexts(TopLevel(tree, QStringLiteral("Tools"))), QStringList{"Sound"});
    QTreeWidgetItem* sound = TopLevel(tree, QStringLiteral("Sound"));
    ASSERT_NE(sound, nullptr);
    // Two pages of one path are siblings; the folder is shared and is
    // taken over by the page whose path is the folder itself.
    EXPECT_EQ(ChildTexts(sound), (QStringList{"Cards", "Cards", "Mixer"}));
    // Two nodes with the same caption must still lead to different pages, and the number kept
    // under UserRole tells them apart.
    EXPECT_NE(sound->child(0)->data(0, Qt::UserRole), sound->child(1)->data(0, Qt::UserRole));
    form->MenuNodeSelected(sound);
    // The shared tabs come first, so a registered page is expected at index 4 or later.
    ASSERT_GE(form->PageControl()->currentIndex(), 4);
    EXPECT_EQ(form->PageControl()->currentWidget()->findChild<TProgramPageSoundItself*>() != nullptr, true);
    // No folder without a page is left.
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending.append(tree->topLevelItem(i));
    // Walks the whole tree level by level. A node must either carry a page index of 0 or more or
    // have children to lead to.
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        EXPECT_TRUE(node->data(0, Qt::UserRole).toInt() >= 0 || node->childCount() > 0) << node->text(0).toStdString();
        for (int c = 0; c < node->childCount(); ++c)
            pending.append(node->child(c));
    }
}

TEST_F(ConfigFormTest, CountChangesRebuildTheNodesAndTellEveryPage)
{
    const auto form = Open();
    form->PlaylistCountBox()->setValue(3);
    EXPECT_EQ(form->PlaylistRootNode()->childCount(), 3);
    EXPECT_TRUE(Journal().contains(QStringLiteral("changed TProgramPageSoundMixer")));
    // Cleared so that the next entry found can only stem from the change of the player count, not
    // from that of the playlist count.
    Journal().clear();
    form->MenuNodeSelected(form->PlaylistNode(2));
    EXPECT_EQ(form->PageControl()->currentIndex(), int(cftPlaylist));
    // The box acts on the playlist selected just before, here the third with index 2. Both the
    // tree and the form's own data must follow.
    form->PlayerCountBox()->setValue(5);
    EXPECT_EQ(form->PlaylistNode(2)->childCount(), 5);
    EXPECT_EQ(form->PlaylistConfig(2).PlayerCount, 5);
    EXPECT_TRUE(Journal().contains(QStringLiteral("changed TProgramPageSound")));
    // Zero is a valid count and leaves the root node without children, even though one of the
    // removed playlists was selected.
    form->PlaylistCountBox()->setValue(0);
    EXPECT_EQ(form->PlaylistRootNode()->childCount(), 0);
}

TEST_F(ConfigFormTest, ChoosingAnotherPlaylistRefreshesTheSharedTab)
{
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("General"), QStringLiteral("PlaylistCount"), 2);
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Playlist1"), QStringLiteral("MaxHistoryCount"), 77);
    const auto form = Open();
    form->MenuNodeSelected(form->PlaylistNode(0));
    // The first playlist has no stored value and shows the default 3. The same box must show 77
    // once the second playlist is selected, or edits would start from the wrong playlist's value.
    EXPECT_EQ(form->MaxHistoryBox()->value(), 3);
    form->MenuNodeSelected(form->PlaylistNode(1));
    EXPECT_EQ(form->MaxHistoryBox()->value(), 77);
    // Both indexes count from 0, so this is the second player of the second playlist. Nothing is
    // stored for it, and it shows the defaults of that position.
    form->MenuNodeSelected(form->PlayerNode(1, 1));
    EXPECT_EQ(form->PageControl()->currentIndex(), int(cftPlayer));
    EXPECT_EQ(form->PlayerNameEdit()->text(), QStringLiteral("B"));
    EXPECT_EQ(form->PlayerColorEdit()->text(), QStringLiteral("Blue"));
}

TEST_F(ConfigFormTest, NumberEditsKeepTheOldValueForTextAndClampToTheirRange)
{
    const auto form = Open();
    form->MenuNodeSelected(form->PlayerNode(0, 0));
    struct TCase
    {
        const char* Text;
        int Fade;
    };
    // The cases build on each other, so their order matters. Text that is no number keeps the 1200
    // of the case before, 30000 is cut to the upper limit 20000, and -5 is raised to 0.
    for (const TCase& c : {TCase{"1200", 1200}, TCase{"abc", 1200}, TCase{"30000", 20000}, TCase{"-5", 0}}) {
        form->FadeDurationEdit()->setText(QLatin1String(c.Text));
        EXPECT_EQ(form->PlayerConfig(0, 0).FadeDuration, c.Fade) << c.Text;
    }
    // This field has a limit of its own: 5000 becomes 1000, although the fade duration would
    // accept it.
    form->EOFWarningEdit()->setText(QStringLiteral("5000"));
    EXPECT_EQ(form->PlayerConfig(0, 0).EOFWarning, 1000);
}

TEST_F(ConfigFormTest, SelectColourReplacesTheText)
{
    const auto form = Open();
    // Replaces the colour dialog. It receives the current colour, may overwrite it, and reports
    // with true that a choice was made.
    form->SelectColor = [](QString& ioColor) {
        EXPECT_EQ(ioColor, QStringLiteral("Red"));
        ioColor = QStringLiteral("#00FF00");
        return true;
    };
    form->MenuNodeSelected(form->PlayerNode(0, 0));
    form->SelectColorButton()->click();
    EXPECT_EQ(form->PlayerColorEdit()->text(), QStringLiteral("#00FF00"));
    EXPECT_EQ(form->PlayerConfig(0, 0).Color, QStringLiteral("#00FF00"));
    // The sample must follow as well: #00FF00 is red 0, green 255, blue 0.
    EXPECT_EQ(form->PlayerColorSample()->palette().color(QPalette::Window), QColor(0, 255, 0));
}

TEST_F(ConfigFormTest, SaveWritesBelowTheCountsLeavesTheRestAndSavesEveryPage)
{
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("General"), QStringLiteral("PlaylistCount"), 3);
    // Player2_0 belongs to the third playlist, which is dropped below, and Player0_3 is a fourth
    // player where the playlist has only two. Saving must leave both entries as they are.
    fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Player2_0"), QStringLiteral("Name"),
                         QStringLiteral("Kept"));
    fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Player0_3"), QStringLiteral("Name"),
                         QStringLiteral("Beyond"));
    // Puts the prepared values on disk before the form opens, so the entries expected to survive
    // are really in the file.
    fConfig->Flush();
    const auto form = Open();
    form->MenuNodeSelected(form->PlayerNode(0, 1));
    form->PlayerNameEdit()->setText(QStringLiteral("Studio B"));
    form->PlayerControlOptionsList()->item(0)->setCheckState(Qt::Unchecked);
    // Lowers the count from 3 to 2, which puts playlist index 2 outside the range that is saved.
    form->PlaylistCountBox()->setValue(2);
    ASSERT_TRUE(form->SaveClicked());
    EXPECT_FALSE(form->isVisible());

    const TRef<TIniFileConfiguration> again = Reread();
    const QString main = QStringLiteral("Kestrova");
    EXPECT_EQ(again->ReadInteger(main, QStringLiteral("General"), QStringLiteral("PlaylistCount"), -1), 2);
    EXPECT_EQ(again->ReadString(main, QStringLiteral("Player0_1"), QStringLiteral("Name"), {}), QStringLiteral("Studio B"));
    // Unchecking the first option is stored under its own key as the text "off".
    EXPECT_EQ(again->ReadString(main, QStringLiteral("Player0_1"), QStringLiteral("AutoLoad"), {}), QStringLiteral("off"));
    // Nobody touched this player, yet its default name is written, because saving covers all
    // players within the counts and not just the changed ones.
    EXPECT_EQ(again->ReadString(main, QStringLiteral("Player1_0"), QStringLiteral("Name"), {}), QStringLiteral("A"));
    // Beyond the counts nothing is written.
    EXPECT_EQ(again->ReadString(main, QStringLiteral("Player2_0"), QStringLiteral("Name"), {}), QStringLiteral("Kept"));
    EXPECT_EQ(again->ReadString(main, QStringLiteral("Player0_3"), QStringLiteral("Name"), {}), QStringLiteral("Beyond"));
    // The dropped playlist had no section of its own, and saving must not create one.
    EXPECT_FALSE(again->SectionExists(main, QStringLiteral("Playlist2")));
    // The entry right after a page's apply must be its own save. This fails if all pages were
    // applied first and saved afterwards. The check against 0 catches a page that was never
    // applied, for which indexOf gives -1.
    const int apply = int(Journal().indexOf(QStringLiteral("apply TProgramPageSound")));
    ASSERT_GE(apply, 0);
    EXPECT_EQ(Journal().value(apply + 1), QStringLiteral("save TProgramPageSound"));
}

TEST_F(ConfigFormTest, CancelAsksAndNoKeepsTheForm)
{
    const auto form = Open();
    fAnswer = false;
    form->CancelButton()->click();
    EXPECT_EQ(fQuestions, QStringList{"Discard all changes and close?"});
    EXPECT_TRUE(form->isVisible());
    // The callback reads the answer anew, so the second click on the same form is now confirmed
    // and closes it.
    fAnswer = true;
    form->CancelButton()->click();
    EXPECT_FALSE(form->isVisible());
    // Discarding must not reach the pages' save either, not only leave the form's own values
    // unwritten.
    EXPECT_FALSE(Journal().contains(QStringLiteral("save TProgramPageSound")));
}

} // namespace
