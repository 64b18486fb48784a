#pragma once

// Runs a compiled script within budgets.
//
// A runtime belongs to one thread at a time. Every statement costs a step;
// the step, time, call-depth, stack and memory budgets end a runaway script
// with EScriptAborted, which the script cannot catch. StopAll ends every
// running script of the process at its next check (within a few thousand
// steps, or a slice of Sleep).
//
// The steps, the time and the characters made are counted per call; what
// the script's values hold is counted for the runtime's whole life, since
// a background script keeps its globals from one call to the next. The
// runtime measures its values (globals, the frames of running routines,
// exceptions being handled) once the bytes it charged since the last
// measure could have taken it past MaxLiveBytes. Past the cap the script
// has ended for good: the call fails, the values are dropped, the memory
// goes back to the system, and every later call fails with the same
// error.

#include "scripting/Engine/ScriptProgram.h"

#include <QElapsedTimer>

#include <atomic>

// A script's own exception (raised by the script, or a run-time error or a
// program exception that reached it), with the position where it arose.
class EScriptException : public Exception
{
public:
    EScriptException(QString iMessage, TPSValue iObject, TScriptPosition iPos, QString iFile);
    const TPSValue& Object() const { return fObject; }
    const TScriptPosition& Pos() const { return fPos; }
    const QString& File() const { return fFile; }

private:
    TPSValue fObject;
    TScriptPosition fPos;
    QString fFile;
};

// A budget ran out or the script was stopped: not catchable by the script.
class EScriptAborted : public Exception
{
public:
    EScriptAborted(QString iMessage, TScriptPosition iPos) : Exception(std::move(iMessage)), fPos(iPos) {}
    const TScriptPosition& Pos() const { return fPos; }

private:
    TScriptPosition fPos;
};

struct TScriptBudget
{
    qint64 MaxSteps = 0;                // statements per call; 0: no limit
    qint64 MaxMilliseconds = 0;         // per call; 0: no limit
    int MaxCallDepth = 200;
    qint64 MaxStackBytes = 1024 * 1024; // native stack used by nested script calls
    qint64 MaxElements = 16 * 1024 * 1024;   // array elements alive at once
    qsizetype MaxStringLength = 64 * 1024 * 1024;
    // Characters of all strings the script makes per call (concatenations,
    // string results of routines): bounds what a loop of copies can hold.
    qint64 MaxStringCharacters = 1024LL * 1024 * 1024;
    // Bytes the script's values hold at once, across calls (strings,
    // arrays, records, string lists); 0: no limit.
    qint64 MaxLiveBytes = 512LL * 1024 * 1024;
};

struct TPSSlot
{
    TPSValue V;
    TPSValue* Ref = nullptr;             // by-reference parameters
    std::shared_ptr<TPSCompound> Keep;
};

class TScriptRuntime
{
public:
    explicit TScriptRuntime(const TScriptProgram& iProgram);
    ~TScriptRuntime();

    void SetBudget(const TScriptBudget& iBudget);
    const TScriptBudget& Budget() const { return fBudget; }
    void SetOutput(std::function<void(const QString&)> iOutput) { fOutput = std::move(iOutput); }
    // A flag of the caller that stops this runtime when set.
    void SetStopFlag(const std::atomic<bool>* iFlag) { fStopFlag = iFlag; }
    static void StopAll(bool iStop);
    static bool Stopping();

    // Runs the main block. Raises EScriptException or EScriptAborted.
    void RunMain();
    // The bytes the script's values hold now (not while it runs on another thread).
    qint64 MeasureLiveBytes();
    // The error that ended the script for good (past its memory cap), or empty.
    const QString& EndedError() const { return fEnded; }
    // Whether the last run or call was ended by the time budget.
    bool TimeLimitReached() const { return fTimeLimitReached; }
    // Calls a routine of the script; by-reference parameters are written
    // back into ioArgs. iStop (may be null) ends this call when set.
    TPSValue Call(int iRoutine, std::vector<TPSValue>& ioArgs, const std::atomic<bool>* iStop = nullptr);
    int FindRoutine(const QString& iName) const;
    // The upper-case names of the routines with a body.
    QStringList RoutineNames() const;
    const TScriptProgram& Program() const { return fProgram; }

    // ---- for the nodes and native routines ----
    std::vector<TPSValue> Globals;
    TPSSlot* Frame = nullptr;
    TScriptPosition Pos;
    std::shared_ptr<std::atomic<qint64>> Elements;  // array elements alive
    std::vector<EScriptException> Handling;         // exceptions whose handlers run

    TPSValue& Local(int i)
    {
        TPSSlot& s = Frame[i];
        return s.Ref ? *s.Ref : s.V;
    }
    void Step()
    {
        if (--fStepsToCheck <= 0)
            CheckBudget();
    }
    void Write(const QString& iText);
    TPSValue CallRoutine(int iRoutine, TPSValue** iArgs, int iCount);
    void CheckString(qsizetype iLength) const;
    // Counts iCharacters of a string just made against the budget.
    void ChargeString(qint64 iCharacters)
    {
        if ((fCharsMade += iCharacters) > fBudget.MaxStringCharacters)
            Abort(QStringLiteral("Out of memory: too many string characters"));
        NoteAllocation(iCharacters * 2);
    }
    void ChargeElements(qint64 iCount);
    // Bytes just allocated for the script's values (beside strings and
    // array elements, which their charges count): brings the next measure
    // of what the values hold nearer.
    void NoteAllocation(qint64 iBytes)
    {
        if ((fAllocatedSinceMeasure += iBytes) >= fMeasureAt)
            CheckLiveBytes();
    }
    // Sleeps in slices, so a stop ends it early.
    void Sleep(qint64 iMilliseconds);
    // The exception object for a caught exception (a program exception, a run-time error or a raise).
    EScriptException Convert(std::exception_ptr iError);
    TPSValue NewException(const TPSClassType* iClass, const QString& iMessage);
    const TPSClassType* ClassByName(const QString& iUpperName) const;
    QString FileName(int iFile) const;

private:
    void CheckBudget();
    void CheckLiveBytes();
    void ScheduleMeasure(qint64 iLiveBytes);
    void ReleaseValues();
    void Start();
    void Finish();
    [[noreturn]] void Abort(const QString& iMessage);

    const TScriptProgram& fProgram;
    TScriptBudget fBudget;
    std::function<void(const QString&)> fOutput;
    const std::atomic<bool>* fStopFlag = nullptr;
    const std::atomic<bool>* fCallStop = nullptr;
    qint64 fStepsToCheck = 1024;
    qint64 fStepsLeft = 0;
    qint64 fCharsMade = 0;
    bool fTimeLimitReached = false;
    qint64 fAllocatedSinceMeasure = 0;
    qint64 fMeasureAt = 0;
    QString fEnded;
    // The locals of the routines running now, for the measure.
    std::vector<std::pair<const TPSSlot*, size_t>> fFrames;
    int fDepth = 0;
    int fRunning = 0;
    const char* fStackBase = nullptr;
    QElapsedTimer fClock;
    TPSCompoundArena fArena;
    TPSCompoundArena* fOuterArena = nullptr;
};
