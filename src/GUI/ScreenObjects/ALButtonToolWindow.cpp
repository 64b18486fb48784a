/*
 * Keeps and runs one button whose caption and look depend on whether it is active and enabled. The
 * config object holds the settings under its lock and turns them into name/value pairs and back.
 * The form copies them in ApplyConfig, shares the two action lists, and drives the widget from its
 * copies. Presses and commands change those copies, never the config object, so the next
 * ApplyConfig overwrites captions and skin values set by command. After a press or a command,
 * UpdateButton must run to bring the widget in line with the state.
 */
#include "GUI/ScreenObjects/ALButtonToolWindow.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/ScreenObjects/TextObjectCommands.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"

#include <QPalette>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString cActivateActionsKey = QStringLiteral("ActivateActions");
const QString cDeactivateActionsKey = QStringLiteral("DeactivateActions");
const QString cBorderColorKey = QStringLiteral("BorderColor");

// The index is the ordinal of a TButtonState and also the slot in fStateCaptions, so both must
// keep the same order. Slot 0 gives the stored key "InactiveCaption" once the suffix is added.
QString StateKey(int iState) { return TEnum<TButtonState>::GetKeys().at(iState); }

QString ListText(const TRef<IActionList>& iList)
{
    // A missing list and an empty one are both stored as empty text, which LoadList turns back
    // into an empty list.
    return iList && iList->GetCount() > 0 ? iList->GetXML(false) : QString();
}

// A text that is no list leaves the list empty; nothing is raised.
void LoadList(IActionList* ioList, const QString& iXML)
{
    // The list is null when the config object was built without an instance or factory.
    if (!ioList)
        return;
    // Cleared before the text is looked at, so entries from an earlier config never survive an
    // empty or broken text.
    ioList->Clear();
    if (iXML.isEmpty())
        return;
    try {
        const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
        document->SetXML(iXML);
        if (const TRef<ISXMLNode> root = document->GetDocumentElement())
            ioList->LoadFromXML(root.Get());
    } catch (const Exception&) {
        // Loading may have added some entries before it failed; a half-read list must not be left
        // to run. Only errors derived from Exception are absorbed here.
        ioList->Clear();
    }
}

// The captured caption; exactly two double quotes clear it.
QString CaptionOf(const QString& iCaptured)
{
    // The command ACTIVETEXT "" captures just the two quotes and yields an empty caption, so the
    // button falls back to its default caption. Quotes around other text stay: "Go" is shown with
    // its quotes.
    return iCaptured == QLatin1String("\"\"") ? QString() : iCaptured;
}

} // namespace

KV_DEFINE_CLASS(TALButtonToolWindowConfigObject, [](TClassInfoBuilder<TALButtonToolWindowConfigObject>& b) {
    using C = TALButtonToolWindowConfigObject;
    b.Attribute(ClassIDAttribute(QStringLiteral("ExtendedButton")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Extended Button")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Buttons")));
    b.Attribute(ToolWindowCapabilityAttribute(twcExecuteCommand));
    b.Attribute(FormClassAttribute(ClassOf<TALButtonToolWindowForm>()));
    b.Implements<IALButtonToolWindow>();
    // Each attribute carries the stored key and the default, and the defaults repeat the member
    // initialisers, so change both together. State captions, action lists and skin have no entry
    // here; DoGetConfig and DoSetConfig handle them by hand.
    b.Field("fStyle", &C::fStyle, PersistentEnumAttribute(QStringLiteral("Style"), QStringLiteral("Button")));
    b.Field("fDefaultActive", &C::fDefaultActive, PersistentOnOffAttribute(QStringLiteral("DefaultActive"), false));
    b.Field("fExecuteActions", &C::fExecuteActions, PersistentOnOffAttribute(QStringLiteral("ExecuteActions"), false));
    b.Field("fScriptControlled", &C::fScriptControlled,
            PersistentOnOffAttribute(QStringLiteral("ScriptControlled"), false));
    b.Field("fTriggerOnMouseDown", &C::fTriggerOnMouseDown,
            PersistentOnOffAttribute(QStringLiteral("TriggerOnMouseDown"), true));
    b.Field("fDefaultCaption", &C::fDefaultCaption,
            PersistentStringAttribute(QStringLiteral("DefaultCaption"), QStringLiteral("Button")));
})

TALButtonToolWindowConfigObject::TALButtonToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
    , fSkin(nullptr)
{
    // Without an instance or factory both lists stay null. ListText, LoadList and the form's Run
    // each accept that.
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr) {
        fActivateActions = factory->CreateActionList();
        fDeactivateActions = factory->CreateActionList();
    }
}

TALButtonToolWindowConfigObject::~TALButtonToolWindowConfigObject() = default;

TButtonStyle TALButtonToolWindowConfigObject::GetStyle() const { return LockedRead(fStyle); }
void TALButtonToolWindowConfigObject::SetStyle(TButtonStyle iValue) { LockedWrite(fStyle, iValue); }
bool TALButtonToolWindowConfigObject::GetDefaultActive() const { return LockedRead(fDefaultActive); }
void TALButtonToolWindowConfigObject::SetDefaultActive(bool iValue) { LockedWrite(fDefaultActive, iValue); }
bool TALButtonToolWindowConfigObject::GetExecuteActions() const { return LockedRead(fExecuteActions); }
void TALButtonToolWindowConfigObject::SetExecuteActions(bool iValue) { LockedWrite(fExecuteActions, iValue); }
bool TALButtonToolWindowConfigObject::GetScriptControlled() const { return LockedRead(fScriptControlled); }
void TALButtonToolWindowConfigObject::SetScriptControlled(bool iValue) { LockedWrite(fScriptControlled, iValue); }
bool TALButtonToolWindowConfigObject::GetTriggerOnMouseDown() const { return LockedRead(fTriggerOnMouseDown); }
void TALButtonToolWindowConfigObject::SetTriggerOnMouseDown(bool iValue) { LockedWrite(fTriggerOnMouseDown, iValue); }
QString TALButtonToolWindowConfigObject::GetDefaultCaption() const { return LockedRead(fDefaultCaption); }
void TALButtonToolWindowConfigObject::SetDefaultCaption(const QString& iValue) { LockedWrite(fDefaultCaption, iValue); }
TButtonStateCaptions TALButtonToolWindowConfigObject::GetStateCaptions() const { return LockedRead(fStateCaptions); }

void TALButtonToolWindowConfigObject::SetStateCaptions(const TButtonStateCaptions& iValue)
{
    // The four captions are replaced in one update, so a reader under the lock never sees a mix of
    // old and new ones.
    RunInUpdate([&] { fStateCaptions = iValue; });
}

TALButtonSkin TALButtonToolWindowConfigObject::GetSkin() const
{
    TALButtonSkin skin(nullptr);
    // The copy is filled inside the read and handed out afterwards, so the caller can use it
    // without holding the lock.
    RunInRead([&] { skin.Assign(fSkin); });
    return skin;
}

void TALButtonToolWindowConfigObject::SetSkin(const TALButtonSkin& iValue)
{
    RunInUpdate([&] { fSkin.Assign(iValue); });
}

// Only fetching the reference happens under the lock. What the caller then does with the list
// happens after it is released.
TRef<IActionList> TALButtonToolWindowConfigObject::GetActivateActions() const { return LockedRead(fActivateActions); }
TRef<IActionList> TALButtonToolWindowConfigObject::GetDeactivateActions() const
{
    return LockedRead(fDeactivateActions);
}

TColor TALButtonToolWindowConfigObject::GetBorderColor() const
{
    TColorConfig color;
    // Only the copy needs the lock; the colour is resolved after the read has ended.
    RunInRead([&] { color = fSkin.GetBorderColor(); });
    return ResolveSkinColor(nullptr, color);
}

void TALButtonToolWindowConfigObject::SetBorderColor(TColor iValue)
{
    RunInUpdate([&] {
        // The colour is changed by a round trip through the skin's key/value form: take all its
        // values, overwrite one, load them back. The other keys return with the values they had.
        // Reading and writing must stay in the same update, or a change made in between would be
        // lost.
        const TRef<IConfigValues> values = fSkin.GetConfig();
        values->WriteString(cBorderColorKey, TColorConfig(iValue).ToString());
        fSkin.SetConfig(*values);
    });
}

TRef<IConfigValues> TALButtonToolWindowConfigObject::DoGetConfig() const
{
    // The base values come first because the steps below add to this same list and remove one of
    // its keys.
    const TRef<IConfigValues> config = TBaseToolWindowConfigObject::DoGetConfig();
    for (int state = 0; state < int(fStateCaptions.size()); ++state)
        config->WriteString(StateKey(state) + QStringLiteral("Caption"), fStateCaptions.at(state));
    config->WriteString(cActivateActionsKey, ListText(fActivateActions));
    config->WriteString(cDeactivateActionsKey, ListText(fDeactivateActions));
    // One "BorderColor": the skin's, in the colour-set form, where the skin
    // writes it (a plain colour of the base would be read back by the skin
    // as another value).
    const int baseBorder = config->IndexOfName(cBorderColorKey);
    if (baseBorder >= 0)
        config->Delete(baseBorder);
    // The skin's keys join the same flat list without a prefix, so their names must stay distinct
    // from the keys written above.
    const TRef<IConfigValues> skin = fSkin.GetConfig();
    for (int i = 0; i < skin->GetCount(); ++i)
        config->WriteString(skin->GetName(i), skin->GetValueFromIndex(i));
    return config;
}

void TALButtonToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseToolWindowConfigObject::DoSetConfig(iConfig);
    // A missing caption key keeps the caption already held, since the current value is passed as
    // the default.
    for (int state = 0; state < int(fStateCaptions.size()); ++state)
        fStateCaptions[state] = iConfig->ReadString(StateKey(state) + QStringLiteral("Caption"), fStateCaptions.at(state));
    // Unlike the captions, a missing list key reads as empty text and empties the list. The list
    // objects are refilled in place, so a form that took them in ApplyConfig sees the new entries
    // without another apply.
    LoadList(fActivateActions.Get(), iConfig->ReadString(cActivateActionsKey, QString()));
    LoadList(fDeactivateActions.Get(), iConfig->ReadString(cDeactivateActionsKey, QString()));
    // The skin gets the whole config because its keys stand beside the object's own.
    fSkin.SetConfig(*iConfig);
}

KV_DEFINE_CLASS(TALButtonToolWindowForm, [](TClassInfoBuilder<TALButtonToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Extended Button")));
})

TALButtonToolWindowForm::TALButtonToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                                 IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
    , fSkin(std::make_unique<TALButtonSkin>(TRef<ISkinManager>(SkinManager())))
{
    // The form's skin was built with the skin manager, while the config object's has none. That is
    // why ApplyConfig assigns into this skin object instead of replacing it.
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    fButton = new TALButton(MainPanel());
    fButton->setObjectName(QStringLiteral("btnButton"));
    fButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(fButton);
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr) {
        // Empty lists of its own, held until ApplyConfig swaps in those of the config object. They
        // remain if that object does not offer IALButtonToolWindow.
        fActivateActions = factory->CreateActionList();
        fDeactivateActions = factory->CreateActionList();
    }
    // The left button's press (mouse-down) or its click, as configured.
    connect(fButton, &TALButton::pressed, this, [this] {
        // Both signals stay connected and the flag is tested when they fire, so a new setting
        // works without reconnecting. A full click emits pressed and clicked; the flag lets one of
        // them through.
        if (fTriggerOnMouseDown)
            Press();
    });
    connect(fButton, &TALButton::clicked, this, [this] {
        if (!fTriggerOnMouseDown)
            Press();
    });
    UpdateButton();
}

TALButtonToolWindowForm::~TALButtonToolWindowForm() = default;

void TALButtonToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    // An object without this interface leaves the form with the settings it already had.
    const TRef<IALButtonToolWindow> object = Query<IALButtonToolWindow>(ConfigObject());
    if (!object)
        return;
    fStyle = object->GetStyle();
    fDefaultActive = object->GetDefaultActive();
    fExecuteActions = object->GetExecuteActions();
    fScriptControlled = object->GetScriptControlled();
    fTriggerOnMouseDown = object->GetTriggerOnMouseDown();
    fDefaultCaption = object->GetDefaultCaption();
    fStateCaptions = object->GetStateCaptions();
    fActivateActions = object->GetActivateActions();
    fDeactivateActions = object->GetDeactivateActions();
    fSkin->Assign(object->GetSkin());
    // The frame in the skin's border colour, as the current mode shows it.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, TColorToQColor(ResolveSkinColor(SkinManager(), fSkin->GetBorderColor())));
    setPalette(palette);
    // "Active at startup": the state a new window starts in, no list run.
    if (!fStarted) {
        // Set once, so a later apply does not reset a toggle in use. A toggle with the startup
        // option begins active; after a press makes it inactive, saving the settings again leaves
        // it inactive. One changed to a simple button and back returns inactive too.
        fStarted = true;
        fActive = fStyle == bsToggle && fDefaultActive;
    }
    // A simple button has no state to show.
    if (fStyle == bsButton)
        fActive = false;
    // Must come last, as it reads the state, captions and skin settled above.
    UpdateButton();
}

QString TALButtonToolWindowForm::GetDefaultCaption() const
{
    // The two-argument arg fills both places in one pass, so a "%1" typed into the caption is
    // shown as it is and not replaced.
    return QStringLiteral("%1 (%2)").arg(TBaseToolWindowForm::GetDefaultCaption(), fDefaultCaption);
}

int TALButtonToolWindowForm::GetPreferredHeight() const
{
    // With a largest font height of 20 and a border width of 2 this gives 20 + 14 + 4 = 38.
    return fSkin->GetMaxFontHeight() + 14 + 2 * GetBorderWidth();
}

void TALButtonToolWindowForm::Run(const TRef<IActionList>& iList)
{
    // A copy of the list runs on its own thread; the window goes on.
    if (iList && iList->GetCount() > 0)
        iList->ExecuteAsync(-1, 0);
}

void TALButtonToolWindowForm::Press()
{
    // A press ignores fExecuteActions; that flag matters only for the state commands.
    if (fStyle == bsButton) {
        Run(fActivateActions);
    } else {
        // The list is chosen by the state before the press, so it is saved before the flip. An
        // inactive toggle becomes active and runs the activation list. Under script control it
        // stays inactive, and every further press runs the activation list again until a command
        // changes the state.
        const bool wasActive = fActive;
        if (!fScriptControlled)
            fActive = !fActive;
        Run(wasActive ? fDeactivateActions : fActivateActions);
    }
    UpdateButton();
}

void TALButtonToolWindowForm::SetActiveAndRun(bool iActive, bool iRun)
{
    // Sets the state without checking style, enabled flag or old value; the callers in
    // DoExecuteCommand do that. It does not refresh the button either, which DoExecuteCommand does
    // at its end. The list is chosen by the new state, the reverse of the test in Press.
    fActive = iActive;
    if (iRun)
        Run(iActive ? fActivateActions : fDeactivateActions);
}

void TALButtonToolWindowForm::UpdateButton()
{
    // Whether the button is enabled is kept only in the widget, so the state is worked out afresh
    // from it and fActive. If the disabled state has no caption of its own, the default caption
    // appears.
    const TButtonState state = TALButtonSkin::StateOf(fActive, fButton->isEnabled());
    const QString& caption = fStateCaptions.at(size_t(state));
    fButton->setText(caption.isEmpty() ? fDefaultCaption : caption);
    fSkin->HandleButton(*fButton, fActive);
    fButton->update();
}

void TALButtonToolWindowForm::DoExecuteCommand(const QString& iCommand)
{
    const bool toggle = fStyle == bsToggle;
    // Read before the command acts. A disabled button therefore ignores state commands and PRESS
    // until an ENABLE has been handled.
    const bool enabled = fButton->isEnabled();
    if (iCommand == QLatin1String("ENABLE")) {
        fButton->setEnabled(true);
    } else if (iCommand == QLatin1String("DISABLE")) {
        fButton->setEnabled(false);
    } else if (iCommand == QLatin1String("ACTIVATE") || iCommand == QLatin1String("ON")) {
        // Requiring a real change keeps a repeated ACTIVATE from starting the list a second time.
        // The state changes even when fExecuteActions is off; only the list is skipped.
        if (toggle && enabled && !fActive)
            SetActiveAndRun(true, fExecuteActions);
    } else if (iCommand == QLatin1String("DEACTIVATE") || iCommand == QLatin1String("OFF")) {
        if (toggle && enabled && fActive)
            SetActiveAndRun(false, fExecuteActions);
    } else if (iCommand == QLatin1String("ACTIVATE/DEACTIVATE") || iCommand == QLatin1String("ON/OFF")) {
        if (toggle && enabled)
            SetActiveAndRun(!fActive, fExecuteActions);
    } else if (iCommand == QLatin1String("PRESS")) {
        // Runs the list directly, whatever fExecuteActions says.
        if (!toggle && enabled)
            Run(fActivateActions);
    } else {
        const TTextObjectCommand command = ParseTextObjectCommand(iCommand);
        // A working copy; the cases below alter it and setFont hands it back to the widget after
        // the switch.
        QFont font = fButton->font();
        switch (command.Kind) {
        // Shown only in states whose own caption is empty.
        case tocText: fDefaultCaption = command.Text; break;
        case tocFontName: font.setFamily(command.Text); break;
        case tocFontSize: font.setPointSize(command.Number); break;
        case tocFontStyle: ApplyFontStyleBits(font, command.Number); break;
        default: {
            // "<STATE>TEXT caption", the states in their order.
            for (int state = 0; state < int(fStateCaptions.size()); ++state) {
                // Built once and indexed by state, so the order must match TButtonState. The
                // anchors make each pattern cover the whole command; without them the ACTIVETEXT
                // pattern would also match inside INACTIVETEXT. "DISABLEDTEXT Wait" matches the
                // third pattern and sets caption 2 to "Wait".
                static const QRegularExpression cPatterns[] = {
                    QRegularExpression(QStringLiteral("\\AINACTIVETEXT\\s+(.*)\\z")),
                    QRegularExpression(QStringLiteral("\\AACTIVETEXT\\s+(.*)\\z")),
                    QRegularExpression(QStringLiteral("\\ADISABLEDTEXT\\s+(.*)\\z")),
                    QRegularExpression(QStringLiteral("\\ADISABLEDACTIVETEXT\\s+(.*)\\z"))};
                const QRegularExpressionMatch match = cPatterns[state].match(iCommand);
                if (match.hasMatch()) {
                    fStateCaptions[state] = CaptionOf(match.captured(1));
                    // Leaves the loop only; the break after it ends the switch.
                    break;
                }
            }
            break;
        }
        }
        fButton->setFont(font);
    }
    // The skin's own commands ("ACTIVEFONTSIZE 20" ...) whatever matched.
    fSkin->ExecuteCommand(iCommand, QString());
    // Needed after ENABLE and DISABLE as well, since caption and look depend on the enabled state.
    UpdateButton();
}
