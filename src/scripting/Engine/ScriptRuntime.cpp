/*
 * Walks the syntax tree of a compiled script and keeps the state it changes: globals, call frames,
 * handled exceptions and budgets. RunMain and Call are the entries from outside; both pair Start
 * with Finish and turn what escapes into an EScriptException or EScriptAborted. Inside a run,
 * CallRoutine carries out script and native routines. Statements return a TExecResult that blocks
 * and loops pass outward, while errors travel as C++ exceptions. Try statements let EScriptAborted
 * through without running any script code, so a script cannot hold off a limit or a stop.
 */
#include "scripting/Engine/ScriptRuntime.h"

#include "scripting/Engine/ScriptNodes.h"

#include "Foundation/MemoryManager.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Shared by all runtimes of the process; CheckBudget reads it, so a running script notices it at
// its next check.
std::atomic<bool> gStopAll{false};

// The least allocation between two measures of a runtime's values.
constexpr qint64 cMinMeasureInterval = 4 * 1024 * 1024;

[[noreturn]] void RuntimeError(const QString& iText)
{
    throw EScriptError(iText);
}

bool IsOrdinalKind(const TPSValue& v)
{
    return v.Kind == TPSKind::Integer || v.Kind == TPSKind::Boolean;
}

// Gives a negative, zero or positive result. The order of the tests matters: two strings compare
// as text, then a real on either side turns both into reals, and what is left after the mixed
// string case compares as integers.
int CompareValues(const TPSValue& a, const TPSValue& b)
{
    if (a.Kind == TPSKind::String && b.Kind == TPSKind::String)
        return a.S.compare(b.S);
    if (a.Kind == TPSKind::Real || b.Kind == TPSKind::Real) {
        const double x = ValueToReal(a), y = ValueToReal(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((a.Kind == TPSKind::String) != (b.Kind == TPSKind::String)) {
        // A Char against its code, as Variants compare.
        if (a.Kind == TPSKind::Empty || b.Kind == TPSKind::Empty)
            return ValueToString(a).compare(ValueToString(b));
        RuntimeError(QStringLiteral("Type mismatch"));
    }
    const qint64 x = ValueToInt(a), y = ValueToInt(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Interfaces, objects and routines are compared by identity, without looking at their contents.
// Values that refer to nothing give null on either side, so an unassigned interface equals an
// unassigned object.
bool EqualValues(const TPSValue& a, const TPSValue& b)
{
    if (a.Kind == TPSKind::Interface || b.Kind == TPSKind::Interface || a.Kind == TPSKind::Object
        || b.Kind == TPSKind::Object || a.Kind == TPSKind::Routine || b.Kind == TPSKind::Routine) {
        const void* x = a.Kind == TPSKind::Interface ? static_cast<const void*>(a.InterfaceObject()) : a.C.get();
        const void* y = b.Kind == TPSKind::Interface ? static_cast<const void*>(b.InterfaceObject()) : b.C.get();
        // Every evaluation of a routine reference makes a new data block, so two references to the
        // same routine differ as pointers and must be compared by index.
        if (a.Kind == TPSKind::Routine && b.Kind == TPSKind::Routine && a.C && b.C)
            return a.As<TPSRoutineData>()->Routine == b.As<TPSRoutineData>()->Routine;
        return x == y;
    }
    if (a.Kind == TPSKind::Set && b.Kind == TPSKind::Set)
        return a.As<TPSSetData>()->Bits == b.As<TPSSetData>()->Bits;
    if (a.Kind == TPSKind::Boolean && b.Kind == TPSKind::Boolean)
        return a.B == b.B;
    return CompareValues(a, b) == 0;
}

TPSValue MakeSet(const TPSSetData& iData)
{
    TPSValue v;
    v.Kind = TPSKind::Set;
    v.C = std::make_shared<TPSSetData>(iData);
    return v;
}

// A set that was never filled may have no data block; it reads as the empty set. Otherwise the
// reference leads into the data of v and must not be used longer than that.
const TPSSetData& SetOf(const TPSValue& v)
{
    static const TPSSetData cEmpty;
    if (v.Kind != TPSKind::Set)
        RuntimeError(QStringLiteral("Type mismatch"));
    return v.C ? *v.As<TPSSetData>() : cEmpty;
}

// Adds, subtracts and multiplies as unsigned numbers, because signed overflow is undefined in C++
// while unsigned arithmetic wraps. The largest integer plus 1 thus gives the smallest one.
qint64 IntOp(TPSOp iOp, qint64 x, qint64 y)
{
    const quint64 ux = quint64(x), uy = quint64(y);
    switch (iOp) {
    case TPSOp::Add: return qint64(ux + uy);
    case TPSOp::Sub: return qint64(ux - uy);
    case TPSOp::Mul: return qint64(ux * uy);
    case TPSOp::IntDiv:
        if (y == 0)
            RuntimeError(QStringLiteral("Division by zero"));
        // Dividing the smallest integer by -1 has no representable result and can trap in the
        // processor. Negating in unsigned arithmetic gives the same answer for other values and
        // wraps for that one.
        if (y == -1)
            return qint64(0 - ux);
        return x / y;
    case TPSOp::Mod:
        if (y == 0)
            RuntimeError(QStringLiteral("Division by zero"));
        if (y == -1)
            return 0;
        return x % y;
    case TPSOp::And: return x & y;
    case TPSOp::Or: return x | y;
    case TPSOp::Xor: return x ^ y;
    // The count is cut to 0..63, since a shift by 64 or more is undefined in C++; a shift by 64
    // therefore leaves the value as it is.
    case TPSOp::Shl: return qint64(ux << (uy & 63));
    // Shifts the unsigned value, so zeros come in from the left: -1 shr 63 is 1.
    case TPSOp::Shr: return qint64(ux >> (uy & 63));
    default: RuntimeError(QStringLiteral("Invalid operator"));
    }
}

// Picks the operation by the kinds of the operands, in the order sets, Booleans, string addition,
// reals and at last integers. Both operands are already evaluated here; short-circuit evaluation
// is the business of TBinaryExpr.
TPSValue Binary(TScriptRuntime& iRt, TPSOp iOp, const TPSValue& a, const TPSValue& b)
{
    switch (iOp) {
    case TPSOp::Eq: return TPSValue::Bool(EqualValues(a, b));
    case TPSOp::Ne: return TPSValue::Bool(!EqualValues(a, b));
    case TPSOp::Lt:
    case TPSOp::Le:
    case TPSOp::Gt:
    case TPSOp::Ge: {
        // On sets these two mean "is contained in" and "contains". The operands are swapped for Ge
        // so that one loop tests whether x has a bit that y lacks: [1,2] <= [1,2,3] finds none and
        // is true.
        if (a.Kind == TPSKind::Set && b.Kind == TPSKind::Set && (iOp == TPSOp::Le || iOp == TPSOp::Ge)) {
            const TPSSetData& x = SetOf(iOp == TPSOp::Le ? a : b);
            const TPSSetData& y = SetOf(iOp == TPSOp::Le ? b : a);
            for (size_t i = 0; i < 4; ++i)
                if (x.Bits[i] & ~y.Bits[i])
                    return TPSValue::Bool(false);
            return TPSValue::Bool(true);
        }
        const int c = CompareValues(a, b);
        return TPSValue::Bool(iOp == TPSOp::Lt ? c < 0 : iOp == TPSOp::Le ? c <= 0 : iOp == TPSOp::Gt ? c > 0 : c >= 0);
    }
    case TPSOp::In: return TPSValue::Bool(SetOf(b).Has(ValueToInt(a)));
    default: break;
    }
    // One set operand is enough to get here; SetOf then raises a type mismatch for the other if it
    // is no set. Add, Sub and Mul are union, difference and intersection.
    if (a.Kind == TPSKind::Set || b.Kind == TPSKind::Set) {
        TPSSetData r = SetOf(a);
        const TPSSetData& y = SetOf(b);
        for (size_t i = 0; i < 4; ++i) {
            switch (iOp) {
            case TPSOp::Add: r.Bits[i] |= y.Bits[i]; break;
            case TPSOp::Sub: r.Bits[i] &= ~y.Bits[i]; break;
            case TPSOp::Mul: r.Bits[i] &= y.Bits[i]; break;
            default: RuntimeError(QStringLiteral("Invalid operator"));
            }
        }
        return MakeSet(r);
    }
    if (a.Kind == TPSKind::Boolean && b.Kind == TPSKind::Boolean) {
        switch (iOp) {
        case TPSOp::And: return TPSValue::Bool(a.B && b.B);
        case TPSOp::Or: return TPSValue::Bool(a.B || b.B);
        case TPSOp::Xor: return TPSValue::Bool(a.B != b.B);
        default: RuntimeError(QStringLiteral("Invalid operator"));
        }
    }
    if (iOp == TPSOp::Add && (a.Kind == TPSKind::String || b.Kind == TPSKind::String)) {
        const QString x = ValueToString(a), y = ValueToString(b);
        // The length is checked and the memory charged before the joined string is built, so an
        // oversized one is refused without being allocated.
        iRt.CheckString(x.size() + y.size());
        iRt.ChargeString(x.size() + y.size());
        return TPSValue::Str(x + y);
    }
    // Divide gives a real even for two integers, so 7 / 2 is 3.5. The integer operators such as
    // IntDiv and Mod are refused once an operand is a real.
    if (iOp == TPSOp::Divide || a.Kind == TPSKind::Real || b.Kind == TPSKind::Real) {
        const double x = ValueToReal(a), y = ValueToReal(b);
        switch (iOp) {
        case TPSOp::Add: return TPSValue::Real(x + y);
        case TPSOp::Sub: return TPSValue::Real(x - y);
        case TPSOp::Mul: return TPSValue::Real(x * y);
        case TPSOp::Divide:
            if (y == 0)
                RuntimeError(QStringLiteral("Division by zero"));
            return TPSValue::Real(x / y);
        default: RuntimeError(QStringLiteral("Invalid operator"));
        }
    }
    if ((IsOrdinalKind(a) || a.Kind == TPSKind::Empty) && (IsOrdinalKind(b) || b.Kind == TPSKind::Empty))
        return TPSValue::Int(IntOp(iOp, ValueToInt(a), ValueToInt(b)));
    RuntimeError(QStringLiteral("Type mismatch"));
}

// For an array without data it returns the caller's oEmpty, which must therefore live as long as
// the result is used.
const TPSArrayData& ArrayOf(const TPSValue& v, TPSArrayData& oEmpty)
{
    if (v.Kind != TPSKind::Array)
        RuntimeError(QStringLiteral("Type mismatch"));
    return v.C ? *v.As<TPSArrayData>() : oEmpty;
}

}  // namespace

// ---- exceptions ----

EScriptException::EScriptException(QString iMessage, TPSValue iObject, TScriptPosition iPos, QString iFile)
    : Exception(std::move(iMessage)), fObject(std::move(iObject)), fPos(iPos), fFile(std::move(iFile)) {}

// ---- runtime ----

TScriptRuntime::TScriptRuntime(const TScriptProgram& iProgram)
    : Elements(std::make_shared<std::atomic<qint64>>(0)), fProgram(iProgram)
{
    ScheduleMeasure(0);
    // Compounds made while the globals are set up must meet this runtime's arena as the current
    // one. The guard puts the previous arena back even if building a value throws.
    TPSCompoundArena*& arena = TPSCompoundArena::Current();
    TPSCompoundArena* outer = arena;
    arena = &fArena;
    struct TRestore
    {
        TPSCompoundArena*& Arena;
        TPSCompoundArena* Outer;
        ~TRestore() { Arena = Outer; }
    } restore{arena, outer};
    Globals.reserve(fProgram.GlobalTypes.size());
    // Initial values are cloned because the program is constant and must not change when the
    // script writes to its globals. A missing or Empty initial value means the default of the
    // type.
    for (size_t i = 0; i < fProgram.GlobalTypes.size(); ++i)
        Globals.push_back(i < fProgram.GlobalInitial.size() && fProgram.GlobalInitial[i].Kind != TPSKind::Empty
                              ? CloneValue(fProgram.GlobalInitial[i], fProgram.GlobalTypes[i])
                              : DefaultValue(fProgram.GlobalTypes[i]));
}

// Globals and handled exceptions drop their references first; BreakAll then deals with the
// compounds that are still in the arena.
TScriptRuntime::~TScriptRuntime()
{
    Globals.clear();
    Handling.clear();
    fArena.BreakAll();
}

void TScriptRuntime::StopAll(bool iStop)
{
    gStopAll.store(iStop);
}

bool TScriptRuntime::Stopping()
{
    return gStopAll.load(std::memory_order_relaxed);
}

// Finds routines with a script body only; a native or merely declared one gives -1 just like an
// unknown name. The name is matched without regard to case.
int TScriptRuntime::FindRoutine(const QString& iName) const
{
    const int index = fProgram.RoutineByName.value(iName.toUpper(), -1);
    if (index < 0 || !fProgram.Routines[size_t(index)].Body)
        return -1;
    return index;
}

QStringList TScriptRuntime::RoutineNames() const
{
    QStringList names;
    for (auto it = fProgram.RoutineByName.cbegin(); it != fProgram.RoutineByName.cend(); ++it)
        if (fProgram.Routines[size_t(it.value())].Body)
            names << it.key();
    return names;
}

QString TScriptRuntime::FileName(int iFile) const
{
    return iFile >= 0 && iFile < fProgram.Files.size() ? fProgram.Files.at(iFile) : QString();
}

// Changes the limits and restarts the memory accounting. The step count and clock are set in
// Start, so a new step limit takes effect with the next outermost run.
void TScriptRuntime::SetBudget(const TScriptBudget& iBudget)
{
    fBudget = iBudget;
    fAllocatedSinceMeasure = 0;
    ScheduleMeasure(0);
}

void TScriptRuntime::ScheduleMeasure(qint64 iLiveBytes)
{
    // Without a cap the next measure is put out of reach.
    if (fBudget.MaxLiveBytes <= 0) {
        fMeasureAt = std::numeric_limits<qint64>::max();
        return;
    }
    // Again once the values could have grown past the cap, and not before
    // an eighth of what they hold was allocated anew: measuring then costs
    // a bounded share of the work that allocates, and overshoots the cap
    // by at most that eighth.
    fMeasureAt = std::max({cMinMeasureInterval, fBudget.MaxLiveBytes - iLiveBytes, iLiveBytes / 8});
}

// Walks everything reachable from the globals, the slots of all active script frames and the
// exceptions being handled. One meter takes all of these roots before Run adds them up.
qint64 TScriptRuntime::MeasureLiveBytes()
{
    TPSMemoryMeter meter;
    for (const TPSValue& global : Globals)
        meter.Queue(global);
    for (const auto& [frame, size] : fFrames)
        for (size_t i = 0; i < size; ++i) {
            meter.Queue(frame[i].V);
            meter.Compound(frame[i].Keep.get());
        }
    for (const EScriptException& handled : Handling)
        meter.Queue(handled.Object());
    return meter.Run();
}

// Measures and either plans the next measure or ends the script. fEnded must be set before Abort
// throws: it makes the outermost Finish release the values and every later Start refuse to run.
void TScriptRuntime::CheckLiveBytes()
{
    const qint64 live = MeasureLiveBytes();
    fAllocatedSinceMeasure = 0;
    if (fBudget.MaxLiveBytes > 0 && live > fBudget.MaxLiveBytes) {
        fEnded = QStringLiteral("Out of memory: the script's values hold more than %1 MiB")
                     .arg(fBudget.MaxLiveBytes / (1024 * 1024));
        Abort(fEnded);
    }
    ScheduleMeasure(live);
}

// Gives up all values but keeps the Globals entries themselves, since global nodes index that
// vector by slot.
void TScriptRuntime::ReleaseValues()
{
    for (TPSValue& global : Globals)
        global = TPSValue();
    Handling.clear();
    fArena.BreakAll();
    // The pages of a script that grew large go back to the system now,
    // not whenever the allocator would get round to it.
    ReleaseFreeMemory();
}

// Opens a run. Only the outermost call sets up the arena, stack base, budgets and clock, so a call
// that comes back in from native code spends what is left of the outer budget. It throws before
// counting up, so a refused Start needs no Finish.
void TScriptRuntime::Start()
{
    // A script past its memory cap has ended for good.
    if (!fEnded.isEmpty())
        throw EScriptAborted(fEnded, Pos);
    if (fRunning++ > 0)
        return;
    fOuterArena = TPSCompoundArena::Current();
    TPSCompoundArena::Current() = &fArena;
    // The address of a local variable marks where the stack stands as the run begins; CallRoutine
    // measures its use from there.
    char here = 0;
    fStackBase = &here;
    fStepsLeft = fBudget.MaxSteps;
    fStepsToCheck = 1024;
    fTimeLimitReached = false;
    fCharsMade = 0;
    fClock.start();
}

// Must be called once for each Start that returned, on the error path too. The last one puts the
// former arena back, and releases the values if the memory cap ended the script, by which time its
// routines have been left.
void TScriptRuntime::Finish()
{
    if (--fRunning > 0)
        return;
    TPSCompoundArena::Current() = fOuterArena;
    if (!fEnded.isEmpty())
        ReleaseValues();
}

void TScriptRuntime::Abort(const QString& iMessage)
{
    throw EScriptAborted(iMessage, Pos);
}

// Steps are settled in batches of up to 1024, so that the clock and the stop flags need not be
// read at each one. With a limit of 10000 and full batches, 784 steps are left after nine checks
// and the tenth ends the script.
void TScriptRuntime::CheckBudget()
{
    const qint64 done = 1024 - fStepsToCheck;
    fStepsToCheck = 1024;
    if (fBudget.MaxSteps > 0) {
        fStepsLeft -= done;
        if (fStepsLeft <= 0)
            Abort(QStringLiteral("Script step limit reached"));
    }
    // Three independent sources can stop a script: the process-wide flag, the flag of this runtime
    // and the flag given with the current Call.
    if (Stopping() || (fStopFlag && fStopFlag->load(std::memory_order_relaxed))
        || (fCallStop && fCallStop->load(std::memory_order_relaxed)))
        Abort(QStringLiteral("Script stopped"));
    if (fBudget.MaxMilliseconds > 0 && fClock.isValid() && fClock.elapsed() > fBudget.MaxMilliseconds) {
        fTimeLimitReached = true;
        Abort(QStringLiteral("Script time limit reached"));
    }
}

void TScriptRuntime::Write(const QString& iText)
{
    if (fOutput)
        fOutput(iText);
}

// To be called before a string is built. A length equal to the limit is still accepted. It throws
// EScriptAborted, which script handlers cannot catch.
void TScriptRuntime::CheckString(qsizetype iLength) const
{
    if (iLength > fBudget.MaxStringLength)
        throw EScriptAborted(QStringLiteral("Out of memory: string too long"), Pos);
}

void TScriptRuntime::ChargeElements(qint64 iCount)
{
    // The count is tested by itself first, so the sum behind it is formed only from numbers within
    // range. The counter is raised only after the test passes, so a refused request leaves it
    // unchanged.
    if (iCount < 0 || iCount > fBudget.MaxElements || Elements->load() + iCount > fBudget.MaxElements)
        Abort(QStringLiteral("Out of memory: too many array elements"));
    *Elements += iCount;
    NoteAllocation(iCount * qint64(sizeof(TPSValue)));
}

// Waits in slices of about 20 ms with a budget check before each one, so that a stop request or
// the time limit also ends a long sleep.
void TScriptRuntime::Sleep(qint64 iMilliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < iMilliseconds) {
        fStepsToCheck = 0;
        CheckBudget();
        QThread::msleep(quint64(std::min<qint64>(20, iMilliseconds - clock.elapsed())) + 1);
    }
}

// The class names are put in upper case for the comparison but the argument is not, so the caller
// must pass it in upper case.
const TPSClassType* TScriptRuntime::ClassByName(const QString& iUpperName) const
{
    for (const auto& cls : fProgram.Classes)
        if (cls->Name.toUpper() == iUpperName)
            return cls.get();
    return nullptr;
}

// Builds an object of the given class, or of the base exception class for null, and stamps it with
// the position of the statement being run.
TPSValue TScriptRuntime::NewException(const TPSClassType* iClass, const QString& iMessage)
{
    TPSValue v;
    v.Kind = TPSKind::Object;
    auto data = std::make_shared<TPSObjectData>();
    data->Class = iClass ? iClass : fProgram.ExceptionClass;
    data->Message = iMessage;
    data->Row = Pos.Row;
    data->Col = Pos.Col;
    v.C = std::move(data);
    return v;
}

// Turns any caught error into one that a script can handle. It throws by itself for an abort and
// for exhausted memory, so callers must expect it not to return. An EScriptException comes back as
// it is, keeping its object and its original position.
EScriptException TScriptRuntime::Convert(std::exception_ptr iError)
{
    try {
        std::rethrow_exception(iError);
    } catch (const EScriptException& e) {
        return e;
    } catch (const EScriptAborted&) {
        throw;
    } catch (const EScriptError& e) {
        return EScriptException(e.Message(), NewException(fProgram.ExceptionClass, e.Message()), Pos, FileName(Pos.File));
    } catch (const Exception& e) {
        const TPSClassType* cls = fProgram.ExceptionClass;
        // The loop goes on after a match, so a later entry replaces an earlier one; specific
        // classes must therefore stand behind general ones.
        for (const auto& [candidate, test] : fProgram.ExceptionClasses)
            if (test(e))
                cls = candidate;
        return EScriptException(e.Message(), NewException(cls, e.Message()), Pos, FileName(Pos.File));
    } catch (const std::bad_alloc&) {
        throw EScriptAborted(QStringLiteral("Out of memory"), Pos);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        return EScriptException(text, NewException(fProgram.ExceptionClass, text), Pos, FileName(Pos.File));
    }
}

// Does nothing for a program without a main body. The frame pointer is put back on both paths, and
// errors leave only in converted form.
void TScriptRuntime::RunMain()
{
    if (!fProgram.Main)
        return;
    Start();
    TPSSlot* savedFrame = Frame;
    try {
        fProgram.Main->Exec(*this);
    } catch (...) {
        Finish();
        Frame = savedFrame;
        throw Convert(std::current_exception());
    }
    Finish();
    Frame = savedFrame;
}

// Calls a routine from outside, also while a script is already running. Results of by-reference
// parameters are found in ioArgs afterwards, but by-value entries may have been moved from. Pos is
// put back so that a surrounding script still reports its own position.
TPSValue TScriptRuntime::Call(int iRoutine, std::vector<TPSValue>& ioArgs, const std::atomic<bool>* iStop)
{
    struct TCallStop
    {
        const std::atomic<bool>*& Flag;
        const std::atomic<bool>* Saved;
        ~TCallStop() { Flag = Saved; }
    } callStop{fCallStop, fCallStop};
    // Without a flag of its own a nested call keeps obeying the outer one. The guard above puts
    // the former flag back however the call ends.
    if (iStop)
        fCallStop = iStop;
    if (iRoutine < 0 || size_t(iRoutine) >= fProgram.Routines.size())
        throw EScriptError(QStringLiteral("Unknown procedure"));
    const TPSRoutine& routine = fProgram.Routines[size_t(iRoutine)];
    const auto& params = routine.Signature.Parameters;
    // Missing arguments are filled with Empty values, which are then converted to the parameter's
    // type, and surplus ones are dropped. The vector must not be resized after this, since
    // pointers to its entries are taken below.
    ioArgs.resize(params.size());
    std::vector<TPSValue*> pointers(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        if (!params[i].IsRef())
            ioArgs[i] = CoerceValue(ioArgs[i], params[i].Type);
        pointers[i] = &ioArgs[i];
    }
    Start();
    const TScriptPosition savedPos = Pos;
    TPSSlot* savedFrame = Frame;
    try {
        TPSValue result = CallRoutine(iRoutine, pointers.data(), int(pointers.size()));
        Finish();
        Pos = savedPos;
        return result;
    } catch (...) {
        Finish();
        Frame = savedFrame;
        EScriptException error = Convert(std::current_exception());
        Pos = savedPos;
        throw error;
    }
}

// Runs one routine with pointers to its arguments. For a script routine iArgs must hold one
// pointer for each parameter, as the count is not checked here, and by-value arguments are moved
// out of the caller's storage.
TPSValue TScriptRuntime::CallRoutine(int iRoutine, TPSValue** iArgs, int iCount)
{
    const TPSRoutine& routine = fProgram.Routines[size_t(iRoutine)];
    if (routine.Native) {
        TPSCallArgs args(*this, iArgs, iCount, nullptr);
        TPSValue result = routine.Native(args);
        if (result.Kind == TPSKind::String)
            ChargeString(result.S.size());
        return routine.Signature.Result ? CoerceValue(result, routine.Signature.Result) : TPSValue();
    }
    if (!routine.Body)
        RuntimeError(QStringLiteral("Procedure '%1' has no body").arg(routine.Signature.Name));
    // Recursion is limited in two ways: by the number of calls and by the bytes of C++ stack used,
    // since one script call can take much stack when its expressions are deeply nested. The
    // subtraction relies on a stack that grows towards lower addresses.
    char here = 0;
    if (fDepth >= fBudget.MaxCallDepth || (fStackBase && fStackBase - &here > fBudget.MaxStackBytes))
        Abort(QStringLiteral("Stack overflow"));
    // Takes back the depth, the frame pointer and the frame list on a normal return and on an
    // exception alike. It reads the old values before they are changed below.
    struct TDepth
    {
        int& Depth;
        TPSSlot*& Frame;
        TPSSlot* Saved;
        std::vector<std::pair<const TPSSlot*, size_t>>& Frames;
        size_t FrameCount;
        ~TDepth()
        {
            --Depth;
            Frame = Saved;
            Frames.resize(FrameCount);
        }
    } depth{fDepth, Frame, Frame, fFrames, fFrames.size()};
    ++fDepth;
    // Has its full size from the start and is never resized, because Frame, fFrames and references
    // passed to inner calls all point into it.
    std::vector<TPSSlot> locals(routine.SlotTypes.size());
    const auto& params = routine.Signature.Parameters;
    for (size_t i = 0; i < locals.size(); ++i) {
        if (i < params.size()) {
            // A by-reference slot only stores the address of the caller's variable, so writes go
            // straight to it. A by-value slot takes over the value that the caller prepared.
            if (params[i].IsRef())
                locals[i].Ref = iArgs[i];
            else
                locals[i].V = std::move(*iArgs[i]);
        } else {
            locals[i].V = DefaultValue(routine.SlotTypes[i]);
        }
    }
    Frame = locals.data();
    // Registered so that MeasureLiveBytes can reach the values of this call while it runs.
    fFrames.emplace_back(locals.data(), locals.size());
    routine.Body->Exec(*this);
    // The result is an ordinary slot that the body assigns to. It can be moved out because the
    // frame ends here.
    if (routine.ResultSlot >= 0)
        return std::move(locals[size_t(routine.ResultSlot)].V);
    return {};
}

// ---- expressions ----

TPSValue TLocalExpr::Eval(TScriptRuntime& iRt)
{
    return iRt.Local(Slot);
}

TPSValue* TLocalExpr::Ref(TScriptRuntime& iRt, std::shared_ptr<TPSCompound>&)
{
    return &iRt.Local(Slot);
}

TPSValue TGlobalExpr::Eval(TScriptRuntime& iRt)
{
    return iRt.Globals[size_t(Slot)];
}

TPSValue* TGlobalExpr::Ref(TScriptRuntime& iRt, std::shared_ptr<TPSCompound>&)
{
    return &iRt.Globals[size_t(Slot)];
}

// Not is logical for a Boolean and bitwise for an integer, so not 5 is -6. The default case is the
// plus sign, which only checks that the operand is a number.
TPSValue TUnaryExpr::Eval(TScriptRuntime& iRt)
{
    TPSValue v = Operand->Eval(iRt);
    switch (Op) {
    case TPSOp::Not:
        if (v.Kind == TPSKind::Boolean)
            return TPSValue::Bool(!v.B);
        if (v.Kind == TPSKind::Integer)
            return TPSValue::Int(~v.I);
        RuntimeError(QStringLiteral("Type mismatch"));
    case TPSOp::Neg:
        if (v.Kind == TPSKind::Real)
            return TPSValue::Real(-v.D);
        // Negates in unsigned arithmetic, so the smallest integer wraps to itself instead of
        // overflowing.
        return TPSValue::Int(qint64(0 - quint64(ValueToInt(v))));
    default:
        if (v.Kind != TPSKind::Real && v.Kind != TPSKind::Integer)
            RuntimeError(QStringLiteral("Type mismatch"));
        return v;
    }
}

// The left side is evaluated first. The right side is skipped only when a Boolean on the left
// already decides the result; with an integer on the left both sides are evaluated and combined
// bitwise.
TPSValue TBinaryExpr::Eval(TScriptRuntime& iRt)
{
    if (Op == TPSOp::And || Op == TPSOp::Or) {
        // Boolean operators evaluate short-circuit, as the dialect does by default.
        TPSValue a = Left->Eval(iRt);
        if (a.Kind == TPSKind::Boolean) {
            if (Op == TPSOp::And && !a.B)
                return a;
            if (Op == TPSOp::Or && a.B)
                return a;
            TPSValue b = Right->Eval(iRt);
            if (b.Kind == TPSKind::Boolean)
                return b;
            return Binary(iRt, Op, a, b);
        }
        return Binary(iRt, Op, a, Right->Eval(iRt));
    }
    TPSValue a = Left->Eval(iRt);
    return Binary(iRt, Op, a, Right->Eval(iRt));
}

// Skips the kind tests of Binary and reads the integer field directly. This holds only if both
// operands really carry their value there, so the choice of this node rests with whoever builds
// the tree. And and Or do not short-circuit here.
TPSValue TIntBinaryExpr::Eval(TScriptRuntime& iRt)
{
    const qint64 x = Left->Eval(iRt).I;
    const qint64 y = Right->Eval(iRt).I;
    switch (Op) {
    case TPSOp::Eq: return TPSValue::Bool(x == y);
    case TPSOp::Ne: return TPSValue::Bool(x != y);
    case TPSOp::Lt: return TPSValue::Bool(x < y);
    case TPSOp::Le: return TPSValue::Bool(x <= y);
    case TPSOp::Gt: return TPSValue::Bool(x > y);
    case TPSOp::Ge: return TPSValue::Bool(x >= y);
    default: return TPSValue::Int(IntOp(Op, x, y));
    }
}

TPSValue TIndexExpr::Eval(TScriptRuntime& iRt)
{
    const TPSValue base = Base->Eval(iRt);
    const qint64 index = ValueToInt(Index->Eval(iRt));
    if (base.Kind == TPSKind::String) {
        // String positions count from 1: 'abc' accepts 1 to 3, and position 1 reads the character
        // at offset 0.
        if (index < 1 || index > base.S.size())
            RuntimeError(QStringLiteral("Out of string range"));
        return TPSValue::Str(QString(base.S.at(index - 1)));
    }
    TPSArrayData empty;
    const TPSArrayData& data = ArrayOf(base, empty);
    // Arrays may start at any lower bound. With Low 5 and three items, index 7 reads item 2 and
    // index 8 is out of range.
    const qint64 i = index - data.Low;
    if (i < 0 || i >= qint64(data.Items.size()))
        RuntimeError(QStringLiteral("Out of record fields range"));
    return data.Items[size_t(i)];
}

// Gives the address of an element for writing. Copying the base value copies only the shared
// pointer to its data, so the element found belongs to the script's own array. An array without
// data has no element to point to and is an error.
TPSValue* TIndexExpr::Ref(TScriptRuntime& iRt, std::shared_ptr<TPSCompound>& oKeep)
{
    if (StringIndex)
        return nullptr;
    const TPSValue base = Base->Eval(iRt);
    const qint64 index = ValueToInt(Index->Eval(iRt));
    if (base.Kind != TPSKind::Array || !base.C)
        RuntimeError(QStringLiteral("Out of record fields range"));
    auto* data = base.As<TPSArrayData>();
    const qint64 i = index - data->Low;
    if (i < 0 || i >= qint64(data->Items.size()))
        RuntimeError(QStringLiteral("Out of record fields range"));
    // The local copy of the base ends with this method, so the caller must hold the array while it
    // uses the pointer.
    oKeep = base.C;
    return &data->Items[size_t(i)];
}

TPSValue TFieldExpr::Eval(TScriptRuntime& iRt)
{
    const TPSValue base = Base->Eval(iRt);
    if (base.Kind != TPSKind::Record || !base.C)
        RuntimeError(QStringLiteral("Type mismatch"));
    const auto& fields = base.As<TPSRecordData>()->Fields;
    if (Field < 0 || size_t(Field) >= fields.size())
        RuntimeError(QStringLiteral("Out of record fields range"));
    return fields[size_t(Field)];
}

// Works as TIndexExpr::Ref does, with a field number counted from 0 in place of an index.
TPSValue* TFieldExpr::Ref(TScriptRuntime& iRt, std::shared_ptr<TPSCompound>& oKeep)
{
    const TPSValue base = Base->Eval(iRt);
    if (base.Kind != TPSKind::Record || !base.C)
        RuntimeError(QStringLiteral("Type mismatch"));
    auto& fields = base.As<TPSRecordData>()->Fields;
    if (Field < 0 || size_t(Field) >= fields.size())
        RuntimeError(QStringLiteral("Out of record fields range"));
    oKeep = base.C;
    return &fields[size_t(Field)];
}

TPSValue TSetExpr::Eval(TScriptRuntime& iRt)
{
    TPSSetData data;
    for (auto& [low, high] : Elements) {
        const qint64 from = ValueToInt(low->Eval(iRt));
        const qint64 to = high ? ValueToInt(high->Eval(iRt)) : from;
        // Only the lower bound is tested against 0 and only the upper against 255, which covers
        // every element the loop can add. A reversed range such as 5..2 passes and adds nothing.
        if (from < 0 || to > 255)
            RuntimeError(QStringLiteral("Out of range"));
        for (qint64 i = from; i <= to; ++i)
            data.Add(i);
    }
    return MakeSet(data);
}

TPSValue TArrayLiteralExpr::Eval(TScriptRuntime& iRt)
{
    TPSValue v;
    v.Kind = TPSKind::Array;
    auto data = MakeArrayData();
    data->Items.reserve(Elements.size());
    for (auto& element : Elements)
        data->Items.push_back(CoerceValue(element->Eval(iRt), ElementType));
    v.C = std::move(data);
    return v;
}

// Evaluates the arguments from left to right. By-reference arguments give the address of the
// caller's variable, others a value of their own in oValues.
void TArgList::Evaluate(TScriptRuntime& iRt, std::vector<TPSValue>& oValues, std::vector<TPSValue*>& oPointers,
                        std::vector<std::shared_ptr<TPSCompound>>& oKeep)
{
    const size_t n = Args.size();
    // Full size before the loop, because oPointers takes addresses inside oValues and a vector
    // that grows would move its entries.
    oValues.resize(n);
    oPointers.resize(n);
    oKeep.resize(n);
    for (size_t i = 0; i < n; ++i) {
        TPSArg& arg = Args[i];
        if (arg.Param && arg.Param->IsRef()) {
            oPointers[i] = arg.Expr->Ref(iRt, oKeep[i]);
            if (!oPointers[i])
                RuntimeError(QStringLiteral("Variable expected"));
            // An out parameter starts with its default, so the routine does not see what the
            // variable held before.
            if (arg.Param->Mode == TPSParameter::pmOut)
                *oPointers[i] = DefaultValue(arg.Param->Type ? arg.Param->Type : arg.Expr->Type);
        } else {
            // A const parameter with a declared type other than Integer or Real gets the value as
            // evaluated, without conversion. The others go through CoerceValue, with a null type
            // when nothing is declared.
            oValues[i] = arg.Param && arg.Param->Mode == TPSParameter::pmConst && arg.Param->Type
                                 && arg.Param->Type->Kind != TPSTypeKind::Integer
                                 && arg.Param->Type->Kind != TPSTypeKind::Real
                             ? arg.Expr->Eval(iRt)
                             : CoerceValue(arg.Expr->Eval(iRt), arg.Param ? arg.Param->Type : nullptr);
            oPointers[i] = &oValues[i];
        }
    }
}

TPSValue TCallExpr::Eval(TScriptRuntime& iRt)
{
    std::vector<TPSValue> values;
    std::vector<TPSValue*> pointers;
    std::vector<std::shared_ptr<TPSCompound>> keep;
    Args.Evaluate(iRt, values, pointers, keep);
    // The statements of the called routine move Pos. Putting it back makes an error later in the
    // same expression point to the caller's statement.
    const TScriptPosition saved = iRt.Pos;
    TPSValue result = iRt.CallRoutine(Routine, pointers.data(), int(pointers.size()));
    iRt.Pos = saved;
    return result;
}

// Covers both calls on an existing object and constructor calls. The self value stays in a local
// variable, which holds the object until the native routine has returned.
TPSValue TMethodCallExpr::Eval(TScriptRuntime& iRt)
{
    TPSValue self;
    if (Self) {
        self = Self->Eval(iRt);
        if (!self.C)
            RuntimeError(QStringLiteral("Access violation: method called on nil"));
    } else {
        // A constructor gets a fresh object of the class as its self. If it returns nothing, that
        // object is the result; if it returns a value, that one is used instead.
        self.Kind = TPSKind::Object;
        auto data = std::make_shared<TPSObjectData>();
        data->Class = ConstructedClass;
        self.C = std::move(data);
    }
    std::vector<TPSValue> values;
    std::vector<TPSValue*> pointers;
    std::vector<std::shared_ptr<TPSCompound>> keep;
    Args.Evaluate(iRt, values, pointers, keep);
    if (!Method->Routine)
        RuntimeError(QStringLiteral("Method '%1' is not available").arg(Method->Signature.Name));
    TPSCallArgs args(iRt, pointers.data(), int(pointers.size()), &self);
    const TScriptPosition saved = iRt.Pos;
    TPSValue result = Method->Routine(args);
    iRt.Pos = saved;
    if (result.Kind == TPSKind::String)
        iRt.ChargeString(result.S.size());
    if (!Self)
        return result.Kind == TPSKind::Empty ? self : result;
    return Method->Signature.Result ? CoerceValue(result, Method->Signature.Result) : TPSValue();
}

// Reads a property by calling its getter with the index arguments. The result is passed on without
// a conversion, but a string is charged to the memory budget.
TPSValue TPropertyExpr::Eval(TScriptRuntime& iRt)
{
    TPSValue self = Self->Eval(iRt);
    if (!self.C)
        RuntimeError(QStringLiteral("Access violation: property of nil"));
    std::vector<TPSValue> values;
    std::vector<TPSValue*> pointers;
    std::vector<std::shared_ptr<TPSCompound>> keep;
    Indexes.Evaluate(iRt, values, pointers, keep);
    TPSCallArgs args(iRt, pointers.data(), int(pointers.size()), &self);
    TPSValue result = Property->Get(args);
    if (result.Kind == TPSKind::String)
        iRt.ChargeString(result.S.size());
    return result;
}

TPSValue TRoutineRefExpr::Eval(TScriptRuntime&)
{
    TPSValue v;
    v.Kind = TPSKind::Routine;
    auto data = std::make_shared<TPSRoutineData>();
    data->Routine = Routine;
    v.C = std::move(data);
    return v;
}

TPSValue TProcVarCallExpr::Eval(TScriptRuntime& iRt)
{
    const TPSValue callee = Callee->Eval(iRt);
    if (callee.Kind != TPSKind::Routine || !callee.C)
        RuntimeError(QStringLiteral("Access violation: procedure variable not assigned"));
    std::vector<TPSValue> values;
    std::vector<TPSValue*> pointers;
    std::vector<std::shared_ptr<TPSCompound>> keep;
    Args.Evaluate(iRt, values, pointers, keep);
    const int routine = callee.As<TPSRoutineData>()->Routine;
    const auto& sig = iRt.Program().Routines[size_t(routine)].Signature;
    // CallRoutine reads one pointer for each parameter, so a variable holding a routine with
    // another number of parameters must be refused here.
    if (sig.Parameters.size() != pointers.size())
        RuntimeError(QStringLiteral("Invalid procedure call"));
    const TScriptPosition saved = iRt.Pos;
    TPSValue result = iRt.CallRoutine(routine, pointers.data(), int(pointers.size()));
    iRt.Pos = saved;
    return result;
}

// One node serves both the test and the cast. A test answers with a Boolean and a cast with the
// value or an error.
TPSValue TTypeTestExpr::Eval(TScriptRuntime& iRt)
{
    TPSValue v = Operand->Eval(iRt);
    if (Target->Kind == TPSTypeKind::Class) {
        const bool is = v.Kind == TPSKind::Object && v.C && v.As<TPSObjectData>()->Class->InheritsFrom(Target->Class);
        if (!Cast)
            return TPSValue::Bool(is);
        // A nil object fails the test but passes the cast, since it fits any class.
        if (v.C && !is)
            RuntimeError(QStringLiteral("Invalid type cast"));
        return v;
    }
    // Interfaces: ask the program object.
    IInterface* object = v.InterfaceObject();
    // Without an object a test is false, while a cast of nil or Empty gives a nil interface. Any
    // other kind of value is a type mismatch.
    if (!object) {
        if (Cast && v.Kind != TPSKind::Interface && v.Kind != TPSKind::Empty)
            RuntimeError(QStringLiteral("Type mismatch"));
        TPSValue empty;
        empty.Kind = TPSKind::Interface;
        return Cast ? empty : TPSValue::Bool(false);
    }
    TRef<IInterface> found = Target->Interface->Query ? Target->Interface->Query(object) : TRef<IInterface>();
    if (!Cast)
        return TPSValue::Bool(bool(found));
    if (!found)
        RuntimeError(QStringLiteral("Interface not supported"));
    return TPSValue::Intf(std::move(found));
}

// ---- statements ----

TExecResult TCompoundStmt::Exec(TScriptRuntime& iRt)
{
    // Anything but Normal ends the block at once and goes to the caller, so Break, Continue and
    // Exit need no exception to get out.
    for (auto& statement : Statements) {
        const TExecResult r = statement->Exec(iRt);
        if (r != TExecResult::Normal)
            return r;
    }
    return TExecResult::Normal;
}

// Notes the position and counts a step before doing any work, so errors are located and the budget
// is charged even for a statement that fails.
TExecResult TAssignStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    // The value is evaluated before the target's address is taken. A call in the value could
    // resize the array that holds the target, and a pointer taken earlier would then lead to freed
    // memory.
    TPSValue value = CoerceValue(Value->Eval(iRt), TargetType);
    std::shared_ptr<TPSCompound> keep;
    TPSValue* target = Target->Ref(iRt, keep);
    if (!target)
        RuntimeError(QStringLiteral("Variable expected"));
    *target = std::move(value);
    return TExecResult::Normal;
}

// Adds to the target string itself, so that building a text piece by piece does not copy all of it
// each time. Only the added length is charged, while the length check covers the whole result.
TExecResult TAppendStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    const TPSValue value = Value->Eval(iRt);
    std::shared_ptr<TPSCompound> keep;
    TPSValue* target = Target->Ref(iRt, keep);
    // A target that holds another kind of value is first turned into its text.
    if (target->Kind != TPSKind::String)
        *target = TPSValue::Str(ValueToString(*target));
    const QString text = ValueToString(value);
    iRt.CheckString(target->S.size() + text.size());
    iRt.ChargeString(text.size());
    target->S += text;
    return TExecResult::Normal;
}

// Evaluates the index and the value before it looks up the string, for the same reason as in an
// assignment. The value must be exactly one character, and positions count from 1.
TExecResult TStringCharAssignStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    const qint64 index = ValueToInt(Index->Eval(iRt));
    const QString c = ValueToString(Value->Eval(iRt));
    std::shared_ptr<TPSCompound> keep;
    TPSValue* target = Target->Ref(iRt, keep);
    if (!target || target->Kind != TPSKind::String)
        RuntimeError(QStringLiteral("Variable expected"));
    if (c.size() != 1)
        RuntimeError(QStringLiteral("Type mismatch"));
    if (index < 1 || index > target->S.size())
        RuntimeError(QStringLiteral("Out of string range"));
    target->S[index - 1] = c.at(0);
    return TExecResult::Normal;
}

TExecResult TPropertySetStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    TPSValue self = Self->Eval(iRt);
    if (!self.C)
        RuntimeError(QStringLiteral("Access violation: property of nil"));
    std::vector<TPSValue> values;
    std::vector<TPSValue*> pointers;
    std::vector<std::shared_ptr<TPSCompound>> keep;
    Indexes.Evaluate(iRt, values, pointers, keep);
    TPSValue value = CoerceValue(Value->Eval(iRt), Property->Type);
    // The setter gets the index arguments first and the new value as the last one. The value is a
    // local variable, so its address holds for the call.
    pointers.push_back(&value);
    TPSCallArgs args(iRt, pointers.data(), int(pointers.size()), &self);
    Property->Set(args);
    return TExecResult::Normal;
}

TExecResult TExprStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    Expr->Eval(iRt);
    return TExecResult::Normal;
}

TExecResult TIfStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    if (ValueToBool(Condition->Eval(iRt)))
        return Then ? Then->Exec(iRt) : TExecResult::Normal;
    return Else ? Else->Exec(iRt) : TExecResult::Normal;
}

TExecResult TWhileStmt::Exec(TScriptRuntime& iRt)
{
    for (;;) {
        // Set anew for each round, as the body has moved Pos. The step is counted here too, so a
        // loop with an empty body still uses up its budget.
        iRt.Pos = Pos;
        iRt.Step();
        if (!ValueToBool(Condition->Eval(iRt)))
            return TExecResult::Normal;
        // Continue needs no test of its own: it has already ended the body, and the loop goes on
        // to the condition.
        const TExecResult r = Body ? Body->Exec(iRt) : TExecResult::Normal;
        if (r == TExecResult::Break)
            return TExecResult::Normal;
        if (r == TExecResult::Exit)
            return r;
    }
}

// The body runs at least once and the loop ends when the condition becomes true. There is no
// enclosing block node, so the results of the statements are handled here.
TExecResult TRepeatStmt::Exec(TScriptRuntime& iRt)
{
    for (;;) {
        iRt.Step();
        for (auto& statement : Body) {
            const TExecResult r = statement->Exec(iRt);
            if (r == TExecResult::Break)
                return TExecResult::Normal;
            if (r == TExecResult::Exit)
                return r;
            // Leaves only the loop over the statements, so Continue still goes on to test the
            // condition.
            if (r == TExecResult::Continue)
                break;
        }
        iRt.Pos = Pos;
        if (ValueToBool(Condition->Eval(iRt)))
            return TExecResult::Normal;
    }
}

// Counts in its own variable i and copies it to the script variable before each round, so a body
// that changes the variable does not alter the number of rounds. From 5 to 3 runs no round, from 3
// to 3 one.
TExecResult TForStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    const qint64 from = ValueToInt(From->Eval(iRt));
    const qint64 to = ValueToInt(To->Eval(iRt));
    if (Down ? from < to : from > to)
        return TExecResult::Normal;
    const bool boolean = VariableType && VariableType->Kind == TPSTypeKind::Boolean;
    const bool character = VariableType && VariableType->Kind == TPSTypeKind::Char;
    for (qint64 i = from;; Down ? --i : ++i) {
        iRt.Step();
        {
            std::shared_ptr<TPSCompound> keep;
            // Looked up again in each round, since the body may have replaced or resized the
            // storage behind it.
            TPSValue* variable = Variable->Ref(iRt, keep);
            *variable = boolean ? TPSValue::Bool(i != 0)
                      : character ? TPSValue::Str(QString(QChar(char16_t(i))))
                                  : TPSValue::Int(i);
        }
        const TExecResult r = Body ? Body->Exec(iRt) : TExecResult::Normal;
        if (r == TExecResult::Break || r == TExecResult::Exit)
            return r == TExecResult::Exit ? r : TExecResult::Normal;
        // The end is tested before the next count, so a loop up to the largest integer stops
        // without overflowing. The script variable keeps the last value used.
        if (i == to)
            break;
    }
    return TExecResult::Normal;
}

// Evaluates the selector once and tries the branches in order, so the first range that matches
// wins even if a later one overlaps it.
TExecResult TCaseStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    const TPSValue selector = Selector->Eval(iRt);
    for (TBranch& branch : Branches)
        for (const auto& [low, high] : branch.Ranges)
            if (CompareValues(selector, low) >= 0 && CompareValues(selector, high) <= 0)
                return branch.Body ? branch.Body->Exec(iRt) : TExecResult::Normal;
    return Else ? Else->Exec(iRt) : TExecResult::Normal;
}

// The body's own result is passed on, so Break or Exit can leave a try block. A caught error is
// only stored in the catch block; choosing and running the handler comes after it.
TExecResult TTryExceptStmt::Exec(TScriptRuntime& iRt)
{
    TPSSlot* frame = iRt.Frame;
    const size_t handling = iRt.Handling.size();
    std::exception_ptr error;
    try {
        return Body->Exec(iRt);
    } catch (const EScriptAborted&) {
        throw;
    } catch (...) {
        error = std::current_exception();
    }
    iRt.Frame = frame;
    // Drops entries left over from the failed body. The list does not grow here; the extra
    // argument is there because resize needs a value to fill with.
    iRt.Handling.resize(handling, EScriptException(QString(), {}, {}, {}));
    // May throw itself, when the error was a lack of memory; the abort then leaves this statement
    // without a handler being run.
    EScriptException e = iRt.Convert(error);
    const TPSObjectData* object = e.Object().C ? e.Object().As<TPSObjectData>() : nullptr;
    TPSStmt* body = nullptr;
    TPSExpr* variable = nullptr;
    if (Handlers.empty()) {
        body = Else.get();
    } else {
        // Handlers are tried in the order of the script, so one for a base class hides those for
        // its descendants behind it. Without a match and without an else part the exception goes
        // on to the next outer try.
        for (THandler& handler : Handlers)
            if (object && object->Class && object->Class->InheritsFrom(handler.Class)) {
                body = handler.Body.get();
                variable = handler.Variable.get();
                break;
            }
        if (!body) {
            if (!Else)
                throw e;
            body = Else.get();
        }
    }
    if (variable) {
        std::shared_ptr<TPSCompound> keep;
        *variable->Ref(iRt, keep) = e.Object();
    }
    // While the handler runs, its exception is on top of this stack, where a raise without a value
    // finds it. The guard removes it again however the handler ends.
    iRt.Handling.push_back(e);
    struct TPop
    {
        std::vector<EScriptException>& Stack;
        size_t Size;
        ~TPop()
        {
            while (Stack.size() > Size)
                Stack.pop_back();
        }
    } pop{iRt.Handling, handling};
    return body ? body->Exec(iRt) : TExecResult::Normal;
}

// The finally part runs after a normal end, after Break, Continue or Exit, and after a script
// error. It is skipped for an abort, since script code must not run once a limit is reached.
TExecResult TTryFinallyStmt::Exec(TScriptRuntime& iRt)
{
    TPSSlot* frame = iRt.Frame;
    TExecResult r;
    try {
        r = Body->Exec(iRt);
    } catch (const EScriptAborted&) {
        throw;
    } catch (...) {
        EScriptException e = iRt.Convert(std::current_exception());
        iRt.Frame = frame;
        // If the finally part raises an exception itself, that one goes out and the first is lost.
        Finally->Exec(iRt);
        throw e;
    }
    const TExecResult f = Finally->Exec(iRt);
    // A flow result of the finally part replaces that of the body. If the body did Exit and the
    // finally part ends normally, the Exit goes on.
    return f != TExecResult::Normal ? f : r;
}

TExecResult TRaiseStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    if (!Value) {
        if (iRt.Handling.empty())
            RuntimeError(QStringLiteral("Re-raise outside of an exception handler"));
        // Throws the innermost exception being handled with its original position, not that of
        // this statement.
        throw iRt.Handling.back();
    }
    TPSValue object = Value->Eval(iRt);
    if (object.Kind != TPSKind::Object || !object.C)
        RuntimeError(QStringLiteral("Exception object expected"));
    auto* data = object.As<TPSObjectData>();
    // The position is written into the object itself, so raising the same object again moves it to
    // the new place.
    data->Row = Pos.Row;
    data->Col = Pos.Col;
    throw EScriptException(data->Message, object, Pos, iRt.FileName(Pos.File));
}

TExecResult TFlowStmt::Exec(TScriptRuntime& iRt)
{
    iRt.Pos = Pos;
    iRt.Step();
    // Evaluated for its effect alone, and before the result is returned, because nothing more of
    // the routine runs after an Exit except finally parts.
    if (Before)
        Before->Eval(iRt);
    return Result;
}
