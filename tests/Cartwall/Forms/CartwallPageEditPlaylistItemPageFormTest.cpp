/*
 * Checks the editor page for the file name of a cartwall page item, and how that page is
 * registered. An item is loaded, its file name is changed in the edit field through a replaceable
 * file chooser, and only a save writes it to the item. The page remembers the loaded item, so
 * loading comes before saving. Further tests cover the database values taken from the form context
 * and the class data by which the forms module offers the page.
 */
#include "Cartwall/Forms/CartwallPageEditPlaylistItemPageForm.h"

#include "Cartwall/Forms/CartwallFormsModule.h"
#include "Cartwall/CartwallTestSupport.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/Module.h"
#include "DB/DBAccessIntf.h"
#include "GUI/Windows/FormContext.h"
#include "Playlist/Items/CartwallPagePlaylistItem.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class CartwallPageEditPlaylistItemPageFormTest : public CartwallTestBase
{
protected:
    TRef<TCartwallPagePlaylistItem> PageItem(const QString& iFilename)
    {
        const TRef<TCartwallPagePlaylistItem> item = MakeInstanceObject<TCartwallPagePlaylistItem>(&fInstance);
        item->SetFilename(iFilename);
        return item;
    }
};

TEST_F(CartwallPageEditPlaylistItemPageFormTest, ThePageEditsThePageFileOfACartwallPageItem)
{
    TCartwallPageEditPlaylistItemPageForm page(nullptr, nullptr, &fInstance);
    const TRef<TCartwallPagePlaylistItem> item = PageItem(QStringLiteral("/pages/jingles.kcp"));
    TEditPlaylistItemPageItemInfo info;
    info.Item = item;
    // The kind of the item decides: a cartwall page item is accepted, while an ordinary audio file
    // item is turned down.
    EXPECT_TRUE(page.SupportsItem(info));
    TEditPlaylistItemPageItemInfo other;
    other.Item = MakeFileItem(QStringLiteral("tone.wav"));
    EXPECT_FALSE(page.SupportsItem(other));

    page.LoadItem(info);
    EXPECT_EQ(page.FilenameEdit()->text(), QStringLiteral("/pages/jingles.kcp"));
    QStringList asked;
    QString answer;
    // Replaces the file dialog, so the test can run without a user. It notes what it was asked and
    // returns answer, which is captured by reference and can be changed between calls; while it is
    // empty, it acts as a cancelled dialog.
    page.ChooseFile = [&](const QString& iTitle, const QString& iFilter, const QString& iFilename) {
        asked = {iTitle, iFilter, iFilename};
        return answer;
    };
    page.SelectFilenameClicked();
    // The current file name is passed along as the dialog's starting point, and the filter for all
    // supported types comes first.
    EXPECT_EQ(asked, (QStringList{"Open Page",
                                  "All supported files (*.kcp *.kvc);;Cartwall Page (*.kcp);;Cart Set (*.kvc);;"
                                  "All Files (*)",
                                  "/pages/jingles.kcp"}));
    EXPECT_EQ(page.FilenameEdit()->text(), QStringLiteral("/pages/jingles.kcp")) << "a cancelled dialog changes nothing";
    answer = QStringLiteral("/pages/news.kcp");
    page.SelectFilenameClicked();
    EXPECT_EQ(page.FilenameEdit()->text(), answer);
    EXPECT_EQ(item->GetFilename(), QStringLiteral("/pages/jingles.kcp")) << "only a save writes the item";
    // SaveItem takes no argument: it writes to the item that LoadItem was last given.
    page.SaveItem();
    EXPECT_EQ(item->GetFilename(), answer);

    // A second item replaces the first.
    TEditPlaylistItemPageItemInfo second;
    second.Item = PageItem(QStringLiteral("/pages/ads.kcp"));
    // Loaded without a release in between, so LoadItem itself has to let go of the first item and
    // refresh the edit field.
    page.LoadItem(second);
    EXPECT_EQ(page.Item(), second.Item.Get());
    EXPECT_EQ(page.FilenameEdit()->text(), QStringLiteral("/pages/ads.kcp"));
    page.ReleaseItem();
    EXPECT_EQ(page.Item(), nullptr);
}

TEST_F(CartwallPageEditPlaylistItemPageFormTest, TheDatabaseContextIsTakenOnlyWithTheRightKinds)
{
    const TRef<TFormContext> context = MakeRef<TFormContext>();
    context->SetValue(QStringLiteral("DBStation"), TDataWrapper<QString>::Create(QStringLiteral("Studio A")));
    // A text where the database access belongs is no database access.
    context->SetValue(QStringLiteral("DBAccess"), TDataWrapper<QString>::Create(QStringLiteral("db")));
    // Each value is read on its own: the station is a text and is taken, the folder was never set
    // and reads as empty, and the access has the wrong type and becomes null instead of raising an
    // error.
    TCartwallPageEditPlaylistItemPageForm page(nullptr, context.Get(), &fInstance);
    EXPECT_EQ(page.DBStation(), QStringLiteral("Studio A"));
    EXPECT_EQ(page.DBFolder(), QString());
    EXPECT_EQ(page.DBAccess(), nullptr);
}

// Needs no fixture, because it reads only class data and creates no form.
TEST(CartwallPageEditPlaylistItemPageFormClassTest, TheCartwallFormsModuleProvidesThePage)
{
    bool provided = false;
    // The module may provide several forms, so its attributes are searched for this one without
    // relying on their order.
    for (const ProvidesFormAttribute* form : ClassOf<TCartwallFormsModule>()->Attributes<ProvidesFormAttribute>())
        provided = provided || form->FormClassType() == ClassOf<TCartwallPageEditPlaylistItemPageForm>();
    EXPECT_TRUE(provided);
    const TBaseInstanceFormClassConfig& config =
        TBaseInstanceForm::GetClassConfig(ClassOf<TCartwallPageEditPlaylistItemPageForm>());
    EXPECT_EQ(config.ID(), QStringLiteral("CartwallPage"));
    EXPECT_EQ(config.Description(), QStringLiteral("Cartwall Page"));
    EXPECT_EQ(config.Priority(), 1);
}

} // namespace
