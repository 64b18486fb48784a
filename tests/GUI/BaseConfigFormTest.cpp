/*
 * Tests how a configuration form is chosen for an object by the interfaces both declare, and how
 * that form then loads, validates, applies or drops edits. Small test objects implement different
 * mixes of the interfaces, and small forms declare which ones they support. The fixture registers
 * the forms once per process, so the tests share one registry with a fixed order. Tests that open
 * a modal dialog queue an action with OnNextModal first, because the call that opens the dialog
 * blocks until it closes.
 */
#include "GUI/BaseConfigForm.h"

#include "Classes/Persistence/FormControlBinding.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/GUITestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class IFormTestA : public virtual IInterface
{
    KV_INTERFACE_ID("{0E6C1F52-3D84-4B7A-9A21-6F0B5C2E8D11}")
protected:
    // The protected destructor keeps code from deleting an object through this interface pointer.
    ~IFormTestA() override = default;
};

class IFormTestB : public virtual IInterface
{
    KV_INTERFACE_ID("{7B2D4E93-1A65-4C08-B3F7-2E9C6D1A5B42}")
protected:
    ~IFormTestB() override = default;
};

class IFormTestC : public virtual IInterface
{
    KV_INTERFACE_ID("{C4A8E107-5F3B-4D29-8E6A-0B7D3F1C9E53}")
protected:
    ~IFormTestC() override = default;
};

class IFormTestD : public virtual IInterface
{
    KV_INTERFACE_ID("{5D9F2B68-E1C7-4A30-9B4D-8C6E0A2F7D64}")
protected:
    ~IFormTestD() override = default;
};

class IFormTestNone : public virtual IInterface
{
    KV_INTERFACE_ID("{9A3C5E71-2B8D-4F46-A0E9-1D7B4C6F8A75}")
protected:
    ~IFormTestNone() override = default;
};

// Implements A, C and D but not B, so a form that needs both A and B must not accept it.
class TFormTestObject : public TSerializableObject, public virtual IFormTestA, public virtual IFormTestC,
                        public virtual IFormTestD
{
    KV_CLASS(TFormTestObject, TSerializableObject)

public:
    explicit TFormTestObject(IInstanceData* iInstance) : TSerializableObject(iInstance) {}
    // Reads through the persistent field name instead of fTitle, so the tests see the value the
    // form's link works with.
    QString Title() const { return GetField(QStringLiteral("Title")).toString(); }

protected:
    ~TFormTestObject() override = default;

private:
    QString fTitle;
};

KV_DEFINE_CLASS(TFormTestObject, [](TClassInfoBuilder<TFormTestObject>& b) {
    b.Implements<IFormTestA>();
    b.Implements<IFormTestC>();
    b.Implements<IFormTestD>();
    // "Title" is the name that SetField, GetField and the form's LinkToAttribute use; changing it
    // here alone would break the link to the edit.
    b.Field("fTitle", &TFormTestObject::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString()));
})

class TFormTestObjectAB final : public TFormTestObject, public virtual IFormTestB
{
    KV_CLASS(TFormTestObjectAB, TFormTestObject)

public:
    using TFormTestObject::TFormTestObject;

protected:
    ~TFormTestObjectAB() override = default;
};

// Only B is added here. A, C and D come with the base class, which is why an object of this class
// scores on forms for all four interfaces.
KV_DEFINE_CLASS(TFormTestObjectAB, [](TClassInfoBuilder<TFormTestObjectAB>& b) { b.Implements<IFormTestB>(); })

// A and B, with a title edit on its second tab that refuses "bad".
class TTwoInterfacesForm : public TBaseConfigForm
{
    KV_CLASS(TTwoInterfacesForm, TBaseConfigForm)

public:
    TTwoInterfacesForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
        : TBaseConfigForm(iOwner, iContext, iInstance)
    {
        QWidget* main = CreateStandardPanels();
        auto* layout = new QVBoxLayout(main);
        fTabs = new QTabWidget(main);
        layout->addWidget(fTabs);
        fTabs->addTab(new QWidget(fTabs), QStringLiteral("First"));
        // The edit sits on the second tab, so it is hidden while the first is current. The
        // validation test depends on this to see the form change tabs.
        auto* second = new QWidget(fTabs);
        auto* secondLayout = new QVBoxLayout(second);
        fTitleEdit = new QLineEdit(second);
        secondLayout->addWidget(fTitleEdit);
        fTabs->addTab(second, QStringLiteral("Second"));
    }

    // Public so that the tests can drive the widgets directly. The pointers do not own anything:
    // the Qt parents delete both widgets.
    QTabWidget* fTabs = nullptr;
    QLineEdit* fTitleEdit = nullptr;
    int fCancelCount = 0;

protected:
    void ValidateInput(QString& oMessage, QWidget*& oControl) override
    {
        // For other text both outputs are left untouched, and the form takes that as valid input.
        if (fTitleEdit->text() == QLatin1String("bad")) {
            oMessage = QStringLiteral("The title is bad");
            oControl = fTitleEdit;
        }
    }
    // Only counts the call, so a test can tell a cancel from an apply or an OK.
    void DoCancel() override { ++fCancelCount; }
};

KV_DEFINE_CLASS(TTwoInterfacesForm, [](TClassInfoBuilder<TTwoInterfacesForm>& b) {
    // Two declared interfaces give a score of 2 when an object has both. Their order matters as
    // well, since the class configuration test expects A before B.
    b.Attribute(SupportsObjectAttribute(IFormTestA::InterfaceID()));
    b.Attribute(SupportsObjectAttribute(IFormTestB::InterfaceID()));
    // Ties the edit to the object's "Title" field, so loading fills the edit and OK or Apply
    // writes it back without code in this form.
    b.Field("fTitleEdit", &TTwoInterfacesForm::fTitleEdit,
            LinkToAttribute(QStringLiteral("Title"), QString(), 0));
})

#define KV_RANKED_FORM(Name, Interface)                                                                               \
    class Name final : public TBaseConfigForm                                                                         \
    {                                                                                                                 \
        KV_CLASS(Name, TBaseConfigForm)                                                                               \
    public:                                                                                                           \
        using TBaseConfigForm::TBaseConfigForm;                                                                       \
    };                                                                                                                \
    KV_DEFINE_CLASS(Name, [](TClassInfoBuilder<Name>& b) { b.Attribute(SupportsObjectAttribute(Interface)); })

KV_RANKED_FORM(TLowPriorityForm, IFormTestC::InterfaceID())
KV_RANKED_FORM(THighPriorityForm, IFormTestC::InterfaceID())
KV_RANKED_FORM(TFirstRegisteredForm, IFormTestD::InterfaceID())
KV_RANKED_FORM(TSecondRegisteredForm, IFormTestD::InterfaceID())

// Refuses every new object before showing.
class TRefusingForm final : public TBaseConfigForm
{
    KV_CLASS(TRefusingForm, TBaseConfigForm)

public:
    using TBaseConfigForm::TBaseConfigForm;

protected:
    bool PreConfigureObject(IInstanceData*, IInterface*, IInterface*) override { return false; }
};

KV_DEFINE_CLASS(TRefusingForm, [](TClassInfoBuilder<TRefusingForm>& b) {
    // Supporting B alone gives a score of 1. An object with A and B goes to the two-interface form
    // with 2, while an object with only B is left to this form.
    b.Attribute(SupportsObjectAttribute(IFormTestB::InterfaceID()));
})

void RegisterFormsOnce()
{
    // A function-local static is initialised once, however many fixtures are constructed. Repeated
    // registration could otherwise add entries and disturb the order the tests compare.
    static const bool registered = [] {
        TBaseInstanceForm::RegisterClass(ClassOf<TTwoInterfacesForm>(), 0);
        // The lower priority is registered first on purpose: if order alone decided, this form
        // would win for C and the test would fail.
        TBaseInstanceForm::RegisterClass(ClassOf<TLowPriorityForm>(), 5);
        TBaseInstanceForm::RegisterClass(ClassOf<THighPriorityForm>(), 10);
        // This form and the next share priority 0 and the same interface, so only the registration
        // order separates them.
        TBaseInstanceForm::RegisterClass(ClassOf<TFirstRegisteredForm>(), 0);
        TBaseInstanceForm::RegisterClass(ClassOf<TSecondRegisteredForm>(), 0);
        TBaseInstanceForm::RegisterClass(ClassOf<TRefusingForm>(), 0);
        return true;
    }();
    (void)registered;
}

// Runs iAction on the modal dialog that opens next.
void OnNextModal(std::function<void(QWidget*)> iAction)
{
    // The timer fires once an event loop runs, which is the loop of the dialog the caller opens
    // next. OnNextModal must therefore be called before the blocking call, not after it.
    QTimer::singleShot(0, [action = std::move(iAction)] {
        QWidget* modal = nullptr;
        // The dialog may not be active yet when the timer fires, so events are processed until one
        // is; the condition also stores the widget it found.
        ProcessEventsUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
        action(modal);
    });
}

class BaseConfigFormTest : public testing::Test
{
protected:
    BaseConfigFormTest() { RegisterFormsOnce(); }

    TGUITestInstance fTest;
};

TEST_F(BaseConfigFormTest, TheFormWithTheBestScoreThenPriorityThenRegistrationIsChosen)
{
    const TRef<TFormTestObjectAB> both = MakeInstanceObject<TFormTestObjectAB>(&fTest.Instance());
    const TRef<TFormTestObject> onlyA = MakeInstanceObject<TFormTestObject>(&fTest.Instance());
    EXPECT_EQ(TBaseConfigForm::SupportsObject(ClassOf<TTwoInterfacesForm>(), both.Get()), 2);
    // This object has A but lacks B, and the score is 0 rather than 1: a form has to find all its
    // interfaces on the object, not just some.
    EXPECT_EQ(TBaseConfigForm::SupportsObject(ClassOf<TTwoInterfacesForm>(), onlyA.Get()), 0);
    EXPECT_EQ(TBaseConfigForm::SupportsObject(ClassOf<THighPriorityForm>(), onlyA.Get()), 1);

    // Two forms of score 1 each: the higher priority wins for C, the first
    // registered for D; the two-interface form outranks both for A and B.
    EXPECT_EQ(TBaseConfigForm::FindFormClass(both.Get()), ClassOf<TTwoInterfacesForm>());
    TClass chosen = nullptr;
    ASSERT_TRUE(TBaseConfigForm::TryGetClassForObject(onlyA.Get(), chosen));
    // Four forms score 1 here: two for C with priorities 5 and 10, and two for D with priority 0.
    // The one with 10 wins.
    EXPECT_EQ(chosen, ClassOf<THighPriorityForm>());
    const QList<TClass> registered = TBaseInstanceForm::GetRegisteredClasses(ClassOf<TBaseConfigForm>());
    EXPECT_LT(registered.indexOf(ClassOf<TFirstRegisteredForm>()), registered.indexOf(ClassOf<TSecondRegisteredForm>()));

    const TRef<TStringsAdapter> noObject = MakeRef<TStringsAdapter>();
    // The adapter has none of the test interfaces, so no form is found. The Try call reports that
    // with false, whereas AutoCreate throws.
    EXPECT_FALSE(TBaseConfigForm::TryGetClassForObject(noObject.Get(), chosen));
    EXPECT_THROW(TBaseConfigForm::AutoCreate(nullptr, &fTest.Instance(), nullptr, noObject.Get(), false), Exception);
}

TEST_F(BaseConfigFormTest, AutoRunResults)
{
    const TRef<TStringsAdapter> noForm = MakeRef<TStringsAdapter>();
    // With no form to show, a new object counts as accepted and an existing one as not edited, so
    // the two calls return opposite results.
    EXPECT_TRUE(TBaseConfigForm::AutoRunForNewObject(nullptr, &fTest.Instance(), noForm.Get(), nullptr));
    EXPECT_FALSE(TBaseConfigForm::AutoRunForExistingObject(nullptr, &fTest.Instance(), noForm.Get(), nullptr));

    // B alone: the refusing form, nothing shown.
    const TRef<TFormTestObjectAB> both = MakeInstanceObject<TFormTestObjectAB>(&fTest.Instance());
    // This object has both A and B, so it gets the two-interface form and a dialog does open in
    // the runs below.
    EXPECT_EQ(TBaseConfigForm::FindFormClass(both.Get()), ClassOf<TTwoInterfacesForm>());

    // Queued before the run because AutoRunForExistingObject returns only after the dialog has
    // closed. The cast holds because the check above fixed which form class is chosen.
    OnNextModal([](QWidget* iModal) {
        auto* form = static_cast<TTwoInterfacesForm*>(iModal);
        form->fTitleEdit->setText(QStringLiteral("Edited"));
        form->OkButton()->click();
    });
    EXPECT_TRUE(TBaseConfigForm::AutoRunForExistingObject(nullptr, &fTest.Instance(), both.Get(), nullptr));
    // OK has copied the edit's text back into the object by the time the run returns true.
    EXPECT_EQ(both->Title(), QStringLiteral("Edited"));

    OnNextModal([](QWidget* iModal) { static_cast<TBaseConfigForm*>(iModal)->CancelButton()->click(); });
    EXPECT_FALSE(TBaseConfigForm::AutoRunForNewObject(nullptr, &fTest.Instance(), both.Get(), nullptr));
}

// A class without A: only the refusing form fits it.
class TOnlyBObject final : public TSerializableObject, public virtual IFormTestB
{
    KV_CLASS(TOnlyBObject, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;

protected:
    ~TOnlyBObject() override = default;
};

KV_DEFINE_CLASS(TOnlyBObject, [](TClassInfoBuilder<TOnlyBObject>& b) { b.Implements<IFormTestB>(); })

TEST_F(BaseConfigFormTest, APreConfigurationThatRefusesShowsNothing)
{
    const TRef<TOnlyBObject> object = MakeInstanceObject<TOnlyBObject>(&fTest.Instance());
    // The two-interface form scores 0 because A is missing, which leaves the refusing form with
    // its score of 1.
    EXPECT_EQ(TBaseConfigForm::FindFormClass(object.Get()), ClassOf<TRefusingForm>());
    // No action is queued for a dialog, so this call has to return by itself; a form that did open
    // would leave the test waiting.
    EXPECT_FALSE(TBaseConfigForm::AutoRunForNewObject(nullptr, &fTest.Instance(), object.Get(), nullptr));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(BaseConfigFormTest, ARefusedControlOnAHiddenTabIsShownAndNothingIsSaved)
{
    const TRef<TFormTestObjectAB> object = MakeInstanceObject<TFormTestObjectAB>(&fTest.Instance());
    // Set before the form is created, since AutoCreate loads the object and the edit is expected
    // to show this value at once.
    object->SetField(QStringLiteral("Title"), QStringLiteral("Old"));
    // The last argument asks for a form that is not embedded, so it gets its own window and
    // buttons.
    std::unique_ptr<TBaseConfigForm> created = TBaseConfigForm::AutoCreate(nullptr, &fTest.Instance(), nullptr, object.Get(), false);
    auto& form = static_cast<TTwoInterfacesForm&>(*created);
    EXPECT_EQ(form.fTitleEdit->text(), QStringLiteral("Old"));
    EXPECT_FALSE(form.windowTitle().isEmpty());
    form.show();
    EXPECT_EQ(form.fTabs->currentIndex(), 0);
    form.fTitleEdit->setText(QStringLiteral("bad"));

    QString shown;
    // The refusal is reported in a message box that blocks inside the click on OK, so the action
    // that reads and closes it has to be queued first.
    OnNextModal([&](QWidget* iModal) {
        auto* box = qobject_cast<QMessageBox*>(iModal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    form.OkButton()->click();
    EXPECT_EQ(shown, QStringLiteral("The title is bad"));
    // The form has moved from tab 0 to tab 1, where the refused edit is, since a hidden control
    // could not be corrected.
    EXPECT_EQ(form.fTabs->currentIndex(), 1);
    // Asks the form for its own focus child, which does not depend on the window being active on
    // the desktop.
    EXPECT_EQ(form.focusWidget(), form.fTitleEdit);
    EXPECT_TRUE(form.isVisible());
    // Validation comes before saving, so the refused text never reached the object.
    EXPECT_EQ(object->Title(), QStringLiteral("Old"));
}

TEST_F(BaseConfigFormTest, AppliedValuesStayWhenTheDialogIsCancelledLater)
{
    const TRef<TFormTestObjectAB> object = MakeInstanceObject<TFormTestObjectAB>(&fTest.Instance());
    std::unique_ptr<TBaseConfigForm> created = TBaseConfigForm::AutoCreate(nullptr, &fTest.Instance(), nullptr, object.Get(), false);
    auto& form = static_cast<TTwoInterfacesForm&>(*created);
    OnNextModal([&](QWidget*) {
        form.fTitleEdit->setText(QStringLiteral("Applied"));
        // Apply writes "Applied" to the object and leaves the dialog open. The later text
        // "Dropped" exists only in the edit when Cancel is clicked.
        form.ApplyButton()->click();
        EXPECT_TRUE(form.isVisible());
        form.fTitleEdit->setText(QStringLiteral("Dropped"));
        form.CancelButton()->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(object->Title(), QStringLiteral("Applied"));
    // One cancel in total, so Apply did not count as one.
    EXPECT_EQ(form.fCancelCount, 1);
}

TEST_F(BaseConfigFormTest, AnEmbeddedFormHasNoButtonsAndNoBorder)
{
    const TRef<TFormTestObjectAB> object = MakeInstanceObject<TFormTestObjectAB>(&fTest.Instance());
    // Declared before the form so that it is destroyed after it. The form then leaves its parent's
    // child list first and is not deleted twice.
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    std::unique_ptr<TBaseConfigForm> form = TBaseConfigForm::AutoCreate(&host, &fTest.Instance(), nullptr, object.Get(), true);
    layout->addWidget(form.get());
    host.show();
    form->show();
    EXPECT_TRUE(form->Embedded());
    EXPECT_FALSE(form->isWindow());
    EXPECT_FALSE(form->ButtonsPanel()->isVisible());
    EXPECT_FALSE(form->OkButton()->isVisible());
    EXPECT_FALSE(form->ApplyButton()->isVisible());
    form->SetEmbedded(false);
    EXPECT_TRUE(form->isWindow());
    // Shown again before the buttons are checked, because a child counts as visible only while its
    // window is.
    form->show();
    EXPECT_TRUE(form->OkButton()->isVisible());
    EXPECT_EQ(form->windowType(), Qt::Dialog);
}

TEST_F(BaseConfigFormTest, AnEmptyCaptionBecomesTheObjectsClassDescriptionAndAGivenOneStays)
{
    const TRef<TFormTestObjectAB> object = MakeInstanceObject<TFormTestObjectAB>(&fTest.Instance());
    TTwoInterfacesForm untitled(nullptr, nullptr, &fTest.Instance());
    untitled.Load(object.Get());
    // No caption was set before Load, so the form takes the description of the object's class.
    EXPECT_EQ(untitled.windowTitle(), object->GetObjectClassDescription());
    EXPECT_FALSE(untitled.windowTitle().isEmpty());

    TTwoInterfacesForm titled(nullptr, nullptr, &fTest.Instance());
    // Set before Load, which must find a caption here and keep it.
    titled.setWindowTitle(QStringLiteral("Edit Test"));
    titled.Load(object.Get());
    EXPECT_EQ(titled.windowTitle(), QStringLiteral("Edit Test"));
}

// Does without the fixture, because the configuration is looked up from the class itself and not
// from an object or a shown form.
TEST(BaseConfigFormClassConfigTest, TheBasesDescribeTheirKindAndGatherTheirClassData)
{
    EXPECT_EQ(TBaseConfigForm::GetClassConfig(ClassOf<TBaseConfigForm>()).TypeDescription(),
              QStringLiteral("Configuration dialog"));
    EXPECT_EQ(TBaseConfigPageForm::GetClassConfig(ClassOf<TBaseConfigPageForm>()).TypeDescription(),
              QStringLiteral("Configuration page"));
    // A descendant inherits the kind and lists its supported interfaces in
    // declaration order.
    const TBaseInstanceFormClassConfig& config = TBaseConfigForm::GetClassConfig(ClassOf<TTwoInterfacesForm>());
    EXPECT_EQ(config.TypeDescription(), QStringLiteral("Configuration dialog"));
    // GetClassConfig returns the general base type, so the cast both checks the real type and
    // gives access to the interface list.
    const auto* formConfig = dynamic_cast<const TBaseConfigFormClassConfig*>(&config);
    ASSERT_NE(formConfig, nullptr);
    // A comes before B, as in the class definition; a list in another order would not compare
    // equal.
    EXPECT_EQ(formConfig->SupportedGUIDs(), (QList<QUuid>{IFormTestA::InterfaceID(), IFormTestB::InterfaceID()}));
}

} // namespace
