#include "Classes/Config/ConfigObject.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "logging/SystemLogIntf.h"

namespace {

const QString cClassAttribute = QStringLiteral("Class");
const QString cTypeMember = QStringLiteral("Type");

// The text of a child element; false for one that holds markup.
bool TryElementText(ISXMLNode* iElement, QString& oText)
{
    try {
        oText = iElement->GetNodeText();
    } catch (const EXMLDocError&) {
        return false;
    }
    return true;
}

} // namespace

// ---- TBaseConfigObject ----

KV_DEFINE_CLASS(TBaseConfigObject, [](TClassInfoBuilder<TBaseConfigObject>&) {})

TBaseConfigObject::TBaseConfigObject(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
{
}

TBaseConfigObject::~TBaseConfigObject() = default;

TRef<IConfigValues> TBaseConfigObject::GetConfig() const
{
    return RunInRead([&] { return DoGetConfig(); });
}

void TBaseConfigObject::SetConfig(IConfigValues* iConfig)
{
    RunInUpdate([&] {
        DoSetConfig(iConfig);
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TBaseConfigObject::DoGetConfig() const
{
    TRef<IConfigValues> result = MakeRef<TConfigStringList>();
    SaveFieldsToConfigValues(result.Get(), AddressOf(*this), PersistentFields());
    return result;
}

void TBaseConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    LoadFieldsFromConfigValues(iConfig, AddressOf(*this), PersistentFields());
}

void TBaseConfigObject::LoadFieldsFromXML(ISXMLNode* iNode)
{
    const TRef<TConfigStringList> config = MakeRef<TConfigStringList>();
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    for (int index = 0; index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> child = children->GetItem(index);
        QString text;
        if (IsElementNode(*child) && TryElementText(child.Get(), text))
            config->WriteString(child->GetNodeName(), text);
    }
    SetConfig(config.Get());
}

void TBaseConfigObject::SaveFieldsToXML(ISXMLNode* iNode, quint32) const
{
    const QString classID = GetClassConfig().ID();
    if (!classID.isEmpty())
        iNode->SetAttribute(cClassAttribute, classID);
    const TRef<IConfigValues> config = DoGetConfig();
    for (int index = 0; index < config->GetCount(); ++index)
        iNode->AddChild(config->GetName(index), config->GetValueFromIndex(index));
}

void TBaseConfigObject::LoadFields(const IPersistentObject* iObject)
{
    const TRef<TConfigStringList> config = MakeRef<TConfigStringList>();
    for (const QString& name : iObject->GetNamesArray()) {
        const TRef<IPersistentStorage> value = iObject->GetValue(name);
        if (value->GetType() == ptString)
            config->WriteString(name, value->AsString()->GetValue());
    }
    SetConfig(config.Get());
}

TRef<IPersistentObject> TBaseConfigObject::SaveFields(quint32) const
{
    TRef<IPersistentObject> result = CreatePersistentObject();
    const QString classID = GetClassConfig().ID();
    if (!classID.isEmpty())
        result->SetString(cTypeMember, classID);
    const TRef<IConfigValues> config = DoGetConfig();
    for (int index = 0; index < config->GetCount(); ++index)
        result->SetString(config->GetName(index), config->GetValueFromIndex(index));
    return result;
}

void TBaseConfigObject::AssignFields(const ISerializable* iSource, bool)
{
    // Only read: GetConfig is const.
    const TRef<IBaseConfigObject> source = Query<IBaseConfigObject>(const_cast<ISerializable*>(iSource));
    if (!source)
        throw EAssertionFailed(QStringLiteral("Assertion failure (Classes/ConfigObject): %1 assigned from an object "
                                              "that is no configuration object")
                                   .arg(ClassInfo().ClassName()));
    SetConfig(source->GetConfig().Get());
}

// ---- TConfigObject ----

KV_DEFINE_CLASS(TConfigObject, [](TClassInfoBuilder<TConfigObject>& b) {
    b.Field("fEnabled", &TConfigObject::fEnabled, PersistentOnOffAttribute(QStringLiteral("Enabled"), true));
})

TConfigObject::TConfigObject(IInstanceData* iInstance)
    : TBaseConfigObject(iInstance)
{
}

TConfigObject::~TConfigObject() = default;

bool TConfigObject::GetEnabled() const
{
    return LockedRead(fEnabled);
}

bool TConfigObject::GetActive() const
{
    return LockedRead(fActive);
}

void TConfigObject::SetEnabled(bool iValue)
{
    Switch(fEnabled, iValue);
}

void TConfigObject::SetActive(bool iValue)
{
    Switch(fActive, iValue);
}

QString TConfigObject::GetCaption() const
{
    return RunInRead([&] { return GetDefaultCaption(); });
}

void TConfigObject::DoTurnOn()
{
}

void TConfigObject::DoTurnOff()
{
}

QString TConfigObject::GetDefaultCaption() const
{
    return GetObjectClassDescription();
}

void TConfigObject::IncrementUpdateState()
{
    TBaseConfigObject::IncrementUpdateState();
    if ((Changes() & cdConfigObjectRestart) == 0)
        return;
    if (fRunning)
        TurnOff();
    if (IsToRun())
        TurnOn();
}

void TConfigObject::BeforeDestroy()
{
    TBaseConfigObject::BeforeDestroy();
    SetActive(false);
}

void TConfigObject::Switch(bool& ioFlag, bool iValue)
{
    RunInUpdate([&] {
        if (ioFlag == iValue)
            return;
        const bool previous = ioFlag;
        const auto fail = [&](const QString& iMessage) {
            ioFlag = previous;
            if (ISystemLog* log = Instance()->GetSystemLog()) {
                log->Log(lcError,
                         QStringLiteral("Error (de-)activating object \"%1\": %2").arg(GetDefaultCaption(), iMessage));
            }
            // Called inside the catch blocks below, so the report shows the exception.
            SaveBugReport(Instance(), false);
        };
        ioFlag = iValue;
        try {
            if (IsToRun() && !fRunning)
                TurnOn();
            else if (!IsToRun() && fRunning)
                TurnOff();
            MarkChanged(cdConfigObjectState);
        } catch (const Exception& error) {
            fail(error.Message());
        } catch (const std::exception& error) {
            fail(QString::fromUtf8(error.what()));
        }
    });
}

void TConfigObject::TurnOn()
{
    DoTurnOn();
    fRunning = true;
}

void TConfigObject::TurnOff()
{
    DoTurnOff();
    fRunning = false;
}
