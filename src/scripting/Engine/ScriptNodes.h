/*
 * Declares a node type for each expression and statement form, each with its own Eval or Exec, so
 * that running a script is a recursive walk down the tree. Expressions yield a value, and those
 * that name storage also override Ref, which gives a pointer for assignments and by-reference
 * arguments. Statements return a TExecResult that tells the enclosing node whether to go on or to
 * leave a loop or routine. Nodes own their children, while types, methods and properties are plain
 * pointers that must outlive the tree.
 */
#pragma once

// The syntax tree nodes that the compiler builds and the runtime walks.

#include "scripting/Engine/ScriptProgram.h"

#include <functional>

enum class TPSOp : quint8 {
    Add, Sub, Mul, Divide, IntDiv, Mod, And, Or, Xor, Shl, Shr,
    Eq, Ne, Lt, Le, Gt, Ge, In, Neg, Not, Plus,
};

// The value is kept both for Eval and, through IsConstant, for code that wants it without a
// runtime. Eval hands out a copy.
struct TConstExpr : TPSExpr
{
    explicit TConstExpr(TPSValue iValue) { IsConstant = true; ConstantValue = std::move(iValue); }
    TPSValue Eval(TScriptRuntime&) override { return ConstantValue; }
};

// Slot is an index into the frame of the routine being run, so the same node reaches different
// storage in each recursive call.
struct TLocalExpr : TPSExpr
{
    explicit TLocalExpr(int iSlot) : Slot(iSlot) { Assignable = true; }
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSValue* Ref(TScriptRuntime& iRt, std::shared_ptr<TPSCompound>&) override;
    int Slot;
};

struct TGlobalExpr : TPSExpr
{
    explicit TGlobalExpr(int iSlot) : Slot(iSlot) { Assignable = true; }
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSValue* Ref(TScriptRuntime& iRt, std::shared_ptr<TPSCompound>&) override;
    int Slot;
};

struct TUnaryExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSOp Op = TPSOp::Neg;
    TPSExprPtr Operand;
};

// Works out the operation from the kinds the operands have at run time, so it also serves operands
// whose type is not known beforehand.
struct TBinaryExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSOp Op = TPSOp::Add;
    TPSExprPtr Left, Right;
};

// Both operands are ordinals by their declared types.
struct TIntBinaryExpr : TBinaryExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
};

// Assignable is set here for all uses, but with StringIndex set Ref returns null; a character is
// written by TStringCharAssignStmt instead.
struct TIndexExpr : TPSExpr
{
    TIndexExpr() { Assignable = true; }
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSValue* Ref(TScriptRuntime& iRt, std::shared_ptr<TPSCompound>& oKeep) override;
    TPSExprPtr Base, Index;
    bool StringIndex = false;  // s[i]: a character, not assignable through Ref
};

struct TFieldExpr : TPSExpr
{
    TFieldExpr() { Assignable = true; }
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSValue* Ref(TScriptRuntime& iRt, std::shared_ptr<TPSCompound>& oKeep) override;
    TPSExprPtr Base;
    int Field = 0;
};

struct TSetExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    std::vector<std::pair<TPSExprPtr, TPSExprPtr>> Elements;  // second: upper bound of a range, or null
};

// Each element is converted to ElementType as the array is built.
struct TArrayLiteralExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    std::vector<TPSExprPtr> Elements;
    const TPSType* ElementType = nullptr;
};

struct TPSArg
{
    TPSExprPtr Expr;
    const TPSParameter* Param = nullptr;  // null: by value, not converted
};

// Evaluates arguments into slots: by-reference ones as references.
struct TArgList
{
    std::vector<TPSArg> Args;
    void Evaluate(TScriptRuntime& iRt, std::vector<TPSValue>& oValues, std::vector<TPSValue*>& oPointers,
                  std::vector<std::shared_ptr<TPSCompound>>& oKeep);
};

// Routine is an index into the program's routine list, not a pointer.
struct TCallExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    int Routine = -1;
    TArgList Args;
};

// A method of an interface or a native class, on Self.
struct TMethodCallExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSExprPtr Self;  // null for class methods (constructors)
    const TPSClassType* ConstructedClass = nullptr;
    const TPSMethod* Method = nullptr;
    TArgList Args;
};

struct TPropertyExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSExprPtr Self;
    const TPSClassType::TProperty* Property = nullptr;
    TArgList Indexes;
};

struct TRoutineRefExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    int Routine = -1;
};

// Callee is evaluated on every run, so the routine called depends on what the variable holds at
// that moment.
struct TProcVarCallExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSExprPtr Callee;
    TArgList Args;
};

// Class test (is) or interface query (as) and object/interface casts.
struct TTypeTestExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override;
    TPSExprPtr Operand;
    const TPSType* Target = nullptr;
    bool Cast = false;
};

using TBuiltinEval = std::function<TPSValue(TScriptRuntime&, std::vector<TPSExprPtr>&)>;

// Function receives the argument expressions unevaluated, so it decides itself which to evaluate,
// in what order, and whether to take a value or a reference.
struct TBuiltinExpr : TPSExpr
{
    TPSValue Eval(TScriptRuntime& iRt) override { return Function(iRt, Args); }
    TBuiltinEval Function;
    std::vector<TPSExprPtr> Args;
};

// ---- statements ----

struct TCompoundStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    std::vector<TPSStmtPtr> Statements;
};

struct TAssignStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Target, Value;
    const TPSType* TargetType = nullptr;
};

// s := s + x on a string variable: appends in place.
struct TAppendStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Target, Value;
};

// Needed because a character inside a string has no TPSValue of its own that a Ref could point to.
struct TStringCharAssignStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Target, Index, Value;
};

struct TPropertySetStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Self;
    const TPSClassType::TProperty* Property = nullptr;
    TArgList Indexes;
    TPSExprPtr Value;
};

struct TExprStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Expr;
};

struct TIfStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Condition;
    TPSStmtPtr Then, Else;
};

struct TWhileStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Condition;
    TPSStmtPtr Body;
};

struct TRepeatStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Condition;
    std::vector<TPSStmtPtr> Body;
};

// From and To are evaluated once, before the first round. VariableType decides whether the counter
// is stored as a Boolean, a character or an integer.
struct TForStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Variable, From, To;
    const TPSType* VariableType = nullptr;
    bool Down = false;
    TPSStmtPtr Body;
};

struct TCaseStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    struct TBranch
    {
        // Pairs of lower and upper bound, both included.
        std::vector<std::pair<TPSValue, TPSValue>> Ranges;
        TPSStmtPtr Body;
    };
    TPSExprPtr Selector;
    std::vector<TBranch> Branches;
    TPSStmtPtr Else;
};

struct TTryExceptStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    struct THandler
    {
        const TPSClassType* Class = nullptr;
        TPSExprPtr Variable;  // null without a name
        TPSStmtPtr Body;
    };
    TPSStmtPtr Body;
    std::vector<THandler> Handlers;  // empty: every exception goes to Else
    TPSStmtPtr Else;                 // the plain except part, or else of the handlers
};

struct TTryFinallyStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSStmtPtr Body, Finally;
};

struct TRaiseStmt : TPSStmt
{
    TExecResult Exec(TScriptRuntime& iRt) override;
    TPSExprPtr Value;  // null: raise the exception being handled again
};

// Result is handed back as it is, and the enclosing blocks pass it outward until a loop or the
// routine's end takes it.
struct TFlowStmt : TPSStmt
{
    explicit TFlowStmt(TExecResult iResult) : Result(iResult) {}
    TExecResult Exec(TScriptRuntime& iRt) override;
    TExecResult Result;
    TPSExprPtr Before;  // Exit(value) stores the result first
};
