#pragma once

// Runs a compiled script within budgets.
//
// A runtime belongs to one thread at a time. Every statement costs a step;
// the step, time, call-depth, stack and memory budgets end a runaway script
// with EScriptAborted, which the script cannot catch. StopAll ends every
// running script of the process at its next check (within a few thousand
// steps, or a slice of Sleep).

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

    void SetBudget(const TScriptBudget& iBudget) { fBudget = iBudget; }
    const TScriptBudget& Budget() const { return fBudget; }
    void SetOutput(std::function<void(const QString&)> iOutput) { fOutput = std::move(iOutput); }
    // A flag of the caller that stops this runtime when set.
    void SetStopFlag(const std::atomic<bool>* iFlag) { fStopFlag = iFlag; }
    static void StopAll(bool iStop);
    static bool Stopping();

    // Runs the main block. Raises EScriptException or EScriptAborted.
    void RunMain();
    // Calls a routine of the script; by-reference parameters are written back into ioArgs.
    TPSValue Call(int iRoutine, std::vector<TPSValue>& ioArgs);
    int FindRoutine(const QString& iName) const;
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
    }
    void ChargeElements(qint64 iCount);
    // Sleeps in slices, so a stop ends it early.
    void Sleep(qint64 iMilliseconds);
    // The exception object for a caught exception (a program exception, a run-time error or a raise).
    EScriptException Convert(std::exception_ptr iError);
    TPSValue NewException(const TPSClassType* iClass, const QString& iMessage);
    const TPSClassType* ClassByName(const QString& iUpperName) const;
    QString FileName(int iFile) const;

private:
    void CheckBudget();
    void Start();
    void Finish();
    [[noreturn]] void Abort(const QString& iMessage);

    const TScriptProgram& fProgram;
    TScriptBudget fBudget;
    std::function<void(const QString&)> fOutput;
    const std::atomic<bool>* fStopFlag = nullptr;
    qint64 fStepsToCheck = 1024;
    qint64 fStepsLeft = 0;
    qint64 fCharsMade = 0;
    int fDepth = 0;
    int fRunning = 0;
    const char* fStackBase = nullptr;
    QElapsedTimer fClock;
    TPSCompoundArena fArena;
    TPSCompoundArena* fOuterArena = nullptr;
};
