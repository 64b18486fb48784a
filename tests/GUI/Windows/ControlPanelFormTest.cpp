#include "GUI/Windows/ControlPanelForm.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "GUI/GUITestSupport.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// What the pages were asked to do, in order.
QStringList& Journal()
{
    static QStringList journal;
    return journal;
}

class TTestPage : public TBaseConfigPageForm
{
    KV_CLASS(TTestPage, TBaseConfigPageForm)
public:
    using TBaseConfigPageForm::TBaseConfigPageForm;
    void ApplyConfig() override { Journal().append(QStringLiteral("apply ") + ClassInfo().ClassName()); }
    void SaveConfig() override { Journal().append(QStringLiteral("save ") + ClassInfo().ClassName()); }
};

#define KV_TEST_PAGE(Name)                                                                                         \
    class Name : public TTestPage                                                                                  \
    {                                                                                                              \
        KV_CLASS(Name, TTestPage)                                                                                  \
    public:                                                                                                        \
        using TTestPage::TTestPage;                                                                                \
    };
KV_TEST_PAGE(TPageGeneralAudio)
KV_TEST_PAGE(TPageAudioDevices)
KV_TEST_PAGE(TPageAudioMixer)
KV_TEST_PAGE(TPageAudioDevicesAgain)

KV_DEFINE_CLASS(TTestPage, [](TClassInfoBuilder<TTestPage>& b) { b.Attribute(RuntimeConfigPageAttribute()); })
KV_DEFINE_CLASS(TPageGeneralAudio, [](TClassInfoBuilder<TPageGeneralAudio>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("General\\Audio")));
})
KV_DEFINE_CLASS(TPageAudioDevices, [](TClassInfoBuilder<TPageAudioDevices>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Audio\\Devices")));
})
KV_DEFINE_CLASS(TPageAudioMixer, [](TClassInfoBuilder<TPageAudioMixer>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Audio\\Mixer")));
})
KV_DEFINE_CLASS(TPageAudioDevicesAgain, [](TClassInfoBuilder<TPageAudioDevicesAgain>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Audio\\Devices")));
})

// Not for the running program: the Control Panel shows a stand-in.
class TPageOfflineOnly : public TBaseConfigPageForm
{
    KV_CLASS(TPageOfflineOnly, TBaseConfigPageForm)
public:
    using TBaseConfigPageForm::TBaseConfigPageForm;
};
KV_DEFINE_CLASS(TPageOfflineOnly, [](TClassInfoBuilder<TPageOfflineOnly>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Offline")));
})

void RegisterPages()
{
    static const bool registered = [] {
        // Descending priority gives the page order.
        TBaseInstanceForm::RegisterClass(ClassOf<TPageGeneralAudio>(), 950);
        TBaseInstanceForm::RegisterClass(ClassOf<TPageAudioDevices>(), 940);
        TBaseInstanceForm::RegisterClass(ClassOf<TPageAudioMixer>(), 930);
        TBaseInstanceForm::RegisterClass(ClassOf<TPageAudioDevicesAgain>(), 920);
        TBaseInstanceForm::RegisterClass(ClassOf<TPageOfflineOnly>(), 910);
        return true;
    }();
    Q_UNUSED(registered);
}

class ControlPanelFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPages();
        Journal().clear();
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
    }
    void TearDown() override { fTest.Instance().SetConfig(nullptr); }

    std::unique_ptr<TControlPanelForm> Open(TClass iDefault = nullptr)
    {
        auto form = std::make_unique<TControlPanelForm>(nullptr, iDefault, nullptr, &fTest.Instance());
        form->Confirm = [this](const QString& iText, bool) {
            fQuestions.append(iText);
            return fAnswer;
        };
        return form;
    }
    // The first pages are this test's (they have the highest priorities).
    static QString PageClass(const TControlPanelForm& iForm, int iIndex)
    {
        return iForm.Page(iIndex)->ClassInfo().ClassName();
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    QStringList fQuestions;
    bool fAnswer = true;
};

TEST_F(ControlPanelFormTest, TheStoredPageOpensFirstUnlessADefaultClassIsGiven)
{
    struct TCase
    {
        const char* Name;
        int Stored;
        TClass Default;
        int Expected;
    };
    const TCase cases[] = {
        {"stored 3 opens the fourth page", 3, nullptr, 3},
        {"a default class wins", 3, ClassOf<TPageAudioMixer>(), 2},
        {"a stored index past the pages opens the first", 100000, nullptr, 0},
        {"a negative stored index opens the first", -4, nullptr, 0},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        fConfig->WriteInteger(QStringLiteral("preferences"), QStringLiteral("ControlPanel"), QStringLiteral("ActivePage"),
                              row.Stored);
        const auto form = Open(row.Default);
        EXPECT_EQ(form->DefaultPageIndex(), row.Expected);
        form->show();
        EXPECT_EQ(form->ActivePageIndex(), row.Expected);
        EXPECT_EQ(form->Menu()->currentItem()->data(0, Qt::UserRole).toInt(), row.Expected);
    }
}

TEST_F(ControlPanelFormTest, AScreenObjectsPageIsFoundByClassNameOrPath)
{
    EXPECT_EQ(FindConfigPageClass(QStringLiteral("TPageAudioMixer")), ClassOf<TPageAudioMixer>());
    EXPECT_EQ(FindConfigPageClass(QStringLiteral("General\\Audio")), ClassOf<TPageGeneralAudio>());
    EXPECT_EQ(FindConfigPageClass(QStringLiteral("No\\Such")), nullptr);
    EXPECT_EQ(FindConfigPageClass(QString()), nullptr);
    // Found, it is the page the dialog opens with.
    const auto form = Open(FindConfigPageClass(QStringLiteral("TPageAudioMixer")));
    EXPECT_EQ(PageClass(*form, form->DefaultPageIndex()), QStringLiteral("TPageAudioMixer"));
}

TEST_F(ControlPanelFormTest, PathsShareTopLevelNodesFromTheRootAndEqualPathsGetTwoNodes)
{
    const auto form = Open();
    QTreeWidget* tree = form->Menu();
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top.append(tree->topLevelItem(i)->text(0));
    // "Audio\..." does not nest under "General\Audio".
    ASSERT_GE(top.size(), 3);
    EXPECT_EQ(top.mid(0, 3), (QStringList{"General", "Audio", "Offline"}));
    const QTreeWidgetItem* audio = tree->topLevelItem(1);
    ASSERT_EQ(audio->childCount(), 3);
    EXPECT_EQ(audio->child(0)->text(0), QStringLiteral("Devices"));
    EXPECT_EQ(audio->child(1)->text(0), QStringLiteral("Mixer"));
    EXPECT_EQ(audio->child(2)->text(0), QStringLiteral("Devices"));
    EXPECT_EQ(audio->data(0, Qt::UserRole).toInt(), -1);
    EXPECT_EQ(audio->child(0)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(audio->child(2)->data(0, Qt::UserRole).toInt(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toInt(), 0);
    // A page not marked for the running program shows the stand-in.
    EXPECT_NE(dynamic_cast<TNotAvailableConfigPageForm*>(form->Page(4)), nullptr);
    EXPECT_EQ(PageClass(*form, 1), QStringLiteral("TPageAudioDevices"));

    // Choosing a node shows its page.
    tree->setCurrentItem(audio->child(1));
    EXPECT_EQ(form->ActivePageIndex(), 2);
}

TEST_F(ControlPanelFormTest, ButtonsApplyAndSaveThePagesAndTheActivePageIsKept)
{
    {
        const auto form = Open();
        EXPECT_FALSE(form->SaveButton()->isHidden());
        form->ApplyClicked();
        const QStringList applied = Journal().mid(0, 4);
        EXPECT_EQ(applied, (QStringList{"apply TPageGeneralAudio", "apply TPageAudioDevices", "apply TPageAudioMixer",
                                        "apply TPageAudioDevicesAgain"}));
        EXPECT_FALSE(Journal().join(u' ').contains(QStringLiteral("save")));

        Journal().clear();
        fAnswer = false;
        form->SaveClicked();
        EXPECT_TRUE(Journal().isEmpty());
        fAnswer = true;
        form->SaveClicked();
        EXPECT_TRUE(Journal().contains(QStringLiteral("save TPageAudioMixer")));
        EXPECT_EQ(fQuestions.last(), QStringLiteral("Permanently save the current configuration?"));

        form->show();
        fAnswer = false;
        form->CancelClicked();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(fQuestions.last(), QStringLiteral("Discard all changes and close?"));
        form->ShowPage(2);
    }
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("preferences"), QStringLiteral("ControlPanel"),
                                   QStringLiteral("ActivePage"), -1),
              2);

    // With auto-save OK saves too and there is no Save button.
    fTest.Instance().SetOptions({goControlPanelAutoSave});
    Journal().clear();
    const auto form = Open();
    EXPECT_TRUE(form->SaveButton()->isHidden());
    form->OkClicked();
    EXPECT_TRUE(Journal().contains(QStringLiteral("save TPageGeneralAudio")));
    fTest.Instance().SetOptions({});
}

TEST_F(ControlPanelFormTest, APageAskingToCloseClosesTheDialogWithoutSavingOrAsking)
{
    const auto form = Open();
    form->show();
    Journal().clear();
    fAnswer = false;
    form->Page(1)->RequestClose();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(fQuestions.isEmpty());
    EXPECT_TRUE(Journal().isEmpty()) << "nothing applied or saved";

    // A page outside a dialog asks nobody.
    TTestPage alone(nullptr, &fTest.Instance());
    alone.RequestClose();
}

} // namespace
