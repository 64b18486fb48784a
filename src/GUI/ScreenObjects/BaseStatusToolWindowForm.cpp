/*
 * Shows one of two captioned panels, on or off, each with its own colours, font and alignment. The
 * config objects keep the off look beside the text base's look and store both under prefixes
 * declared as class attributes. The forms copy the settings in ApplyConfig, paint them in LoadSkin
 * and swap panels in SetState. The on-air forms take their state from the instance and its change
 * message, and the switch adds clicks that request a change. The status display changes state by
 * command.
 */
#include "GUI/ScreenObjects/BaseStatusToolWindowForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>

KV_DEFINE_CLASS(TBaseStatusToolWindowClassConfig, [](TClassInfoBuilder<TBaseStatusToolWindowClassConfig>&) {})

TBaseStatusToolWindowClassConfig::TBaseStatusToolWindowClassConfig(TClass iClass)
    : TBaseTextToolWindowClassConfig(iClass)
{
}

void TBaseStatusToolWindowClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    // Other attributes are left to the base. Each prefix found replaces the one before, so if
    // several are handled the last one counts.
    if (const auto* prefix = AttributeAs<OffConfigPrefixAttribute>(iAttribute))
        fOffConfigPrefix = prefix->Value();
}

KV_DEFINE_CLASS(TBaseStatusToolWindowConfigObject, [](TClassInfoBuilder<TBaseStatusToolWindowConfigObject>& b) {
    // Makes the class config a TBaseStatusToolWindowClassConfig, the type that knows the off
    // prefix and that GetStatusClassConfig asks for.
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseStatusToolWindowClassConfig>()));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Displays")));
    // The prefixes start the stored keys, so this class writes "OnCaption" and "OffCaption". A
    // derived class can declare its own, as the on-air status does.
    b.Attribute(ConfigPrefixAttribute(QStringLiteral("On")));
    b.Attribute(OffConfigPrefixAttribute(QStringLiteral("Off")));
    b.Attribute(FormClassAttribute(ClassOf<TBaseStatusToolWindowForm>()));
    b.Implements<IBaseStatusToolWindow>();
})

TBaseStatusToolWindowConfigObject::TBaseStatusToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTextToolWindowConfigObject(iInstance)
{
    // The two looks mirror each other until a config is loaded: white on red for on, red on the
    // window colour for off.
    Look().BackgroundColor = TColorConfig(pcRed);
    Look().Font.Color = TColorConfig(pcWhite);
    fOff.BackgroundColor = TColorConfig(scWindow);
    fOff.Font = DefaultTextFont(TColorConfig(pcRed));
}

TBaseStatusToolWindowConfigObject::~TBaseStatusToolWindowConfigObject() = default;

const TBaseStatusToolWindowClassConfig& TBaseStatusToolWindowConfigObject::GetStatusClassConfig() const
{
    // Looks up the config by the class held in ClassConfig, so code in this base works with the
    // prefix of the concrete class.
    return ::GetClassConfig<TBaseStatusToolWindowClassConfig>(ClassConfig().Class());
}

void TBaseStatusToolWindowConfigObject::SetCaptions(const QString& iOn, const QString& iOff)
{
    // Written directly, without the RunInUpdate or LockedWrite used by the setters below. The
    // on-air class calls this from its constructor, before the object is in use elsewhere.
    fOnCaption = iOn;
    fOffCaption = iOff;
}

TColorConfig TBaseStatusToolWindowConfigObject::GetOffBackgroundColor() const { return LockedRead(fOff.BackgroundColor); }

void TBaseStatusToolWindowConfigObject::SetOffBackgroundColor(const TColorConfig& iValue)
{
    RunInUpdate([&] { fOff.BackgroundColor = iValue; });
}

TFontConfig TBaseStatusToolWindowConfigObject::GetOffFont() const { return LockedRead(fOff.Font); }

void TBaseStatusToolWindowConfigObject::SetOffFont(const TFontConfig& iValue)
{
    RunInUpdate([&] { fOff.Font = iValue; });
}

TAlignment TBaseStatusToolWindowConfigObject::GetOffAlignment() const { return LockedRead(fOff.Alignment); }
void TBaseStatusToolWindowConfigObject::SetOffAlignment(TAlignment iValue) { LockedWrite(fOff.Alignment, iValue); }
QString TBaseStatusToolWindowConfigObject::GetOffCaption() const { return LockedRead(fOffCaption); }
void TBaseStatusToolWindowConfigObject::SetOffCaption(const QString& iValue) { LockedWrite(fOffCaption, iValue); }
QString TBaseStatusToolWindowConfigObject::GetOnCaption() const { return LockedRead(fOnCaption); }
void TBaseStatusToolWindowConfigObject::SetOnCaption(const QString& iValue) { LockedWrite(fOnCaption, iValue); }

TRef<IConfigValues> TBaseStatusToolWindowConfigObject::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseTextToolWindowConfigObject::DoGetConfig();
    const QString off = GetStatusClassConfig().OffConfigPrefix();
    // With the prefix "OffAir" the off side gets keys such as "OffAirCaption" and
    // "OffAirAlignment". The alignment is written separately, as a key text, because this call
    // covers colour and font only.
    fOff.WriteColorAndFont(*config, off);
    config->WriteString(off + QStringLiteral("Caption"), fOffCaption);
    config->WriteString(off + QStringLiteral("Alignment"), AlignmentToKey(fOff.Alignment));
    // The on caption uses the prefix of the text base, so the on and off prefixes must differ or
    // the two captions would share one key.
    config->WriteString(ConfigPrefix() + QStringLiteral("Caption"), fOnCaption);
    return config;
}

void TBaseStatusToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseTextToolWindowConfigObject::DoSetConfig(iConfig);
    const QString off = GetStatusClassConfig().OffConfigPrefix();
    fOff.Read(*iConfig, off);
    // A missing key leaves the caption as it is, so an on-air object keeps "OFF AIR" when the
    // config says nothing.
    fOffCaption = iConfig->ReadString(off + QStringLiteral("Caption"), fOffCaption);
    fOnCaption = iConfig->ReadString(ConfigPrefix() + QStringLiteral("Caption"), fOnCaption);
}

KV_DEFINE_CLASS(TOnAirStatusToolWindowConfigObject, [](TClassInfoBuilder<TOnAirStatusToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("OnAirStatus")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("On Air Status")));
    // These prefixes are part of the stored format. With other values, captions saved earlier
    // would not be found and the defaults would remain.
    b.Attribute(ConfigPrefixAttribute(QStringLiteral("OnAir")));
    b.Attribute(OffConfigPrefixAttribute(QStringLiteral("OffAir")));
    b.Attribute(FormClassAttribute(ClassOf<TOnAirStatusToolWindowForm>()));
})

TOnAirStatusToolWindowConfigObject::TOnAirStatusToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseStatusToolWindowConfigObject(iInstance)
{
    // Defaults only; DoSetConfig replaces them when the config holds the caption keys.
    SetCaptions(QStringLiteral("ON AIR"), QStringLiteral("OFF AIR"));
}

TOnAirStatusToolWindowConfigObject::~TOnAirStatusToolWindowConfigObject() = default;

KV_DEFINE_CLASS(TOnAirSwitchToolWindowConfigObject, [](TClassInfoBuilder<TOnAirSwitchToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("OnAirSwitch")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("On Air Switch")));
    // The switch has the same settings as the on-air status; its ID, description, category and
    // form are what set it apart.
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Buttons")));
    b.Attribute(FormClassAttribute(ClassOf<TOnAirSwitchToolWindowForm>()));
})

TOnAirSwitchToolWindowConfigObject::TOnAirSwitchToolWindowConfigObject(IInstanceData* iInstance)
    : TOnAirStatusToolWindowConfigObject(iInstance)
{
}

TOnAirSwitchToolWindowConfigObject::~TOnAirSwitchToolWindowConfigObject() = default;

KV_DEFINE_CLASS(TStatusDisplayToolWindowConfigObject, [](TClassInfoBuilder<TStatusDisplayToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("StatusDisplay")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Status Display")));
    // Declares that the object takes commands; its form handles them in DoExecuteCommand.
    b.Attribute(ToolWindowCapabilityAttribute(twcExecuteCommand));
    b.Attribute(FormClassAttribute(ClassOf<TStatusDisplayToolWindowForm>()));
})

TStatusDisplayToolWindowConfigObject::TStatusDisplayToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseStatusToolWindowConfigObject(iInstance)
{
}

TStatusDisplayToolWindowConfigObject::~TStatusDisplayToolWindowConfigObject() = default;

KV_DEFINE_CLASS(TBaseStatusToolWindowForm, [](TClassInfoBuilder<TBaseStatusToolWindowForm>&) {})

TBaseStatusToolWindowForm::TBaseStatusToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                                     IInstanceData* iInstance)
    : TBaseTextToolWindowForm(iOwner, iObject, iContext, iInstance)
    , fStatusObject(Query<IBaseStatusToolWindow>(iObject))
    , fOffBackgroundColor(scWindow)
{
    // Beside the on panel in the same place; only one of them shows, so
    // the border around both is the window's.
    fOffPanel = new QLabel(MainPanel());
    fOffPanel->setObjectName(QStringLiteral("pnlOff"));
    // Captions are shown letter for letter. By default a QLabel would guess the format and could
    // render tags in a caption as rich text.
    fOffPanel->setTextFormat(Qt::PlainText);
    fOffPanel->setAlignment(Qt::AlignCenter);
    // A child label leaves its background unfilled unless this is set, and the off colour has to
    // cover the whole panel.
    fOffPanel->setAutoFillBackground(true);
    // Stands in until ApplyConfig assigns the configured off font, and stays if there is no status
    // object.
    fOffPanel->setFont(TextPanel()->font());
    // Relies on the text base having already given the main panel its layout and text panel.
    MainPanel()->layout()->addWidget(fOffPanel);
    fOffPanel->hide();
}

TBaseStatusToolWindowForm::~TBaseStatusToolWindowForm() = default;

void TBaseStatusToolWindowForm::ApplyConfig()
{
    TBaseTextToolWindowForm::ApplyConfig();
    // The object given to the constructor may not offer the status interface. The off panel then
    // keeps its look from the constructor.
    if (!fStatusObject)
        return;
    // Set after the base has applied its own settings, so the on caption is the text that remains.
    TextPanel()->setText(fStatusObject->GetOnCaption());
    fOffBackgroundColor = fStatusObject->GetOffBackgroundColor();
    // Colour and font are kept in members because LoadSkin applies them again without asking the
    // object.
    fOffFont = fStatusObject->GetOffFont();
    AssignConfiguredFont(SkinManager(), *fOffPanel, fOffFont);
    fOffPanel->setText(fStatusObject->GetOffCaption());
    fOffPanel->setAlignment(AlignmentToQt(fStatusObject->GetOffAlignment()));
    // The off background is painted only in LoadSkin, so a visible window needs this call to show
    // a changed colour at once.
    if (isVisible())
        LoadSkin();
}

void TBaseStatusToolWindowForm::LoadSkin()
{
    TBaseTextToolWindowForm::LoadSkin();
    PaintBackground(SkinManager(), *fOffPanel, fOffBackgroundColor);
    // Without a status object fOffFont was never filled from a config, so the font from the
    // constructor is left alone.
    if (fStatusObject)
        AssignConfiguredFont(SkinManager(), *fOffPanel, fOffFont);
}

// Gives the on caption even while the off panel is showing.
QString TBaseStatusToolWindowForm::DoGetText() { return TextPanel()->text(); }

void TBaseStatusToolWindowForm::SetState(bool iOn)
{
    fOn = iOn;
    // The two calls always get opposite values, so one panel is shown and the other hidden. Both
    // share one layout; showing both would split the space.
    TextPanel()->setVisible(iOn);
    fOffPanel->setVisible(!iOn);
}

KV_DEFINE_CLASS(TOnAirStatusToolWindowForm, [](TClassInfoBuilder<TOnAirStatusToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("On Air Status")));
})

TOnAirStatusToolWindowForm::TOnAirStatusToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TBaseStatusToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    // Subscribes before the first read of the state. A change that falls between the two then
    // still arrives as a message, instead of being missed.
    if (TMessageQueue* queue = MessageQueue())
        queue->SubscribeToMessage(MSG_INSTANCE_ONAIRCHANGE);
    // Without an instance the window starts as off air.
    SetState(iInstance && iInstance->GetOnAir());
}

TOnAirStatusToolWindowForm::~TOnAirStatusToolWindowForm() = default;

void TOnAirStatusToolWindowForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseStatusToolWindowForm::DoProcessMessage(iMessage);
    // The state as it is now: a later change may already be on its way.
    if (iMessage.MessageType == MSG_INSTANCE_ONAIRCHANGE && Instance())
        SetState(Instance()->GetOnAir());
}

KV_DEFINE_CLASS(TOnAirSwitchToolWindowForm, [](TClassInfoBuilder<TOnAirSwitchToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("On Air Switch")));
})

TOnAirSwitchToolWindowForm::TOnAirSwitchToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TOnAirStatusToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    // Held in a replaceable function, so the click handling does not depend on how the switch is
    // made. The click does not call SetState; the panels swap when the instance's change message
    // arrives.
    SwitchOnAir = [this](bool iOnAir) { SetOnAirInteractive(Instance(), iOnAir, this); };
    for (QLabel* panel : {TextPanel(), OffPanel()}) {
        panel->setCursor(Qt::PointingHandCursor);
        // The mouse events go to the labels, not to the window, so the window has to watch both of
        // them.
        panel->installEventFilter(this);
    }
}

TOnAirSwitchToolWindowForm::~TOnAirSwitchToolWindowForm() = default;

bool TOnAirSwitchToolWindowForm::eventFilter(QObject* iObject, QEvent* iEvent)
{
    // The type is tested first because the cast to QMouseEvent is valid only for a mouse event.
    // Acting on release of the left button leaves other buttons to the base.
    if (iEvent->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(iEvent)->button() == Qt::LeftButton
        && (iObject == TextPanel() || iObject == OffPanel())) {
        // The on-air panel asks to go off air, the off-air panel to go on air.
        if (SwitchOnAir)
            SwitchOnAir(iObject == OffPanel());
        // The release counts as handled even if SwitchOnAir is empty, and the label does not
        // receive it.
        return true;
    }
    return TOnAirStatusToolWindowForm::eventFilter(iObject, iEvent);
}

KV_DEFINE_CLASS(TStatusDisplayToolWindowForm, [](TClassInfoBuilder<TStatusDisplayToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Status Display")));
})

TStatusDisplayToolWindowForm::TStatusDisplayToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                           IInterface* iContext, IInstanceData* iInstance)
    : TBaseStatusToolWindowForm(iOwner, iObject, iContext, iInstance)
{
}

TStatusDisplayToolWindowForm::~TStatusDisplayToolWindowForm() = default;

QString TStatusDisplayToolWindowForm::GetDefaultCaption() const
{
    // Uses the on text in either state, so the caption does not change as the display switches.
    // With the on text "Live" it ends in "(Live)".
    return QStringLiteral("%1 (%2)").arg(TBaseStatusToolWindowForm::GetDefaultCaption(), TextPanel()->text());
}

void TStatusDisplayToolWindowForm::DoExecuteCommand(const QString& iCommand)
{
    // Compared exactly, including case: "on" or "ON " does nothing. Repeating a command is
    // harmless, as SetState just sets the same visibility again.
    if (iCommand == QLatin1String("ON"))
        SetState(true);
    else if (iCommand == QLatin1String("OFF"))
        SetState(false);
}
