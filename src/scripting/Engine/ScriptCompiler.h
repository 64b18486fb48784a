#pragma once

// The compiler of the script language (an Object Pascal dialect) into a
// TScriptProgram, and the declaration surface that binding units use:
// constants, types written as script text, classes, interfaces with their
// method headers, and native functions.
//
// Hostile text cannot exhaust the process: sources, tokens, nesting of
// statements and expressions, declared array sizes and includes are all
// bounded, and every limit is a compile error.

#include "scripting/Engine/ScriptProgram.h"

#include <QHash>

#include <memory>

class TScriptCompiler
{
public:
    static constexpr int cMaxNesting = 200;              // statements and expressions
    static constexpr qint64 cMaxStaticElements = 1 << 20; // elements of one declared type

    enum TMessageKind { mkError, mkWarning, mkHint };
    struct TMessage
    {
        TMessageKind Kind = mkError;
        TScriptPosition Pos;
        QString File;   // empty for the script itself
        QString Text;
        // "[Error] (row:col): text", with the file name for includes.
        QString Formatted() const;
    };

    TScriptCompiler();
    ~TScriptCompiler();

    // ---- declarations of binding units (before Compile) ----
    // Integer constants take "LongInt", "LongWord", "Int64" ...; others "String", "Boolean", "Double".
    void AddConstant(const QString& iName, const QString& iTypeName, const TPSValue& iValue);
    // Parses iText ("array of byte", "set of TPlayerState", "record A: integer; end",
    // "(psEmpty, psLoading)") in the scope of everything declared so far.
    // Raises EScriptError when it names something unknown.
    const TPSType* AddTypeS(const QString& iName, const QString& iText);
    TPSClassType* AddClassN(const TPSClassType* iParent, const QString& iName);
    const TPSClassType* FindClass(const QString& iUpperName) const;
    TPSInterfaceType* FindInterface(const QString& iUpperName) const;
    // Adds an interface, or gives the existing one of that name its parent and GUID.
    TPSInterfaceType* AddInterface(TPSInterfaceType* iParent, const QUuid& iGuid, const QString& iName);
    // Appends a method; a header naming an undeclared type keeps its place
    // without a name (returns false then).
    bool RegisterMethod(TPSInterfaceType* iInterface, const QString& iHeader, TPSNativeRoutine iRoutine);
    // A native function; raises EScriptError on a bad header. With
    // iUnknownTypesAsVariant, types no unit declares are taken as Variant.
    void AddDelphiFunction(const QString& iHeader, TPSNativeRoutine iRoutine, bool iUnknownTypesAsVariant = false);
    // A native method or property of a class.
    void AddClassMethod(TPSClassType* iClass, const QString& iHeader, TPSNativeRoutine iRoutine);
    void AddClassProperty(TPSClassType* iClass, const QString& iName, const QString& iTypeName, int iIndexCount,
                          TPSNativeRoutine iGet, TPSNativeRoutine iSet, bool iDefault = false);
    // A native exception class's test at run time.
    void BindExceptionClass(const QString& iName, std::function<bool(const std::exception&)> iTest);
    // The class of exceptions no bound class claims (program errors, the
    // run-time errors of native routines): "Exception".
    void SetDefaultExceptionClass(const TPSClassType* iClass);
    const TPSType* FindType(const QString& iName) const;
    std::vector<TPSInterfaceType*> InterfaceTypes() const;
    void Define(const QString& iSymbol) { fDefines.insert(iSymbol.toUpper()); }

    // ---- compilation ----
    // Compiles the text; returns false with at least one error message otherwise.
    bool Compile(const QString& iText, const QString& iFilename, const TScriptIncludeHook& iIncludeHook);
    const std::vector<TMessage>& Messages() const { return fMessages; }
    // The compiled program (after a successful Compile); the compiler gives it away.
    std::unique_ptr<TScriptProgram> TakeProgram();

private:
    class TParser;
    friend class TParser;
    struct TSymbol;

    std::unique_ptr<TScriptProgram> fProgram;
    QHash<QString, std::shared_ptr<TSymbol>> fGlobals;   // upper-case names
    std::vector<TMessage> fMessages;
    QSet<QString> fDefines;
    bool fCompiled = false;

    TPSType* NewType(TPSTypeKind iKind, const QString& iName);
    void DeclareType(const QString& iName, const TPSType* iType);
    TPSSignature ParseHeader(const QString& iHeader, QString* oUnknownType);
    void RegisterStandardTypes();
};
