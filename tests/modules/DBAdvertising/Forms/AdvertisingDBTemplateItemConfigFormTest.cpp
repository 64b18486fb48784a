/*
 * Checks the editor that opens for an advertising template item: which form class is chosen, where
 * the block combo sits, and how a block number travels between item and combo. The fixture adds
 * the template item and form classes to the base set-up and stores a two-block configuration for
 * station S1 in the library double. Open passes database and station to the form through a context
 * value, and the test then loads, changes and saves one item through that form.
 */
#include "modules/DBAdvertising/Forms/AdvertisingDBTemplateItemConfigForm.h"

#include "modules/DBAdvertising/Forms/AdvertisingFormsTestBase.h"

#include "DB/GUI/Forms/Templates/DBTemplateItemKindForms.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateIntf.h"
#include "GUI/Windows/FormContext.h"
#include "modules/DBAdvertising/Forms/DBAdvertisingWindowEntries.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

class AdvertisingDBTemplateItemConfigFormTest : public TAdvertisingFormsTestBase
{
protected:
    void SetUp() override
    {
        // Has to come first: it creates fFactory and fDB, which the rest of this set-up
        // dereferences.
        TAdvertisingFormsTestBase::SetUp();
        RegisterDBTemplateClasses(*fFactory);
        for (const TClass templateClass : AdvertisingTemplateItemClasses())
            ProvideClass(fFactory.get(), templateClass, 0);
        // The database window's item dialogs, as the program has them.
        for (const TClass form : DBTemplateItemConfigFormClasses())
            TBaseInstanceForm::RegisterClass(form, 0);
        RegisterDBAdvertisingWindowEntries();
        // Two blocks configured, the second without a name.
        fDB->StationValues.insert(QStringLiteral("S1/AdvertisingConfig"),
                                  QStringLiteral("{\"Blocks\":[{\"Name\":\"Morning\"},{}]}"));
    }

    TRef<IAdvertisingDBTemplateItem> NewItem()
    {
        return QueryForced<IAdvertisingDBTemplateItem>(
            fFactory->CreateObjectByClassID(IDBTemplateItem::InterfaceID(), QStringLiteral("Advertising")));
    }

    std::unique_ptr<TAdvertisingDBTemplateItemConfigForm> Open(IAdvertisingDBTemplateItem* iItem)
    {
        TEditDBTemplateData data;
        data.Database = TRef<IDBAccess>(fDB.Get());
        data.Station = QStringLiteral("S1");
        const TRef<TFormContext> context = MakeRef<TFormContext>();
        context->SetValue(cEditDBTemplateDataContext, MakeRef<TEditDBTemplateDataValue>(data));
        // The wanted class is not named in this call. AutoCreate picks it for iItem, so the cast
        // below also tests that choice.
        std::unique_ptr<TBaseConfigForm> form =
            TBaseConfigForm::AutoCreate(nullptr, &fInstance, context.Get(), iItem, false);
        auto* typed = dynamic_cast<TAdvertisingDBTemplateItemConfigForm*>(form.get());
        if (!typed)
            return {};
        // Ownership moves only after the cast has succeeded. With another class the early return
        // leaves the form to its first unique_ptr, which destroys it; here exactly one pointer
        // goes on owning it.
        static_cast<void>(form.release());
        return std::unique_ptr<TAdvertisingDBTemplateItemConfigForm>(typed);
    }
};

} // namespace

TEST_F(AdvertisingDBTemplateItemConfigFormTest, TheEditorOfAnAdvertisingItemChoosesItsBlockOnTheGeneralPage)
{
    const TRef<IAdvertisingDBTemplateItem> item = NewItem();
    EXPECT_EQ(TBaseConfigForm::FindFormClass(item.Get()), ClassOf<TAdvertisingDBTemplateItemConfigForm>())
        << "it outranks the common item editor";
    const auto form = Open(item.Get());
    ASSERT_TRUE(form);

    EXPECT_EQ(form->BlockGroup()->title(), QStringLiteral("Block"));
    EXPECT_TRUE(form->GeneralPage()->isAncestorOf(form->BlockGroup()));
    const auto* layout = qobject_cast<QFormLayout*>(form->BlockGroup()->layout());
    ASSERT_NE(layout, nullptr);
    const auto* label = qobject_cast<QLabel*>(layout->labelForField(form->BlockBox()));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Block:"));
    // All 128 block numbers are offered although only two blocks are configured. The second has no
    // name, so its entry falls back to "Block 2".
    ASSERT_EQ(form->BlockBox()->count(), 128);
    EXPECT_EQ(form->BlockBox()->itemText(0), QStringLiteral("1: Morning"));
    EXPECT_EQ(form->BlockBox()->itemText(1), QStringLiteral("2: Block 2"));

    // Stored block -> entry shown; the entry chosen -> block stored.
    const struct
    {
        qint32 Stored;
        int Shown;
        int Chosen;
        qint32 Saved;
    } rows[] = {{1, 0, 9, 10}, {64, 63, 0, 1}, {128, 127, 127, 128}};
    // The combo index is the block number minus one: stored 64 shows index 63, and choosing index
    // 0 saves block 1. Blocks 1 and 128 cover both ends, and the last row keeps its entry to show
    // that an unchanged choice survives.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Stored);
        item->SetBlock(row.Stored);
        form->Load(item.Get());
        EXPECT_EQ(form->BlockBox()->currentIndex(), row.Shown);
        form->BlockBox()->setCurrentIndex(row.Chosen);
        form->Save(item.Get());
        EXPECT_EQ(item->GetBlock(), row.Saved);
    }
}
