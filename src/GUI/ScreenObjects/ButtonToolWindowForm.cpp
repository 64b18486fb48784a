/*
 * Stores the settings of a button window and runs its action list when the button is pressed. The
 * configuration object holds caption, font and one action list, which it turns into XML text and
 * back. The window copies caption and font onto its push button in ApplyConfig but keeps a
 * reference to the object's own list, so reloading the object changes what a click runs without
 * another ApplyConfig. Clicks and the remote word PRESS both end in Run.
 */
#include "GUI/ScreenObjects/ButtonToolWindowForm.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SXMLDocument.h"
#include "logging/SystemLogIntf.h"
#include "GUI/ScreenObjects/BaseTextToolWindowForm.h"
#include "GUI/ScreenObjects/TextObjectCommands.h"
#include "GUI/Skins/SkinPalette.h"

#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString cActionsKey = QStringLiteral("Actions");

} // namespace

KV_DEFINE_CLASS(TButtonToolWindowConfigObject, [](TClassInfoBuilder<TButtonToolWindowConfigObject>& b) {
    using C = TButtonToolWindowConfigObject;
    b.Attribute(ClassIDAttribute(QStringLiteral("Button")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Simple Button")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Buttons")));
    b.Attribute(ToolWindowCapabilityAttribute(twcExecuteCommand));
    b.Attribute(FormClassAttribute(ClassOf<TButtonToolWindowForm>()));
    b.Implements<IButtonToolWindow>();
    // The caption is stored through this field entry, which is why DoGetConfig and DoSetConfig
    // below deal with the font and the actions only.
    b.Field("fCaption", &C::fCaption, PersistentStringAttribute(QStringLiteral("Caption"), QStringLiteral("Button")));
})

TButtonToolWindowConfigObject::TButtonToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
    fFont.Name = QStringLiteral("Tahoma");
    fFont.Size = 8;
    // The window text colour, which follows the light or dark mode.
    fFont.Color = TColorConfig(syscolWindowText);
    // Without an instance or a factory fActions stays null; saving, loading and Run each check for
    // that.
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr)
        fActions = factory->CreateActionList();
}

TButtonToolWindowConfigObject::~TButtonToolWindowConfigObject() = default;

QString TButtonToolWindowConfigObject::GetButtonCaption() const { return LockedRead(fCaption); }
void TButtonToolWindowConfigObject::SetButtonCaption(const QString& iValue) { LockedWrite(fCaption, iValue); }
TFontConfig TButtonToolWindowConfigObject::GetFont() const { return LockedRead(fFont); }

void TButtonToolWindowConfigObject::SetFont(const TFontConfig& iValue)
{
    RunInUpdate([&] { fFont = iValue; });
}

TRef<IActionList> TButtonToolWindowConfigObject::GetActions() const { return LockedRead(fActions); }

TRef<IConfigValues> TButtonToolWindowConfigObject::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseToolWindowConfigObject::DoGetConfig();
    fFont.SaveToConfigValues(*config, QString());
    // A missing list and an empty one are both written as an empty text, which LoadActions reads
    // back as no actions.
    config->WriteString(cActionsKey, fActions && fActions->GetCount() > 0 ? fActions->GetXML(false) : QString());
    return config;
}

// iConfig must not be null, as it is dereferenced here.
void TButtonToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseToolWindowConfigObject::DoSetConfig(iConfig);
    fFont.Load(*iConfig, QString());
    LoadActions(iConfig->ReadString(cActionsKey, QString()));
}

// Refills the existing list in place instead of making a new one, because windows hold a reference
// to it from GetActions. Clearing comes before parsing, so the actions of the previous
// configuration do not survive, whether the new text is empty, broken or good.
void TButtonToolWindowConfigObject::LoadActions(const QString& iXML)
{
    if (!fActions)
        return;
    fActions->Clear();
    if (iXML.isEmpty())
        return;
    try {
        const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
        document->SetXML(iXML);
        const TRef<ISXMLNode> root = document->GetDocumentElement();
        if (!root)
            throw EMessage(QStringLiteral("no document element"));
        fActions->LoadFromXML(root.Get());
    } catch (const Exception& error) {
        // What loaded before the failure stays; the same text is not
        // reported at every read of the configuration.
        if (iXML == fUnreadableActions)
            return;
        // Only the latest failing text is remembered: the broken texts "x", "x", "y", "x" in turn
        // give three warnings, as the second "x" is the only repeat of its predecessor.
        fUnreadableActions = iXML;
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcWarning, QStringLiteral("Error reading the actions of %1: %2").arg(GetCaption(), error.Message()));
    }
}

KV_DEFINE_CLASS(TButtonToolWindowForm, [](TClassInfoBuilder<TButtonToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Simple Button")));
})

TButtonToolWindowForm::TButtonToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                             IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    fButton = new QPushButton(QStringLiteral("Button"), MainPanel());
    fButton->setObjectName(QStringLiteral("btnButton"));
    // A push button has a fixed height by default, so the vertical policy must be Expanding for it
    // to fill the window.
    fButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(fButton);
    resize(width(), 25);
    connect(fButton, &QPushButton::clicked, this, [this] { Run(); });
}

TButtonToolWindowForm::~TButtonToolWindowForm() = default;

void TButtonToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    // An object without this interface leaves the button alone; fActions then stays null and a
    // click does nothing.
    const TRef<IButtonToolWindow> object = Query<IButtonToolWindow>(ConfigObject());
    if (!object)
        return;
    AssignConfiguredFont(SkinManager(), *fButton, object->GetFont());
    fButton->setText(object->GetButtonCaption());
    fActions = object->GetActions();
}

QString TButtonToolWindowForm::GetDefaultCaption() const
{
    // Takes the text the button shows now, so a remote TEXT command shows up here too. The
    // two-argument arg replaces both markers in one pass, so a button text containing "%1" is left
    // as it is.
    return QStringLiteral("%1 (%2)").arg(TBaseToolWindowForm::GetDefaultCaption(), fButton->text());
}

int TButtonToolWindowForm::GetPreferredHeight() const
{
    // A font 11 pixels high with a border width of 2 gives 11 + 14 + 4 = 29.
    return FontPixelHeight(fButton->font()) + 14 + 2 * GetBorderWidth();
}

void TButtonToolWindowForm::Run()
{
    // The list is copied and runs on its own thread; the window goes on.
    if (fActions && fActions->GetCount() > 0)
        fActions->ExecuteAsync(-1, 0);
}

void TButtonToolWindowForm::DoExecuteCommand(const QString& iCommand)
{
    if (iCommand == QLatin1String("PRESS")) {
        Run();
        return;
    }
    if (iCommand == QLatin1String("ENABLE")) {
        fButton->setEnabled(true);
        return;
    }
    if (iCommand == QLatin1String("DISABLE")) {
        fButton->setEnabled(false);
        return;
    }
    if (iCommand == QLatin1String("ENABLE/DISABLE")) {
        fButton->setEnabled(!fButton->isEnabled());
        return;
    }
    const TTextObjectCommand command = ParseTextObjectCommand(iCommand);
    // Starting from the button's current font lets commands add up: a new size keeps the family
    // set before. The font cases break to the shared setFont at the end, while the text, the
    // colour and unknown commands return early.
    QFont font = fButton->font();
    switch (command.Kind) {
    case tocText: fButton->setText(command.Text); return;
    case tocFontName: font.setFamily(command.Text); break;
    case tocFontSize: font.setPointSize(command.Number); break;
    case tocFontStyle: ApplyFontStyleBits(font, command.Number); break;
    case tocFontColor: {
        QPalette palette = fButton->palette();
        // Without a colour group this sets the role for all groups, so the disabled button gets
        // the colour too.
        palette.setColor(QPalette::ButtonText, TColorToQColor(command.Color));
        fButton->setPalette(palette);
        return;
    }
    default: return;
    }
    fButton->setFont(font);
}
