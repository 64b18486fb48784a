#pragma once

// A compiled script: its types, routines, globals and the syntax tree of
// every body, which the runtime walks (ScriptRuntime.h).

#include "scripting/Engine/ScriptLexer.h"
#include "scripting/Engine/ScriptValue.h"

#include <QHash>

#include <deque>
#include <memory>
#include <vector>

class TScriptRuntime;

enum class TExecResult : quint8 { Normal, Break, Continue, Exit };

struct TPSExpr
{
    virtual ~TPSExpr() = default;
    virtual TPSValue Eval(TScriptRuntime& iRt) = 0;
    // The storage of an assignable expression (null when it is none); oKeep
    // holds the container alive while the reference is used.
    virtual TPSValue* Ref(TScriptRuntime& iRt, std::shared_ptr<TPSCompound>& oKeep)
    {
        Q_UNUSED(iRt);
        Q_UNUSED(oKeep);
        return nullptr;
    }
    const TPSType* Type = nullptr;  // null: Variant or not known
    TScriptPosition Pos;
    int Depth = 1;                  // height of the tree below, bounded by the compiler
    bool Assignable = false;
    bool IsConstant = false;
    TPSValue ConstantValue;
};
using TPSExprPtr = std::unique_ptr<TPSExpr>;

struct TPSStmt
{
    virtual ~TPSStmt() = default;
    virtual TExecResult Exec(TScriptRuntime& iRt) = 0;
    TScriptPosition Pos;
};
using TPSStmtPtr = std::unique_ptr<TPSStmt>;

struct TPSRoutine
{
    QString Name;               // upper-case
    TPSSignature Signature;
    std::vector<const TPSType*> SlotTypes;  // parameters, then the result, then locals
    int ResultSlot = -1;
    TPSStmtPtr Body;            // script routines
    TPSNativeRoutine Native;    // native routines
    bool Defined = false;
    TScriptPosition Pos;
};

struct TScriptProgram
{
    std::vector<std::unique_ptr<TPSType>> Types;
    std::vector<std::unique_ptr<TPSInterfaceType>> Interfaces;
    std::vector<std::unique_ptr<TPSClassType>> Classes;
    std::vector<std::unique_ptr<TPSSignature>> Signatures;
    std::deque<TPSRoutine> Routines;       // stable: nodes point into signatures
    std::vector<const TPSType*> GlobalTypes;
    std::vector<TPSValue> GlobalInitial;   // typed constants and initialised variables
    TPSStmtPtr Main;
    QStringList Files;
    QHash<QString, int> RoutineByName;     // upper-case
    // Run-time bindings of native exception classes: a program exception
    // becomes an object of the last class whose test accepts it.
    std::vector<std::pair<const TPSClassType*, std::function<bool(const std::exception&)>>> ExceptionClasses;
    const TPSClassType* ExceptionClass = nullptr;
};
