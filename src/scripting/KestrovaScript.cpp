/*
 * Turns script text into a program that C++ code can run and call, and converts values between the
 * script engine and QVariant on the way. Plug-ins are created with the host, declare their
 * functions while Compile runs, and look up script procedures once the runtime exists. Compile
 * replaces the program and the runtime, which Execute and FindProcedure then use. Routines from
 * FindProcedure point into that pair, so they must not outlive it.
 */
#include "scripting/KestrovaScript.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/FileTools.h"
#include "scripting/CoreScriptPlugin.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/ScriptBinding.h"
#include "scripting/ScriptPackage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Converts recursively: arrays, records and sets all become plain lists, so their script type is
// lost and FromVariant needs the declared type to rebuild them. Objects and routines have no
// counterpart and give an invalid variant.
QVariant ToVariant(const TPSValue& iValue)
{
    switch (iValue.Kind) {
    case TPSKind::Empty: return {};
    case TPSKind::Integer: return QVariant::fromValue(qlonglong(iValue.I));
    case TPSKind::Real: return iValue.D;
    case TPSKind::Boolean: return iValue.B;
    case TPSKind::String: return iValue.S;
    case TPSKind::Interface: return QVariant::fromValue(TRef<IInterface>(iValue.InterfaceObject()));
    case TPSKind::Array: {
        QVariantList list;
        // An array without data gives an empty list, not an invalid variant.
        if (iValue.C)
            for (const TPSValue& item : iValue.As<TPSArrayData>()->Items)
                list << ToVariant(item);
        return list;
    }
    case TPSKind::Record: {
        QVariantList list;
        for (const TPSValue& field : iValue.As<TPSRecordData>()->Fields)
            list << ToVariant(field);
        return list;
    }
    case TPSKind::Set: {
        QVariantList members;
        // Members come out in ascending order: a set holding 7 and 2 gives the list 2, 7.
        for (int i = 0; i < 256; ++i)
            if (iValue.As<TPSSetData>()->Has(i))
                members << i;
        return members;
    }
    case TPSKind::Object:
    case TPSKind::Routine: return {};
    }
    return {};
}

// The reverse of ToVariant. iType may be null, and then the variant's own type alone decides the
// kind of the result.
TPSValue FromVariant(const QVariant& iValue, const TPSType* iType)
{
    // Tested before the switch because this is a custom meta type, which has no constant id to use
    // as a case label.
    if (iValue.canConvert<TRef<IInterface>>() && iValue.metaType() == QMetaType::fromType<TRef<IInterface>>())
        return TPSValue::Intf(iValue.value<TRef<IInterface>>());
    TPSValue v;
    switch (iValue.metaType().id()) {
    case QMetaType::UnknownType: break;
    case QMetaType::Bool: v = TPSValue::Bool(iValue.toBool()); break;
    case QMetaType::Double:
    case QMetaType::Float: v = TPSValue::Real(iValue.toDouble()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char: v = TPSValue::Int(iValue.toLongLong()); break;
    case QMetaType::QByteArray: v = TPSValue::Str(QString::fromUtf8(iValue.toByteArray())); break;
    case QMetaType::QVariantList: {
        // A record comes as its fields in order, a set as its members.
        if (iType && iType->Kind == TPSTypeKind::Record) {
            const QVariantList fields = iValue.toList();
            v = DefaultValue(iType);
            auto* data = static_cast<TPSRecordData*>(v.C.get());
            // Stops at the shorter of the two lists. Two values for a record of three fields set
            // the first two and leave the third at its default; surplus values are ignored.
            for (size_t i = 0; i < iType->Fields.size() && i < size_t(fields.size()); ++i)
                data->Fields[i] = FromVariant(fields.at(qsizetype(i)), iType->Fields[i].second);
            return v;
        }
        if (iType && iType->Kind == TPSTypeKind::Set) {
            v = DefaultValue(iType);
            auto* data = static_cast<TPSSetData*>(v.C.get());
            for (const QVariant& member : iValue.toList())
                data->Add(member.toLongLong());
            return v;
        }
        v.Kind = TPSKind::Array;
        auto data = MakeArrayData();
        // Without a declared type the items are converted untyped, each by its own variant type.
        for (const QVariant& item : iValue.toList())
            data->Items.push_back(FromVariant(item, iType ? iType->Element : nullptr));
        v.C = std::move(data);
        break;
    }
    default: v = TPSValue::Str(iValue.toString()); break;
    }
    // Fits the value to the declared type. The record and set branches have returned before this,
    // as they were built from that type.
    return iType ? CoerceValue(v, iType) : v;
}

}  // namespace

TScriptBudget InstanceScriptBudget(IInstanceData* iInstance, const QString& iTimeLimitKey, int iDefaultTimeLimit)
{
    TScriptBudget budget;
    budget.MaxMilliseconds = iDefaultTimeLimit;
    // The cast widens the sum before it is multiplied: a limit of 2048 MiB is 2147483648 bytes,
    // one more than a 32-bit int can hold.
    budget.MaxLiveBytes = qint64(cDefaultScriptMemoryLimitMiB) * 1024 * 1024;
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config)
        return budget;
    const QString section = QStringLiteral("Kestrova");
    const QString options = QStringLiteral("Options");
    // A negative setting becomes 0, which means no limit. The same holds for the memory limit
    // below.
    budget.MaxMilliseconds = std::max(0, config->ReadInteger(section, options, iTimeLimitKey, iDefaultTimeLimit));
    budget.MaxLiveBytes =
        qint64(std::max(0, config->ReadInteger(section, options, QStringLiteral("ScriptMemoryLimit"),
                                               cDefaultScriptMemoryLimitMiB))) * 1024 * 1024;
    return budget;
}

TKestrovaScript::TKestrovaScript(IInstanceData* iInstance, IPlaylist* iCurrentPlaylist)
    : fInstance(iInstance), fCurrentPlaylist(iCurrentPlaylist)
{
    // A virtual call from a constructor reaches this class's version, even when a derived object
    // is being built. A derived class has to create its own plug-ins in its own constructor.
    CreatePlugins();
}

TKestrovaScript::~TKestrovaScript()
{
    // Plug-ins clean up while the runtime and the program still exist, so Finalize may still use
    // them.
    for (const TRef<IScriptPlugin>& plugin : fScriptPlugins) {
        try {
            plugin->Finalize();
        } catch (const std::exception&) {
            // A plug-in's failure to clean up does not keep the others from it.
        }
    }
    fScriptPlugins.clear();
    // The runtime was built on a reference to the program, so it has to go first.
    fRuntime.reset();
    fProgram.reset();
    fEnginePlugins.clear();
}

void TKestrovaScript::CreatePlugins()
{
    // The core units come first: the types binding, then the core plug-in
    // with the function table (it needs an instance).
    AddPSPlugin(QStringLiteral("KestrovaTypes"));
    // Without an instance the host has the types binding alone: no core functions and no plug-ins
    // from the factory.
    if (!fInstance)
        return;
    const TRef<TCoreScriptPlugin> core = MakeInstanceObject<TCoreScriptPlugin>(fInstance);
    // Set before OnCreate, so the playlist is already there when the plug-in sets itself up.
    core->SetCurrentPlaylist(fCurrentPlaylist);
    core->OnCreate(this);
    fScriptPlugins.push_back(TRef<IScriptPlugin>(core.Get()));
    IFactory* factory = fInstance->GetFactory();
    if (!factory)
        return;
    const QUuid id = IScriptPlugin::InterfaceID();
    const int count = int(factory->GetClasses(id).size());
    for (int i = 0; i < count; ++i) {
        // Objects are created by their index among the registered classes. One that does not
        // answer to IScriptPlugin is dropped, and the loop goes on with the next index.
        const TRef<IScriptPlugin> plugin = Query<IScriptPlugin>(factory->CreateObject(id, i).Get());
        if (!plugin)
            continue;
        plugin->OnCreate(this);
        fScriptPlugins.push_back(plugin);
    }
}

QString TKestrovaScript::ReadScriptFile(const QString& iFilename) const
{
    // The extension is compared in upper case, so .kvsx and .KVSX are both read as packages.
    if (QFileInfo(iFilename).suffix().toUpper() == QLatin1String("KVSX")) {
        // Has to precede the opening, which uses the key material set here. As it runs for each
        // package, a changed setting counts from the next one read.
        UsePackageKeyOfTheSettings();
        return OpenScriptPackage(ReadFileBytes(iFilename, cMaxScriptPackageSize));
    }
    const QFileInfo info(iFilename);
    // The size is tested before any text is loaded. A missing file passes this test and is left to
    // the reader below to report.
    if (info.exists() && info.size() > cMaxScriptPackageSize)
        throw EInOutError(QStringLiteral("Script file too large: %1").arg(iFilename));
    return ReadTextFileLines(iFilename).join(QLatin1Char('\n'));
}

// "Kestrova" / "Options" / "ScriptPackageKeyFile": a PEM file with the
// certificate and private key packages are opened with; empty (the
// default) keeps the built-in pair.
void TKestrovaScript::UsePackageKeyOfTheSettings() const
{
    IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr;
    if (!config)
        return;
    const QString keyFile =
        config->ReadString(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("ScriptPackageKeyFile"),
                           QString());
    SetScriptPackageKeyMaterial(keyFile.isEmpty() ? QByteArray() : ReadFileBytes(keyFile, 1024 * 1024));
}

void TKestrovaScript::LoadFromFile(const QString& iFilename)
{
    // Read before the file name is stored: if reading throws, the host keeps its former text and
    // name together.
    fText = ReadScriptFile(iFilename);
    fScriptFilename = iFilename;
}

// Returns false instead of throwing when nothing fits. iFromFile plays no part, so an include
// inside an included file is also resolved against the main script's folder.
bool TKestrovaScript::ResolveInclude(const QString& iName, const QString& iFromFile, QString& oPath, QString& oText)
{
    Q_UNUSED(iFromFile);
    try {
        QString path;
        const QString prefix = QString::fromLatin1(cRootFolderPrefix);
        if (iName.startsWith(prefix, Qt::CaseSensitive)) {
            if (!fInstance)
                return false;
            QString root = fInstance->GetRootFolder();
            if (!root.endsWith(QLatin1Char('/')))
                root += QLatin1Char('/');
            // With the root folder /data, the name $rootfolder\lib\a.kvs becomes /data/lib/a.kvs.
            path = root + QString(iName.mid(prefix.size())).replace(QLatin1Char('\\'), QLatin1Char('/'));
        } else {
            // Against the script's own folder; the working folder is left alone.
            const QString name = QString(iName).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Text set without a file has no folder of its own, so the current one stands in.
            const QString base = fScriptFilename.isEmpty() ? QDir::currentPath() : QFileInfo(fScriptFilename).absolutePath();
            path = QDir::isAbsolutePath(name) ? name : QDir(base).filePath(name);
        }
        path = QDir::cleanPath(path);
        QStringList candidates{path};
        const QFileInfo info(path);
        // Cuts the extension and its dot. For lib/util.inc the candidates are lib/util.inc,
        // lib/util.kvs and lib/util.kvsx, in that order; a name without an extension is tried as
        // it stands first.
        const QString stem = info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
        candidates << stem + QStringLiteral(".kvs") << stem + QStringLiteral(".kvsx");
        for (const QString& candidate : candidates) {
            const QFileInfo file(candidate);
            if (!file.isFile())
                continue;
            // The first existing file decides. If reading it throws, the include is refused and
            // the later candidates are not tried.
            oText = ReadScriptFile(candidate);
            oPath = candidate;
            return true;
        }
    } catch (const std::exception&) {
        // Any failure of the tests or the reading refuses the include.
    }
    return false;
}

void TKestrovaScript::AddEnginePlugin(std::unique_ptr<TPSPlugin> iPlugin)
{
    // A null plug-in is ignored, so the compile loops can call each entry without a test.
    if (iPlugin)
        fEnginePlugins.push_back(std::move(iPlugin));
}

void TKestrovaScript::AddPSPlugin(const QString& iName)
{
    AddEnginePlugin(TScriptBindingRegistry::Create(iName));
}

void TKestrovaScript::AddFunction(const QString& iHeader, TScriptRoutine iRoutine)
{
    // The compiler pointer is set only while Compile runs. A plug-in therefore declares its
    // functions in OnCompile, not in OnCreate.
    if (!fCompiler)
        throw EMessage(QStringLiteral("Script functions can only be declared while the script compiles"));
    // The header's types decide how results come back: records and sets,
    // which cross as lists, are rebuilt as the declared type.
    const TPSType* resultType = nullptr;
    // Anchored at the end of the header, so parameter types are not mistaken for the result:
    // "function F(iId: Integer): TInfo;" captures TInfo.
    static const QRegularExpression cResultType(QStringLiteral(":\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*;?\\s*$"));
    const QString header = iHeader.trimmed();
    if (header.startsWith(QStringLiteral("function"), Qt::CaseInsensitive)) {
        const QRegularExpressionMatch match = cResultType.match(header);
        // A procedure, or a header that does not match, leaves the type null, and the result is
        // then converted by its variant type alone.
        if (match.hasMatch())
            resultType = fCompiler->FindType(match.captured(1));
    }
    fCompiler->AddDelphiFunction(iHeader, [routine = std::move(iRoutine), resultType](TPSCallArgs& iArgs) {
        QVariantList arguments;
        for (int i = 0; i < iArgs.Count(); ++i)
            arguments << ToVariant(iArgs[i]);
        return FromVariant(routine(arguments), resultType);
    }, true);
}

// Gives an empty routine when nothing is compiled or the name is unknown, so callers test the
// result before calling it.
TScriptRoutine TKestrovaScript::FindProcedure(const QString& iName) const
{
    if (!fRuntime)
        return {};
    const int index = fRuntime->FindRoutine(iName);
    if (index < 0)
        return {};
    // The routine keeps bare pointers into the runtime and the program. It must not be called
    // after the next Compile or after the host is gone.
    TScriptRuntime* runtime = fRuntime.get();
    const TPSRoutine* routine = &fProgram->Routines[size_t(index)];
    return [runtime, routine, index](const QVariantList& iArguments) {
        std::vector<TPSValue> args;
        const auto& params = routine->Signature.Parameters;
        // The script's declaration sets the number of arguments. Missing ones get the default of
        // their type and surplus ones are dropped, so a call with an empty list also works for a
        // procedure that has parameters.
        for (size_t i = 0; i < params.size(); ++i)
            args.push_back(i < size_t(iArguments.size()) ? FromVariant(iArguments.at(qsizetype(i)), params[i].Type)
                                                         : DefaultValue(params[i].Type));
        return ToVariant(runtime->Call(index, args));
    };
}

void TKestrovaScript::OnCompileHook(TScriptCompiler& iCompiler)
{
    // Plug-ins go first because they may declare interfaces, and the IID_ loop at the end covers
    // just those known by then.
    for (const TRef<IScriptPlugin>& plugin : fScriptPlugins)
        plugin->OnCompile(this);
    // The host's own interface, which no binding unit declares: scripts
    // name IID_IScript like the identity of any other interface.
    if (!iCompiler.FindInterface(QStringLiteral("ISCRIPT")))
        iCompiler.AddInterface(nullptr, IScript::InterfaceID(), QStringLiteral("IScript"));
    // IID_ constants: a script names IID_IPlaylist to query for an interface.
    for (TPSInterfaceType* intf : iCompiler.InterfaceTypes())
        iCompiler.AddConstant(QStringLiteral("IID_") + intf->Name, QStringLiteral("String"),
                              TPSValue::Str(intf->Guid.toString(QUuid::WithBraces).toUpper()));
}

void TKestrovaScript::Compile()
{
    // The old program goes before anything can fail. After a failed compilation there is no
    // runtime, so Execute throws and FindProcedure finds nothing.
    fRuntime.reset();
    fProgram.reset();
    TScriptCompiler compiler;
    fCompiler = &compiler;
    // The compiler is a local object, so the pointer to it is cleared on every way out, exceptions
    // included.
    struct TReset
    {
        TScriptCompiler*& Compiler;
        ~TReset() { Compiler = nullptr; }
    } reset{fCompiler};
    QString setupError;
    try {
        for (const auto& plugin : fEnginePlugins)
            plugin->CompileImport1(compiler);
        OnCompileHook(compiler);
    } catch (const Exception& e) {
        // A failing declaration is reported like a compile error, at position 0:0 because no
        // script text is involved.
        setupError = e.Message();
    }
    if (!setupError.isEmpty())
        throw EScriptCompileError(QStringLiteral("[Error] (0:0): %1\n\r").arg(setupError));
    const TScriptIncludeHook hook = [this](const QString& iName, const QString& iFromFile, QString& oPath, QString& oText) {
        return ResolveInclude(iName, iFromFile, oPath, oText);
    };
    const bool ok = compiler.Compile(fText, fScriptFilename, hook);
    if (!ok) {
        QString text;
        for (const TScriptCompiler::TMessage& message : compiler.Messages())
            text += message.Formatted() + QStringLiteral("\n\r");
        throw EScriptCompileError(text);
    }
    // Taken out of the compiler, which ends with this method, while the runtime needs the program
    // for as long as it lives.
    fProgram = compiler.TakeProgram();
    fRuntime = std::make_unique<TScriptRuntime>(*fProgram);
    // Budget and output are handed over here, so a later SetBudget or SetOutput takes effect with
    // the next Compile. The stop flag is passed by address, which lets Stop reach a script that is
    // already running.
    fRuntime->SetBudget(fBudget);
    fRuntime->SetOutput(fOutput);
    fRuntime->SetStopFlag(&fStop);
    // The engine side is connected before AfterCompile, where plug-ins may already look up and
    // call script procedures.
    for (const auto& plugin : fEnginePlugins)
        plugin->ExecImport1(*fRuntime);
    for (const TRef<IScriptPlugin>& plugin : fScriptPlugins)
        plugin->AfterCompile(this);
}

void TKestrovaScript::Execute()
{
    if (!fRuntime)
        throw EScriptRuntimeError(QStringLiteral("Runtime error: (0,0) %1").arg(QStringLiteral("The script is not compiled")));
    try {
        fRuntime->RunMain();
    } catch (const EScriptException& e) {
        // Both kinds of script failure end up as one exception type with the position in its text,
        // such as (3,5) for row 3, column 5. Other exceptions pass through unchanged.
        throw EScriptRuntimeError(QStringLiteral("Runtime error: (%1,%2) %3").arg(e.Pos().Row).arg(e.Pos().Col).arg(e.Message()));
    } catch (const EScriptAborted& e) {
        throw EScriptRuntimeError(QStringLiteral("Runtime error: (%1,%2) %3").arg(e.Pos().Row).arg(e.Pos().Col).arg(e.Message()));
    }
}
