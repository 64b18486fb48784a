/*
 * Checks screen objects, the configuration objects that describe a tool window, together with the
 * windows they create. A test makes an object from configuration text, lets it create its form,
 * and compares what object, form and settings dialog report. Which optional settings an object
 * writes or offers depends on capability attributes of its class, so one class has none and a
 * derived one has two. Saved positions go through the fixture's configuration file under the
 * form's alternative ID. The last test builds whole sets of objects and forms from an ini file.
 */
#include "GUI/Windows/BaseToolWindowForm.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Windows/BaseToolWindowConfigForm.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

// A screen object that records the commands it receives.
class TTestScreenObjectForm : public TBaseToolWindowForm
{
    KV_CLASS(TTestScreenObjectForm, TBaseToolWindowForm)

public:
    using TBaseToolWindowForm::TBaseToolWindowForm;
    QStringList Commands;
    // Passes a message straight to the inherited handler, so that the command tests need neither a
    // dispatcher nor an event loop.
    void Process(const TMessageRec& iMessage) { DoProcessMessage(iMessage); }

protected:
    // Receives what is left of a command once the remote ID has been matched and removed, so the
    // list shows both whether a command got through and how it was cut.
    void DoExecuteCommand(const QString& iCommand) override { Commands.append(iCommand); }
};

KV_DEFINE_CLASS(TTestScreenObjectForm, [](TClassInfoBuilder<TTestScreenObjectForm>& b) {
    // Serves as the window's caption when the object has no custom one.
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Test clock")));
})

// Without capabilities.
class TPlainScreenObject : public TBaseToolWindowConfigObject
{
    KV_CLASS(TPlainScreenObject, TBaseToolWindowConfigObject)

public:
    using TBaseToolWindowConfigObject::TBaseToolWindowConfigObject;
};

KV_DEFINE_CLASS(TPlainScreenObject, [](TClassInfoBuilder<TPlainScreenObject>& b) {
    // The ID is the text that Type= names in the ini file, and the stem of the alternative IDs
    // such as PlainScreenObject0.
    b.Attribute(ClassIDAttribute(QStringLiteral("PlainScreenObject")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Plain screen object")));
    // Tells the object which form to create. MakeForm depends on it, since it expects exactly this
    // form type.
    b.Attribute(FormClassAttribute(ClassOf<TTestScreenObjectForm>()));
})

class TCommandScreenObject : public TPlainScreenObject
{
    KV_CLASS(TCommandScreenObject, TPlainScreenObject)

public:
    using TPlainScreenObject::TPlainScreenObject;
};

KV_DEFINE_CLASS(TCommandScreenObject, [](TClassInfoBuilder<TCommandScreenObject>& b) {
    // The class gets an ID of its own but names no form class; the one set on TPlainScreenObject
    // applies to it too, as MakeForm confirms.
    b.Attribute(ClassIDAttribute(QStringLiteral("CommandScreenObject")));
    b.Attribute(ToolWindowCapabilityAttribute(twcExecuteCommand));
    b.Attribute(ToolWindowCapabilityAttribute(twcAutoHide));
})

namespace {

class BaseToolWindowFormTest : public testing::Test
{
protected:
    BaseToolWindowFormTest()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
    }
    // Takes the configuration from the instance before the fixture's reference to it is released.
    ~BaseToolWindowFormTest() override { fTest.Instance().SetConfig(nullptr); }

    // Creates an object on the test instance and configures it from Name=Value lines separated by
    // CR LF. With no text SetConfig is not called at all, so the object keeps the values it was
    // constructed with.
    template <class T>
    TRef<T> MakeObject(const QString& iConfigText = QString())
    {
        TRef<T> object = MakeInstanceObject<T>(&fTest.Instance());
        if (!iConfigText.isEmpty()) {
            const TRef<TConfigStringList> values = MakeRef<TConfigStringList>(iConfigText.split(QStringLiteral("\r\n")));
            object->SetConfig(values.Get());
        }
        return object;
    }

    // Creates the object's form without a parent and passes ownership to the caller. A form of
    // another type makes the cast null, which fails the expectation and returns an empty pointer.
    std::unique_ptr<TTestScreenObjectForm> MakeForm(IFormConfigObject* iObject)
    {
        TBaseConfigObjectForm* form = iObject->CreateFormInstance(nullptr, nullptr);
        auto* typed = dynamic_cast<TTestScreenObjectForm*>(form);
        EXPECT_NE(typed, nullptr);
        return std::unique_ptr<TTestScreenObjectForm>(typed);
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
};

// A command needs the exact ID, then a space, then some text. Blanks around the text are dropped,
// but the one inside START NOW stays. CLOCK10 shows that a common beginning is not enough, and the
// lower-case rows that case counts.
TEST_F(BaseToolWindowFormTest, CommandsReachTheObjectOnlyUnderItsExactRemoteID)
{
    const auto object = MakeObject<TCommandScreenObject>(QStringLiteral("RemoteID=CLOCK1"));
    const auto form = MakeForm(object.Get());
    const struct
    {
        const char* Command;
        QStringList Expected;
    } rows[] = {
        {"CLOCK1 RESET", {QStringLiteral("RESET")}},
        {"CLOCK1   START NOW  ", {QStringLiteral("START NOW")}},
        {"CLOCK10 RESET", {}},
        {"clock1 reset", {}},
        {"Clock1 RESET", {}},
        {"CLOCK1", {}},
        {"XCLOCK1 RESET", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Command);
        // One form serves all the rows, so the commands of the row before have to go first.
        form->Commands.clear();
        form->Process(TMessageRec::Create(0, MSG_EXECUTE, {QString::fromLatin1(row.Command)}, {}));
        EXPECT_EQ(form->Commands, row.Expected);
    }
}

TEST_F(BaseToolWindowFormTest, AnEmptyRemoteIDTakesNoCommand)
{
    const auto object = MakeObject<TCommandScreenObject>();
    const auto form = MakeForm(object.Get());
    // With an empty ID the part before the space is empty as well, so this text would match if an
    // empty ID were compared like any other.
    form->ExecuteCommand(QStringLiteral(" RESET"));
    form->ExecuteCommand(QStringLiteral("RESET"));
    EXPECT_TRUE(form->Commands.isEmpty());
}

TEST_F(BaseToolWindowFormTest, OptionalKeysAreWrittenOnlyWithTheCapabilityButAlwaysRead)
{
    const QString stored = QStringLiteral("RemoteID=CLOCK1\r\nAutoHide=on");
    // The same stored text goes to both classes, so any difference in what they write back comes
    // from their capabilities.
    const auto plain = MakeObject<TPlainScreenObject>(stored);
    EXPECT_EQ(plain->GetRemoteID(), QStringLiteral("CLOCK1"));
    EXPECT_TRUE(plain->GetAutoHide());
    const TRef<IConfigValues> plainConfig = plain->GetConfig();
    // An index of -1 means the name is not in the list: the value was read and is in use, yet it
    // is not written.
    EXPECT_EQ(plainConfig->IndexOfName(QStringLiteral("RemoteID")), -1);
    EXPECT_EQ(plainConfig->IndexOfName(QStringLiteral("AutoHide")), -1);
    // Position was not in the stored text. It needs no capability, and its default is written out.
    EXPECT_EQ(plainConfig->ReadString(QStringLiteral("Position"), QString()), QStringLiteral("BrowserTop"));

    const auto commands = MakeObject<TCommandScreenObject>(stored);
    const TRef<IConfigValues> config = commands->GetConfig();
    EXPECT_EQ(config->ReadString(QStringLiteral("RemoteID"), QString()), QStringLiteral("CLOCK1"));
    EXPECT_TRUE(config->ReadOnOff(QStringLiteral("AutoHide"), false));
    // The attributes were added in the other order; as a set the two are equal.
    EXPECT_EQ(commands->GetCapabilities(), TToolWindowCapabilities({twcAutoHide, twcExecuteCommand}));
    EXPECT_TRUE(plain->GetCapabilities().IsEmpty());
}

// Align supplies the edge when there is no Position. With both present Position wins, as in the
// third row, where Align=Left has no effect.
TEST_F(BaseToolWindowFormTest, TheOlderAlignKeyStillPlacesTheObject)
{
    const struct
    {
        const char* Config;
        TToolWindowPlacement Expected;
    } rows[] = {
        {"Align=Bottom", twcBrowserBottom},
        {"Align=Top", twcBrowserTop},
        {"Position=SeparateWindow\r\nAlign=Left", twcSeparateWindow},
        {"Position=ToolsWindowFill", twcToolsWindowFill},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Config);
        const auto object = MakeObject<TPlainScreenObject>(QString::fromLatin1(row.Config));
        EXPECT_EQ(object->GetPlacement(), row.Expected);
        // The form must report the same placement as the object that created it.
        EXPECT_EQ(MakeForm(object.Get())->GetPlacement(), row.Expected);
    }
}

TEST_F(BaseToolWindowFormTest, TheWindowTakesTheObjectsConfiguration)
{
    const auto object = MakeObject<TCommandScreenObject>(
        QStringLiteral("BorderWidth=3\r\nBorderColor=#FF0000\r\nCustomCaption=Studio clock\r\nRemoteID=C1"));
    const auto form = MakeForm(object.Get());
    EXPECT_EQ(form->ToolWindowObject(), static_cast<IToolWindow*>(object.Get()));
    EXPECT_EQ(form->GetBorderWidth(), 3);
    // The border is room left free by the layout: a width of 3 becomes a margin of 3 on all four
    // sides, and the window colour shows through there.
    EXPECT_EQ(form->layout()->contentsMargins(), QMargins(3, 3, 3, 3));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(form->GetCaption(), QStringLiteral("Studio clock"));
    EXPECT_EQ(object->GetCaption(), QStringLiteral("Studio clock"));
    EXPECT_EQ(form->GetRemoteID(), QStringLiteral("C1"));

    const auto unnamed = MakeObject<TPlainScreenObject>();
    // Without a custom caption each side falls back to the description of its own class, so form
    // and object give different texts here.
    EXPECT_EQ(MakeForm(unnamed.Get())->GetCaption(), QStringLiteral("Test clock"));
    EXPECT_EQ(unnamed->GetCaption(), QStringLiteral("Plain screen object"));
}

TEST_F(BaseToolWindowFormTest, ClosingASeparateObjectHidesItAndItsPositionGoesUnderItsAlternativeID)
{
    const auto object = MakeObject<TPlainScreenObject>(QStringLiteral("Position=SeparateWindow"));
    auto form = MakeForm(object.Get());
    // Has to be set before the form is shown and destroyed, because it names the section for the
    // position. Two windows of the same class would otherwise share one.
    form->SetAlternativeID(QStringLiteral("PlainScreenObject0"));
    form->setGeometry(120, 130, 210, 90);
    form->show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return form->isVisible(); }));
    form->close();
    EXPECT_FALSE(form->isVisible());
    // Set again after closing, so that the values read below do not depend on what showing and
    // closing did to the geometry.
    form->setGeometry(120, 130, 210, 90);
    // Destroying the form comes before reading, so that the position has been written by then.
    form.reset();
    const QString section = QStringLiteral("PlainScreenObject0");
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("position"), section, QStringLiteral("Width"), -1), 210);
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("position"), section, QStringLiteral("Height"), -1), 90);

    // The next window of that ID comes back there.
    auto again = MakeForm(object.Get());
    again->SetAlternativeID(section);
    again->show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return again->isVisible(); }));
    // Only the size is compared, not the place on the screen.
    EXPECT_EQ(again->size(), QSize(210, 90));
}

TEST_F(BaseToolWindowFormTest, AWindowInsideAnotherKeepsNoPosition)
{
    QWidget host;
    const auto object = MakeObject<TPlainScreenObject>();
    auto form = MakeForm(object.Get());
    // As a plain child widget the form is placed by its host, so a screen position of its own
    // would mean nothing.
    form->setParent(&host, Qt::Widget);
    form->SetAlternativeID(QStringLiteral("PlainScreenObject1"));
    // The form goes before the host does; a parent widget deletes its remaining children, and the
    // pointer here would then delete the form a second time.
    form.reset();
    EXPECT_FALSE(fConfig->SectionExists(QStringLiteral("position"), QStringLiteral("PlainScreenObject1")));
}

TEST_F(BaseToolWindowFormTest, TheDialogShowsOnlyWhatTheClassCanDoAndSavesTheFields)
{
    const auto plain = MakeObject<TPlainScreenObject>(QStringLiteral("RemoteID=X"));
    TBaseToolWindowConfigForm plainForm(nullptr, nullptr, &fTest.Instance());
    plainForm.Load(static_cast<IToolWindow*>(plain.Get()));
    // The dialog is never shown, so isVisible would be false for every control. isHidden tells
    // whether this group was hidden on purpose.
    EXPECT_TRUE(plainForm.RemoteIDGroup()->isHidden());
    // The two capabilities are treated differently: the remote ID group disappears, while the
    // auto-hide box stays in view but cannot be used.
    EXPECT_FALSE(plainForm.AutoHideBox()->isEnabled());
    EXPECT_EQ(plainForm.windowTitle(), QStringLiteral("Plain screen object"));

    const auto object = MakeObject<TCommandScreenObject>(QStringLiteral("Position=BrowserBottom"));
    TBaseToolWindowConfigForm form(nullptr, nullptr, &fTest.Instance());
    form.Load(static_cast<IToolWindow*>(object.Get()));
    EXPECT_FALSE(form.RemoteIDGroup()->isHidden());
    EXPECT_TRUE(form.AutoHideBox()->isEnabled());
    EXPECT_EQ(form.PositionBox()->count(), 9);
    // The index in the list is the numeric value of the placement, so the entries must stay in the
    // order of the enumeration.
    EXPECT_EQ(form.PositionBox()->currentIndex(), int(twcBrowserBottom));
    EXPECT_EQ(form.PositionBox()->itemText(7), QStringLiteral("Separate window"));
    form.PositionBox()->setCurrentIndex(int(twcSeparateWindowTop));
    form.RemoteIDEdit()->setText(QStringLiteral("CLOCK2"));
    form.BorderWidthBox()->setValue(4);
    form.CustomCaptionEdit()->setText(QStringLiteral("On air"));
    form.SetBorderColor(0x00FF00);
    // The fields are changed only in the dialog until this call, which copies them into the
    // object.
    form.Save(static_cast<IToolWindow*>(object.Get()));
    EXPECT_EQ(object->GetPlacement(), twcSeparateWindowTop);
    EXPECT_EQ(object->GetRemoteID(), QStringLiteral("CLOCK2"));
    EXPECT_EQ(object->GetBorderWidth(), 4);
    EXPECT_EQ(object->GetBorderColor(), 0x00FF00);
    EXPECT_EQ(object->GetCustomCaption(), QStringLiteral("On air"));
}

TEST_F(BaseToolWindowFormTest, TheScreenObjectDialogIsChosenForScreenObjects)
{
    // Both dialogs have the same priority and the general one is registered first, so neither
    // priority nor an earlier registration can explain the choice of the tool window dialog.
    TBaseInstanceForm::RegisterClass(ClassOf<TFormConfigObjectConfigForm>(), 0);
    TBaseInstanceForm::RegisterClass(ClassOf<TBaseToolWindowConfigForm>(), 0);
    const auto object = MakeObject<TPlainScreenObject>();
    EXPECT_EQ(TBaseConfigForm::FindFormClass(static_cast<IToolWindow*>(object.Get())),
              ClassOf<TBaseToolWindowConfigForm>());
}

} // namespace

#include "Classes/Objects/Factory.h"
#include "Classes/Objects/Module.h"
#include "GUI/Windows/ToolWindowList.h"

namespace {

TEST_F(BaseToolWindowFormTest, ScreenObjectsAreMadeFromTheirSectionsWithAlternativeIDsPerClass)
{
    // Starts with no constructors, so the two classes provided next are the ones that Type= can
    // name.
    const auto factory = std::make_unique<TFactory>(&fTest.Instance(), TFactoryConstructors());
    ProvideClass(factory.get(), ClassOf<TPlainScreenObject>(), 0);
    ProvideClass(factory.get(), ClassOf<TCommandScreenObject>(), 0);
    fTest.Instance().SetFactory(factory.get());
    fTest.WriteConfigFile(QStringLiteral("screenobjects.ini"),
                          "[ScreenObject0]\r\nType=PlainScreenObject\r\n"
                          "[ScreenObject1]\r\nType=CommandScreenObject\r\nRemoteID=C1\r\n"
                          "[ScreenObject2]\r\nType=PlainScreenObject\r\nEnabled=off\r\n"
                          "[ScreenObject3]\r\nType=PlainScreenObject\r\nPosition=BrowserBottom\r\n");
    const TRef<TToolWindowList> list = LoadToolWindowList(&fTest.Instance());
    // The object that is switched off still counts in the list; only its form is left out, which
    // gives 4 objects and 3 forms.
    ASSERT_EQ(list->GetCount(), 4);
    QWidget owner;
    const QList<TScreenObjectForm> forms = CreateScreenObjectForms(*list, &owner, nullptr);
    ASSERT_EQ(forms.size(), 3);
    EXPECT_EQ(forms[0].Form->GetAlternativeID(), QStringLiteral("PlainScreenObject0"));
    EXPECT_EQ(forms[1].Form->GetAlternativeID(), QStringLiteral("CommandScreenObject0"));
    EXPECT_EQ(forms[1].Form->GetRemoteID(), QStringLiteral("C1"));
    // Numbers run separately for each class and only over the forms made. The disabled
    // ScreenObject2 uses none, so ScreenObject3 becomes the second plain one and gets the 1.
    EXPECT_EQ(forms[2].Form->GetAlternativeID(), QStringLiteral("PlainScreenObject1"));
    // The index refers to the list of objects, not to the forms: the third form belongs to entry
    // 3.
    EXPECT_EQ(forms[2].Index, 3);
    EXPECT_EQ(forms[2].Form->GetPlacement(), twcBrowserBottom);
    EXPECT_TRUE(forms[2].Form->GetActive());
    // The factory is local to this test while the instance belongs to the fixture, so the pointer
    // is taken back before the factory is destroyed.
    fTest.Instance().SetFactory(nullptr);
}

} // namespace
