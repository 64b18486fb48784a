/*
 * Gives scripts their general function library, from logging, playout and databases to files, HTTP
 * and unit conversions. OnCreate asks for units, Headers lists the declarations, and OnCompile
 * walks that list and hands each header its native routine in the same order, so the two must be
 * changed together. At run time a routine reads its TPSValue arguments through the small helpers
 * on top and wraps its answer again. State kept between calls is the playback control and the
 * database a script selected. The last part declares bare interface names that headers need when
 * no unit has supplied them.
 */
#include "scripting/CoreScriptPlugin.h"

#include "Actions/MixerControl.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallItemIntf.h"
#include "Cartwall/CartwallPageControlIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/FileAccess/TempFileStream.h"
#include "Classes/Instance/ConfiguredEmail.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/DurationTools.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/LevelTools.h"
#include "Foundation/MemoryManager.h"
#include "Foundation/RegexTools.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/SystemTools.h"
#include "Foundation/TextTools.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "logging/SystemLogIntf.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/Engine/ScriptRuntime.h"
#include "scripting/KestrovaScript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <cmath>
#include <ctime>

namespace {

using A = TPSCallArgs;

// The readers from here to Flag answer a wrong kind of value with a neutral one instead of
// raising. Here a number gives an empty string, not its digits.
QString Text(const TPSValue& iValue)
{
    return iValue.Kind == TPSKind::String ? iValue.S : QString();
}

// Reals are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Strings and objects give 0.
qint64 Integer(const TPSValue& iValue)
{
    switch (iValue.Kind) {
    case TPSKind::Integer: return iValue.I;
    case TPSKind::Real: return qint64(iValue.D);
    case TPSKind::Boolean: return iValue.B ? 1 : 0;
    default: return 0;
    }
}

double Number(const TPSValue& iValue)
{
    return iValue.Kind == TPSKind::Real ? iValue.D : double(Integer(iValue));
}

// Numbers follow the nonzero rule by way of Integer, so a real of 0.5 is cut to 0 and reads as
// False.
bool Flag(const TPSValue& iValue)
{
    return iValue.Kind == TPSKind::Boolean ? iValue.B : Integer(iValue) != 0;
}

template <class I>
TRef<I> Interface(const TPSValue& iValue)
{
    return Query<I>(iValue.InterfaceObject());
}

// Two overloads wrap an object for the script, one for references and one for the plain pointers
// that instance getters return. Both hand it on as the base interface.
template <class I>
TPSValue Result(const TRef<I>& iValue)
{
    return TPSValue::Intf(TRef<IInterface>(iValue.Get()));
}

template <class I>
TPSValue Result(I* iValue)
{
    return TPSValue::Intf(TRef<IInterface>(iValue));
}

// A script's 8-bit string: characters up to 255 are its bytes, anything
// else goes as UTF-8.
QByteArray Bytes(const QString& iText)
{
    // One character above 255 turns the whole text to UTF-8, not just itself: "é" alone is the
    // single byte E9, but in "é€" it becomes C3 A9.
    for (const QChar c : iText)
        if (c.unicode() > 0xFF)
            return iText.toUtf8();
    return iText.toLatin1();
}

TPSValue None()
{
    return {};
}

// Accepts two forms: an integer is taken as a ready bit mask, and a set is folded into one, so a
// set with members 0 and 2 gives 1 + 4 = 5. Another kind of value gives the empty mask.
TPlaylistItemTypes ItemTypes(const TPSValue& iValue)
{
    if (iValue.Kind == TPSKind::Integer)
        return TPlaylistItemTypes::FromMask(quint32(iValue.I));
    quint32 mask = 0;
    if (iValue.Kind == TPSKind::Set && iValue.C)
        for (int i = 0; i < 32; ++i)
            if (iValue.As<TPSSetData>()->Has(i))
                mask |= quint32(1) << i;
    return TPlaylistItemTypes::FromMask(mask);
}

// Without an instance or a log the text is dropped, so SystemLog can still be called in a script
// that has neither.
void Log(IInstanceData* iInstance, TLogCategory iCategory, const QString& iText)
{
    if (ISystemLog* log = iInstance ? iInstance->GetSystemLog() : nullptr)
        log->Log(iCategory, iText);
}

// Turns a missing instance into an exception with a clear text instead of a null dereference. The
// routines call it when they run, so a script still compiles without an instance.
IInstanceData& Require(IInstanceData* iInstance)
{
    if (!iInstance)
        throw EMessage(QStringLiteral("The script runs without an instance"));
    return *iInstance;
}

// The silent kind of client error (the server closed without an answer) gives an empty result.
template <class F>
QString Quietly(F&& iCall)
{
    // Just this one exception is swallowed; others pass on to the caller.
    try {
        return iCall();
    } catch (const EIdConnClosedGracefully&) {
        return QString();
    }
}

// Cuts form data into one field per line and accepts all three line ends. The CR LF pair stands
// first in the pattern, so it counts as one break. Blank lines are dropped: a=1, an empty line and
// b=2 give two fields.
TRef<IStrings> FormLines(const QString& iData)
{
    const TRef<IStrings> lines = MakeRef<TStringsAdapter>();
    for (const QString& line : iData.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::KeepEmptyParts))
        if (!line.isEmpty())
            lines->Add(line);
    return lines;
}

// Downloads through a temporary file of the instance, which replaces the
// target only when the whole transfer arrived.
template <class F>
void DownloadToFile(IInstanceData& iInstance, const QString& iTarget, F&& iTransfer)
{
    if (iTarget.isEmpty())
        throw EMessage(QStringLiteral("No target file name"));
    const std::unique_ptr<TTempFileStream> temp = TTempFileStream::Create(iInstance.GetTempFilename(QStringLiteral(".tmp")));
    // An exception in the transfer leaves here and the copy below is not reached, so an existing
    // target keeps its content.
    iTransfer(temp.get());
    // The copy reads the file by name, so bytes still in the stream's buffer must be written out
    // first; a write that fails late, as on a full disk, shows up here.
    if (!temp->flush())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(temp->fileName(), temp->errorString()));
    CopyFileOrRaise(temp->fileName(), iTarget, true);
}

const QString cDateTimeType = QStringLiteral("TDateTime");

QString MemoryText(qint64 iBytes)
{
    return QStringLiteral("%1 KB").arg(iBytes / 1024);
}

} // namespace

KV_DEFINE_CLASS(TCoreScriptPlugin, [](TClassInfoBuilder<TCoreScriptPlugin>&) {})

void TPSImport_Classes::CompileImport1(TScriptCompiler& iCompiler)
{
    iCompiler.AddTypeS(QStringLiteral("TPoint"), QStringLiteral("record X, Y : integer; end"));
}

TCoreScriptPlugin::TCoreScriptPlugin(IInstanceData* iInstance) : TBaseScriptPlugin(iInstance) {}

TCoreScriptPlugin::~TCoreScriptPlugin() = default;

// CoreScriptForwards comes last: it declares just those interfaces the compiler cannot find yet,
// so the units before it get to supply the full declarations.
void TCoreScriptPlugin::OnCreate(IScript* iScript)
{
    // The host adds the types unit itself, first of all; names no unit has
    // (the engine's libraries it does not offer) are skipped.
    static const char* const cUnits[] = {
        "DLL", "Classes", "ComObj", "DateUtils", "Controls", "StdCtrls", "Forms", "DB",
        "ExportInterfaces", "SimpleXMLInterface", "SimpleSQLInterface", "PersistentStorageInterface",
        "KestrovaInterfaces", "DBTypes", "DBInterfaces", "CoreScriptForwards"};
    for (const char* unit : cUnits)
        iScript->AddPSPlugin(QString::fromLatin1(unit));
}

// The position in this list is the link to OnCompile: the n-th header gets the n-th routine there.
// A line added, removed or moved here needs the same change at the same place there.
// iHasCurrentPlaylist changes just the result type of CurrentPlaylist, so the number of lines is
// the same either way.
QStringList TCoreScriptPlugin::Headers(bool iHasCurrentPlaylist)
{
    return {
        QStringLiteral("procedure SystemLog(iMessage: string);"),
        QStringLiteral("procedure RunScript(iFilename: string);"),
        QStringLiteral("procedure ExecuteCommand(iCommand: string);"),
        QStringLiteral("procedure ShellExecute(iProgram, iParameters: string);"),
        QStringLiteral("procedure ShellExecuteHidden(iProgram, iParameters: string);"),
        QStringLiteral("function Random(iRange: integer): integer;"),
        QStringLiteral("procedure SetApplicationTitle(iValue: string);"),
        QStringLiteral("function PlayoutEngine: IPlayoutEngine;"),
        QStringLiteral("function PlaylistCount: integer;"),
        QStringLiteral("function SelectPlaylist(iIndex: integer): boolean;"),
        QStringLiteral("function Playlist(iIndex: integer): IPlaybackControl;"),
        iHasCurrentPlaylist ? QStringLiteral("function CurrentPlaylist: IPlaylist;")
                            : QStringLiteral("function CurrentPlaylist: IPlaybackControl;"),
        QStringLiteral("function PlaybackControl(iIndex: integer): IPlaybackControl;"),
        QStringLiteral("function CurrentPlaybackControl: IPlaybackControl;"),
        QStringLiteral("function Cartwall: ICartwallControl;"),
        QStringLiteral("function DatabaseCount: integer;"),
        QStringLiteral("function SelectDatabase(iIndex: integer): boolean;"),
        QStringLiteral("function Database(iIndex: integer): IDatabase;"),
        QStringLiteral("function CurrentDatabase: IDatabase;"),
        QStringLiteral("function ComPort(iPort: string): IComPort;"),
        QStringLiteral("function Factory: IFactory;"),
        QStringLiteral("function Config: IConfiguration;"),
        QStringLiteral("function FakeNow: TDateTime;"),
        QStringLiteral("function ThisHour: TDateTime;"),
        QStringLiteral("function NextHour: TDateTime;"),
        QStringLiteral("function Today: TDateTime;"),
        QStringLiteral("function Tomorrow: TDateTime;"),
        QStringLiteral("function Instance: IInstanceData;"),
        QStringLiteral("function AlbumArtService: IAlbumArtService;"),
        QStringLiteral("procedure Sleep(milliseconds: Cardinal);"),
        QStringLiteral("function IntToHex(Value: int64; Digits: integer): string;"),
        QStringLiteral("function GetRuntimeData(iKey: string): string;"),
        QStringLiteral("procedure SetRuntimeData(iKey: string; iValue: string);"),
        QStringLiteral("function FileAge(const FileName: string; out FileDateTime: TDateTime): Boolean;"),
        QStringLiteral("function MoveFile(const OldName, NewName: string): boolean;"),
        QStringLiteral("function CopyFile(const iSource, iDestination: string; iOverwrite: boolean): boolean;"),
        QStringLiteral("function FindAudioFiles(iPattern: string; iRecursive: boolean): IStrings;"),
        QStringLiteral("procedure ShowMessage(const iMessage: string);"),
        QStringLiteral("function Frac(Val: Extended): Extended;"),
        QStringLiteral("function preg_match(iPattern, iString: string; out oMatches: IStrings): boolean;"),
        QStringLiteral("function StringReplace(iText, iSearch, iReplace: string): string;"),
        QStringLiteral("function FileSize(iFilename: string): int64;"),
        QStringLiteral("procedure SendMail(iTo, iSubject, iBody: string);"),
        QStringLiteral("function WrapText(const Line: string; MaxCol: Integer): string;"),
        QStringLiteral("function MixerCount: integer;"),
        QStringLiteral("function Mixer(iIndex: integer): IMixer;"),
        QStringLiteral("function GetNextItems(iItem: IPlaylistItem; iIncludeItemTypes: TPlaylistItemTypes): IPlaylist;"),
        QStringLiteral("procedure TraversePlaylist(iItems: IPlaylist; iRecursively: boolean; iCallback: TTraversePlaylistCallback);"),
        QStringLiteral("function ResolveDBServerURL(iURL: string; iPurpose: TAudioPurpose; out oURL: string): boolean;"),
        QStringLiteral("function HTTPGet(iURL: string): string;"),
        QStringLiteral("function HTTPGetEx(iURL: string; iCustomHeaders: IStrings): string;"),
        QStringLiteral("procedure HTTPGetAsync(iURL: string);"),
        QStringLiteral("function HTTPGetFile(iURL, iTargetFilename: string): string;"),
        QStringLiteral("function HTTPPost(iURL: string; iData: string): string;"),
        QStringLiteral("procedure HTTPPostAsync(iURL: string; iData: string);"),
        QStringLiteral("function HTTPPostRaw(iURL: string; iContentType: string; iData: RawByteString): string;"),
        QStringLiteral("procedure HTTPPostRawAsync(iURL: string; iContentType: string; iData: RawByteString)"),
        QStringLiteral("function HTTPPutRaw(iURL: string; iContentType: string; iData: AnsiString; iCustomHeaders: IStrings): string;"),
        QStringLiteral("procedure FTPGet(iHost: string; iPort: integer; iUser, iPassword, iFilename, iLocalFile: string)"),
        QStringLiteral("function SecondsToTimeValue(iSeconds: double): TTimeValue;"),
        QStringLiteral("function TimeValueToSeconds(iValue: TTimeValue): double;"),
        QStringLiteral("function Exp(const X: Extended): Extended;"),
        QStringLiteral("function Ln(const X: Extended): Extended;"),
        QStringLiteral("function FileExists(const FileName: string): Boolean;"),
        QStringLiteral("function ExtractFileName(const FileName: string): string;"),
        QStringLiteral("function ExtractFileExt(const FileName: string): string;"),
        QStringLiteral("function ChangeFileExt(const FileName, Extension: string): string;"),
        QStringLiteral("function DeleteFile(const FileName: string): Boolean;"),
        QStringLiteral("function GetTickCount64: int64;"),
        QStringLiteral("function URLEncodeAnsi(const iString: string): string;"),
        QStringLiteral("function URLEncodeUTF8(const iString: string): string;"),
        QStringLiteral("function URLEncode(const iString: string): string;"),
        QStringLiteral("function ISOWeek(DateTime: TDateTime): integer;"),
        QStringLiteral("function FormatTimeValue(const iFormat: string; iTruncate: boolean; iValue: TTimeValue): string;"),
        QStringLiteral("function DBToLinear(iValue: single): single;"),
        QStringLiteral("function LinearToDB(iValue: single): single;"),
        QStringLiteral("function ScaleToDB(iScale: single; iOverhead: single): single;"),
        QStringLiteral("function DBToScale(iDB: single; iOverhead: single): single;"),
        QStringLiteral("function FindFiles(const iPattern: string; iRecursive: boolean): IStrings;"),
        QStringLiteral("function TimeValueToDateTime(iValue: TTimeValue): TDateTime;"),
        QStringLiteral("function DateTimeToTimeValue(iDateTime: TDateTime): TTimeValue;"),
        QStringLiteral("function DateTimeToISO8601(iValue: TDateTime; iEmptyIfZero: boolean; iWithMilliseconds: boolean): string;"),
        QStringLiteral("function TryISO8601ToDateTime(const iValue: string; var oValue: TDateTime): boolean;"),
        QStringLiteral("function ISO8601ToDateTime(const iValue: string; iDefault: TDateTime): TDateTime;"),
        QStringLiteral("function GetAllocatedMemory: string;"),
        QStringLiteral("function GetLargestFreeBlock: string;"),
    };
}

// Callers choose the encoding by the bytes they pass in: URLEncodeUTF8 hands over UTF-8, URLEncode
// and URLEncodeAnsi the 8-bit code page.
QString TCoreScriptPlugin::URLEncodeBytes(const QByteArray& iBytes)
{
    // The bytes that stay are characters of the system's 8-bit code page.
    return AnsiBytesToString(PercentEncodeBytes(iBytes));
}

// Maps a level in dB to a scale position by straight lines between the points -200, -60, -40, -30,
// -20 and 0 dB at 0, 0.03, 0.15, 0.3, 0.5 and 1. Each piece starts where the one before ends, so
// the curve has no jumps. ScaleToDB holds the same points and must be changed with it. Without
// overhead, -10 dB gives 0.5 + 10 * 0.5 / 20 = 0.75.
float TCoreScriptPlugin::DBToScale(float iDB, float iOverhead)
{
    float position;
    if (iDB <= -200)
        position = 0;
    else if (iDB <= -60)
        position = (iDB + 200) * 0.03f / 140;
    else if (iDB <= -40)
        position = 0.03f + (iDB + 60) * 0.12f / 20;
    else if (iDB <= -30)
        position = 0.15f + (iDB + 40) * 0.15f / 10;
    else if (iDB <= -20)
        position = 0.3f + (iDB + 30) * 0.2f / 10;
    else
        position = 0.5f + (iDB + 20) * 0.5f / 20;
    // The divisor is the position the last piece gives for iOverhead itself, so that level lands
    // on 1. With 12 dB of overhead it is 32 * 0.5 / 20 + 0.5 = 1.3, and 0 dB moves down from 1 to
    // about 0.77.
    if (iOverhead > 0)
        position /= (iOverhead + 20) * 0.5f / 20 + 0.5f;
    return position;
}

// Inverse of DBToScale: the overhead is multiplied back in first, then the piece is found from the
// top down by its lower bound. Scale 1 with an overhead of 12 gives s = 1.3 and -(1 - 0.8 / 0.5) *
// 20 = 12 dB.
float TCoreScriptPlugin::ScaleToDB(float iScale, float iOverhead)
{
    float s = iScale;
    if (iOverhead > 0)
        s *= (iOverhead + 20) * 0.5f / 20 + 0.5f;
    if (s >= 0.5f)
        return -(1 - (s - 0.5f) / 0.5f) * 20;
    if (s >= 0.3f)
        return -20 - (1 - (s - 0.3f) / 0.2f) * 10;
    if (s >= 0.15f)
        return -30 - (1 - (s - 0.15f) / 0.15f) * 10;
    if (s >= 0.03f)
        return -40 - (1 - (s - 0.03f) / 0.12f) * 20;
    return -60 - (1 - s / 0.03f) * 140;
}

TRef<IPlayoutEngine> TCoreScriptPlugin::Engine() const
{
    return GetPlayoutEngine(&Require(Instance()));
}

// The control chosen by SelectPlaylist, or the first one while the script has chosen none.
TRef<IPlaybackControl> TCoreScriptPlugin::CurrentPlaybackControl() const
{
    if (fSelectedPlaybackControl)
        return fSelectedPlaybackControl;
    return Engine()->GetPlaybackControl(0);
}

// Both script procedures for starting programs end here, behind one permission check. The log gets
// an entry for a refusal, for an attempt and for a start that failed.
void TCoreScriptPlugin::ShellExecute(const QString& iProgram, const QString& iParameters, bool iHidden) const
{
    IInstanceData& instance = Require(Instance());
    // Permission has to be given in the configuration: without a configuration the answer is no,
    // and the default passed for the option is false.
    IConfiguration* config = instance.GetConfig();
    const bool allowed = config && config->ReadOnOff(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                                     QStringLiteral("AllowScriptShellExecute"), false);
    if (!allowed) {
        Log(&instance, lcWarning, QStringLiteral("Script start of \"%1\" refused: starting programs from scripts is not allowed").arg(iProgram));
        throw EScriptShellExecuteRefused(QStringLiteral("Starting programs from scripts is not allowed"));
    }
    Log(&instance, lcInfo, QStringLiteral("Script starts \"%1\" with \"%2\"").arg(iProgram, iParameters));
    // Whether the start succeeded is not reported to the script.
    if (!ShellOpenEx(iProgram, iParameters, iHidden ? swHide : swShowNormal))
        Log(&instance, lcWarning, QStringLiteral("Script could not start \"%1\"").arg(iProgram));
}

void TCoreScriptPlugin::Declare(TKestrovaScript& iScript, const QString& iHeader, TPSNativeRoutine iRoutine) const
{
    iScript.Compiler()->AddDelphiFunction(iHeader, std::move(iRoutine), true);
}

// Declares the functions, one call of next per header. The routines keep this and the instance
// pointer, so both have to live as long as the script can call them. fCurrentPlaylist has to be
// set before, since it decides the type of CurrentPlaylist at compile time.
void TCoreScriptPlugin::OnCompile(IScript* iScript)
{
    auto* script = dynamic_cast<TKestrovaScript*>(iScript);
    if (!script || !script->Compiler())
        return;
    IInstanceData* const instance = Instance();
    const QStringList headers = Headers(fCurrentPlaylist != nullptr);
    int row = 0;
    // Pairs the next header with its routine. A call left out shifts all later routines by one
    // header, so the order of the calls below matters as much as their content.
    const auto next = [&](TPSNativeRoutine iRoutine) { Declare(*script, headers.at(row++), std::move(iRoutine)); };

    // 1 .. 7
    next([instance](A& a) { Log(instance, lcInfo, Text(a[0])); return None(); });
    next([instance](A& a) { RunScriptFile(&Require(instance), Text(a[0]), {}); return None(); });
    next([instance](A& a) {
        IRemoteController* controller = Require(instance).GetRemoteController();
        if (!controller)
            throw EMessage(QStringLiteral("No remote controller"));
        controller->ExecuteCommand(Text(a[0]));
        return None();
    });
    next([this](A& a) { ShellExecute(Text(a[0]), Text(a[1]), false); return None(); });
    next([this](A& a) { ShellExecute(Text(a[0]), Text(a[1]), true); return None(); });
    next([](A& a) {
        // The result runs from 0 to range - 1, so Random(6) gives 0 to 5. A range of 0 or less
        // gives 0, as bounded needs a positive limit.
        const qint64 range = Integer(a[0]);
        return TPSValue::Int(range > 0 ? qint64(QRandomGenerator::global()->bounded(quint64(range))) : 0);
    });
    next([](A& a) {
        const QString title = Text(a[0]);
        // The title belongs to the GUI application, while a script may run on another thread, so
        // the change is queued to the application's thread. The text is captured by value, because
        // the call runs after this routine has returned.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [title] { QGuiApplication::setApplicationDisplayName(title); }, Qt::QueuedConnection);
        return None();
    });
    // 8 .. 15: the playout
    next([this](A&) { return Result(Engine()); });
    next([this](A&) { return TPSValue::Int(Engine()->GetPlaybackControlCount()); });
    next([this](A& a) {
        const TRef<IPlayoutEngine> engine = Engine();
        // An index outside the list returns False and leaves the earlier selection in place. A
        // valid one is kept as a reference, and CurrentPlaybackControl returns it from then on.
        const qint64 index = Integer(a[0]);
        if (index < 0 || index >= engine->GetPlaybackControlCount())
            return TPSValue::Bool(false);
        fSelectedPlaybackControl = engine->GetPlaybackControl(int(index));
        return TPSValue::Bool(true);
    });
    next([this](A& a) { return Result(Engine()->GetPlaybackControl(int(Integer(a[0])))); });
    // Must take the same branch as Headers did for this row: with a playlist of its own the script
    // sees that playlist, otherwise the current playback control.
    if (fCurrentPlaylist)
        next([this](A&) { return Result(fCurrentPlaylist); });
    else
        next([this](A&) { return Result(CurrentPlaybackControl()); });
    next([this](A& a) { return Result(Engine()->GetPlaybackControl(int(Integer(a[0])))); });
    next([this](A&) { return Result(CurrentPlaybackControl()); });
    next([this](A&) { return Result(Engine()->GetCartwallControl()); });
    // 16 .. 19: databases
    next([instance](A&) {
        // A missing database list counts as zero databases here, while Database and
        // CurrentDatabase raise in that case.
        IDatabaseList* databases = Require(instance).GetDatabases();
        return TPSValue::Int(databases ? databases->GetCount() : 0);
    });
    next([this, instance](A& a) {
        IDatabaseList* databases = Require(instance).GetDatabases();
        const qint64 index = Integer(a[0]);
        if (!databases || index < 0 || index >= databases->GetCount())
            return TPSValue::Bool(false);
        fSelectedDatabase = int(index);
        return TPSValue::Bool(true);
    });
    next([instance](A& a) {
        IDatabaseList* databases = Require(instance).GetDatabases();
        if (!databases)
            throw EArgumentOutOfRangeException(QStringLiteral("No databases"));
        return Result(databases->GetItem(int(Integer(a[0]))));
    });
    next([this, instance](A&) {
        IDatabaseList* databases = Require(instance).GetDatabases();
        if (!databases)
            throw EArgumentOutOfRangeException(QStringLiteral("No databases"));
        return Result(databases->GetItem(fSelectedDatabase));
    });
    // 20 .. 29: the instance's objects and time
    next([instance](A& a) {
        ISerialPortManager* ports = Require(instance).GetSerialPortManager();
        if (!ports)
            throw EMessage(QStringLiteral("No serial port manager"));
        return Result(ports->GetPort(Text(a[0])));
    });
    next([instance](A&) { return Result(Require(instance).GetFactory()); });
    next([instance](A&) { return Result(Require(instance).GetConfig()); });
    next([instance](A&) { return TPSValue::Real(Require(instance).FakeNow().Value()); });
    // A TDateTime counts days, so times 24 it counts hours. A time part of 0.6 is 14:24 and gives
    // 14.4, cut to 14, which divided by 24 is 14:00.
    next([instance](A&) { return TPSValue::Real(std::trunc(Require(instance).FakeNow().Value() * 24) / 24); });
    // The hour is added before the cut, so 14.4 becomes 15.4 and then 15:00. On the full hour the
    // next one is returned, not the same.
    next([instance](A&) { return TPSValue::Real(std::trunc(Require(instance).FakeNow().Value() * 24 + 1) / 24); });
    next([instance](A&) { return TPSValue::Real(std::trunc(Require(instance).FakeNow().Value())); });
    next([instance](A&) { return TPSValue::Real(std::trunc(Require(instance).FakeNow().Value()) + 1); });
    next([instance](A&) { return Result(&Require(instance)); });
    next([instance](A&) {
        IModuleList* modules = Require(instance).GetModules();
        const TRef<ICoreGUIModule> gui = modules ? modules->Find<ICoreGUIModule>(false) : TRef<ICoreGUIModule>();
        if (!gui)
            throw EMessage(QStringLiteral("Module not found"));
        return Result(gui->GetAlbumArtService());
    });
    // 30 .. 33
    next([](A& a) { a.Runtime().Sleep(std::max<qint64>(Integer(a[0]), 0)); return None(); });
    next([](A& a) {
        // Digits is a minimum width from 0 to 16: IntToHex(255, 4) gives 00FF, while digits beyond
        // the width are kept. Negative values show as 64-bit two's complement, so -1 gives sixteen
        // F.
        const int digits = int(std::clamp<qint64>(Integer(a[1]), 0, 16));
        return TPSValue::Str(QString::number(quint64(Integer(a[0])), 16).toUpper().rightJustified(digits, u'0'));
    });
    next([instance](A& a) { return TPSValue::Str(Require(instance).GetRuntimeData(Text(a[0]))); });
    next([instance](A& a) { Require(instance).SetRuntimeData(Text(a[0]), Text(a[1])); return None(); });
    // 34 .. 44: files and texts
    next([](A& a) {
        const QFileInfo info(Text(a[0]));
        if (!info.exists())
            return TPSValue::Bool(false);
        // The out argument is written here for an existing file only, so the script has to look at
        // the result first.
        a[1] = TPSValue::Real(TDateTime::FromQDateTime(info.lastModified()).Value());
        return TPSValue::Bool(true);
    });
    // QFile::rename does not replace an existing target; the script gets False then.
    next([](A& a) { return TPSValue::Bool(QFile::rename(Text(a[0]), Text(a[1]))); });
    next([](A& a) {
        const QString target = Text(a[1]);
        if (!Flag(a[2]) && QFileInfo::exists(target))
            return TPSValue::Bool(false);
        // The overwrite rule is settled above, so the copy itself may replace the target. The
        // declaration promises a boolean, so a failed copy becomes False instead of an exception.
        try {
            CopyFileOrRaise(Text(a[0]), target, true);
            return TPSValue::Bool(true);
        } catch (const Exception&) {
            return TPSValue::Bool(false);
        }
    });
    next([instance](A& a) {
        IFactory* factory = Require(instance).GetFactory();
        const TRef<IStrings> found = FindFiles(Text(a[0]), Flag(a[1]));
        const TRef<IStrings> result = MakeRef<TStringsAdapter>();
        for (int i = 0; i < found->GetCount(); ++i)
            if (factory && factory->IsAudioFile(found->GetItem(i)))
                result->Add(found->GetItem(i));
        return Result(result);
    });
    next([instance](A& a) {
        IRemoteController* controller = Require(instance).GetRemoteController();
        if (!controller)
            throw EMessage(QStringLiteral("No remote controller"));
        // The text goes out as a remote command, the same way as ExecuteCommand, so this routine
        // opens no window itself.
        controller->ExecuteCommand(QStringLiteral("SHOWMESSAGE ") + Text(a[0]));
        return None();
    });
    next([](A& a) {
        const double value = Number(a[0]);
        return TPSValue::Real(value - std::trunc(value));
    });
    next([](A& a) {
        TRef<IStrings> groups;
        const bool matched = RegexMatchGroups(Text(a[0]), Text(a[1]), groups);
        // The script gets a list in either case, an empty one when there are no groups, so it can
        // read the count without testing for nil.
        a[2] = Result(groups ? groups : TRef<IStrings>(MakeRef<TStringsAdapter>()));
        return TPSValue::Bool(matched);
    });
    next([](A& a) {
        const QString search = Text(a[1]);
        QString text = Text(a[0]);
        // Replacing an empty search text would insert the replacement between all characters, so
        // the text is returned as it is.
        if (!search.isEmpty())
            text.replace(search, Text(a[2]), Qt::CaseSensitive);
        return TPSValue::Str(text);
    });
    next([](A& a) {
        QFile file(Text(a[0]));
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
        return TPSValue::Int(file.size());
    });
    next([instance](A& a) {
        SendConfiguredEmail(Require(instance).GetConfig(), Text(a[0]), Text(a[1]), Text(a[2]));
        return None();
    });
    next([](A& a) {
        // Breaks at blanks so that no line is longer than MaxCol, where a word allows it.
        const QString line = Text(a[0]);
        const qint64 maxCol = std::max<qint64>(Integer(a[1]), 1);
        QString result, current;
        for (const QString& word : line.split(u' ')) {
            // The 1 is the blank that would join the word on. With MaxCol 7, "aaa bbb ccc" reaches
            // 3 + 1 + 3 = 7 and keeps bbb, then 7 + 1 + 3 = 11 breaks before ccc. A word longer
            // than MaxCol gets a line of its own and is not cut.
            if (!current.isEmpty() && current.size() + 1 + word.size() > maxCol) {
                result += current + QStringLiteral("\r\n");
                current = word;
            } else {
                current = current.isEmpty() ? word : current + u' ' + word;
            }
        }
        return TPSValue::Str(result + current);
    });
    // 45 .. 49
    next([](A&) { return TPSValue::Int(MixerCount()); });
    next([](A& a) { return Result(CreateMixerControl(int(Integer(a[0])))); });
    next([instance](A& a) {
        return Result(GetUpcomingItems(&Require(instance), Interface<IPlaylistItem>(a[0]).Get(), ItemTypes(a[1])));
    });
    next([](A& a) {
        const TRef<IPlaylist> items = Interface<IPlaylist>(a[0]);
        if (!items)
            throw EMessage(QStringLiteral("No playlist"));
        const TPSValue callback = a[2];
        // The callback has to be a script routine value; a different kind is turned down before
        // the first item is visited.
        if (callback.Kind != TPSKind::Routine || !callback.C)
            throw EMessage(QStringLiteral("No callback"));
        TScriptRuntime& runtime = a.Runtime();
        const int routine = callback.As<TPSRoutineData>()->Routine;
        // Runs the script routine on the same runtime, nested inside the TraversePlaylist call.
        // The runtime is held by reference, so call must not be kept beyond this routine.
        const auto call = [&runtime, routine](IPlaylistItem* iItem) {
            TPSValue item = TPSValue::Intf(TRef<IInterface>(iItem));
            TPSValue* args[] = {&item};
            runtime.CallRoutine(routine, args, 1);
        };
        // Traverse leaves the descent to the playlist. The plain loop visits the direct items and
        // reads the count anew each round, so it notices when the callback has shortened the list.
        if (Flag(a[1])) {
            items->Traverse(call);
        } else {
            for (int i = 0; i < items->GetCount(); ++i)
                call(items->GetItem(i).Get());
        }
        return None();
    });
    next([instance](A& a) {
        QString url;
        // Emptied first, so a URL that cannot be resolved leaves no old text in the out argument.
        a[2] = TPSValue::Str(QString());
        const bool resolved = ResolveDBServerURL(&Require(instance), Text(a[0]), TAudioPurpose(Integer(a[1])), url);
        if (resolved)
            a[2] = TPSValue::Str(url);
        return TPSValue::Bool(resolved);
    });
    // 50 .. 59: HTTP and FTP
    next([instance](A& a) { return TPSValue::Str(TIdHTTPEx::GetSync(instance, Text(a[0]))); });
    next([instance](A& a) {
        const TRef<IStrings> headers = Interface<IStrings>(a[1]);
        return TPSValue::Str(TIdHTTPEx::GetSync(instance, Text(a[0]), headers.Get()));
    });
    next([instance](A& a) { TIdHTTPEx::GetAsync(instance, Text(a[0]), 0); return None(); });
    next([instance](A& a) {
        const QString url = Text(a[0]);
        DownloadToFile(Require(instance), Text(a[1]), [&](QIODevice* iTarget) {
            TIdHTTPEx http(instance, true, TIdHTTPEx::cDefaultReadTimeout);
            http.SetMaxContentSize(cMaxScriptDownloadSize);
            // Caught inside the transfer, so DownloadToFile still goes on to flush and replace the
            // target. Caught further out, the copy would be skipped.
            try {
                http.Get(url, iTarget);
            } catch (const EIdConnClosedGracefully&) {
                // What arrived is kept.
            }
        });
        return TPSValue::Str(QString());
    });
    next([instance](A& a) {
        const TRef<IStrings> fields = FormLines(Text(a[1]));
        const QString url = Text(a[0]);
        return TPSValue::Str(Quietly([&] { return TIdHTTPEx::PostSync(instance, url, fields.Get(), QStringConverter::Utf8); }));
    });
    next([instance](A& a) {
        const TRef<IStrings> fields = FormLines(Text(a[1]));
        TIdHTTPEx::PostAsync(instance, Text(a[0]), fields.Get(), QStringConverter::Utf8, 0);
        return None();
    });
    next([instance](A& a) {
        const QString url = Text(a[0]), type = Text(a[1]);
        const QByteArray data = Bytes(Text(a[2]));
        return TPSValue::Str(Quietly([&] { return TIdHTTPEx::PostRawSync(instance, url, data, type); }));
    });
    next([instance](A& a) {
        TIdHTTPEx::PostRawAsync(instance, Text(a[0]), Bytes(Text(a[2])), Text(a[1]), 0);
        return None();
    });
    next([instance](A& a) {
        const QString url = Text(a[0]), type = Text(a[1]);
        const QByteArray data = Bytes(Text(a[2]));
        const TRef<IStrings> headers = Interface<IStrings>(a[3]);
        return TPSValue::Str(Quietly([&] { return TIdHTTPEx::PutRawSync(instance, url, data, type, headers.Get()); }));
    });
    next([instance](A& a) {
        // The port goes on as text, and DownloadFTPFile takes the remote name before user and
        // password, unlike the script's order.
        const QString host = Text(a[0]), port = QString::number(Integer(a[1]));
        const QString user = Text(a[2]), password = Text(a[3]), remote = Text(a[4]);
        DownloadToFile(Require(instance), Text(a[5]), [&](QIODevice* iTarget) {
            DownloadFTPFile(instance, host, port, remote, iTarget, user, password, cMaxScriptDownloadSize);
        });
        return None();
    });
    // 60 .. 86: plain functions
    next([](A& a) { return TPSValue::Real(Number(a[0])); });
    // Time values are plain seconds, so this conversion and the one before it pass the number
    // through.
    next([](A& a) { return TPSValue::Real(Number(a[0])); });
    next([](A& a) { return TPSValue::Real(std::exp(Number(a[0]))); });
    next([](A& a) { return TPSValue::Real(std::log(Number(a[0]))); });
    next([](A& a) { return TPSValue::Bool(QFileInfo(Text(a[0])).isFile()); });
    next([](A& a) {
        const QString name = Text(a[0]);
        const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
        return TPSValue::Str(name.mid(slash + 1));
    });
    next([](A& a) {
        const QString name = Text(a[0]);
        const qsizetype dot = name.lastIndexOf(u'.');
        const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
        // A dot counts only after the last slash: "a.b/song" has no extension, while
        // "a.b/song.wav" gives ".wav", dot included.
        return TPSValue::Str(dot > slash ? name.mid(dot) : QString());
    });
    next([](A& a) {
        const QString name = Text(a[0]);
        const qsizetype dot = name.lastIndexOf(u'.');
        const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
        // The new extension is appended as given and needs its own dot: "song.wav" with ".mp3"
        // gives "song.mp3". A name without an extension just gets it added.
        return TPSValue::Str((dot > slash ? name.left(dot) : name) + Text(a[1]));
    });
    next([](A& a) { return TPSValue::Bool(QFile::remove(Text(a[0]))); });
    next([](A&) {
        // The monotonic clock does not jump when the system time is set, so the difference of two
        // calls measures elapsed milliseconds. The value itself is no time of day.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return TPSValue::Int(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    });
    next([](A& a) { return TPSValue::Str(URLEncodeBytes(StringToAnsiBytes(Text(a[0])))); });
    next([](A& a) { return TPSValue::Str(URLEncodeBytes(Text(a[0]).toUtf8())); });
    next([](A& a) { return TPSValue::Str(URLEncodeBytes(StringToAnsiBytes(Text(a[0])))); });
    next([](A& a) { return TPSValue::Int(GetWeekOfYear(TDateTime(Number(a[0])))); });
    next([](A& a) { return TPSValue::Str(FormatDuration(Text(a[0]), Flag(a[1]), Number(a[2]))); });
    next([](A& a) {
        const double value = Number(a[0]);
        // Levels of -200 dB and below give exactly 0. Above that 20 dB make a factor of 10, so -20
        // gives 0.1.
        return TPSValue::Real(value <= -200 ? 0.0 : std::pow(10.0, value / 20));
    });
    next([](A& a) {
        const double value = Number(a[0]);
        // The logarithm of 0 is minus infinity, so 0 gives the floor of -200 that DBToLinear turns
        // back into 0.
        return TPSValue::Real(value == 0 ? -200.0 : 20 * std::log10(value));
    });
    next([](A& a) { return TPSValue::Real(ScaleToDB(float(Number(a[0])), float(Number(a[1])))); });
    next([](A& a) { return TPSValue::Real(DBToScale(float(Number(a[0])), float(Number(a[1])))); });
    next([](A& a) { return Result(FindFiles(Text(a[0]), Flag(a[1]))); });
    // Time values count seconds, TDateTime counts days of 86400 seconds: 43200 becomes 0.5.
    next([](A& a) { return TPSValue::Real(Number(a[0]) / 86400); });
    next([](A& a) { return TPSValue::Real(Number(a[0]) * 86400); });
    next([](A& a) {
        const double value = Number(a[0]);
        if (value == 0 && Flag(a[1]))
            return TPSValue::Str(QString());
        return TPSValue::Str(DateTimeToISO(TDateTime(value), false, Flag(a[2])));
    });
    next([](A& a) {
        TDateTime value;
        // Text that cannot be read as an ISO date gives False and leaves the var argument as it
        // was.
        if (!TryISOToDateTime(Text(a[0]), value))
            return TPSValue::Bool(false);
        a[1] = TPSValue::Real(value.Value());
        return TPSValue::Bool(true);
    });
    next([](A& a) { return TPSValue::Real(ISOToDateTimeDef(Text(a[0]), TDateTime(Number(a[1]))).Value()); });
    next([](A&) { return TPSValue::Str(QStringLiteral("Allocated memory: %1").arg(MemoryText(AllocatedMemoryBytes()))); });
    next([](A&) { return TPSValue::Str(QStringLiteral("Largest free block: %1").arg(MemoryText(FreeMemoryBytes()))); });
    // Catches a missing routine in builds with assertions; one too many already runs past the list
    // in headers.at. Two swapped routines keep the count right and pass unnoticed here.
    Q_ASSERT(row == headers.size());
}

// ---- TPSImport_CoreScriptForwards ----

#define KV_FORWARD(Name) TForward{QStringLiteral(#Name), Name::InterfaceID()}

const std::vector<TPSImport_CoreScriptForwards::TForward>& TPSImport_CoreScriptForwards::Forwards()
{
    static const std::vector<TForward> forwards = {
        KV_FORWARD(IStrings),         KV_FORWARD(IPlaylistItem),       KV_FORWARD(IPlaylist),
        KV_FORWARD(IPlaybackControl), KV_FORWARD(IPlayoutEngine),      KV_FORWARD(ICartwallControl),
        KV_FORWARD(IDatabase),        KV_FORWARD(IComPort),            KV_FORWARD(IFactory),
        KV_FORWARD(IConfiguration),   KV_FORWARD(IInstanceData),       KV_FORWARD(IAlbumArtService),
        KV_FORWARD(IMixer),           KV_FORWARD(IAudioCartwallItem),  KV_FORWARD(ICartwallPageControl),
    };
    return forwards;
}

#undef KV_FORWARD

// Makes the interface names known, so that function headers naming them compile even when no unit
// has declared them. A name already declared is left alone, so its full declaration stays in
// force.
void TPSImport_CoreScriptForwards::CompileImport1(TScriptCompiler& iCompiler)
{
    for (const TForward& forward : Forwards())
        if (!iCompiler.FindInterface(forward.Name.toUpper()))
            iCompiler.AddInterface(nullptr, forward.Guid, forward.Name);
    // Comes after the loop because the signature names IPlaylistItem.
    if (!iCompiler.FindType(QStringLiteral("TTraversePlaylistCallback")))
        iCompiler.AddTypeS(QStringLiteral("TTraversePlaylistCallback"), QStringLiteral("Procedure ( iItem : IPlaylistItem)"));
}
