/*
 * Holds the settings of a screen object and maps them to stored keys. The class registration binds
 * each field to its key and default, and DoGetConfig and DoSetConfig adjust what the base class
 * makes of that. What a class can do is gathered from its attributes into the class configuration,
 * and GetCapabilities reads it from there to decide which optional keys are written. The accessors
 * go through LockedRead and LockedWrite, one field at a time.
 */
#include "GUI/Windows/BaseToolWindowConfigObject.h"

#include "Classes/Config/ConfigValuesIntf.h"

KV_DEFINE_CLASS(TBaseToolWindowClassConfig, [](TClassInfoBuilder<TBaseToolWindowClassConfig>&) {})

TBaseToolWindowClassConfig::TBaseToolWindowClassConfig(TClass iClass)
    : TFormConfigObjectClassConfig(iClass)
{
}

void TBaseToolWindowClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    // The base class sees every attribute first; the check below only picks out capabilities and
    // ignores the rest. Each attribute adds one member to the set, so naming a capability twice
    // changes nothing.
    TInherited::HandleAttribute(iAttribute);
    // A set holds the members 0 to 7; a value above them is no capability.
    if (const auto* capability = AttributeAs<ToolWindowCapabilityAttribute>(iAttribute))
        if (quint8(capability->Value()) <= 7)
            fCapabilities.Include(capability->Value());
}

KV_DEFINE_CLASS(TBaseToolWindowConfigObject, [](TClassInfoBuilder<TBaseToolWindowConfigObject>& b) {
    using C = TBaseToolWindowConfigObject;
    // GetCapabilities asks for the class configuration as a TBaseToolWindowClassConfig, so this
    // registration has to name that class or one derived from it.
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseToolWindowClassConfig>()));
    b.Attribute(FactoryClassGUIDAttribute(IToolWindow::InterfaceID()));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Screen object")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("ScreenObject")));
    b.Implements<IToolWindow>();
    // The defaults given here repeat the member initialisers in the header, for example
    // "BrowserTop" and twcBrowserTop. Change both together, or a new object and one read from a
    // configuration without the key would differ.
    b.Field("fPlacement", &C::fPlacement, PersistentEnumAttribute(QStringLiteral("Position"), QStringLiteral("BrowserTop")));
    b.Field("fBorderWidth", &C::fBorderWidth, PersistentIntegerAttribute(QStringLiteral("BorderWidth"), 0));
    b.Field("fBorderColor", &C::fBorderColor, PersistentColorAttribute(QStringLiteral("BorderColor"), clBtnFace));
    b.Field("fAutoHide", &C::fAutoHide, PersistentOnOffAttribute(QStringLiteral("AutoHide"), false));
    b.Field("fRemoteID", &C::fRemoteID, PersistentStringAttribute(QStringLiteral("RemoteID"), QString()));
    b.Field("fCustomCaption", &C::fCustomCaption, PersistentStringAttribute(QStringLiteral("CustomCaption"), QString()));
})

TBaseToolWindowConfigObject::TBaseToolWindowConfigObject(IInstanceData* iInstance)
    : TFormConfigObject(iInstance)
{
}

TBaseToolWindowConfigObject::~TBaseToolWindowConfigObject() = default;

TToolWindowCapabilities TBaseToolWindowConfigObject::GetCapabilities() const
{
    // Looked up by the object's own class, so a derived class answers with its own capabilities.
    return ::GetClassConfig<TBaseToolWindowClassConfig>(ClassConfig().Class()).Capabilities();
}

QString TBaseToolWindowConfigObject::GetCaption() const
{
    // Read once into a local, so the test and the returned text come from the same locked read
    // even if the caption is set in between.
    const QString custom = GetCustomCaption();
    return custom.isEmpty() ? TFormConfigObject::GetCaption() : custom;
}

TRef<IConfigValues> TBaseToolWindowConfigObject::DoGetConfig() const
{
    const TRef<IConfigValues> config = TFormConfigObject::DoGetConfig();
    const TToolWindowCapabilities capabilities = GetCapabilities();
    // The base class has put the keys into config by now, so a key that does not apply is taken
    // out again. The field itself keeps its value: a true fAutoHide stays true in the object and
    // is merely absent from the result.
    if (!capabilities.Contains(twcAutoHide))
        config->DeleteKey(QStringLiteral("AutoHide"));
    if (!capabilities.Contains(twcExecuteCommand))
        config->DeleteKey(QStringLiteral("RemoteID"));
    return config;
}

void TBaseToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TFormConfigObject::DoSetConfig(iConfig);
    // Older configurations kept the placement under "Align".
    const QString align = iConfig->ReadString(QStringLiteral("Align"), QString());
    // This has to follow the base call, so that "Align" wins over the placement set there. With
    // "Bottom" the placement becomes twcBrowserBottom whatever "Position" says; a missing key or
    // another text leaves it alone.
    if (align == QLatin1String("Bottom"))
        fPlacement = twcBrowserBottom;
    else if (align == QLatin1String("Top"))
        fPlacement = twcBrowserTop;
    // The current value serves as the default, so a missing key keeps what the field already
    // holds.
    fAutoHide = iConfig->ReadOnOff(QStringLiteral("AutoHide"), fAutoHide);
    fRemoteID = iConfig->ReadString(QStringLiteral("RemoteID"), fRemoteID);
}

// Each accessor locks for itself, so two getters called in a row may see the state before and
// after another thread's change.
TToolWindowPlacement TBaseToolWindowConfigObject::GetPlacement() const { return LockedRead(fPlacement); }
void TBaseToolWindowConfigObject::SetPlacement(TToolWindowPlacement iValue) { LockedWrite(fPlacement, iValue); }
qint32 TBaseToolWindowConfigObject::GetBorderWidth() const { return LockedRead(fBorderWidth); }
void TBaseToolWindowConfigObject::SetBorderWidth(qint32 iValue) { LockedWrite(fBorderWidth, iValue); }
TColor TBaseToolWindowConfigObject::GetBorderColor() const { return LockedRead(fBorderColor); }
void TBaseToolWindowConfigObject::SetBorderColor(TColor iValue) { LockedWrite(fBorderColor, iValue); }
bool TBaseToolWindowConfigObject::GetAutoHide() const { return LockedRead(fAutoHide); }
void TBaseToolWindowConfigObject::SetAutoHide(bool iValue) { LockedWrite(fAutoHide, iValue); }
QString TBaseToolWindowConfigObject::GetRemoteID() const { return LockedRead(fRemoteID); }
void TBaseToolWindowConfigObject::SetRemoteID(const QString& iValue) { LockedWrite(fRemoteID, iValue); }
QString TBaseToolWindowConfigObject::GetCustomCaption() const { return LockedRead(fCustomCaption); }
void TBaseToolWindowConfigObject::SetCustomCaption(const QString& iValue) { LockedWrite(fCustomCaption, iValue); }
