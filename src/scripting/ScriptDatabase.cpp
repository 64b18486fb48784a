#include "scripting/ScriptDatabase.h"

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"
#include "scripting/Engine/ScriptRuntime.h"
#include "scripting/KestrovaScript.h"
#include "scripting/NotificationScript.h"

namespace {

QString MessageOf(const std::exception& iError)
{
    return QString::fromUtf8(iError.what());
}

TPSValue Intf(IInterface* iObject)
{
    return TPSValue::Intf(TRef<IInterface>(iObject));
}

}  // namespace

KV_DEFINE_CLASS(TScriptDatabase, [](TClassInfoBuilder<TScriptDatabase>& b) {
    b.Implements<IScriptDatabase>();
    b.Attribute(ClassIDAttribute(QStringLiteral("ScriptDatabase")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Script")));
    b.Field("fFilename", &TScriptDatabase::fFilename, PersistentStringAttribute(QStringLiteral("Filename"), QString()));
})

TScriptDatabase::TScriptDatabase(IInstanceData* iInstance) : TBaseAutoLockingDatabase(iInstance) {}

TScriptDatabase::~TScriptDatabase() = default;

QString TScriptDatabase::GetFilename() const
{
    return LockedRead(fFilename);
}

void TScriptDatabase::SetFilename(const QString& iValue)
{
    LockedWrite(fFilename, iValue, cdConfigObjectRestart);
}

QString TScriptDatabase::GetUniqueID() const
{
    return QStringLiteral("script:") + GetFilename();
}

QString TScriptDatabase::GetDefaultDatabaseCaption() const
{
    return QStringLiteral("Script (%1)").arg(GetFilename());
}

int TScriptDatabase::Routine(const QString& iName, bool iRequired) const
{
    if (!fScript || !fScript->Runtime()) {
        if (iRequired)
            throw EMessage(QStringLiteral("Script not loaded."));
        return -1;
    }
    const int index = fScript->Runtime()->FindRoutine(iName);
    if (index < 0 && iRequired)
        throw EMessage(QStringLiteral("Missing function or procedure: %1").arg(iName));
    return index;
}

TPSValue TScriptDatabase::Call(int iRoutine, std::vector<TPSValue>& ioArguments) const
{
    // The caller holds the update lock: one call into the script at a time.
    return fScript->Runtime()->Call(iRoutine, ioArguments);
}

TRef<IPlaylist> TScriptDatabase::NewPlaylist()
{
    return TBaseAutoLockingDatabase::DoGetPlaylist(TDateTime(), 0);
}

void TScriptDatabase::Stamp(IPlaylist* iPlaylist) const
{
    if (!iPlaylist)
        return;
    const QString id = GetUniqueID();
    for (int i = 0, n = iPlaylist->GetCount(); i < n; ++i)
        if (const TRef<IPlaylistItem> item = iPlaylist->GetItem(i))
            item->SetDatabase(id);
}

void TScriptDatabase::ReleaseScript()
{
    fScript.reset();
}

void TScriptDatabase::DoConnect()
{
    ReleaseScript();
    const QString filename = GetFilename();
    try {
        fScript = std::make_unique<TKestrovaScript>(Instance(), nullptr);
        fScript->SetBudget(InstanceScriptBudget(Instance(), QStringLiteral("BackgroundScriptTimeLimit"),
                                                TNotificationScript::cDefaultTimeLimit));
        fScript->LoadFromFile(filename);
        fScript->Compile();
        fScript->Execute();
    } catch (const std::exception& error) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("Error compiling database script %1: %2").arg(filename, MessageOf(error)));
        ReleaseScript();
        throw;
    }
    const int connect = Routine(QStringLiteral("Connect"), false);
    if (connect >= 0) {
        std::vector<TPSValue> none;
        Call(connect, none);
    }
}

void TScriptDatabase::DoCloseConnection()
{
    struct TRelease
    {
        TScriptDatabase& Database;
        ~TRelease() { Database.ReleaseScript(); }
    } release{*this};
    const int disconnect = Routine(QStringLiteral("Disconnect"), false);
    if (disconnect >= 0) {
        std::vector<TPSValue> none;
        Call(disconnect, none);
    }
}

bool TScriptDatabase::DoCheckConnectionAlive()
{
    const int alive = Routine(QStringLiteral("ConnectionAlive"), false);
    if (alive < 0)
        return true;
    std::vector<TPSValue> none;
    return ValueToBool(Call(alive, none));
}

void TScriptDatabase::DoConnectedTick()
{
    const int check = Routine(QStringLiteral("IsConnected"), false);
    if (check >= 0) {
        std::vector<TPSValue> none;
        Call(check, none);
    }
}

void TScriptDatabase::DoExecuteSQL(const QString& iSQL)
{
    const int execute = Routine(QStringLiteral("ExecuteSQL"), false);
    if (execute < 0)
        return;
    std::vector<TPSValue> arguments{TPSValue::Str(iSQL)};
    Call(execute, arguments);
}

TDatabaseCapabilities TScriptDatabase::GetCapabilities() const
{
    // Under the update lock as well, so the script never runs on two threads.
    auto& self = const_cast<TScriptDatabase&>(*this);
    const TUpdateScope<TBaseDatabase> update(self);
    const int capabilities = Routine(QStringLiteral("GetCapabilities"), false);
    if (capabilities < 0)
        return {};
    std::vector<TPSValue> none;
    const TPSValue result = Call(capabilities, none);
    quint32 mask = 0;
    if (result.Kind == TPSKind::Set && result.C)
        for (int i = 0; i < EnumTypeInfo<TDatabaseCapability>().Count() && i < 32; ++i)
            if (result.As<TPSSetData>()->Has(i))
                mask |= quint32(1) << i;
    return TDatabaseCapabilities::FromMask(mask);
}

TRef<IPlaylistItem> TScriptDatabase::DoCreatePlaylistItem(const QString& iID)
{
    const int create = Routine(QStringLiteral("CreatePlaylistItem"), true);
    std::vector<TPSValue> arguments{TPSValue::Str(iID), TPSValue()};
    Call(create, arguments);
    const TRef<IPlaylistItem> item = Query<IPlaylistItem>(arguments[1].InterfaceObject());
    if (item)
        item->SetDatabase(GetUniqueID());
    return item;
}

void TScriptDatabase::DoSavePlaylistItem(IPlaylistItem* iItem)
{
    const int save = Routine(QStringLiteral("SavePlaylistItem"), true);
    std::vector<TPSValue> arguments{Intf(iItem)};
    Call(save, arguments);
}

TRef<IPlaylist> TScriptDatabase::DoGetPlaylist(TDateTime iSlot, int iSubPlaylist)
{
    Q_UNUSED(iSubPlaylist);
    const TRef<IPlaylist> playlist = NewPlaylist();
    const int get = Routine(QStringLiteral("GetPlaylist"), false);
    if (get >= 0) {
        std::vector<TPSValue> arguments{Intf(playlist.Get()), TPSValue::Real(iSlot.Value())};
        Call(get, arguments);
    }
    Stamp(playlist.Get());
    return playlist;
}

TRef<IPlaylist> TScriptDatabase::DoSearchItems(const QString& iTerm)
{
    const TRef<IPlaylist> playlist = NewPlaylist();
    const int search = Routine(QStringLiteral("SearchItems"), false);
    if (search >= 0) {
        std::vector<TPSValue> arguments{TPSValue::Str(iTerm), Intf(playlist.Get())};
        Call(search, arguments);
    }
    Stamp(playlist.Get());
    return playlist;
}

void TScriptDatabase::DoFillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData)
{
    const int fill = Routine(QStringLiteral("FillDatabaseTree"), false);
    if (fill < 0)
        return;
    std::vector<TPSValue> arguments{Intf(iTree),
                                    TPSValue::Int(qint32(iParent)),
                                    Intf(static_cast<IDatabase*>(this)),
                                    TPSValue::Int(iParentData.NodeType),
                                    TPSValue::Str(iParentData.Caption),
                                    TPSValue::Real(iParentData.Duration),
                                    TPSValue::Bool(iParentData.ExpectChildren),
                                    TPSValue::Str(iParentData.Data)};
    Call(fill, arguments);
}

TRef<IPlaylistItem> TScriptDatabase::DoReverseLookup(const QString& iFilename)
{
    const int lookup = Routine(QStringLiteral("ReverseLookup"), false);
    if (lookup < 0)
        return {};
    std::vector<TPSValue> arguments{TPSValue::Str(iFilename), TPSValue()};
    Call(lookup, arguments);
    const TRef<IPlaylistItem> item = Query<IPlaylistItem>(arguments[1].InterfaceObject());
    if (item)
        item->SetDatabase(GetUniqueID());
    return item;
}
