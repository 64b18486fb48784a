/*
 * Checks what a form does for itself on top of a plain window: loading its skin, restoring and
 * saving its position, sending messages under its own ID and holding its context. Small form
 * classes count the virtual calls or carry class attributes, and the fixture supplies an instance
 * with a configuration and the GUI module whose skin manager the forms use. Positions travel
 * through the configuration, so one form writes them when it is destroyed and the next reads them
 * when first shown. The class registry and class attributes are tested without a fixture, as they
 * need no instance.
 */
#include "GUI/Windows/BaseInstanceForm.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Windows/FormContext.h"

#include <gtest/gtest.h>

#include <memory>

// Counts the calls the base class makes into its virtual methods. It has no preferences section,
// so it also serves as the form whose position is not kept.
class TCountingForm : public TBaseInstanceForm
{
    KV_CLASS(TCountingForm, TBaseInstanceForm)

public:
    using TBaseInstanceForm::TBaseInstanceForm;
    int LoadSkinCount = 0;
    int SkinChangedCount = 0;
    int RestoreCount = 0;

protected:
    // The inherited method is not called, so the count is the only effect.
    void LoadSkin() override { ++LoadSkinCount; }
    void SkinChanged() override { ++SkinChangedCount; }
    // Unlike the two skin overrides this one passes the call on, because the position tests on
    // derived classes need the real placement.
    void RestorePosition() override
    {
        ++RestoreCount;
        TBaseInstanceForm::RestorePosition();
    }
};

class TPlacedForm : public TCountingForm
{
    KV_CLASS(TPlacedForm, TCountingForm)

public:
    using TCountingForm::TCountingForm;
};

// Only registered, never made.
class TRegisteredBase : public TBaseInstanceForm
{
    KV_CLASS(TRegisteredBase, TBaseInstanceForm)
public:
    using TBaseInstanceForm::TBaseInstanceForm;
};
class TRegisteredA : public TRegisteredBase
{
    KV_CLASS(TRegisteredA, TRegisteredBase)
public:
    using TRegisteredBase::TRegisteredBase;
};
class TRegisteredB : public TRegisteredBase
{
    KV_CLASS(TRegisteredB, TRegisteredBase)
public:
    using TRegisteredBase::TRegisteredBase;
};
class TRegisteredC : public TRegisteredBase
{
    KV_CLASS(TRegisteredC, TRegisteredBase)
public:
    using TRegisteredBase::TRegisteredBase;
};
// The four registered classes carry no attributes; they only need class information so that
// ClassOf and the ancestry lookup work on them.
KV_DEFINE_CLASS(TRegisteredBase, [](TClassInfoBuilder<TRegisteredBase>&) {})
KV_DEFINE_CLASS(TRegisteredA, [](TClassInfoBuilder<TRegisteredA>&) {})
KV_DEFINE_CLASS(TRegisteredB, [](TClassInfoBuilder<TRegisteredB>&) {})
KV_DEFINE_CLASS(TRegisteredC, [](TClassInfoBuilder<TRegisteredC>&) {})

class TRenamedPlacedForm : public TPlacedForm
{
    KV_CLASS(TRenamedPlacedForm, TPlacedForm)

public:
    using TPlacedForm::TPlacedForm;
};
KV_DEFINE_CLASS(TRenamedPlacedForm, [](TClassInfoBuilder<TRenamedPlacedForm>& b) {
    // Competes with the section of the parent class, TPlacedForm, to show which of the two is
    // taken.
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("Renamed")));
})

KV_DEFINE_CLASS(TCountingForm, [](TClassInfoBuilder<TCountingForm>&) {})
KV_DEFINE_CLASS(TPlacedForm, [](TClassInfoBuilder<TPlacedForm>& b) {
    // This attribute is what turns position keeping on, and its text is the section name under
    // which the keys are found.
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("PlacedForm")));
})

namespace {

class BaseInstanceFormTest : public testing::Test
{
protected:
    // The configuration and the module list are given to the instance before the module is
    // initialized, so both are in place when its Initialize runs.
    BaseInstanceFormTest()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
        fModules = MakeRef<TModuleList>();
        fTest.Instance().SetModules(fModules.Get());
        fModule = MakeInstanceObject<TCoreGUIModule>(&fTest.Instance());
        fModules->Add(fModule.Get());
        fModule->Initialize();
    }
    // Undoes the setup from the other end: the module is finalized while the instance still has
    // its configuration and module list, and both pointers are cleared before the members release
    // their objects.
    ~BaseInstanceFormTest() override
    {
        fModule->Finalize();
        fTest.Instance().SetModules(nullptr);
        fTest.Instance().SetConfig(nullptr);
    }

    // With the default of -1 a key that was never written differs from every value the tests
    // expect.
    int ReadPosition(const QString& iKey, int iDefault = -1)
    {
        return fConfig->ReadInteger(QStringLiteral("position"), QStringLiteral("PlacedForm"), iKey, iDefault);
    }

    // Declared first and therefore destroyed last, so the instance outlives the objects that were
    // set on it.
    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TModuleList> fModules;
    TRef<TCoreGUIModule> fModule;
};

TEST_F(BaseInstanceFormTest, SkinAndPositionAreTakenOnTheFirstShowOnly)
{
    TCountingForm form(nullptr, nullptr, &fTest.Instance());
    // The form was given no skin manager; it finds the module's one through the instance.
    EXPECT_EQ(form.SkinManager(), fModule->GetSkinManager().Get());
    EXPECT_NE(form.GetObjectID(), 0);
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(form.LoadSkinCount, 1);
    EXPECT_EQ(form.RestoreCount, 1);
    EXPECT_EQ(form.SkinChangedCount, 0);

    // A skin change reaches the form also while it is hidden.
    form.hide();
    fModule->GetSkinManager()->SetMode(smDark);
    // The change arrives through the event loop, so the test has to process events before it can
    // count.
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.SkinChangedCount == 1; }));
    // One load comes from the first show and one from the change. The second show added none.
    EXPECT_EQ(form.LoadSkinCount, 2);
}

TEST_F(BaseInstanceFormTest, OnlyAFormWithAPreferencesSectionKeepsItsPosition)
{
    {
        // The inner blocks matter: the form must be destroyed before the configuration is read.
        TCountingForm form(nullptr, nullptr, &fTest.Instance());
        form.setGeometry(40, 50, 300, 200);
        form.show();
    }
    EXPECT_FALSE(fConfig->ConfigExists(QStringLiteral("position")));
    {
        TPlacedForm form(nullptr, nullptr, &fTest.Instance());
        EXPECT_EQ(form.GetPreferencesSection(), QStringLiteral("PlacedForm"));
        form.show();
        // Set after show, so that these numbers are the form's last geometry and not one from
        // before the restore step.
        form.setGeometry(40, 50, 300, 200);
    }
    EXPECT_EQ(ReadPosition(QStringLiteral("Left")), 40);
    EXPECT_EQ(ReadPosition(QStringLiteral("Top")), 50);
    EXPECT_EQ(ReadPosition(QStringLiteral("Width")), 300);
    EXPECT_EQ(ReadPosition(QStringLiteral("Height")), 200);
    // The default is true, so only a value actually written as off passes.
    EXPECT_FALSE(fConfig->ReadOnOff(QStringLiteral("position"), QStringLiteral("PlacedForm"),
                                    QStringLiteral("Maximized"), true));

    TPlacedForm again(nullptr, nullptr, &fTest.Instance());
    again.show();
    // Nothing sets a geometry on this form; the rectangle can only come from the keys the previous
    // form left.
    EXPECT_EQ(again.geometry(), QRect(40, 50, 300, 200));
}

TEST_F(BaseInstanceFormTest, AFormClosedMaximizedIsMaximizedAgain)
{
    fConfig->WriteInteger(QStringLiteral("position"), QStringLiteral("PlacedForm"), QStringLiteral("Left"), 10);
    fConfig->WriteInteger(QStringLiteral("position"), QStringLiteral("PlacedForm"), QStringLiteral("Top"), 20);
    fConfig->WriteInteger(QStringLiteral("position"), QStringLiteral("PlacedForm"), QStringLiteral("Width"), 200);
    fConfig->WriteInteger(QStringLiteral("position"), QStringLiteral("PlacedForm"), QStringLiteral("Height"), 100);
    fConfig->WriteOnOff(QStringLiteral("position"), QStringLiteral("PlacedForm"), QStringLiteral("Maximized"), true);
    TPlacedForm form(nullptr, nullptr, &fTest.Instance());
    form.show();
    // The window state may change only once events are processed. The stored rectangle has to
    // survive as the normal geometry, to which the window returns when it is no longer maximized.
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.isMaximized(); }));
    EXPECT_EQ(form.normalGeometry().topLeft(), QPoint(10, 20));
}

TEST_F(BaseInstanceFormTest, ARectangleOnNoScreenLeavesTheFormWhereItIs)
{
    fConfig->WriteInteger(QStringLiteral("position"), QStringLiteral("PlacedForm"), QStringLiteral("Left"), 50000);
    fConfig->WriteInteger(QStringLiteral("position"), QStringLiteral("PlacedForm"), QStringLiteral("Top"), 50000);
    TPlacedForm form(nullptr, nullptr, &fTest.Instance());
    // Gives the form a known place before it is shown, so that staying there can be told from
    // being moved to 50000.
    form.setGeometry(30, 40, 250, 150);
    form.show();
    EXPECT_EQ(form.geometry().topLeft(), QPoint(30, 40));
}

TEST(BaseInstanceFormRegistryTest, EqualPrioritiesKeepTheirOrderAndAHigherOneGoesFirst)
{
    TBaseInstanceForm::RegisterClass(ClassOf<TRegisteredA>(), 5);
    TBaseInstanceForm::RegisterClass(ClassOf<TRegisteredB>(), 5);
    TBaseInstanceForm::RegisterClass(ClassOf<TRegisteredC>(), 9);
    // Priorities 5, 5 and 9 were registered in the order A, B, C, which yields C, A, B. The base
    // class was not registered itself and so is absent, and asking for A leaves out its siblings.
    EXPECT_EQ(TBaseInstanceForm::GetRegisteredClasses(ClassOf<TRegisteredBase>()),
              (QList<TClass>{ClassOf<TRegisteredC>(), ClassOf<TRegisteredA>(), ClassOf<TRegisteredB>()}));
    EXPECT_EQ(TBaseInstanceForm::GetRegisteredClasses(ClassOf<TRegisteredA>()), QList<TClass>{ClassOf<TRegisteredA>()});
}

TEST_F(BaseInstanceFormTest, FormMessagesComeFromTheFormsID)
{
    TCountingForm form(nullptr, nullptr, &fTest.Instance());
    TRecorder<TMessageRec> received;
    IMessageDispatcher& bus = fTest.Instance().Dispatcher();
    const TMessageHandle listener = bus.CreateQueue([&](const TMessageRec& iMessage) { received.Append(iMessage); }, false);
    bus.SubscribeToMessage(listener, MSG_CARTWALL_SHOW);
    form.SendFormMessageWithData(MSG_CARTWALL_SHOW, {42});
    // Delivery need not have happened when the send call returns, so the recorder waits for the
    // message.
    ASSERT_TRUE(received.WaitForCount(1));
    EXPECT_EQ(received.Items().first().Sender, form.GetObjectID());
    EXPECT_EQ(received.Items().first().Data.value(0).toInt(), 42);
    // The listener writes to a local recorder by reference, so it is removed before that recorder
    // goes out of scope.
    bus.DeleteQueue(listener);
}

TEST_F(BaseInstanceFormTest, AFormKeepsItsContextWhenTheCallersGoes)
{
    // Declared outside the block so that the form outlives the caller's context, which is released
    // at the closing brace.
    std::unique_ptr<TCountingForm> form;
    TRef<IInterface> value = TDataWrapper<int>::Create(7);
    {
        const TRef<TFormContext> context = MakeRef<TFormContext>();
        context->SetValue(QStringLiteral("Value"), value);
        form = std::make_unique<TCountingForm>(nullptr, context.Get(), &fTest.Instance());
        // The caller's later changes are its own: the form has a copy.
        context->SetValue(QStringLiteral("Later"), value);
    }
    EXPECT_EQ(TFormContext::ValueOf<IInterface>(form->Context(), QStringLiteral("Value")).Get(), value.Get());
    EXPECT_FALSE(TFormContext::ValueOf<IInterface>(form->Context(), QStringLiteral("Later")));

    // Any other context object is held as it is.
    IInterface* raw = value.Get();
    // The plain pointer is kept for comparing addresses after the counted reference is cleared:
    // the form must return this very object, not a copy.
    TCountingForm holding(nullptr, raw, &fTest.Instance());
    value.Reset();
    EXPECT_EQ(holding.Context(), raw);
    const TRef<IDataWrapper<int>> held = Query<IDataWrapper<int>>(holding.Context());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->GetData(), 7);
}

TEST(BaseInstanceFormClassConfigTest, ThePreferencesSectionOfTheNearestClassWins)
{
    // Without the attribute anywhere among its ancestors, a class reports an empty section.
    EXPECT_EQ(TBaseInstanceForm::GetClassConfig(ClassOf<TCountingForm>()).PreferencesSection(), QString());
    EXPECT_EQ(TBaseInstanceForm::GetClassConfig(ClassOf<TPlacedForm>()).PreferencesSection(),
              QStringLiteral("PlacedForm"));
    EXPECT_EQ(TBaseInstanceForm::GetClassConfig(ClassOf<TRenamedPlacedForm>()).PreferencesSection(),
              QStringLiteral("Renamed"));
    // No description attribute is set on this class, so its name stands in.
    EXPECT_EQ(TBaseInstanceForm::GetClassConfig(ClassOf<TPlacedForm>()).Description(), QStringLiteral("TPlacedForm"));
}

} // namespace
