/*
 * Turns script text into a runnable program in one pass: the lexer yields tokens, and a
 * recursive-descent parser resolves names, checks types, folds constants and builds the statement
 * and expression nodes as it reads. The host first fills the symbol table with types, constants,
 * classes, interfaces and native routines, then compiles once and takes the program last. Native
 * headers and type texts run through the same parser, so host declarations and scripts share one
 * type system. The program owns types, signatures and routines, while symbols and nodes refer to
 * them by raw pointer or index. The first parse error unwinds as an exception; hints collect as
 * messages.
 */
#include "scripting/Engine/ScriptCompiler.h"

#include "scripting/Engine/ScriptNodes.h"
#include "scripting/Engine/ScriptRuntime.h"
#include "scripting/Engine/ScriptStandardLibrary.h"

#include <cmath>

// One entry of the global or local name table. Index means something else for each kind: the
// position in GlobalTypes for a global, the slot in the routine's frame for a local, the position
// in Routines for a routine, the TBuiltin value for a builtin. Constants use Value instead and
// keep Index at -1. A null Type is possible, for example on routines and builtins, so readers test
// it first.
struct TScriptCompiler::TSymbol
{
    enum TKind { skConst, skType, skGlobal, skLocal, skRoutine, skBuiltin, skClass };
    TKind Kind = skConst;
    const TPSType* Type = nullptr;
    TPSValue Value;
    int Index = -1;
    TScriptPosition Pos;
    QString Spelling;
    // Set when ParseIdentifier or ParseFor resolves the name. An assignment target also passes
    // through ParseIdentifier, so a variable that is written but not read counts as used.
    bool Used = false;
    bool Declared = false;  // declared by the script (hints apply)
};

namespace {

// Carries a parse failure and its position from deep inside the recursion to Compile, AddTypeS or
// ParseHeader. It does not derive from Exception, so the handler in EvalConstant, which catches
// Exception, lets it pass through unchanged.
struct ECompileError
{
    TScriptPosition Pos;
    QString Text;
};

// These values travel in TSymbol::Index: the constructor's table stores them, ParseIdentifier
// hands them on and ParseBuiltin switches over them. A new builtin therefore needs an entry here,
// one in the table of RegisterStandardTypes and a case in ParseBuiltin.
enum TBuiltin {
    bInc, bDec, bLength, bSetLength, bHigh, bLow, bOrd, bChr, bSucc, bPred, bAssigned, bInclude, bExclude,
    bWrite, bWriteLn, bExit, bBreak, bContinue, bSupports, bSizeOf, bCopyArray,
};

// Units the dialect knows: some come with the engine, some are refused.
const char* const cKnownUnits[] = {"SYSUTILS", "CLASSES", "MATH", "STRUTILS", "DATEUTILS", "VARIANTS", "TYPES", "SYSTEM"};
// Listed apart from unknown names so that the user reads why a unit is refused rather than that it
// is misspelt. Entries must be in capitals, since they are compared with the upper-case text of
// the token.
const char* const cUnavailableUnits[] = {"WINDOWS", "COMOBJ", "ACTIVEX", "FORMS", "CONTROLS", "STDCTRLS", "DB",
                                         "DBTABLES", "DIALOGS", "EXTCTRLS", "GRAPHICS", "MESSAGES", "SHELLAPI",
                                         "REGISTRY", "MENUS", "BUTTONS", "ADODB"};
// Names of the engine's DLL, COM, form and database components.
const char* const cUnavailableNames[] = {"CREATEOLEOBJECT", "GETACTIVEOLEOBJECT", "TFORM", "TBUTTON", "TLABEL",
                                         "TEDIT", "TMEMO", "TPANEL", "TCHECKBOX", "TCOMBOBOX", "TLISTBOX", "TDATASET",
                                         "TQUERY", "TTABLE", "TFIELD", "TDATASOURCE", "TAPPLICATION", "APPLICATION",
                                         "SHOWMESSAGE", "MESSAGEDLG", "TIMAGE", "TTIMER", "LOADLIBRARY", "GETPROCADDRESS"};

// The comparison is exact and case-sensitive; callers pass token texts, which are in capitals for
// identifiers. The end pointer is one past the last entry, as std::end gives it.
bool IsIn(const QString& iName, const char* const* iBegin, const char* const* iEnd)
{
    for (auto p = iBegin; p != iEnd; ++p)
        if (iName == QLatin1String(*p))
            return true;
    return false;
}

}  // namespace

// Gives a line such as "[Error] main.pas(12:5): ';' expected". The array of kind names is indexed
// by Kind, so its order has to follow the enumeration. Passing all five texts in one call to arg
// replaces them in one step; chained calls would expand a "%1" that happens to stand in a file
// name or message.
QString TScriptCompiler::TMessage::Formatted() const
{
    static const char* const kinds[] = {"Error", "Warning", "Hint"};
    return QStringLiteral("[%1] %2(%3:%4): %5")
        .arg(QLatin1String(kinds[Kind]), File, QString::number(Pos.Row), QString::number(Pos.Col), Text);
}

// ---- the parser ----

class TScriptCompiler::TParser
{
public:
    // Binds to the program the compiler owns at this moment, so a parser must not be used after
    // TakeProgram. Each text gets a parser of its own, but they all write into the compiler's
    // shared fGlobals, which is how types added by the host become visible to the script.
    TParser(TScriptCompiler& iCompiler, std::vector<TScriptToken> iTokens)
        : fC(iCompiler), fP(*iCompiler.fProgram), fTokens(std::move(iTokens)) {}

    void ParseProgram();
    // For AddTypeS and headers: the text alone.
    const TPSType* ParseTypeOnly(const QString& iName);
    TPSSignature ParseHeaderOnly(QString* oUnknownType);

private:
    using TSymbolPtr = std::shared_ptr<TSymbol>;
    TScriptCompiler& fC;
    TScriptProgram& fP;
    std::vector<TScriptToken> fTokens;
    // Position of the current token. The parser looks ahead with Peek and does not step back, so a
    // decision between two readings has to be made before anything is consumed.
    size_t fI = 0;
    int fDepth = 0;
    // Names of the routine being parsed: parameters, Result, variables, constants and types.
    // Outside a routine it is empty except while an exception handler's variable is visible, which
    // is placed here even in the main block.
    QHash<QString, TSymbolPtr> fLocals;
    // Null outside a routine, and this is what decides the scope: Declare, CheckNew and
    // NewVariable work on the routine's tables when it is set and on the global ones otherwise.
    TPSRoutine* fRoutine = nullptr;
    int fRoutineIndex = -1;
    // Number of loop bodies around the current statement. The loop parsers raise it for the body
    // alone, and ParseBuiltin refuses Break and Continue when it is 0.
    int fLoopDepth = 0;
    // Holds the last unknown name when a header has several; ParseHeaderOnly copies it to the
    // caller, for whom an empty text means every type was found.
    QString fUnknownType;  // set instead of raising while reading headers
    bool fTolerateUnknownType = false;

    // ---- tokens ----
    const TScriptToken& Tok() const { return fTokens[std::min(fI, fTokens.size() - 1)]; }
    // The index is clamped to the last token, so looking past the end keeps returning that token
    // and no caller needs a bounds check. This requires a list of at least one token, because the
    // size minus one would wrap around for an empty list.
    const TScriptToken& Peek(size_t n = 1) const { return fTokens[std::min(fI + n, fTokens.size() - 1)]; }
    // Tests the kind as well as the text, so a string literal 'BEGIN' is not taken for the
    // keyword. The text to compare must be given in capitals, as identifier tokens carry their
    // upper-case form in Text and the form typed by the user in Spelling.
    bool Is(const char* iText) const
    {
        const TScriptToken& t = Tok();
        return (t.Kind == TTokenKind::Identifier || t.Kind == TTokenKind::Symbol) && t.Text == QLatin1String(iText);
    }
    bool Accept(const char* iText)
    {
        if (!Is(iText))
            return false;
        ++fI;
        return true;
    }
    void Expect(const char* iText)
    {
        if (!Accept(iText))
            Fail(QStringLiteral("'%1' expected").arg(QLatin1String(iText)));
    }
    // Reports at the current token, which is the right place only while the faulty token has not
    // been consumed. Code that has already read on saves the position first and uses FailAt. Both
    // are marked noreturn, so functions may end in them without a return value.
    [[noreturn]] void Fail(const QString& iText) const { throw ECompileError{Tok().Pos, iText}; }
    [[noreturn]] void FailAt(TScriptPosition iPos, const QString& iText) const { throw ECompileError{iPos, iText}; }
    // Returns the upper-case name and moves on, so a caller that also wants the spelling or the
    // position has to read them from Tok before this call. Reserved words are refused, which is
    // why a variable cannot be called Type or End.
    QString Ident()
    {
        if (Tok().Kind != TTokenKind::Identifier || IsReserved(Tok().Text))
            Fail(QStringLiteral("Identifier expected"));
        return fTokens[fI++].Text;
    }
    // The set also ends declaration sections: the loops over const, type and var entries run while
    // the next token is an identifier outside this list, so BEGIN or VAR stops them. FORWARD,
    // EXTERNAL and OBJECT are not in it and remain usable as names; the places that give them a
    // meaning test for them directly.
    static bool IsReserved(const QString& iWord)
    {
        static const QSet<QString> words = {
            QStringLiteral("AND"), QStringLiteral("ARRAY"), QStringLiteral("BEGIN"), QStringLiteral("CASE"),
            QStringLiteral("CONST"), QStringLiteral("DIV"), QStringLiteral("DO"), QStringLiteral("DOWNTO"),
            QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("EXCEPT"), QStringLiteral("FINALLY"),
            QStringLiteral("FOR"), QStringLiteral("FUNCTION"), QStringLiteral("IF"), QStringLiteral("IN"),
            QStringLiteral("IS"), QStringLiteral("MOD"), QStringLiteral("NIL"), QStringLiteral("NOT"),
            QStringLiteral("OF"), QStringLiteral("OR"), QStringLiteral("PROCEDURE"), QStringLiteral("PROGRAM"),
            QStringLiteral("RECORD"), QStringLiteral("REPEAT"), QStringLiteral("SET"), QStringLiteral("SHL"),
            QStringLiteral("SHR"), QStringLiteral("THEN"), QStringLiteral("TO"), QStringLiteral("TRY"),
            QStringLiteral("TYPE"), QStringLiteral("UNTIL"), QStringLiteral("USES"), QStringLiteral("VAR"),
            QStringLiteral("WHILE"), QStringLiteral("WITH"), QStringLiteral("XOR"), QStringLiteral("RAISE"),
            QStringLiteral("ON"), QStringLiteral("AS"), QStringLiteral("OUT"), QStringLiteral("INTERFACE"),
            QStringLiteral("CLASS"), QStringLiteral("GOTO"), QStringLiteral("LABEL")};
        return words.contains(iWord);
    }

    // Limits the recursion of the parser itself, which would otherwise exhaust the stack on deeply
    // nested text. ParseExpression and ParseFactor both hold one, so a pair of parentheses costs
    // two levels: "((x))" reaches 6, counting an expression and a factor for the outer level, for
    // each parenthesis and for x. When the constructor fails, the destructor does not run and the
    // count stays raised, which does not matter as the parse ends there.
    struct TNest
    {
        TParser& P;
        explicit TNest(TParser& iP) : P(iP)
        {
            if (++P.fDepth > cMaxNesting)
                P.Fail(QStringLiteral("Nested too deep"));
        }
        ~TNest() { --P.fDepth; }
    };

    // ---- symbols ----
    TSymbolPtr Lookup(const QString& iName)
    {
        if (auto it = fLocals.find(iName); it != fLocals.end())
            return it.value();
        if (auto it = fC.fGlobals.find(iName); it != fC.fGlobals.end())
            return it.value();
        return nullptr;
    }
    // Looks at the current scope alone. A routine may therefore have a local called Length, while
    // a global of that name is refused, since builtins and everything the host added are in
    // fGlobals too.
    void CheckNew(const QString& iName, TScriptPosition iPos)
    {
        if (fRoutine ? fLocals.contains(iName) : fC.fGlobals.contains(iName))
            FailAt(iPos, QStringLiteral("Duplicate identifier '%1'").arg(iName));
    }
    // Enters a name written in the script and marks it as Declared, which makes it eligible for
    // the unused hint. Callers clear that mark for parameters, Result, typed constants and
    // enumeration members. DeclareType, the host's counterpart, replaces an existing entry instead
    // of failing.
    TSymbolPtr Declare(const QString& iName, TSymbol::TKind iKind, TScriptPosition iPos, const QString& iSpelling)
    {
        CheckNew(iName, iPos);
        auto symbol = std::make_shared<TSymbol>();
        symbol->Kind = iKind;
        symbol->Pos = iPos;
        symbol->Spelling = iSpelling;
        symbol->Declared = true;
        (fRoutine ? fLocals : fC.fGlobals).insert(iName, symbol);
        return symbol;
    }
    // Returns the index of the new slot in the frame or in the globals. GlobalTypes and
    // GlobalInitial grow together, so one index is valid in both; adding to one alone would shift
    // the first values of all later variables. Slots are not reused, not even those of handler
    // variables that have gone out of sight.
    int NewVariable(const TPSType* iType)
    {
        if (fRoutine) {
            fRoutine->SlotTypes.push_back(iType);
            return int(fRoutine->SlotTypes.size() - 1);
        }
        fP.GlobalTypes.push_back(iType);
        fP.GlobalInitial.emplace_back();
        return int(fP.GlobalTypes.size() - 1);
    }
    TPSExprPtr VariableNode(const TSymbol& iSymbol) const
    {
        TPSExprPtr node;
        if (iSymbol.Kind == TSymbol::skLocal)
            node = std::make_unique<TLocalExpr>(iSymbol.Index);
        else
            node = std::make_unique<TGlobalExpr>(iSymbol.Index);
        node->Type = iSymbol.Type;
        return node;
    }
    // Shorthand for the standard types. The name has to be registered already: callers use the
    // pointer without a test, and a null type would quietly mean "unknown until it runs".
    const TPSType* T(const char* iName) const { return fC.FindType(QLatin1String(iName)); }

    // ---- declarations ----
    void ParseUses();
    void ParseConstSection();
    void ParseTypeSection();
    void ParseVarSection();
    void ParseRoutine(bool iFunction);
    const TPSType* ParseType(const QString& iName = QString());
    const TPSType* ParseEnum(const QString& iName);
    std::vector<TPSParameter> ParseParameters();
    TPSSignature ParseSignatureRest(const QString& iName, bool iFunction);
    TPSValue ParseConstValue(const TPSType* iType);
    TPSValue EvalConstant(TPSExpr& iExpr);
    void CheckUnused(const QHash<QString, TSymbolPtr>& iScope);

    // ---- statements ----
    TPSStmtPtr ParseStatement();
    TPSStmtPtr ParseCompound();
    std::vector<TPSStmtPtr> ParseStatementList(std::initializer_list<const char*> iEnd);
    TPSStmtPtr ParseIf();
    TPSStmtPtr ParseWhile();
    TPSStmtPtr ParseRepeat();
    TPSStmtPtr ParseFor();
    TPSStmtPtr ParseCase();
    TPSStmtPtr ParseTry();
    TPSStmtPtr ParseRaise();
    TPSStmtPtr ParseSimpleStatement();
    TPSStmtPtr MakeAssignment(TPSExprPtr iTarget, TPSExprPtr iValue, TScriptPosition iPos);

    // ---- expressions ----
    TPSExprPtr ParseExpression(const TPSType* iExpected = nullptr);
    TPSExprPtr ParseSimple(const TPSType* iExpected);
    TPSExprPtr ParseTerm(const TPSType* iExpected);
    TPSExprPtr ParseFactor(const TPSType* iExpected);
    TPSExprPtr ParsePostfix(TPSExprPtr iBase);
    TPSExprPtr ParseIdentifier(const TPSType* iExpected);
    TPSExprPtr ParseBracket(const TPSType* iExpected);
    TPSExprPtr ParseBuiltin(int iBuiltin, TScriptPosition iPos);
    TPSExprPtr ParseCall(int iRoutine, TScriptPosition iPos);
    void ParseArguments(const TPSSignature& iSignature, TArgList& oArgs, bool iParensOptional);
    TPSExprPtr MakeBinary(TPSOp iOp, TPSExprPtr iLeft, TPSExprPtr iRight, TScriptPosition iPos);
    TPSExprPtr Cast(const TPSType* iType, TPSExprPtr iOperand, TScriptPosition iPos);
    void CheckAssignable(const TPSType* iTarget, const TPSExpr& iValue, TScriptPosition iPos) const;
    bool Compatible(const TPSType* iTarget, const TPSExpr& iValue) const;
    // Has to be called before the children are moved into the node, since a moved-from pointer is
    // null and is skipped here. The callers therefore compute the depth, or call Finish, first and
    // attach the operands afterwards.
    static int DepthOf(std::initializer_list<const TPSExpr*> iChildren)
    {
        int d = 0;
        for (const TPSExpr* c : iChildren)
            if (c)
                d = std::max(d, c->Depth);
        return d + 1;
    }
    // Bounds the height of the finished tree, which TNest cannot see: "a + b + c + ..." is read by
    // a loop without deeper recursion, yet every operator puts the previous tree one level lower.
    // Evaluation walks down that tree, so it needs a limit of its own.
    void Finish(TPSExpr& iNode, TScriptPosition iPos, int iDepth)
    {
        iNode.Pos = iPos;
        iNode.Depth = iDepth;
        if (iDepth > cMaxNesting)
            FailAt(iPos, QStringLiteral("Expression too complex"));
    }
    qint64 TypeSize(const TPSType* iType) const;
};

// ---- program ----

void TScriptCompiler::TParser::ParseProgram()
{
    if (Accept("PROGRAM")) {
        Ident();
        Expect(";");
    }
    for (;;) {
        if (Is("USES"))
            ParseUses();
        else if (Is("CONST"))
            ParseConstSection();
        else if (Is("TYPE"))
            ParseTypeSection();
        else if (Is("VAR"))
            ParseVarSection();
        else if (Is("PROCEDURE") || Is("FUNCTION"))
            ParseRoutine(Is("FUNCTION"));
        else
            break;
    }
    // Runs after all sections, since a forward routine may be completed in any later one. Native
    // routines have no script body and are passed over.
    for (const TPSRoutine& routine : fP.Routines)
        if (!routine.Native && !routine.Defined)
            FailAt(routine.Pos, QStringLiteral("Unsatisfied forward declaration '%1'").arg(routine.Signature.Name));
    if (Tok().Kind == TTokenKind::End) {
        // A script of declarations only (procedures for events).
        CheckUnused(fC.fGlobals);
        return;
    }
    const TScriptPosition pos = Tok().Pos;
    Expect("BEGIN");
    auto main = std::make_unique<TCompoundStmt>();
    main->Pos = pos;
    main->Statements = ParseStatementList({"END"});
    Expect("END");
    Expect(".");
    fP.Main = std::move(main);
    CheckUnused(fC.fGlobals);
}

// The table is a hash with no useful order, so the unused variables are sorted by file, row and
// column to list the hints in reading order. The file name is left empty here and filled in by
// Compile, which knows the names of the includes.
void TScriptCompiler::TParser::CheckUnused(const QHash<QString, TSymbolPtr>& iScope)
{
    std::vector<const TSymbol*> unused;
    for (const TSymbolPtr& symbol : iScope)
        if (symbol->Declared && !symbol->Used && (symbol->Kind == TSymbol::skLocal || symbol->Kind == TSymbol::skGlobal))
            unused.push_back(symbol.get());
    std::sort(unused.begin(), unused.end(), [](const TSymbol* a, const TSymbol* b) {
        return std::tie(a->Pos.File, a->Pos.Row, a->Pos.Col) < std::tie(b->Pos.File, b->Pos.Row, b->Pos.Col);
    });
    for (const TSymbol* symbol : unused)
        fC.fMessages.push_back({mkHint, symbol->Pos, QString(),
                                QStringLiteral("Variable '%1' never used").arg(symbol->Spelling)});
}

// The clause is only checked, it imports nothing: whatever the host has registered is visible with
// or without it. The refused units are tested before the unknown ones so that the more helpful
// message wins.
void TScriptCompiler::TParser::ParseUses()
{
    Expect("USES");
    do {
        const TScriptPosition pos = Tok().Pos;
        const QString name = Ident();
        if (IsIn(name, std::begin(cUnavailableUnits), std::end(cUnavailableUnits)))
            FailAt(pos, QStringLiteral("Unit '%1' is not available: DLL calls, COM, forms and database components are not supported").arg(name));
        if (!IsIn(name, std::begin(cKnownUnits), std::end(cKnownUnits)))
            FailAt(pos, QStringLiteral("Unknown unit '%1'").arg(name));
    } while (Accept(","));
    Expect(";");
}

// Runs the node with a runtime over an empty program, which is enough because a constant
// expression refers to no variables or routines. A failure while computing, raised as an
// Exception, becomes a compile error at the expression's position. The IsConstant mark must be set
// before the call; the folding code does so on the new node first.
TPSValue TScriptCompiler::TParser::EvalConstant(TPSExpr& iExpr)
{
    if (!iExpr.IsConstant)
        FailAt(iExpr.Pos, QStringLiteral("Constant expression expected"));
    TScriptProgram empty;
    TScriptRuntime runtime(empty);
    try {
        return iExpr.Eval(runtime);
    } catch (const Exception& e) {
        FailAt(iExpr.Pos, e.Message());
    }
}

TPSValue TScriptCompiler::TParser::ParseConstValue(const TPSType* iType)
{
    TNest nest(*this);
    const TScriptPosition pos = Tok().Pos;
    // Needs exactly as many values as the array has elements: for array[1..3] the text (1, 2, 3)
    // fits, with two values the missing comma is reported and with four the missing parenthesis.
    // Arrays of arrays recurse and take a nested pair of parentheses per inner array.
    if (iType && iType->Kind == TPSTypeKind::StaticArray && Is("(")) {
        Expect("(");
        TPSValue v = DefaultValue(iType);
        auto* data = v.As<TPSArrayData>();
        for (size_t i = 0; i < data->Items.size(); ++i) {
            if (i > 0)
                Expect(",");
            data->Items[i] = ParseConstValue(iType->Element);
        }
        Expect(")");
        return v;
    }
    // Reads (X: 1; Y: 2). Starting from the default value means that fields may be left out and
    // may come in any order; a field named twice keeps the later value. A semicolon before the
    // closing parenthesis is accepted.
    if (iType && iType->Kind == TPSTypeKind::Record && Is("(")) {
        Expect("(");
        TPSValue v = DefaultValue(iType);
        auto* data = v.As<TPSRecordData>();
        while (!Is(")")) {
            const QString field = Ident();
            const int index = iType->FieldIndex(field);
            if (index < 0)
                Fail(QStringLiteral("Unknown field '%1'").arg(field));
            Expect(":");
            data->Fields[size_t(index)] = ParseConstValue(iType->Fields[size_t(index)].second);
            if (!Accept(";"))
                break;
        }
        Expect(")");
        return v;
    }
    // The type is checked first and the value computed after that, so a mismatch is reported as
    // such. The conversion to the declared type can still refuse the value, and this is turned
    // into an error at the start of the expression.
    TPSExprPtr expr = ParseExpression(iType);
    CheckAssignable(iType, *expr, pos);
    try {
        return CoerceValue(EvalConstant(*expr), iType);
    } catch (const EScriptError& e) {
        FailAt(pos, e.Message());
    }
}

void TScriptCompiler::TParser::ParseConstSection()
{
    Expect("CONST");
    while (Tok().Kind == TTokenKind::Identifier && !IsReserved(Tok().Text)) {
        const TScriptPosition pos = Tok().Pos;
        const QString spelling = Tok().Spelling;
        const QString name = Ident();
        // A colon makes the entry a typed constant, which is stored as a variable; the plain form
        // below exists in the symbol table alone and its value is copied into each place that uses
        // it.
        if (Accept(":")) {
            // A typed constant: a variable with its first value.
            const TPSType* type = ParseType();
            Expect("=");
            TPSValue value = ParseConstValue(type);
            auto symbol = Declare(name, fRoutine ? TSymbol::skLocal : TSymbol::skGlobal, pos, spelling);
            symbol->Type = type;
            symbol->Declared = false;
            symbol->Index = NewVariable(type);
            // Stands before the write to GlobalInitial because inside a routine the index counts
            // frame slots and would address some unrelated global.
            if (fRoutine)
                FailAt(pos, QStringLiteral("Typed constants must be global"));
            fP.GlobalInitial[size_t(symbol->Index)] = std::move(value);
        } else {
            // The type comes from the expression: "= 5" gives Int64, "= 2.5" gives Double and "=
            // 'A'" gives Char, as a literal of one character is typed so by ParseFactor.
            Expect("=");
            TPSExprPtr expr = ParseExpression();
            TPSValue value = EvalConstant(*expr);
            auto symbol = Declare(name, TSymbol::skConst, pos, spelling);
            symbol->Type = expr->Type;
            symbol->Value = std::move(value);
        }
        Expect(";");
    }
}

void TScriptCompiler::TParser::ParseTypeSection()
{
    Expect("TYPE");
    while (Tok().Kind == TTokenKind::Identifier && !IsReserved(Tok().Text)) {
        const TScriptPosition pos = Tok().Pos;
        const QString spelling = Tok().Spelling;
        const QString name = Ident();
        Expect("=");
        // The name is tested before the type is parsed so that a duplicate is reported at once. It
        // is entered only after that, so a type cannot mention itself in its own declaration.
        CheckNew(name, pos);
        const TPSType* type = ParseType(spelling);
        auto symbol = Declare(name, TSymbol::skType, pos, spelling);
        symbol->Type = type;
        Expect(";");
    }
}

void TScriptCompiler::TParser::ParseVarSection()
{
    Expect("VAR");
    while (Tok().Kind == TTokenKind::Identifier && !IsReserved(Tok().Text)) {
        // The names are collected first, since their type follows only after the colon. One type
        // object then serves the whole list, which keeps variables declared together compatible
        // even for records and static arrays, where identity decides.
        std::vector<std::tuple<QString, QString, TScriptPosition>> names;
        do {
            const TScriptPosition pos = Tok().Pos;
            const QString spelling = Tok().Spelling;
            names.emplace_back(Ident(), spelling, pos);
        } while (Accept(","));
        Expect(":");
        const TPSType* type = ParseType();
        TPSValue initial;
        // A first value has a place to live in GlobalInitial and nowhere in a routine's slots,
        // hence the restriction to globals.
        if (Accept("=")) {
            if (names.size() != 1 || fRoutine)
                Fail(QStringLiteral("Only a single global variable can be initialised"));
            initial = ParseConstValue(type);
        }
        for (const auto& [name, spelling, pos] : names) {
            auto symbol = Declare(name, fRoutine ? TSymbol::skLocal : TSymbol::skGlobal, pos, spelling);
            symbol->Type = type;
            symbol->Index = NewVariable(type);
            if (initial.Kind != TPSKind::Empty)
                fP.GlobalInitial[size_t(symbol->Index)] = initial;
        }
        Expect(";");
    }
}

// Counts single values, not bytes: array[1..3, 0..1] of Integer gives 3 * 2 = 6, and a record of
// such an array plus one Boolean gives 7. A record without fields counts as 1, so an array of
// empty records still grows with its length and meets the limit.
qint64 TScriptCompiler::TParser::TypeSize(const TPSType* iType) const
{
    if (!iType)
        return 1;
    if (iType->Kind == TPSTypeKind::StaticArray)
        return (iType->High - iType->Low + 1) * TypeSize(iType->Element);
    if (iType->Kind == TPSTypeKind::Record) {
        qint64 n = 0;
        for (const auto& field : iType->Fields)
            n += TypeSize(field.second);
        return std::max<qint64>(n, 1);
    }
    return 1;
}

// Members get the values 0, 1, 2 and so on in the order written, and they become constants of the
// surrounding scope. Two enumerations in one scope therefore cannot share a member name. The type
// object is made first because every member's symbol points to it. The limit of 256 members keeps
// the ordinals within 0..255, the range a set may have.
const TPSType* TScriptCompiler::TParser::ParseEnum(const QString& iName)
{
    Expect("(");
    TPSType* type = fC.NewType(TPSTypeKind::Enum, iName);
    do {
        const TScriptPosition pos = Tok().Pos;
        const QString spelling = Tok().Spelling;
        const QString member = Ident();
        if (type->Members.size() >= 256)
            FailAt(pos, QStringLiteral("Too many enumeration members"));
        auto symbol = Declare(member, TSymbol::skConst, pos, spelling);
        symbol->Declared = false;
        symbol->Type = type;
        symbol->Value = TPSValue::Int(type->Members.size());
        type->Members.append(spelling);
    } while (Accept(","));
    Expect(")");
    return type;
}

// Reads one type and returns an object owned by the program. The name is given to newly made types
// alone; a plain reference such as "TA = Integer" returns the existing object, so both names mean
// the same type. An opening parenthesis is read as an enumeration, not as the start of a subrange.
const TPSType* TScriptCompiler::TParser::ParseType(const QString& iName)
{
    TNest nest(*this);
    const TScriptPosition pos = Tok().Pos;
    if (Is("("))
        return ParseEnum(iName);
    if (Accept("^"))
        FailAt(pos, QStringLiteral("Pointer types are not supported"));
    if (Accept("SET")) {
        Expect("OF");
        const TPSType* base = ParseType();
        // A base type whose ordinals leave 0..255 is refused: "set of Byte" passes with exactly
        // that range, while a type that reaches below zero does not.
        if (!base->IsOrdinal() || base->OrdLow() < 0 || base->OrdHigh() > 255)
            FailAt(pos, QStringLiteral("Set base type must be an ordinal type of at most 256 values"));
        TPSType* type = fC.NewType(TPSTypeKind::Set, iName);
        type->Element = base;
        return type;
    }
    if (Accept("ARRAY")) {
        if (Accept("OF")) {
            if (Accept("CONST"))
                return fC.NewType(TPSTypeKind::ArrayOfConst, iName);
            TPSType* type = fC.NewType(TPSTypeKind::DynArray, iName);
            type->Element = ParseType();
            return type;
        }
        Expect("[");
        std::vector<std::pair<qint64, qint64>> bounds;
        do {
            const TScriptPosition boundPos = Tok().Pos;
            // A named ordinal type, or low .. high.
            if (Tok().Kind == TTokenKind::Identifier && Peek().Text != QLatin1String("..")) {
                const TSymbolPtr symbol = Lookup(Tok().Text);
                if (symbol && symbol->Kind == TSymbol::skType && symbol->Type->IsOrdinal()
                    && symbol->Type->Kind != TPSTypeKind::Integer) {
                    ++fI;
                    bounds.emplace_back(symbol->Type->OrdLow(), symbol->Type->OrdHigh());
                    continue;
                }
            }
            // Bounds are read with ParseSimple, so they may be computed, as in 0..cCount - 1, as
            // long as the result is constant. Both ends belong to the array: 1..3 has three
            // elements.
            TPSExprPtr low = ParseSimple(nullptr);
            Expect("..");
            TPSExprPtr high = ParseSimple(nullptr);
            const qint64 l = ValueToInt(EvalConstant(*low));
            const qint64 h = ValueToInt(EvalConstant(*high));
            if (h < l || h - l >= cMaxStaticElements)
                FailAt(boundPos, QStringLiteral("Invalid array bounds"));
            bounds.emplace_back(l, h);
        } while (Accept(","));
        Expect("]");
        Expect("OF");
        const TPSType* element = ParseType();
        // Works from the last dimension outwards: for array[1..2, 0..4] of T it first makes
        // array[0..4] of T and then array[1..2] of that. The outermost type is the one that
        // carries the declared name. The nested form is what lets ParsePostfix treat a[i, j] as
        // a[i][j].
        for (auto it = bounds.rbegin(); it != bounds.rend(); ++it) {
            TPSType* type = fC.NewType(TPSTypeKind::StaticArray, it + 1 == bounds.rend() ? iName : QString());
            type->Low = it->first;
            type->High = it->second;
            type->Element = element;
            element = type;
        }
        // The limit applies to the product of the dimensions, since each of them can be within
        // bounds while together they are far too large.
        if (TypeSize(element) > cMaxStaticElements)
            FailAt(pos, QStringLiteral("Data type too large"));
        return element;
    }
    // The fields and their spellings are two lists that must stay in step; a field's position is
    // what ParsePostfix stores in the node. The semicolon before END is optional, and a record
    // without fields is allowed.
    if (Accept("RECORD")) {
        TPSType* type = fC.NewType(TPSTypeKind::Record, iName);
        while (!Is("END")) {
            std::vector<std::pair<QString, QString>> names;
            do {
                const QString spelling = Tok().Spelling;
                const TScriptPosition fieldPos = Tok().Pos;
                const QString name = Ident();
                if (type->FieldIndex(name) >= 0)
                    FailAt(fieldPos, QStringLiteral("Duplicate identifier '%1'").arg(name));
                names.emplace_back(name, spelling);
            } while (Accept(","));
            Expect(":");
            const TPSType* fieldType = ParseType();
            for (const auto& [name, spelling] : names) {
                type->Fields.emplace_back(name, fieldType);
                type->FieldNames.push_back(spelling);
            }
            if (!Accept(";"))
                break;
        }
        Expect("END");
        if (TypeSize(type) > cMaxStaticElements)
            FailAt(pos, QStringLiteral("Data type too large"));
        return type;
    }
    if (Is("PROCEDURE") || Is("FUNCTION")) {
        const bool function = Is("FUNCTION");
        ++fI;
        // The signature moves into the program's list because the type keeps a bare pointer to it
        // and call nodes point at its parameters while the program runs.
        auto signature = std::make_unique<TPSSignature>(ParseSignatureRest(QString(), function));
        if (Accept("OF")) {
            Expect("OBJECT");
            signature->OfObject = true;
        }
        TPSType* type = fC.NewType(TPSTypeKind::Procedural, iName);
        type->Signature = signature.get();
        fP.Signatures.push_back(std::move(signature));
        return type;
    }
    if (Is("CLASS") || Is("INTERFACE"))
        FailAt(pos, QStringLiteral("Scripts cannot declare classes or interfaces"));
    // A named type, a string with a length, or a subrange.
    if (Tok().Kind == TTokenKind::Identifier && Peek().Text != QLatin1String("..")) {
        const QString name = Tok().Text;
        const TSymbolPtr symbol = Lookup(name);
        if (symbol && (symbol->Kind == TSymbol::skType || symbol->Kind == TSymbol::skClass)) {
            ++fI;
            // Accepts the old form string[20]. The length is parsed and dropped, and the result is
            // the ordinary string type.
            if (symbol->Type->Kind == TPSTypeKind::String && Accept("[")) {
                ParseExpression();
                Expect("]");
            }
            return symbol->Type;
        }
        if (IsIn(name, std::begin(cUnavailableNames), std::end(cUnavailableNames)))
            Fail(QStringLiteral("'%1' is not available: forms, COM and database components are not supported").arg(Tok().Spelling));
        // While a host header is read, a type nobody has declared counts as Variant and its name
        // is remembered, so the caller can decide what to do with the routine. Script text does
        // not switch this on and gets the error.
        if (fTolerateUnknownType) {
            fUnknownType = Tok().Spelling;
            ++fI;
            return T("VARIANT");
        }
        Fail(QStringLiteral("Unknown type '%1'").arg(Tok().Spelling));
    }
    TPSExprPtr low = ParseSimple(nullptr);
    Expect("..");
    TPSExprPtr high = ParseSimple(nullptr);
    const TPSValue l = EvalConstant(*low), h = EvalConstant(*high);
    // A range of characters or enumeration members yields the whole base type, so values stay
    // assignable between the two.
    if (low->Type && low->Type->Kind == TPSTypeKind::Char)
        return T("CHAR");
    if (low->Type && low->Type->Kind == TPSTypeKind::Enum)
        return low->Type;
    // An integer subrange keeps a storage width rather than its exact bounds: 1..10 becomes U8,
    // -5..300 becomes I32 and 0..5000000000 becomes I64.
    TPSType* type = fC.NewType(TPSTypeKind::Integer, iName);
    const qint64 lo = ValueToInt(l), hi = ValueToInt(h);
    if (hi < lo)
        FailAt(pos, QStringLiteral("Invalid subrange"));
    type->Width = lo >= 0 && hi <= 255 ? TPSIntWidth::U8 : lo >= -2147483648LL && hi <= 2147483647 ? TPSIntWidth::I32 : TPSIntWidth::I64;
    return type;
}

// A missing list and an empty pair of parentheses both mean no parameters. In "a, b: Integer = 3"
// the type, mode and default belong to the whole group, and each name becomes a parameter of its
// own. The spelling is kept as the name, which is why ParseRoutine converts it to capitals when it
// declares the local.
std::vector<TPSParameter> TScriptCompiler::TParser::ParseParameters()
{
    std::vector<TPSParameter> params;
    if (!Accept("("))
        return params;
    if (Accept(")"))
        return params;
    do {
        TPSParameter::TMode mode = TPSParameter::pmValue;
        if (Accept("CONST"))
            mode = TPSParameter::pmConst;
        else if (Accept("VAR"))
            mode = TPSParameter::pmVar;
        else if (Accept("OUT"))
            mode = TPSParameter::pmOut;
        std::vector<QString> names;
        do {
            names.push_back(Tok().Spelling);
            Ident();
        } while (Accept(","));
        if (!Accept(":"))
            Fail(QStringLiteral("Untyped parameters are not supported"));
        const TPSType* type;
        // An array written directly in a parameter list is an open array, which differs from the
        // dynamic array ParseType would make of the same words. That is why this case is handled
        // before ParseType gets to see it.
        if (Accept("ARRAY")) {
            Expect("OF");
            if (Accept("CONST")) {
                type = T("$ARRAYOFCONST");
            } else {
                TPSType* open = fC.NewType(TPSTypeKind::OpenArray, QString());
                open->Element = ParseType();
                type = open;
            }
        } else {
            type = ParseType();
        }
        TPSValue defaultValue;
        bool hasDefault = false;
        // The default is computed and converted once, while the heading is parsed, and stored as a
        // finished value. ParseArguments puts it into calls that leave the argument out, so it
        // cannot depend on anything known only when the script runs.
        if (Accept("=")) {
            TPSExprPtr expr = ParseExpression(type);
            defaultValue = CoerceValue(EvalConstant(*expr), type);
            hasDefault = true;
        }
        for (const QString& name : names) {
            TPSParameter p;
            p.Name = name;
            p.Mode = mode;
            p.Type = type;
            p.HasDefault = hasDefault;
            p.Default = defaultValue;
            params.push_back(std::move(p));
        }
    } while (Accept(";"));
    Expect(")");
    return params;
}

// Reads everything after the name, for script routines, host headers and procedural types alike. A
// null Result is what marks a procedure throughout the compiler.
TPSSignature TScriptCompiler::TParser::ParseSignatureRest(const QString& iName, bool iFunction)
{
    TPSSignature signature;
    signature.Name = iName;
    signature.Parameters = ParseParameters();
    if (iFunction) {
        Expect(":");
        signature.Result = ParseType();
    }
    return signature;
}

// Enters the routine before its body is parsed, so it can call itself. While the body is read,
// fRoutine directs all declarations into the routine's own tables; it is reset at the end, since
// leaving it set would turn later globals into locals. Nested routines are refused because there
// is one such set of tables.
void TScriptCompiler::TParser::ParseRoutine(bool iFunction)
{
    if (fRoutine)
        Fail(QStringLiteral("Nested routines are not supported"));
    ++fI;
    const TScriptPosition pos = Tok().Pos;
    const QString spelling = Tok().Spelling;
    const QString name = Ident();
    TPSSignature signature = ParseSignatureRest(spelling, iFunction);
    Expect(";");
    if (Is("EXTERNAL") || (Tok().Kind == TTokenKind::Identifier && (Tok().Text == QLatin1String("STDCALL") || Tok().Text == QLatin1String("CDECL"))))
        Fail(QStringLiteral("DLL calls are not available"));
    int index;
    const TSymbolPtr existing = fC.fGlobals.value(name);
    // Finds a routine of this name that is announced but has no body yet, and completes it under
    // the same index so that calls already compiled reach it. A second body or a clash with a host
    // function falls through to Declare and is reported as a duplicate. The names and types of the
    // parameters are those of the forward heading.
    if (existing && existing->Kind == TSymbol::skRoutine && !fP.Routines[size_t(existing->Index)].Native
        && !fP.Routines[size_t(existing->Index)].Defined) {
        index = existing->Index;
        const TPSSignature& forward = fP.Routines[size_t(index)].Signature;
        if (forward.Parameters.size() != signature.Parameters.size() || (forward.Result == nullptr) != (signature.Result == nullptr))
            FailAt(pos, QStringLiteral("Declaration of '%1' differs from its forward declaration").arg(spelling));
    } else {
        auto symbol = Declare(name, TSymbol::skRoutine, pos, spelling);
        symbol->Declared = false;
        index = int(fP.Routines.size());
        symbol->Index = index;
        TPSRoutine routine;
        routine.Name = name;
        routine.Signature = signature;
        routine.Pos = pos;
        fP.Routines.push_back(std::move(routine));
        fP.RoutineByName.insert(name, index);
    }
    if (Accept("FORWARD")) {
        Expect(";");
        return;
    }
    fRoutineIndex = index;
    fRoutine = &fP.Routines[size_t(index)];
    // A forward declaration's signature stays: calls parsed already point into it.
    signature = fRoutine->Signature;
    fRoutine->SlotTypes.clear();
    fLocals.clear();
    // The order of the calls to NewVariable fixes the frame: parameters first, then Result, then
    // the variables. For "function F(a, b: Integer): Integer" a gets slot 0, b slot 1, Result slot
    // 2 and the first local slot 3. A procedure has no result slot, so its locals start right
    // after the parameters.
    for (const TPSParameter& p : signature.Parameters) {
        auto symbol = Declare(p.Name.toUpper(), TSymbol::skLocal, pos, p.Name);
        symbol->Declared = false;
        symbol->Type = p.Type;
        symbol->Index = NewVariable(p.Type);
    }
    if (signature.Result) {
        auto symbol = Declare(QStringLiteral("RESULT"), TSymbol::skLocal, pos, QStringLiteral("Result"));
        symbol->Declared = false;
        symbol->Type = signature.Result;
        symbol->Index = NewVariable(signature.Result);
        fRoutine->ResultSlot = symbol->Index;
    }
    for (;;) {
        if (Is("VAR"))
            ParseVarSection();
        else if (Is("CONST"))
            ParseConstSection();
        else if (Is("TYPE"))
            ParseTypeSection();
        else if (Is("PROCEDURE") || Is("FUNCTION"))
            Fail(QStringLiteral("Nested routines are not supported"));
        else
            break;
    }
    // Parsing the body may add slots (exception variables): the routine is
    // found by index again, since the routine list does not grow meanwhile.
    TPSStmtPtr body = ParseCompound();
    Expect(";");
    fRoutine = &fP.Routines[size_t(index)];
    fRoutine->Body = std::move(body);
    fRoutine->Defined = true;
    // Must come before the table is emptied, as the hints are drawn from the symbols in it.
    CheckUnused(fLocals);
    fLocals.clear();
    fRoutine = nullptr;
    fRoutineIndex = -1;
}

// ---- statements ----

std::vector<TPSStmtPtr> TScriptCompiler::TParser::ParseStatementList(std::initializer_list<const char*> iEnd)
{
    std::vector<TPSStmtPtr> list;
    for (;;) {
        for (const char* end : iEnd)
            if (Is(end))
                return list;
        if (TPSStmtPtr s = ParseStatement())
            list.push_back(std::move(s));
        bool atEnd = false;
        for (const char* end : iEnd)
            atEnd = atEnd || Is(end);
        if (atEnd)
            return list;
        if (!Accept(";")) {
            Fail(QStringLiteral("';' expected"));
        }
    }
}

TPSStmtPtr TScriptCompiler::TParser::ParseCompound()
{
    const TScriptPosition pos = Tok().Pos;
    Expect("BEGIN");
    auto node = std::make_unique<TCompoundStmt>();
    node->Pos = pos;
    node->Statements = ParseStatementList({"END"});
    Expect("END");
    return node;
}

// Chooses the parser by the first word and counts one level of nesting per statement. For an empty
// statement it returns null and consumes nothing, so callers must accept a missing body, as in "if
// a then else b", where Then is null.
TPSStmtPtr TScriptCompiler::TParser::ParseStatement()
{
    TNest nest(*this);
    if (Is("BEGIN"))
        return ParseCompound();
    if (Is("IF"))
        return ParseIf();
    if (Is("WHILE"))
        return ParseWhile();
    if (Is("REPEAT"))
        return ParseRepeat();
    if (Is("FOR"))
        return ParseFor();
    if (Is("CASE"))
        return ParseCase();
    if (Is("TRY"))
        return ParseTry();
    if (Is("RAISE"))
        return ParseRaise();
    if (Is("WITH"))
        Fail(QStringLiteral("'with' is not supported"));
    if (Is("GOTO"))
        Fail(QStringLiteral("'goto' is not supported"));
    if (Is(";") || Is("END") || Is("UNTIL") || Is("EXCEPT") || Is("FINALLY") || Is("ELSE"))
        return nullptr;
    return ParseSimpleStatement();
}

// An ELSE belongs to the nearest IF, because the inner statement is parsed to its end first and
// takes the word if it is there. A condition whose type is unknown passes the check here and is
// decided when it runs.
TPSStmtPtr TScriptCompiler::TParser::ParseIf()
{
    auto node = std::make_unique<TIfStmt>();
    node->Pos = Tok().Pos;
    Expect("IF");
    node->Condition = ParseExpression(T("BOOLEAN"));
    if (node->Condition->Type && node->Condition->Type->Kind != TPSTypeKind::Boolean)
        FailAt(node->Condition->Pos, QStringLiteral("Type mismatch: Boolean expected"));
    Expect("THEN");
    node->Then = ParseStatement();
    if (Accept("ELSE"))
        node->Else = ParseStatement();
    return node;
}

TPSStmtPtr TScriptCompiler::TParser::ParseWhile()
{
    auto node = std::make_unique<TWhileStmt>();
    node->Pos = Tok().Pos;
    Expect("WHILE");
    node->Condition = ParseExpression(T("BOOLEAN"));
    if (node->Condition->Type && node->Condition->Type->Kind != TPSTypeKind::Boolean)
        FailAt(node->Condition->Pos, QStringLiteral("Type mismatch: Boolean expected"));
    Expect("DO");
    ++fLoopDepth;
    node->Body = ParseStatement();
    --fLoopDepth;
    return node;
}

TPSStmtPtr TScriptCompiler::TParser::ParseRepeat()
{
    // The body is a statement list, so several statements need no BEGIN and END. After UNTIL the
    // node's position is moved to the condition, so it no longer points at the word REPEAT.
    auto node = std::make_unique<TRepeatStmt>();
    node->Pos = Tok().Pos;
    Expect("REPEAT");
    ++fLoopDepth;
    node->Body = ParseStatementList({"UNTIL"});
    --fLoopDepth;
    Expect("UNTIL");
    node->Pos = Tok().Pos;
    node->Condition = ParseExpression(T("BOOLEAN"));
    if (node->Condition->Type && node->Condition->Type->Kind != TPSTypeKind::Boolean)
        FailAt(node->Condition->Pos, QStringLiteral("Type mismatch: Boolean expected"));
    return node;
}

// The loop variable must exist already and be an ordinal variable of the routine or a global one;
// integers, characters, Booleans and enumerations all qualify. It is marked as used here because
// it is looked up directly instead of through ParseIdentifier. Both limits are parsed and checked
// against the variable's type before the body is read.
TPSStmtPtr TScriptCompiler::TParser::ParseFor()
{
    auto node = std::make_unique<TForStmt>();
    node->Pos = Tok().Pos;
    Expect("FOR");
    const TScriptPosition pos = Tok().Pos;
    const QString name = Ident();
    const TSymbolPtr symbol = Lookup(name);
    if (!symbol)
        FailAt(pos, QStringLiteral("Unknown identifier '%1'").arg(name));
    if ((symbol->Kind != TSymbol::skLocal && symbol->Kind != TSymbol::skGlobal) || !symbol->Type || !symbol->Type->IsOrdinal())
        FailAt(pos, QStringLiteral("Ordinal variable expected"));
    symbol->Used = true;
    node->Variable = VariableNode(*symbol);
    node->VariableType = symbol->Type;
    Expect(":=");
    node->From = ParseExpression(symbol->Type);
    CheckAssignable(symbol->Type, *node->From, node->From->Pos);
    if (Accept("DOWNTO"))
        node->Down = true;
    else
        Expect("TO");
    node->To = ParseExpression(symbol->Type);
    CheckAssignable(symbol->Type, *node->To, node->To->Pos);
    Expect("DO");
    ++fLoopDepth;
    node->Body = ParseStatement();
    --fLoopDepth;
    return node;
}

TPSStmtPtr TScriptCompiler::TParser::ParseCase()
{
    auto node = std::make_unique<TCaseStmt>();
    node->Pos = Tok().Pos;
    Expect("CASE");
    node->Selector = ParseExpression();
    const TPSType* type = node->Selector->Type;
    if (type && !type->IsOrdinal() && !type->IsStringLike())
        FailAt(node->Selector->Pos, QStringLiteral("Ordinal expression expected"));
    Expect("OF");
    while (!Is("END") && !Is("ELSE")) {
        TCaseStmt::TBranch branch;
        do {
            TPSExprPtr low = ParseSimple(type);
            CheckAssignable(type, *low, low->Pos);
            TPSValue l = EvalConstant(*low);
            TPSValue h = l;
            if (Accept("..")) {
                TPSExprPtr high = ParseSimple(type);
                CheckAssignable(type, *high, high->Pos);
                h = EvalConstant(*high);
            }
            branch.Ranges.emplace_back(std::move(l), std::move(h));
        } while (Accept(","));
        Expect(":");
        branch.Body = ParseStatement();
        node->Branches.push_back(std::move(branch));
        // Without a semicolon the list of branches is over, and ELSE or END has to follow. With
        // one, ELSE can still come next and then belongs to the CASE, since the preceding
        // statement has already ended.
        if (!Accept(";"))
            break;
    }
    if (Accept("ELSE")) {
        auto body = std::make_unique<TCompoundStmt>();
        body->Statements = ParseStatementList({"END"});
        node->Else = std::move(body);
    }
    Expect("END");
    return node;
}

// Produces one of two nodes, depending on the word that ends the protected part. The two forms do
// not combine: for both, a script puts one TRY inside the other.
TPSStmtPtr TScriptCompiler::TParser::ParseTry()
{
    const TScriptPosition pos = Tok().Pos;
    Expect("TRY");
    auto body = std::make_unique<TCompoundStmt>();
    body->Pos = pos;
    body->Statements = ParseStatementList({"EXCEPT", "FINALLY"});
    if (Accept("FINALLY")) {
        auto node = std::make_unique<TTryFinallyStmt>();
        node->Pos = pos;
        node->Body = std::move(body);
        auto fin = std::make_unique<TCompoundStmt>();
        fin->Statements = ParseStatementList({"END"});
        node->Finally = std::move(fin);
        Expect("END");
        return node;
    }
    Expect("EXCEPT");
    auto node = std::make_unique<TTryExceptStmt>();
    node->Pos = pos;
    node->Body = std::move(body);
    if (Is("ON")) {
        while (Accept("ON")) {
            TTryExceptStmt::THandler handler;
            QString variable, spelling;
            TScriptPosition varPos = Tok().Pos;
            // A colon after the first name tells "on E: EError do" from "on EError do"; in the
            // second form the exception object has no name and no slot is reserved.
            if (Peek().Text == QLatin1String(":")) {
                spelling = Tok().Spelling;
                variable = Ident();
                Expect(":");
            }
            const TScriptPosition classPos = Tok().Pos;
            const QString className = Ident();
            const TSymbolPtr cls = Lookup(className);
            if (!cls || cls->Kind != TSymbol::skClass || !cls->Type->Class->IsException)
                FailAt(classPos, QStringLiteral("Exception class expected"));
            handler.Class = cls->Type->Class;
            Expect("DO");
            if (!variable.isEmpty()) {
                // The variable gets a permanent slot, in the frame or in the globals, while its
                // name lives just as long as the handler. It goes into fLocals even in the main
                // block, as that table is searched first, and it may hide a variable of the same
                // name. Afterwards the hidden entry is put back, or the name is removed.
                const int slot = NewVariable(cls->Type);
                auto symbol = std::make_shared<TSymbol>();
                symbol->Kind = fRoutine ? TSymbol::skLocal : TSymbol::skGlobal;
                symbol->Type = cls->Type;
                symbol->Index = slot;
                symbol->Pos = varPos;
                symbol->Spelling = spelling;
                // Visible in the handler only.
                const TSymbolPtr saved = fLocals.value(variable);
                fLocals.insert(variable, symbol);
                handler.Variable = VariableNode(*symbol);
                handler.Body = ParseStatement();
                if (saved)
                    fLocals.insert(variable, saved);
                else
                    fLocals.remove(variable);
            } else {
                handler.Body = ParseStatement();
            }
            node->Handlers.push_back(std::move(handler));
            if (!Accept(";"))
                break;
        }
        if (Accept("ELSE")) {
            auto other = std::make_unique<TCompoundStmt>();
            other->Statements = ParseStatementList({"END"});
            node->Else = std::move(other);
        }
    } else {
        // Without ON the whole part is a handler for everything, stored in the same place as the
        // ELSE after a list of handlers. Such a node has an empty handler list.
        auto other = std::make_unique<TCompoundStmt>();
        other->Statements = ParseStatementList({"END"});
        node->Else = std::move(other);
    }
    Expect("END");
    return node;
}

// A RAISE directly followed by the end of the statement has no value, which the null Value of the
// node records. Otherwise the expression must be an object of an exception class, unless its type
// is unknown.
TPSStmtPtr TScriptCompiler::TParser::ParseRaise()
{
    auto node = std::make_unique<TRaiseStmt>();
    node->Pos = Tok().Pos;
    Expect("RAISE");
    if (!Is(";") && !Is("END") && !Is("ELSE") && !Is("UNTIL")) {
        node->Value = ParseExpression();
        if (node->Value->Type && (node->Value->Type->Kind != TPSTypeKind::Class || !node->Value->Type->Class->IsException))
            FailAt(node->Value->Pos, QStringLiteral("Exception object expected"));
    }
    return node;
}

// Takes the parsed left side apart and picks the node for it. Properties and characters of a
// string come before the test for Assignable because they are not variables with an address: a
// property goes through its setter, and s[i] is replaced inside the string. The pieces are moved
// out of the target, whose node is then dropped.
TPSStmtPtr TScriptCompiler::TParser::MakeAssignment(TPSExprPtr iTarget, TPSExprPtr iValue, TScriptPosition iPos)
{
    if (auto* property = dynamic_cast<TPropertyExpr*>(iTarget.get())) {
        if (!property->Property->Set)
            FailAt(iPos, QStringLiteral("Property is read-only"));
        CheckAssignable(property->Property->Type, *iValue, iValue->Pos);
        auto node = std::make_unique<TPropertySetStmt>();
        node->Pos = iPos;
        node->Self = std::move(property->Self);
        node->Property = property->Property;
        node->Indexes = std::move(property->Indexes);
        node->Value = std::move(iValue);
        return node;
    }
    if (auto* index = dynamic_cast<TIndexExpr*>(iTarget.get()); index && index->StringIndex) {
        // The string itself has to be a variable, as the changed text is written back to it; a
        // character of a function result or a property cannot be set.
        if (!index->Base->Assignable)
            FailAt(iPos, QStringLiteral("Variable expected"));
        CheckAssignable(T("CHAR"), *iValue, iValue->Pos);
        auto node = std::make_unique<TStringCharAssignStmt>();
        node->Pos = iPos;
        node->Target = std::move(index->Base);
        node->Index = std::move(index->Index);
        node->Value = std::move(iValue);
        return node;
    }
    if (!iTarget->Assignable)
        FailAt(iPos, QStringLiteral("Variable expected"));
    CheckAssignable(iTarget->Type, *iValue, iValue->Pos);
    // v := v + x on a string variable appends in place.
    if (iTarget->Type && iTarget->Type->Kind == TPSTypeKind::String) {
        // Recognises exactly "s := s + x" with the same plain variable on both sides and keeps x
        // alone. Building a long text in a loop then does not copy the whole text each time. "s :=
        // s + a + b" is parsed as (s + a) + b, so its left part is a sum and it takes the ordinary
        // path, as does "s := 'x' + s".
        auto* sum = dynamic_cast<TBinaryExpr*>(iValue.get());
        if (sum && sum->Op == TPSOp::Add) {
            auto* local = dynamic_cast<TLocalExpr*>(iTarget.get());
            auto* global = dynamic_cast<TGlobalExpr*>(iTarget.get());
            auto* leftLocal = dynamic_cast<TLocalExpr*>(sum->Left.get());
            auto* leftGlobal = dynamic_cast<TGlobalExpr*>(sum->Left.get());
            if ((local && leftLocal && local->Slot == leftLocal->Slot) || (global && leftGlobal && global->Slot == leftGlobal->Slot)) {
                auto node = std::make_unique<TAppendStmt>();
                node->Pos = iPos;
                node->Target = std::move(iTarget);
                node->Value = std::move(sum->Right);
                return node;
            }
        }
    }
    auto node = std::make_unique<TAssignStmt>();
    node->Pos = iPos;
    node->TargetType = iTarget->Type;
    node->Target = std::move(iTarget);
    node->Value = std::move(iValue);
    return node;
}

TPSStmtPtr TScriptCompiler::TParser::ParseSimpleStatement()
{
    const TScriptPosition pos = Tok().Pos;
    // Assigning a function's own name sets its result.
    if (fRoutine && fRoutine->ResultSlot >= 0 && Tok().Kind == TTokenKind::Identifier && Tok().Text == fRoutine->Name
        && Peek().Text == QLatin1String(":=")) {
        fI += 2;
        auto target = std::make_unique<TLocalExpr>(fRoutine->ResultSlot);
        target->Type = fRoutine->Signature.Result;
        TPSExprPtr value = ParseExpression(target->Type);
        return MakeAssignment(std::move(target), std::move(value), pos);
    }
    TPSExprPtr expr = ParseExpression();
    if (Accept(":=")) {
        // The type of the left side goes along as the expected type. It lets "p := MyProc" store a
        // reference instead of calling the routine, and "a := [1, 2]" build an array instead of a
        // set.
        TPSExprPtr value = ParseExpression(expr->Type);
        return MakeAssignment(std::move(expr), std::move(value), pos);
    }
    // ParseBuiltin marks these three by an integer ConstantValue on a node that is not constant, a
    // combination it gives to no other builtin. The number is the TExecResult. The expression is
    // kept in Before because Exit(value) still has to store its value before the flow changes.
    if (auto* builtin = dynamic_cast<TBuiltinExpr*>(expr.get());
        builtin && builtin->ConstantValue.Kind == TPSKind::Integer && !builtin->IsConstant) {
        // Exit, Break and Continue.
        auto node = std::make_unique<TFlowStmt>(TExecResult(builtin->ConstantValue.I));
        node->Pos = pos;
        node->Before = std::move(expr);
        return node;
    }
    if (auto* builtin = dynamic_cast<TBuiltinExpr*>(expr.get()); builtin && !builtin->Type) {
        auto node = std::make_unique<TExprStmt>();
        node->Pos = pos;
        node->Expr = std::move(expr);
        return node;
    }
    // Only something that is called can stand alone as a statement. "x;" and "a + b;" are refused,
    // and so is a procedure variable without parentheses, since its bare name is the value and not
    // a call.
    if (!dynamic_cast<TCallExpr*>(expr.get()) && !dynamic_cast<TMethodCallExpr*>(expr.get())
        && !dynamic_cast<TProcVarCallExpr*>(expr.get()) && !dynamic_cast<TBuiltinExpr*>(expr.get()))
        FailAt(pos, QStringLiteral("Statement expected"));
    auto node = std::make_unique<TExprStmt>();
    node->Pos = pos;
    node->Expr = std::move(expr);
    return node;
}

// ---- expressions ----

bool TScriptCompiler::TParser::Compatible(const TPSType* iTarget, const TPSExpr& iValue) const
{
    const TPSType* source = iValue.Type;
    if (!iTarget || iTarget->Kind == TPSTypeKind::Variant)
        return true;
    if (!source)
        return true;  // Variant or nil: checked when it runs
    // A Variant may go into most types, where it is checked when the script runs; records and
    // static arrays are excluded.
    if (source->Kind == TPSTypeKind::Variant)
        return iTarget->Kind != TPSTypeKind::Record && iTarget->Kind != TPSTypeKind::StaticArray;
    switch (iTarget->Kind) {
    case TPSTypeKind::Integer: return source->Kind == TPSTypeKind::Integer;
    case TPSTypeKind::Real: return source->IsNumeric();
    case TPSTypeKind::Boolean: return source->Kind == TPSTypeKind::Boolean;
    case TPSTypeKind::Char:
        // A string constant of one character counts as a character, so a named string constant
        // holding 'A' can be assigned to a Char variable. For a string variable this does not
        // apply, even if it holds one character.
        return source->Kind == TPSTypeKind::Char
            || (source->Kind == TPSTypeKind::String && iValue.IsConstant && iValue.ConstantValue.S.size() == 1);
    case TPSTypeKind::String: return source->IsStringLike();
    case TPSTypeKind::Enum: return source == iTarget;
    case TPSTypeKind::Set:
        // A missing element type is that of the empty set, which fits any set. Otherwise the
        // elements must be of one kind, not one type: a set of Byte accepts a literal whose
        // elements are Int64.
        return source->Kind == TPSTypeKind::Set
            && (!source->Element || !iTarget->Element || source->Element == iTarget->Element
                || source->Element->Kind == iTarget->Element->Kind);
    case TPSTypeKind::Record:
    case TPSTypeKind::StaticArray: return source == iTarget;
    case TPSTypeKind::DynArray:
    case TPSTypeKind::OpenArray:
        return (source->Kind == TPSTypeKind::DynArray || source->Kind == TPSTypeKind::OpenArray
                || source->Kind == TPSTypeKind::StaticArray)
            && (!source->Element || !iTarget->Element || source->Element == iTarget->Element
                || source->Element->Kind == iTarget->Element->Kind);
    case TPSTypeKind::ArrayOfConst: return source->Kind == TPSTypeKind::DynArray || source->Kind == TPSTypeKind::OpenArray || source->Kind == TPSTypeKind::ArrayOfConst;
    case TPSTypeKind::Interface:
        return source->Kind == TPSTypeKind::Interface && source->Interface->InheritsFrom(iTarget->Interface);
    case TPSTypeKind::Class:
        return source->Kind == TPSTypeKind::Class && source->Class->InheritsFrom(iTarget->Class);
    case TPSTypeKind::Procedural: return source->Kind == TPSTypeKind::Procedural;
    case TPSTypeKind::Variant: return true;
    }
    return false;
}

void TScriptCompiler::TParser::CheckAssignable(const TPSType* iTarget, const TPSExpr& iValue, TScriptPosition iPos) const
{
    if (!Compatible(iTarget, iValue))
        FailAt(iPos, QStringLiteral("Type mismatch"));
}

// Checks both operands, derives the result type, chooses the node and folds constants. When one
// side is unknown or Variant, few checks are made and, except for comparisons and "in", the result
// type stays null so that the running operation decides.
TPSExprPtr TScriptCompiler::TParser::MakeBinary(TPSOp iOp, TPSExprPtr iLeft, TPSExprPtr iRight, TScriptPosition iPos)
{
    const TPSType* l = iLeft->Type;
    const TPSType* r = iRight->Type;
    const bool known = l && r && l->Kind != TPSTypeKind::Variant && r->Kind != TPSTypeKind::Variant;
    const bool comparison = iOp == TPSOp::Eq || iOp == TPSOp::Ne || iOp == TPSOp::Lt || iOp == TPSOp::Le
                         || iOp == TPSOp::Gt || iOp == TPSOp::Ge;
    const TPSType* type = nullptr;
    bool intFast = false;
    const auto mismatch = [&] { FailAt(iPos, QStringLiteral("Type mismatch")); };
    if (iOp == TPSOp::In) {
        if (r && r->Kind != TPSTypeKind::Set && r->Kind != TPSTypeKind::Variant)
            mismatch();
        if (l && !l->IsOrdinal() && l->Kind != TPSTypeKind::Variant)
            mismatch();
        type = T("BOOLEAN");
    } else if (known) {
        const bool ints = (l->Kind == TPSTypeKind::Integer || l->Kind == TPSTypeKind::Enum)
                       && (r->Kind == TPSTypeKind::Integer || r->Kind == TPSTypeKind::Enum);
        if (comparison) {
            // Numbers compare with numbers and texts with texts; otherwise both sides need the
            // same kind. Enumerations must also be the same type, and records and static arrays
            // cannot be compared as a whole.
            const bool ok = (l->IsNumeric() && r->IsNumeric()) || (l->IsStringLike() && r->IsStringLike())
                         || (l->Kind == r->Kind && l->Kind != TPSTypeKind::Record && l->Kind != TPSTypeKind::StaticArray
                             && (l->Kind != TPSTypeKind::Enum || l == r));
            if (!ok)
                mismatch();
            type = T("BOOLEAN");
            // Marks pairs that hold plain integers on both sides, so that the node specialised for
            // integers can be used. An integer compared with an enumeration is excluded by the
            // test for equal kinds.
            intFast = ints && l->Kind == r->Kind;
        } else if (l->Kind == TPSTypeKind::Set && r->Kind == TPSTypeKind::Set) {
            if (iOp != TPSOp::Add && iOp != TPSOp::Sub && iOp != TPSOp::Mul)
                mismatch();
            type = l;
        } else if (l->Kind == TPSTypeKind::Boolean && r->Kind == TPSTypeKind::Boolean) {
            if (iOp != TPSOp::And && iOp != TPSOp::Or && iOp != TPSOp::Xor)
                mismatch();
            type = l;
        } else if (l->IsStringLike() && r->IsStringLike()) {
            if (iOp != TPSOp::Add)
                mismatch();
            type = T("STRING");
        } else if (l->Kind == TPSTypeKind::Integer && r->Kind == TPSTypeKind::Integer) {
            // "7 / 2" is a Double even for two integers, while the other operators on integers
            // give Int64 whatever the width of the operands; "7 div 2" is an example. Narrowing
            // happens when the result is stored in a smaller type.
            if (iOp == TPSOp::Divide) {
                type = T("DOUBLE");
            } else {
                type = T("INT64");
                intFast = true;
            }
        } else if (l->IsNumeric() && r->IsNumeric()) {
            if (iOp != TPSOp::Add && iOp != TPSOp::Sub && iOp != TPSOp::Mul && iOp != TPSOp::Divide)
                mismatch();
            type = T("DOUBLE");
        } else {
            mismatch();
        }
    } else if (comparison) {
        type = T("BOOLEAN");
    } else if ((l && l->IsStringLike()) || (r && r->IsStringLike())) {
        type = iOp == TPSOp::Add ? nullptr : nullptr;
    }
    TPSExprPtr node;
    const bool constant = iLeft->IsConstant && iRight->IsConstant;
    // Computed before the operands are moved into the node; afterwards both pointers are null and
    // the depth would be lost.
    const int depth = DepthOf({iLeft.get(), iRight.get()});
    if (intFast) {
        auto n = std::make_unique<TIntBinaryExpr>();
        n->Op = iOp;
        n->Left = std::move(iLeft);
        n->Right = std::move(iRight);
        node = std::move(n);
    } else {
        auto n = std::make_unique<TBinaryExpr>();
        n->Op = iOp;
        n->Left = std::move(iLeft);
        n->Right = std::move(iRight);
        node = std::move(n);
    }
    node->Type = type;
    Finish(*node, iPos, depth);
    // Replaces the node by its value, so "2 + 3 * 4" leaves a single constant: 3 * 4 becomes 12
    // first, then 2 + 12 becomes 14. Const sections, array bounds and case labels rely on this
    // mark. An error in the calculation is reported while compiling.
    if (constant) {
        node->IsConstant = true;
        TPSValue value = EvalConstant(*node);
        auto folded = std::make_unique<TConstExpr>(std::move(value));
        folded->Type = type;
        folded->Pos = iPos;
        return folded;
    }
    return node;
}

// The lowest level of precedence: comparisons, IN, IS and AS. They bind weaker than AND and OR, as
// usual in Pascal, so "a = 1 and b = 2" reads as (a = (1 and b)) = 2 and conditions need
// parentheses. Operators of one level group from the left. The expected type guides the first
// operand; later ones are guided by the type on their left.
TPSExprPtr TScriptCompiler::TParser::ParseExpression(const TPSType* iExpected)
{
    TNest nest(*this);
    TPSExprPtr left = ParseSimple(iExpected);
    for (;;) {
        const TScriptPosition pos = Tok().Pos;
        TPSOp op;
        if (Is("="))
            op = TPSOp::Eq;
        else if (Is("<>"))
            op = TPSOp::Ne;
        else if (Is("<"))
            op = TPSOp::Lt;
        else if (Is("<="))
            op = TPSOp::Le;
        else if (Is(">"))
            op = TPSOp::Gt;
        else if (Is(">="))
            op = TPSOp::Ge;
        else if (Is("IN"))
            op = TPSOp::In;
        else if (Is("IS") || Is("AS")) {
            // The right side is the name of a type, not an expression, so this case builds its
            // node itself and goes on with the loop. AS converts and has the named type; IS gives
            // a Boolean and accepts classes, not interfaces.
            const bool cast = Is("AS");
            ++fI;
            const TScriptPosition typePos = Tok().Pos;
            const TSymbolPtr symbol = Lookup(Ident());
            if (!symbol || (symbol->Kind != TSymbol::skType && symbol->Kind != TSymbol::skClass)
                || (symbol->Type->Kind != TPSTypeKind::Class && symbol->Type->Kind != TPSTypeKind::Interface))
                FailAt(typePos, QStringLiteral("Class or interface type expected"));
            if (!cast && symbol->Type->Kind != TPSTypeKind::Class)
                FailAt(typePos, QStringLiteral("Class type expected"));
            auto node = std::make_unique<TTypeTestExpr>();
            node->Target = symbol->Type;
            node->Cast = cast;
            node->Type = cast ? symbol->Type : T("BOOLEAN");
            Finish(*node, pos, DepthOf({left.get()}));
            node->Operand = std::move(left);
            left = std::move(node);
            continue;
        } else
            return left;
        ++fI;
        TPSExprPtr right = ParseSimple(left->Type);
        left = MakeBinary(op, std::move(left), std::move(right), pos);
    }
}

// A leading sign applies to the whole first term: "-a * b" is -(a * b), and "-a + b" is (-a) + b.
// The sign of an integer gives Int64, as for the other integer operations.
TPSExprPtr TScriptCompiler::TParser::ParseSimple(const TPSType* iExpected)
{
    const TScriptPosition pos = Tok().Pos;
    TPSExprPtr left;
    if (Accept("-") || Accept("+")) {
        const bool neg = fTokens[fI - 1].Text == QLatin1String("-");
        TPSExprPtr operand = ParseTerm(iExpected);
        if (operand->Type && !operand->Type->IsNumeric() && operand->Type->Kind != TPSTypeKind::Variant)
            FailAt(pos, QStringLiteral("Type mismatch"));
        auto node = std::make_unique<TUnaryExpr>();
        node->Op = neg ? TPSOp::Neg : TPSOp::Plus;
        node->Type = operand->Type && operand->Type->Kind == TPSTypeKind::Integer ? T("INT64") : operand->Type;
        node->IsConstant = operand->IsConstant;
        Finish(*node, pos, DepthOf({operand.get()}));
        node->Operand = std::move(operand);
        left = std::move(node);
        // Folding here lets -1 serve as an array bound, a case label or a default value, since the
        // lexer's token is just the 1.
        if (left->IsConstant) {
            auto folded = std::make_unique<TConstExpr>(EvalConstant(*left));
            folded->Type = left->Type;
            folded->Pos = pos;
            left = std::move(folded);
        }
    } else {
        left = ParseTerm(iExpected);
    }
    for (;;) {
        const TScriptPosition opPos = Tok().Pos;
        TPSOp op;
        if (Is("+"))
            op = TPSOp::Add;
        else if (Is("-"))
            op = TPSOp::Sub;
        else if (Is("OR"))
            op = TPSOp::Or;
        else if (Is("XOR"))
            op = TPSOp::Xor;
        else
            return left;
        ++fI;
        TPSExprPtr right = ParseTerm(left->Type);
        left = MakeBinary(op, std::move(left), std::move(right), opPos);
    }
}

// The level of multiplication, to which AND and the shifts belong as well. Its operands come from
// ParseFactor, so a sign after an operator, as in "a * -b", is not accepted without parentheses.
TPSExprPtr TScriptCompiler::TParser::ParseTerm(const TPSType* iExpected)
{
    TPSExprPtr left = ParseFactor(iExpected);
    for (;;) {
        const TScriptPosition pos = Tok().Pos;
        TPSOp op;
        if (Is("*"))
            op = TPSOp::Mul;
        else if (Is("/"))
            op = TPSOp::Divide;
        else if (Is("DIV"))
            op = TPSOp::IntDiv;
        else if (Is("MOD"))
            op = TPSOp::Mod;
        else if (Is("AND"))
            op = TPSOp::And;
        else if (Is("SHL"))
            op = TPSOp::Shl;
        else if (Is("SHR"))
            op = TPSOp::Shr;
        else
            return left;
        ++fI;
        TPSExprPtr right = ParseFactor(left->Type);
        // MakeBinary checks operands when both types are known. This test adds the case where one
        // side is real and the other is unknown or Variant, which would otherwise be noticed only
        // when the script runs.
        if ((op == TPSOp::IntDiv || op == TPSOp::Mod || op == TPSOp::Shl || op == TPSOp::Shr)
            && ((left->Type && left->Type->Kind == TPSTypeKind::Real) || (right->Type && right->Type->Kind == TPSTypeKind::Real)))
            FailAt(pos, QStringLiteral("Type mismatch"));
        left = MakeBinary(op, std::move(left), std::move(right), pos);
    }
}

// Reads a literal, a parenthesised expression, a bracket, NOT, NIL, a routine reference or a name.
// The reference t stays valid while the position advances because the token list does not change
// during the parse. Literals leave through the end of the function, where their position is set;
// the other forms set their own.
TPSExprPtr TScriptCompiler::TParser::ParseFactor(const TPSType* iExpected)
{
    TNest nest(*this);
    const TScriptToken& t = Tok();
    const TScriptPosition pos = t.Pos;
    TPSExprPtr node;
    switch (t.Kind) {
    case TTokenKind::Integer:
        node = std::make_unique<TConstExpr>(TPSValue::Int(t.IntValue));
        node->Type = T("INT64");
        ++fI;
        break;
    case TTokenKind::Real:
        node = std::make_unique<TConstExpr>(TPSValue::Real(t.RealValue));
        node->Type = T("DOUBLE");
        ++fI;
        break;
    case TTokenKind::String:
        node = std::make_unique<TConstExpr>(TPSValue::Str(t.Text));
        // A literal of exactly one character starts out as Char, the empty and the longer ones as
        // String.
        node->Type = t.Text.size() == 1 ? T("CHAR") : T("STRING");
        ++fI;
        break;
    case TTokenKind::End: Fail(QStringLiteral("Unexpected end of file"));
    default:
        if (Accept("(")) {
            node = ParseExpression(iExpected);
            Expect(")");
            return ParsePostfix(std::move(node));
        }
        if (Is("["))
            return ParseBracket(iExpected);
        // NOT takes the next factor alone, so "not a and b" is (not a) and b, and "not a = b" is
        // (not a) = b. For an integer operand the result type stays the integer type, for a
        // Boolean it stays Boolean.
        if (Accept("NOT")) {
            TPSExprPtr operand = ParseFactor(iExpected);
            if (operand->Type && operand->Type->Kind != TPSTypeKind::Boolean && operand->Type->Kind != TPSTypeKind::Integer
                && operand->Type->Kind != TPSTypeKind::Variant)
                FailAt(pos, QStringLiteral("Type mismatch"));
            auto n = std::make_unique<TUnaryExpr>();
            n->Op = TPSOp::Not;
            n->Type = operand->Type;
            n->IsConstant = operand->IsConstant;
            Finish(*n, pos, DepthOf({operand.get()}));
            n->Operand = std::move(operand);
            if (n->IsConstant) {
                auto folded = std::make_unique<TConstExpr>(EvalConstant(*n));
                folded->Type = n->Type;
                folded->Pos = pos;
                return folded;
            }
            return n;
        }
        // The value is empty and the node has no type. Compatible accepts a null type everywhere,
        // which is how nil fits objects, interfaces, procedure variables and Variants without
        // rules of its own.
        if (Accept("NIL")) {
            TPSValue nil;
            node = std::make_unique<TConstExpr>(nil);
            break;
        }
        if (Accept("@")) {
            const TScriptPosition namePos = Tok().Pos;
            const TSymbolPtr symbol = Lookup(Ident());
            if (!symbol || symbol->Kind != TSymbol::skRoutine || fP.Routines[size_t(symbol->Index)].Native)
                FailAt(namePos, QStringLiteral("Script procedure expected"));
            auto n = std::make_unique<TRoutineRefExpr>();
            n->Routine = symbol->Index;
            n->Type = T("$PROCEDURE");
            node = std::move(n);
            break;
        }
        if (t.Kind == TTokenKind::Identifier && !IsReserved(t.Text))
            return ParsePostfix(ParseIdentifier(iExpected));
        Fail(QStringLiteral("Expression expected"));
    }
    node->Pos = pos;
    return node;
}

// The same text "[1, 2]" is an array where an array is expected and a set everywhere else, so the
// caller's expected type decides. After "x in" the expected type is that of x, which leads to a
// set as wanted.
TPSExprPtr TScriptCompiler::TParser::ParseBracket(const TPSType* iExpected)
{
    const TScriptPosition pos = Tok().Pos;
    Expect("[");
    const bool asArray = iExpected
                      && (iExpected->Kind == TPSTypeKind::OpenArray || iExpected->Kind == TPSTypeKind::DynArray
                          || iExpected->Kind == TPSTypeKind::ArrayOfConst);
    if (asArray) {
        auto node = std::make_unique<TArrayLiteralExpr>();
        node->ElementType = iExpected->Element;
        bool constant = true;
        int depth = 0;
        if (!Is("]"))
            do {
                TPSExprPtr element = ParseExpression(iExpected->Element);
                // An array of const has no element type, so its elements are taken as they are.
                if (iExpected->Element)
                    CheckAssignable(iExpected->Element, *element, element->Pos);
                constant = constant && element->IsConstant;
                depth = std::max(depth, element->Depth);
                node->Elements.push_back(std::move(element));
            } while (Accept(","));
        Expect("]");
        node->Type = iExpected;
        Finish(*node, pos, depth + 1);
        return node;
    }
    auto node = std::make_unique<TSetExpr>();
    const TPSType* element = nullptr;
    bool constant = true;
    int depth = 0;
    if (!Is("]"))
        do {
            TPSExprPtr low = ParseExpression(iExpected && iExpected->Kind == TPSTypeKind::Set ? iExpected->Element : nullptr);
            if (low->Type && !low->Type->IsOrdinal() && low->Type->Kind != TPSTypeKind::Variant)
                FailAt(low->Pos, QStringLiteral("Ordinal expression expected"));
            if (!element)
                element = low->Type;
            TPSExprPtr high;
            if (Accept(".."))
                high = ParseExpression(low->Type);
            constant = constant && low->IsConstant && (!high || high->IsConstant);
            depth = std::max({depth, low->Depth, high ? high->Depth : 0});
            node->Elements.emplace_back(std::move(low), std::move(high));
        } while (Accept(","));
    Expect("]");
    if (iExpected && iExpected->Kind == TPSTypeKind::Set) {
        node->Type = iExpected;
    } else {
        // With no set type to follow, a new one is made with the type of the first element. For
        // "[]" that element type stays null, which Compatible accepts for any set.
        TPSType* type = fC.NewType(TPSTypeKind::Set, QString());
        type->Element = element;
        node->Type = type;
    }
    Finish(*node, pos, depth + 1);
    if (constant) {
        node->IsConstant = true;
        auto folded = std::make_unique<TConstExpr>(EvalConstant(*node));
        folded->Type = node->Type;
        folded->Pos = pos;
        return folded;
    }
    return node;
}

// Matches arguments to parameters by position and appends the defaults for those left out: for
// P(a: Integer; b: Integer = 5) the call P(1) gets a second argument with the constant 5. Each
// argument keeps a pointer to its parameter, so the signature's parameter list must stay in place
// as long as the program is used.
void TScriptCompiler::TParser::ParseArguments(const TPSSignature& iSignature, TArgList& oArgs, bool iParensOptional)
{
    const auto& params = iSignature.Parameters;
    const TScriptPosition pos = Tok().Pos;
    if (Accept("(")) {
        if (!Is(")"))
            do {
                if (oArgs.Args.size() >= params.size())
                    Fail(QStringLiteral("Too many parameters"));
                const TPSParameter& p = params[oArgs.Args.size()];
                TPSArg arg;
                arg.Param = &p;
                arg.Expr = ParseExpression(p.Type);
                // A var or out argument must be a variable, since the routine writes to it. Here
                // the kinds have to agree, not merely be assignable: a Byte variable can go to an
                // Integer parameter, but an Integer variable cannot go to a Double one.
                // Enumerations, records and static arrays must be the same type; a Variant
                // parameter takes anything.
                if (p.IsRef()) {
                    if (!arg.Expr->Assignable)
                        FailAt(arg.Expr->Pos, QStringLiteral("Variable expected"));
                    if (p.Type && arg.Expr->Type && p.Type != arg.Expr->Type
                        && !(p.Type->Kind == arg.Expr->Type->Kind && p.Type->Kind != TPSTypeKind::Enum
                             && p.Type->Kind != TPSTypeKind::Record && p.Type->Kind != TPSTypeKind::StaticArray)
                        && p.Type->Kind != TPSTypeKind::Variant)
                        FailAt(arg.Expr->Pos, QStringLiteral("Type mismatch"));
                    if (auto* symbolNode = arg.Expr.get(); symbolNode)
                        Q_UNUSED(symbolNode);
                } else {
                    CheckAssignable(p.Type, *arg.Expr, arg.Expr->Pos);
                }
                oArgs.Args.push_back(std::move(arg));
            } while (Accept(","));
        Expect(")");
    } else if (!iParensOptional) {
        // Parentheses are required for calls through procedure variables, because the bare name
        // there means the value. Routines and methods may be called without them.
        Fail(QStringLiteral("'(' expected"));
    }
    for (size_t i = oArgs.Args.size(); i < params.size(); ++i) {
        if (!params[i].HasDefault)
            FailAt(pos, QStringLiteral("Not enough parameters"));
        TPSArg arg;
        arg.Param = &params[i];
        arg.Expr = std::make_unique<TConstExpr>(params[i].Default);
        arg.Expr->Type = params[i].Type;
        oArgs.Args.push_back(std::move(arg));
    }
}

TPSExprPtr TScriptCompiler::TParser::ParseCall(int iRoutine, TScriptPosition iPos)
{
    auto node = std::make_unique<TCallExpr>();
    node->Routine = iRoutine;
    // The routine list may grow later (script routines after this one), so
    // the signature is kept by index, not by reference, until parsed.
    const TPSSignature& signature = fP.Routines[size_t(iRoutine)].Signature;
    ParseArguments(signature, node->Args, true);
    node->Type = signature.Result;
    int depth = 0;
    for (const TPSArg& a : node->Args.Args)
        depth = std::max(depth, a.Expr->Depth);
    Finish(*node, iPos, depth + 1);
    return node;
}

// Handles TypeName(x). Classes and interfaces use the node that AS also makes. Everything else
// becomes a small builtin function around the operand, which can be folded if the operand is
// constant.
TPSExprPtr TScriptCompiler::TParser::Cast(const TPSType* iType, TPSExprPtr iOperand, TScriptPosition iPos)
{
    const TPSType* source = iOperand->Type;
    if (iType->Kind == TPSTypeKind::Interface || iType->Kind == TPSTypeKind::Class) {
        auto node = std::make_unique<TTypeTestExpr>();
        node->Target = iType;
        node->Cast = true;
        node->Type = iType;
        Finish(*node, iPos, DepthOf({iOperand.get()}));
        node->Operand = std::move(iOperand);
        return node;
    }
    auto node = std::make_unique<TBuiltinExpr>();
    node->Type = iType;
    Finish(*node, iPos, DepthOf({iOperand.get()}));
    node->IsConstant = iOperand->IsConstant;
    const bool fromString = source && source->IsStringLike();
    if (iType->IsOrdinal()) {
        // A real number is not ordinal, so Integer(2.5) is refused. A string qualifies only as a
        // constant of one character and not for the target Char.
        if (source && !source->IsOrdinal() && !(iType->Kind != TPSTypeKind::Char && fromString && iOperand->IsConstant && iOperand->ConstantValue.S.size() == 1)
            && source->Kind != TPSTypeKind::Variant)
            FailAt(iPos, QStringLiteral("Invalid type cast"));
        const TPSType* target = iType;
        node->Function = [target](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            const TPSValue v = a[0]->Eval(rt);
            const qint64 i = ValueToInt(v);
            // Boolean(3) gives True, as any number but 0 does. Char(65) gives 'A', and Char(65536)
            // raises an error because a character is one 16-bit unit. An integer target is
            // converted to its own width. For an enumeration the number is taken over unchanged.
            switch (target->Kind) {
            case TPSTypeKind::Boolean: return TPSValue::Bool(i != 0);
            case TPSTypeKind::Char:
                if (i < 0 || i > 0xFFFF)
                    throw EScriptError(QStringLiteral("Out of range"));
                return TPSValue::Str(QString(QChar(char16_t(i))));
            case TPSTypeKind::Enum: return TPSValue::Int(i);
            default: return CoerceValue(TPSValue::Int(i), target);
            }
        };
    } else if (iType->Kind == TPSTypeKind::String || iType->Kind == TPSTypeKind::Real || iType->Kind == TPSTypeKind::Variant) {
        if (iType->Kind == TPSTypeKind::String && source && !source->IsStringLike() && source->Kind != TPSTypeKind::Variant)
            FailAt(iPos, QStringLiteral("Invalid type cast"));
        if (iType->Kind == TPSTypeKind::Real && source && !source->IsNumeric() && source->Kind != TPSTypeKind::Variant)
            FailAt(iPos, QStringLiteral("Invalid type cast"));
        const TPSType* target = iType;
        node->Function = [target](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            return CoerceValue(a[0]->Eval(rt), target);
        };
    } else {
        FailAt(iPos, QStringLiteral("Invalid type cast"));
    }
    node->Args.push_back(std::move(iOperand));
    if (node->IsConstant) {
        auto folded = std::make_unique<TConstExpr>(EvalConstant(*node));
        folded->Type = iType;
        folded->Pos = iPos;
        return folded;
    }
    return node;
}

// Turns a name into a node according to its symbol. Constants are copied in by value, variables
// become slot references, and the name of a routine is already a call.
TPSExprPtr TScriptCompiler::TParser::ParseIdentifier(const TPSType* iExpected)
{
    const TScriptPosition pos = Tok().Pos;
    const QString spelling = Tok().Spelling;
    const QString name = Ident();
    const TSymbolPtr symbol = Lookup(name);
    if (!symbol) {
        if (IsIn(name, std::begin(cUnavailableNames), std::end(cUnavailableNames)))
            FailAt(pos, QStringLiteral("'%1' is not available: DLL calls, COM, forms and database components are not supported").arg(spelling));
        FailAt(pos, QStringLiteral("Unknown identifier '%1'").arg(spelling));
    }
    symbol->Used = true;
    switch (symbol->Kind) {
    case TSymbol::skConst: {
        auto node = std::make_unique<TConstExpr>(symbol->Value);
        node->Type = symbol->Type;
        node->Pos = pos;
        return node;
    }
    case TSymbol::skLocal:
    case TSymbol::skGlobal: {
        TPSExprPtr node = VariableNode(*symbol);
        node->Pos = pos;
        // With a parenthesis behind it, a procedure variable is called; without one its value is
        // meant, for example to assign it or pass it on.
        if (symbol->Type && symbol->Type->Kind == TPSTypeKind::Procedural && Is("(")) {
            auto call = std::make_unique<TProcVarCallExpr>();
            ParseArguments(*symbol->Type->Signature, call->Args, false);
            call->Type = symbol->Type->Signature->Result;
            Finish(*call, pos, 2);
            call->Callee = std::move(node);
            return call;
        }
        return node;
    }
    case TSymbol::skRoutine: {
        const TPSRoutine& routine = fP.Routines[size_t(symbol->Index)];
        // A script routine named where a procedure value is expected.
        if (iExpected && iExpected->Kind == TPSTypeKind::Procedural && !Is("(") && !routine.Native) {
            auto node = std::make_unique<TRoutineRefExpr>();
            node->Routine = symbol->Index;
            node->Type = iExpected;
            node->Pos = pos;
            return node;
        }
        return ParseCall(symbol->Index, pos);
    }
    case TSymbol::skBuiltin: return ParseBuiltin(symbol->Index, pos);
    case TSymbol::skType:
    case TSymbol::skClass: {
        const TPSType* type = symbol->Type;
        if (Accept("(")) {
            TPSExprPtr operand = ParseExpression();
            Expect(")");
            return Cast(type, std::move(operand), pos);
        }
        // "EError.Create('text')" is the one form in which a class name stands before a point. The
        // node stores the class to construct and has that class as its type, while the method
        // itself is declared without a result.
        if (type->Kind == TPSTypeKind::Class && Accept(".")) {
            const TScriptPosition methodPos = Tok().Pos;
            const QString method = Ident();
            const TPSMethod* m = type->Class->FindMethod(method);
            if (!m || method != QLatin1String("CREATE"))
                FailAt(methodPos, QStringLiteral("Unknown constructor '%1'").arg(method));
            auto node = std::make_unique<TMethodCallExpr>();
            node->ConstructedClass = type->Class;
            node->Method = m;
            ParseArguments(m->Signature, node->Args, true);
            node->Type = type;
            Finish(*node, pos, 2);
            return node;
        }
        FailAt(pos, QStringLiteral("Type '%1' used as a value").arg(spelling));
    }
    }
    FailAt(pos, QStringLiteral("Unknown identifier '%1'").arg(spelling));
}

// Applies indexes, member access and calls one after the other, each wrapping what has been built
// so far: for "list[0].Name" the index node becomes the base of the member node. The type is read
// anew on every round because it changes with each step.
TPSExprPtr TScriptCompiler::TParser::ParsePostfix(TPSExprPtr iBase)
{
    for (;;) {
        const TScriptPosition pos = Tok().Pos;
        const TPSType* type = iBase->Type;
        if (Is("[")) {
            // On an object, brackets mean the default property, and all indexes up to the closing
            // bracket belong to that single access. For arrays and strings, below, each index
            // makes a node of its own.
            if (type && type->Kind == TPSTypeKind::Class) {
                const TPSClassType::TProperty* property = type->Class->DefaultProperty();
                if (!property)
                    FailAt(pos, QStringLiteral("Class has no default property"));
                ++fI;
                auto node = std::make_unique<TPropertyExpr>();
                node->Property = property;
                do {
                    TPSArg arg;
                    arg.Expr = ParseExpression();
                    node->Indexes.Args.push_back(std::move(arg));
                } while (Accept(","));
                Expect("]");
                node->Type = property->Type;
                Finish(*node, pos, DepthOf({iBase.get()}) + 1);
                node->Self = std::move(iBase);
                iBase = std::move(node);
                continue;
            }
            ++fI;
            do {
                const TPSType* t = iBase->Type;
                if (t && t->Kind != TPSTypeKind::StaticArray && t->Kind != TPSTypeKind::DynArray
                    && t->Kind != TPSTypeKind::OpenArray && !t->IsStringLike() && t->Kind != TPSTypeKind::Variant)
                    FailAt(pos, QStringLiteral("Array type expected"));
                auto node = std::make_unique<TIndexExpr>();
                node->Index = ParseExpression();
                if (node->Index->Type && !node->Index->Type->IsOrdinal() && node->Index->Type->Kind != TPSTypeKind::Variant)
                    FailAt(node->Index->Pos, QStringLiteral("Ordinal index expected"));
                // A character of a string has no place of its own that could be referred to, so
                // the node is not assignable and cannot be passed as a var argument.
                // MakeAssignment recognises it by StringIndex and treats "s[1] := 'x'" separately.
                node->StringIndex = t && t->IsStringLike();
                node->Type = node->StringIndex ? T("CHAR") : (t ? t->Element : nullptr);
                node->Assignable = !node->StringIndex;
                Finish(*node, pos, DepthOf({iBase.get(), node->Index.get()}));
                node->Base = std::move(iBase);
                iBase = std::move(node);
            } while (Accept(","));
            Expect("]");
            continue;
        }
        if (Is(".")) {
            ++fI;
            const TScriptPosition memberPos = Tok().Pos;
            const QString spelling = Tok().Spelling;
            const QString member = Ident();
            // Members are looked up while compiling, so the type must be known; a Variant has to
            // be converted with AS or a cast first.
            if (!type || type->Kind == TPSTypeKind::Variant)
                FailAt(memberPos, QStringLiteral("Record, class or interface expected before '.%1'").arg(spelling));
            if (type->Kind == TPSTypeKind::Record) {
                const int index = type->FieldIndex(member);
                if (index < 0)
                    FailAt(memberPos, QStringLiteral("Unknown identifier '%1'").arg(spelling));
                auto node = std::make_unique<TFieldExpr>();
                node->Field = index;
                node->Type = type->Fields[size_t(index)].second;
                Finish(*node, memberPos, DepthOf({iBase.get()}));
                node->Base = std::move(iBase);
                iBase = std::move(node);
                continue;
            }
            const TPSMethod* method = nullptr;
            if (type->Kind == TPSTypeKind::Interface)
                method = type->Interface->FindMethod(member);
            else if (type->Kind == TPSTypeKind::Class) {
                // A property is looked for before a method of the same name. Its indexes, if it
                // has some, are mandatory and their number must match exactly.
                if (const TPSClassType::TProperty* property = type->Class->FindProperty(member)) {
                    auto node = std::make_unique<TPropertyExpr>();
                    node->Property = property;
                    if (property->IndexCount > 0) {
                        Expect("[");
                        for (int i = 0; i < property->IndexCount; ++i) {
                            if (i > 0)
                                Expect(",");
                            TPSArg arg;
                            arg.Expr = ParseExpression();
                            node->Indexes.Args.push_back(std::move(arg));
                        }
                        Expect("]");
                    }
                    node->Type = property->Type;
                    Finish(*node, memberPos, DepthOf({iBase.get()}) + 1);
                    node->Self = std::move(iBase);
                    iBase = std::move(node);
                    continue;
                }
                method = type->Class->FindMethod(member);
            } else {
                FailAt(memberPos, QStringLiteral("Record, class or interface expected before '.%1'").arg(spelling));
            }
            if (!method)
                FailAt(memberPos, QStringLiteral("Unknown identifier '%1'").arg(spelling));
            auto node = std::make_unique<TMethodCallExpr>();
            node->Method = method;
            ParseArguments(method->Signature, node->Args, true);
            node->Type = method->Signature.Result;
            int depth = iBase->Depth;
            for (const TPSArg& a : node->Args.Args)
                depth = std::max(depth, a.Expr->Depth);
            Finish(*node, memberPos, depth + 1);
            node->Self = std::move(iBase);
            iBase = std::move(node);
            continue;
        }
        // Calls a procedure value that is kept in a variable, an array element or another
        // assignable place, as in "handlers[i](1)". The plain variable with a parenthesis is
        // handled earlier, in ParseIdentifier.
        if (Is("(") && type && type->Kind == TPSTypeKind::Procedural && iBase->Assignable) {
            auto call = std::make_unique<TProcVarCallExpr>();
            ParseArguments(*type->Signature, call->Args, false);
            call->Type = type->Signature->Result;
            Finish(*call, pos, DepthOf({iBase.get()}) + 1);
            call->Callee = std::move(iBase);
            iBase = std::move(call);
            continue;
        }
        return iBase;
    }
}

// Builds a node with a C++ function that gets the argument nodes unevaluated. That is what lets
// Inc or SetLength write to a variable and lets each builtin have argument rules no ordinary
// signature could express. Exit, Break and Continue return directly; the others leave the switch
// for the common end, where the depth is checked and constant calls are folded.
TPSExprPtr TScriptCompiler::TParser::ParseBuiltin(int iBuiltin, TScriptPosition iPos)
{
    auto node = std::make_unique<TBuiltinExpr>();
    const auto args = [&](int iMin, int iMax, bool iParensOptional = false) {
        if (!Accept("(")) {
            if (iParensOptional && iMin == 0)
                return;
            Fail(QStringLiteral("'(' expected"));
        }
        if (!Is(")"))
            do {
                node->Args.push_back(ParseExpression());
            } while (Accept(","));
        Expect(")");
        if (int(node->Args.size()) < iMin)
            FailAt(iPos, QStringLiteral("Not enough parameters"));
        if (int(node->Args.size()) > iMax)
            FailAt(iPos, QStringLiteral("Too many parameters"));
    };
    const auto requireVariable = [&](int i) {
        if (!node->Args[size_t(i)]->Assignable)
            FailAt(node->Args[size_t(i)]->Pos, QStringLiteral("Variable expected"));
    };
    switch (TBuiltin(iBuiltin)) {
    case bInc:
    case bDec: {
        args(1, 2);
        requireVariable(0);
        const TPSType* t = node->Args[0]->Type;
        if (t && !t->IsOrdinal() && t->Kind != TPSTypeKind::Variant)
            FailAt(iPos, QStringLiteral("Ordinal variable expected"));
        const int sign = iBuiltin == bInc ? 1 : -1;
        node->Function = [sign, t](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            // The step is evaluated before the reference to the variable is taken, so nothing the
            // step's expression does can come between getting the pointer and using it. The
            // variable keep holds the surrounding record or array alive meanwhile.
            const qint64 n = a.size() > 1 ? ValueToInt(a[1]->Eval(rt)) : 1;
            std::shared_ptr<TPSCompound> keep;
            TPSValue* v = a[0]->Ref(rt, keep);
            // Calculated without sign so that an overflow wraps around instead of being undefined
            // in C++. Dec(x, 2) adds 0 - 2 modulo 2 to the power 64, which is the same as
            // subtracting 2.
            const qint64 value = qint64(quint64(ValueToInt(*v)) + (sign > 0 ? quint64(n) : 0 - quint64(n)));
            if (t && t->Kind == TPSTypeKind::Char)
                *v = TPSValue::Str(QString(QChar(char16_t(value))));
            else
                *v = CoerceValue(TPSValue::Int(value), t && t->Kind != TPSTypeKind::Enum ? t : nullptr);
            return TPSValue();
        };
        break;
    }
    case bLength: {
        args(1, 1);
        node->Type = T("INT64");
        node->Function = [](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            const TPSValue v = a[0]->Eval(rt);
            if (v.Kind == TPSKind::String)
                return TPSValue::Int(v.S.size());
            if (v.Kind == TPSKind::Array)
                return TPSValue::Int(v.C ? qint64(v.As<TPSArrayData>()->Items.size()) : 0);
            // An array variable that has no value yet counts as having length 0.
            if (v.Kind == TPSKind::Empty)
                return TPSValue::Int(0);
            throw EScriptError(QStringLiteral("Type mismatch"));
        };
        break;
    }
    case bSetLength: {
        args(2, 2);
        requireVariable(0);
        const TPSType* t = node->Args[0]->Type;
        if (t && t->Kind != TPSTypeKind::DynArray && t->Kind != TPSTypeKind::String && t->Kind != TPSTypeKind::Variant)
            FailAt(iPos, QStringLiteral("Dynamic array or string expected"));
        node->Function = [t](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            const qint64 n = ValueToInt(a[1]->Eval(rt));
            if (n < 0)
                throw EScriptError(QStringLiteral("Out of range"));
            std::shared_ptr<TPSCompound> keep;
            TPSValue* v = a[0]->Ref(rt, keep);
            if (t && t->Kind == TPSTypeKind::String) {
                rt.CheckString(n);
                rt.ChargeString(n);
                // QString::resize leaves added characters undefined, so the loop sets them to #0.
                // Growing 'ab' to 4 gives the two letters followed by two #0 characters; a smaller
                // length cuts off the end.
                QString s = v->S;
                const qsizetype old = s.size();
                s.resize(n);
                for (qsizetype i = old; i < n; ++i)
                    s[i] = QChar(0);
                *v = TPSValue::Str(s);
                return TPSValue();
            }
            // New storage every time: references to elements of the old one stay valid.
            std::shared_ptr<TPSCompound> oldData = v->Kind == TPSKind::Array ? v->C : nullptr;
            const TPSArrayData* old = oldData ? static_cast<const TPSArrayData*>(oldData.get()) : nullptr;
            // An array only this variable holds is freed right after: its elements count no longer.
            if (old && oldData.use_count() == 2 && old->Budget == rt.Elements) {
                *rt.Elements -= old->Charged;
                const_cast<TPSArrayData*>(old)->Charged = 0;
            }
            // Both notes are made before the memory is taken, so that a limit they apply can stop
            // the script in time. The old charge was given back above when the array has no other
            // holder: growing from 1000 to 1001 elements then adds 1 to the count, not 1001.
            rt.ChargeElements(n);
            rt.NoteAllocation(n * DefaultValueBytes(t ? t->Element : nullptr));
            auto data = MakeArrayData();
            data->Budget = rt.Elements;
            data->Charged = n;
            data->Items.reserve(size_t(n));
            // Keeps what fits and fills up with defaults: going from 3 to 5 elements copies 0 to 2
            // and creates 3 and 4, and going from 5 to 3 drops the last two.
            for (qint64 i = 0; i < n; ++i)
                data->Items.push_back(old && size_t(i) < old->Items.size() ? old->Items[size_t(i)]
                                                                           : DefaultValue(t ? t->Element : nullptr));
            TPSValue result;
            result.Kind = TPSKind::Array;
            result.C = std::move(data);
            *v = std::move(result);
            return TPSValue();
        };
        break;
    }
    case bHigh:
    case bLow: {
        const bool high = iBuiltin == bHigh;
        Expect("(");
        const TScriptPosition argPos = Tok().Pos;
        const TPSType* typeArg = nullptr;
        // High and Low accept a type name as well as a value. An identifier directly before the
        // closing parenthesis is looked up to see whether it names a type, since ParseExpression
        // would refuse that.
        if (Tok().Kind == TTokenKind::Identifier && Peek().Text == QLatin1String(")")) {
            if (const TSymbolPtr s = Lookup(Tok().Text); s && s->Kind == TSymbol::skType) {
                typeArg = s->Type;
                ++fI;
            }
        }
        if (!typeArg)
            node->Args.push_back(ParseExpression());
        Expect(")");
        const TPSType* t = typeArg ? typeArg : node->Args[0]->Type;
        node->Type = t && (t->Kind == TPSTypeKind::Enum || t->Kind == TPSTypeKind::Char || t->Kind == TPSTypeKind::Boolean) ? t : T("INT64");
        // For ordinal types and static arrays the type alone gives the answer, so a constant is
        // returned and the argument is not evaluated. This makes High(a) of a static array usable
        // in constant expressions, for instance as the bound of another array.
        if (t && (t->IsOrdinal() || t->Kind == TPSTypeKind::StaticArray)) {
            TPSValue value;
            if (t->Kind == TPSTypeKind::StaticArray)
                value = TPSValue::Int(high ? t->High : t->Low);
            else if (t->Kind == TPSTypeKind::Char)
                value = TPSValue::Str(QString(QChar(char16_t(high ? 0xFFFF : 0))));
            else if (t->Kind == TPSTypeKind::Boolean)
                value = TPSValue::Bool(high);
            else
                value = TPSValue::Int(high ? t->OrdHigh() : t->OrdLow());
            auto c = std::make_unique<TConstExpr>(value);
            c->Type = node->Type;
            c->Pos = iPos;
            return c;
        }
        if (!t || t->Kind == TPSTypeKind::DynArray || t->Kind == TPSTypeKind::OpenArray || t->IsStringLike()
            || t->Kind == TPSTypeKind::Variant) {
            if (typeArg)
                FailAt(argPos, QStringLiteral("Ordinal type expected"));
            // Dynamic arrays count from 0 and strings from 1: three elements give Low 0 and High
            // 2, a text of three characters gives Low 1 and High 3. An empty array gives High -1,
            // so "for i := 0 to High(a)" has an empty range.
            node->Function = [high](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
                const TPSValue v = a[0]->Eval(rt);
                qint64 n = 0;
                if (v.Kind == TPSKind::String)
                    return TPSValue::Int(high ? v.S.size() : 1);
                if (v.Kind == TPSKind::Array && v.C)
                    n = qint64(v.As<TPSArrayData>()->Items.size());
                return TPSValue::Int(high ? n - 1 : 0);
            };
            break;
        }
        // Does not return, so control cannot run on into the next case although there is no break.
        FailAt(argPos, QStringLiteral("Type mismatch"));
    }
    case bOrd: {
        args(1, 1);
        const TPSType* t = node->Args[0]->Type;
        if (t && !t->IsOrdinal() && t->Kind != TPSTypeKind::Variant)
            FailAt(iPos, QStringLiteral("Ordinal expression expected"));
        node->Type = T("INT64");
        // Taken from the argument, so that Ord('A') can be folded at the end of this function and
        // used in constants and case labels.
        node->IsConstant = node->Args[0]->IsConstant;
        node->Function = [](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) { return TPSValue::Int(ValueToInt(a[0]->Eval(rt))); };
        break;
    }
    case bChr: {
        args(1, 1);
        node->Type = T("CHAR");
        node->IsConstant = node->Args[0]->IsConstant;
        node->Function = [](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            const qint64 i = ValueToInt(a[0]->Eval(rt));
            if (i < 0 || i > 0xFFFF)
                throw EScriptError(QStringLiteral("Out of range"));
            return TPSValue::Str(QString(QChar(char16_t(i))));
        };
        break;
    }
    case bSucc:
    case bPred: {
        args(1, 1);
        const TPSType* t = node->Args[0]->Type;
        if (t && !t->IsOrdinal() && t->Kind != TPSTypeKind::Variant)
            FailAt(iPos, QStringLiteral("Ordinal expression expected"));
        node->Type = t;
        node->IsConstant = node->Args[0]->IsConstant;
        const int d = iBuiltin == bSucc ? 1 : -1;
        node->Function = [d, t](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            // The step of 1 or -1 is added without sign, so the calculation wraps at 64 bits
            // instead of overflowing. The result keeps the argument's type: Succ('A') is the
            // character 'B', not a number.
            const qint64 i = qint64(quint64(ValueToInt(a[0]->Eval(rt))) + quint64(qint64(d)));
            if (t && t->Kind == TPSTypeKind::Char)
                return TPSValue::Str(QString(QChar(char16_t(i))));
            if (t && t->Kind == TPSTypeKind::Boolean)
                return TPSValue::Bool(i != 0);
            return TPSValue::Int(i);
        };
        break;
    }
    case bAssigned: {
        args(1, 1);
        node->Type = T("BOOLEAN");
        node->Function = [](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            // For an interface the object behind it decides, for an object or a procedure value
            // whether there is one. Among the other kinds, just the empty value counts as not
            // assigned.
            const TPSValue v = a[0]->Eval(rt);
            return TPSValue::Bool(v.Kind == TPSKind::Interface ? v.InterfaceObject() != nullptr
                                  : (v.Kind == TPSKind::Object || v.Kind == TPSKind::Routine) ? bool(v.C)
                                  : v.Kind != TPSKind::Empty);
        };
        break;
    }
    case bInclude:
    case bExclude: {
        args(2, 2);
        requireVariable(0);
        const TPSType* t = node->Args[0]->Type;
        if (t && t->Kind != TPSTypeKind::Set)
            FailAt(iPos, QStringLiteral("Set variable expected"));
        const bool include = iBuiltin == bInclude;
        node->Function = [include](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            const qint64 member = ValueToInt(a[1]->Eval(rt));
            std::shared_ptr<TPSCompound> keep;
            TPSValue* v = a[0]->Ref(rt, keep);
            if (v->Kind != TPSKind::Set)
                throw EScriptError(QStringLiteral("Type mismatch"));
            // Changes a copy and puts it in place of the old set, because other variables may
            // share the same data; adding in place would change them too. A variable without data
            // starts from an empty set.
            auto data = std::make_shared<TPSSetData>(v->C ? *v->As<TPSSetData>() : TPSSetData());
            if (include)
                data->Add(member);
            else
                data->Remove(member);
            v->C = std::move(data);
            return TPSValue();
        };
        break;
    }
    case bWrite:
    case bWriteLn: {
        // Arguments may carry a width and decimals: x:8:2.
        std::vector<std::pair<int, int>> formats;
        if (Accept("(")) {
            if (!Is(")"))
                do {
                    node->Args.push_back(ParseExpression());
                    int width = -1, decimals = -1;
                    if (Accept(":")) {
                        TPSExprPtr w = ParseSimple(nullptr);
                        width = int(std::clamp<qint64>(ValueToInt(EvalConstant(*w)), 0, 1000));
                        if (Accept(":")) {
                            TPSExprPtr d = ParseSimple(nullptr);
                            decimals = int(std::clamp<qint64>(ValueToInt(EvalConstant(*d)), 0, 100));
                        }
                    }
                    formats.emplace_back(width, decimals);
                } while (Accept(","));
            Expect(")");
        }
        const bool line = iBuiltin == bWriteLn;
        node->Function = [formats, line](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            QString text;
            for (size_t i = 0; i < a.size(); ++i) {
                const TPSValue v = a[i]->Eval(rt);
                QString part;
                // Decimals affect real values alone. WriteLn(3.14159:8:2) first gives '3.14' and
                // is then filled on the left with four spaces to a width of 8. A text longer than
                // the width is written in full.
                if (v.Kind == TPSKind::Real && formats[i].second >= 0)
                    part = QString::number(v.D, 'f', formats[i].second);
                else if (v.Kind == TPSKind::Boolean)
                    part = v.B ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                else
                    part = ValueToText(v);
                if (formats[i].first > part.size())
                    part = QString(formats[i].first - part.size(), QLatin1Char(' ')) + part;
                text += part;
            }
            if (line)
                text += QLatin1Char('\n');
            rt.Write(text);
            return TPSValue();
        };
        break;
    }
    case bExit: {
        TPSExprPtr value;
        if (Accept("(")) {
            if (!Is(")")) {
                if (!fRoutine || fRoutine->ResultSlot < 0)
                    FailAt(iPos, QStringLiteral("Exit with a value outside of a function"));
                value = ParseExpression(fRoutine->Signature.Result);
                CheckAssignable(fRoutine->Signature.Result, *value, value->Pos);
            }
            Expect(")");
        }
        // A statement, dressed as an expression for the caller: see ParseSimpleStatement.
        const int slot = fRoutine ? fRoutine->ResultSlot : -1;
        const TPSType* resultType = fRoutine ? fRoutine->Signature.Result : nullptr;
        if (value)
            node->Args.push_back(std::move(value));
        node->Function = [slot, resultType](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            if (!a.empty())
                rt.Local(slot) = CoerceValue(a[0]->Eval(rt), resultType);
            return TPSValue();
        };
        node->Pos = iPos;
        node->ConstantValue = TPSValue::Int(int(TExecResult::Exit));
        return node;
    }
    case bBreak:
    case bContinue: {
        // A loop around the statement is required while compiling. The node returned here does
        // nothing by itself; the number in ConstantValue makes ParseSimpleStatement turn it into a
        // change of flow.
        if (fLoopDepth == 0)
            FailAt(iPos, QStringLiteral("'%1' outside of a loop").arg(iBuiltin == bBreak ? QStringLiteral("Break") : QStringLiteral("Continue")));
        node->ConstantValue = TPSValue::Int(int(iBuiltin == bBreak ? TExecResult::Break : TExecResult::Continue));
        node->Function = [](TScriptRuntime&, std::vector<TPSExprPtr>&) { return TPSValue(); };
        node->Pos = iPos;
        return node;
    }
    case bSupports: {
        args(2, 3);
        if (node->Args.size() == 3)
            requireVariable(2);
        node->Type = T("BOOLEAN");
        // The program's address may be captured because TakeProgram hands over the pointer and
        // leaves the object where it is. Interfaces are searched by GUID when the script runs, and
        // entries without a Query function are passed over.
        const TScriptProgram* program = &fP;
        node->Function = [program](TScriptRuntime& rt, std::vector<TPSExprPtr>& a) {
            const TPSValue v = a[0]->Eval(rt);
            const QUuid guid(ValueToString(a[1]->Eval(rt)));
            IInterface* object = v.InterfaceObject();
            TRef<IInterface> found;
            if (object)
                for (const auto& intf : program->Interfaces)
                    if (intf->Guid == guid && intf->Query) {
                        found = intf->Query(object);
                        break;
                    }
            // The third argument is written in either case, so after a failed test it holds an
            // empty interface and not what was in it before.
            if (a.size() == 3) {
                std::shared_ptr<TPSCompound> keep;
                *a[2]->Ref(rt, keep) = TPSValue::Intf(found);
            }
            return TPSValue::Bool(bool(found));
        };
        break;
    }
    case bSizeOf:
        FailAt(iPos, QStringLiteral("SizeOf is not supported"));
    case bCopyArray:
        break;
    }
    // Measured after all arguments are in the node, with one level added for the call itself.
    // Folding comes last, once the function and the type have been set.
    int depth = 0;
    for (const auto& a : node->Args)
        depth = std::max(depth, a->Depth);
    Finish(*node, iPos, depth + 1);
    if (node->IsConstant) {
        for (const auto& a : node->Args)
            node->IsConstant = node->IsConstant && a->IsConstant;
        if (node->IsConstant) {
            auto folded = std::make_unique<TConstExpr>(EvalConstant(*node));
            folded->Type = node->Type;
            folded->Pos = iPos;
            return folded;
        }
    }
    return node;
}

// For host declarations such as "record X, Y: Integer; end". One semicolon may follow; other text
// behind the type is an error, so a truncated or doubled declaration does not pass unnoticed.
const TPSType* TScriptCompiler::TParser::ParseTypeOnly(const QString& iName)
{
    const TPSType* type = ParseType(iName);
    if (Tok().Kind != TTokenKind::End && !Is(";"))
        Fail(QStringLiteral("Unexpected text after the type"));
    return type;
}

// Unknown types are tolerated only if the caller offers a place to receive the name; otherwise
// they raise an error. A constructor is read like a procedure, without a result, as the expression
// that creates the object supplies the type itself. The semicolon at the end may be left out.
TPSSignature TScriptCompiler::TParser::ParseHeaderOnly(QString* oUnknownType)
{
    fTolerateUnknownType = oUnknownType != nullptr;
    bool function;
    if (Accept("FUNCTION"))
        function = true;
    else if (Accept("PROCEDURE") || Accept("CONSTRUCTOR"))
        function = false;
    else
        Fail(QStringLiteral("'procedure' or 'function' expected"));
    const QString spelling = Tok().Spelling;
    Ident();
    TPSSignature signature = ParseSignatureRest(spelling, function);
    Accept(";");
    if (oUnknownType)
        *oUnknownType = fUnknownType;
    return signature;
}

// ---- the compiler ----

TScriptCompiler::TScriptCompiler() : fProgram(std::make_unique<TScriptProgram>())
{
    RegisterStandardTypes();
    RegisterStandardLibrary(*this);
}

TScriptCompiler::~TScriptCompiler() = default;

// Makes a distinct type on every call. As Compatible compares enumerations, records and static
// arrays by pointer, calling this twice for one declaration would give two types that do not
// match. The returned pointer stays valid while the program lives, since the list owns the objects
// through unique pointers.
TPSType* TScriptCompiler::NewType(TPSTypeKind iKind, const QString& iName)
{
    auto type = std::make_unique<TPSType>();
    type->Kind = iKind;
    type->Name = iName;
    TPSType* raw = type.get();
    fProgram->Types.push_back(std::move(type));
    return raw;
}

// Names are stored in capitals, which makes them independent of case. An existing entry is
// replaced without a message, so a later declaration by the host wins, but types and signatures
// already built keep pointing to the earlier type.
void TScriptCompiler::DeclareType(const QString& iName, const TPSType* iType)
{
    auto symbol = std::make_shared<TSymbol>();
    symbol->Kind = iType->Kind == TPSTypeKind::Class ? TSymbol::skClass : TSymbol::skType;
    symbol->Type = iType;
    symbol->Spelling = iName;
    fGlobals.insert(iName.toUpper(), symbol);
}

// Returns null both for an unknown name and for a name that is not a type, such as a constant. The
// name may be given in any case.
const TPSType* TScriptCompiler::FindType(const QString& iName) const
{
    const auto symbol = fGlobals.value(iName.toUpper());
    return symbol && (symbol->Kind == TSymbol::skType || symbol->Kind == TSymbol::skClass) ? symbol->Type : nullptr;
}

// Sets up the names every script and every host header can rely on. Several names share one type
// object where the dialect makes no difference: TDateTime is the same type as Double, and TGUID
// the same as String, so a GUID is handled as text.
void TScriptCompiler::RegisterStandardTypes()
{
    const auto integer = [&](const char* iName, TPSIntWidth iWidth) {
        TPSType* t = NewType(TPSTypeKind::Integer, QLatin1String(iName));
        t->Width = iWidth;
        DeclareType(QLatin1String(iName), t);
    };
    integer("Int64", TPSIntWidth::I64);
    integer("Integer", TPSIntWidth::I32);
    integer("LongInt", TPSIntWidth::I32);
    integer("Cardinal", TPSIntWidth::U32);
    integer("LongWord", TPSIntWidth::U32);
    integer("DWord", TPSIntWidth::U32);
    integer("SmallInt", TPSIntWidth::I16);
    integer("Word", TPSIntWidth::U16);
    integer("ShortInt", TPSIntWidth::I8);
    integer("Byte", TPSIntWidth::U8);
    integer("NativeInt", TPSIntWidth::I64);
    integer("UInt64", TPSIntWidth::I64);
    const TPSType* real = NewType(TPSTypeKind::Real, QStringLiteral("Double"));
    for (const char* name : {"Double", "Real", "Single", "Extended", "Currency", "TDateTime", "TDate", "TTime"})
        DeclareType(QLatin1String(name), real);
    DeclareType(QStringLiteral("Boolean"), NewType(TPSTypeKind::Boolean, QStringLiteral("Boolean")));
    const TPSType* ch = NewType(TPSTypeKind::Char, QStringLiteral("Char"));
    for (const char* name : {"Char", "AnsiChar", "WideChar"})
        DeclareType(QLatin1String(name), ch);
    const TPSType* str = NewType(TPSTypeKind::String, QStringLiteral("String"));
    for (const char* name : {"String", "AnsiString", "WideString", "UnicodeString", "UTF8String", "ShortString", "TGUID"})
        DeclareType(QLatin1String(name), str);
    DeclareType(QStringLiteral("Variant"), NewType(TPSTypeKind::Variant, QStringLiteral("Variant")));
    // The leading dollar sign keeps these two apart from anything a script can write as an
    // identifier, so they cannot clash with declared names. The parser asks for them through T.
    DeclareType(QStringLiteral("$ARRAYOFCONST"), NewType(TPSTypeKind::ArrayOfConst, QStringLiteral("array of const")));
    DeclareType(QStringLiteral("$PROCEDURE"), NewType(TPSTypeKind::Procedural, QStringLiteral("procedure")));
    // The type that "@Routine" gets needs a signature like every procedural type, here one without
    // parameters and result. It is owned by the program's list, as for types read from text.
    const_cast<TPSType*>(FindType(QStringLiteral("$PROCEDURE")))->Signature = [&] {
        auto signature = std::make_unique<TPSSignature>();
        const TPSSignature* raw = signature.get();
        fProgram->Signatures.push_back(std::move(signature));
        return raw;
    }();
    for (const char* name : {"True", "False"}) {
        auto symbol = std::make_shared<TSymbol>();
        symbol->Kind = TSymbol::skConst;
        symbol->Type = FindType(QStringLiteral("Boolean"));
        symbol->Value = TPSValue::Bool(name[0] == 'T');
        fGlobals.insert(QString::fromLatin1(name).toUpper(), symbol);
    }
    // Builtins are ordinary entries of the global table, so a local of the same name hides them
    // while a global one is refused as a duplicate. The names must be in capitals, because they
    // are inserted without conversion.
    static const std::pair<const char*, TBuiltin> builtins[] = {
        {"INC", bInc}, {"DEC", bDec}, {"LENGTH", bLength}, {"SETLENGTH", bSetLength}, {"HIGH", bHigh},
        {"LOW", bLow}, {"ORD", bOrd}, {"CHR", bChr}, {"SUCC", bSucc}, {"PRED", bPred}, {"ASSIGNED", bAssigned},
        {"INCLUDE", bInclude}, {"EXCLUDE", bExclude}, {"WRITE", bWrite}, {"WRITELN", bWriteLn}, {"EXIT", bExit},
        {"BREAK", bBreak}, {"CONTINUE", bContinue}, {"SUPPORTS", bSupports}, {"SIZEOF", bSizeOf}};
    for (const auto& [name, id] : builtins) {
        auto symbol = std::make_shared<TSymbol>();
        symbol->Kind = TSymbol::skBuiltin;
        symbol->Index = id;
        fGlobals.insert(QLatin1String(name), symbol);
    }
    // The root interface and class.
    TPSInterfaceType* root = AddInterface(nullptr, QUuid(QStringLiteral("{00000000-0000-0000-C000-000000000046}")), QStringLiteral("IUnknown"));
    DeclareType(QStringLiteral("IInterface"), root->Type);
    AddClassN(nullptr, QStringLiteral("TObject"));
}

// The value is converted to the named type here, so the parser can use it as it is. The type must
// have been declared before; an unknown name raises an error instead of leaving an untyped
// constant.
void TScriptCompiler::AddConstant(const QString& iName, const QString& iTypeName, const TPSValue& iValue)
{
    const TPSType* type = FindType(iTypeName);
    if (!type)
        throw EScriptError(QStringLiteral("Unknown type '%1'").arg(iTypeName));
    auto symbol = std::make_shared<TSymbol>();
    symbol->Kind = TSymbol::skConst;
    symbol->Type = type;
    symbol->Value = CoerceValue(iValue, type);
    symbol->Spelling = iName;
    fGlobals.insert(iName.toUpper(), symbol);
}

// Runs the text through the script's own type parser. Members of an enumeration become global
// constants on the way, so declaring the same enumeration twice fails with a duplicate identifier.
// The internal error type is turned into EScriptError because callers elsewhere cannot catch the
// former.
const TPSType* TScriptCompiler::AddTypeS(const QString& iName, const QString& iText)
{
    QStringList files;
    std::vector<TScriptLexer::TMessage> errors;
    std::vector<TScriptToken> tokens = TScriptLexer::Tokenize(iText, QString(), {}, files, errors);
    if (!errors.empty())
        throw EScriptError(QStringLiteral("Type %1: %2").arg(iName, errors.front().Text));
    TParser parser(*this, std::move(tokens));
    try {
        const TPSType* type = parser.ParseTypeOnly(iName);
        // A named copy for anonymous reuse keeps the first name: aliases share the type.
        DeclareType(iName, type);
        return type;
    } catch (const ECompileError& e) {
        throw EScriptError(QStringLiteral("Type %1: %2").arg(iName, e.Text));
    }
}

TPSClassType* TScriptCompiler::AddClassN(const TPSClassType* iParent, const QString& iName)
{
    auto cls = std::make_unique<TPSClassType>();
    cls->Name = iName;
    cls->Parent = iParent;
    // Copied from the parent at this moment. The mark on a base exception class must therefore be
    // set before its descendants are added; otherwise scripts cannot raise them or name them after
    // ON.
    cls->IsException = iParent && iParent->IsException;
    TPSType* type = NewType(TPSTypeKind::Class, iName);
    type->Class = cls.get();
    cls->Type = type;
    TPSClassType* raw = cls.get();
    fProgram->Classes.push_back(std::move(cls));
    DeclareType(iName, type);
    return raw;
}

const TPSClassType* TScriptCompiler::FindClass(const QString& iUpperName) const
{
    const TPSType* type = FindType(iUpperName);
    return type && type->Kind == TPSTypeKind::Class ? type->Class : nullptr;
}

TPSInterfaceType* TScriptCompiler::FindInterface(const QString& iUpperName) const
{
    const TPSType* type = FindType(iUpperName);
    return type && type->Kind == TPSTypeKind::Interface ? type->Interface : nullptr;
}

TPSInterfaceType* TScriptCompiler::AddInterface(TPSInterfaceType* iParent, const QUuid& iGuid, const QString& iName)
{
    // The existing object is completed and returned, not replaced, because headers parsed since
    // the forward declaration already point to it. Methods registered so far remain. The test for
    // the parent keeps an interface from becoming its own parent, which would make the chain of
    // ancestors endless.
    if (TPSInterfaceType* existing = FindInterface(iName)) {
        // Completing a forward declaration: the later declaration's parent and GUID hold.
        existing->Parent = iParent != existing ? iParent : existing->Parent;
        existing->Guid = iGuid;
        return existing;
    }
    auto intf = std::make_unique<TPSInterfaceType>();
    intf->Name = iName;
    intf->Guid = iGuid;
    intf->Parent = iParent;
    TPSType* type = NewType(TPSTypeKind::Interface, iName);
    type->Interface = intf.get();
    intf->Type = type;
    TPSInterfaceType* raw = intf.get();
    fProgram->Interfaces.push_back(std::move(intf));
    DeclareType(iName, type);
    return raw;
}

// Tokens are read without a file name, include hook or defines, so the header has to be complete
// in itself. The error text quotes the whole header, which helps to find one bad line in a long
// table of declarations.
TPSSignature TScriptCompiler::ParseHeader(const QString& iHeader, QString* oUnknownType)
{
    QStringList files;
    std::vector<TScriptLexer::TMessage> errors;
    std::vector<TScriptToken> tokens = TScriptLexer::Tokenize(iHeader, QString(), {}, files, errors);
    if (!errors.empty())
        throw EScriptError(QStringLiteral("Header '%1': %2").arg(iHeader, errors.front().Text));
    TParser parser(*this, std::move(tokens));
    try {
        return parser.ParseHeaderOnly(oUnknownType);
    } catch (const ECompileError& e) {
        throw EScriptError(QStringLiteral("Header '%1': %2").arg(iHeader, e.Text));
    }
}

// A method with an unknown type is still added, so the methods after it keep their position in the
// list, but its name is left empty and scripts cannot call it. The return value tells the host
// whether the method became usable.
bool TScriptCompiler::RegisterMethod(TPSInterfaceType* iInterface, const QString& iHeader, TPSNativeRoutine iRoutine)
{
    QString unknown;
    TPSMethod method;
    method.Signature = ParseHeader(iHeader, &unknown);
    method.Routine = std::move(iRoutine);
    method.Placeholder = method.Signature.Name.startsWith(QLatin1String("FilteredMethod_"), Qt::CaseInsensitive);
    method.Name = unknown.isEmpty() ? method.Signature.Name.toUpper() : QString();
    iInterface->Methods.push_back(std::move(method));
    return unknown.isEmpty();
}

// Adds a native routine, marked as defined so that the check for open forward declarations ignores
// it. If the name exists already, the new routine takes over the name, while the older one keeps
// its index and its place in the list. With iUnknownTypesAsVariant set, unknown types in the
// header are treated as Variant; otherwise they raise an error.
void TScriptCompiler::AddDelphiFunction(const QString& iHeader, TPSNativeRoutine iRoutine, bool iUnknownTypesAsVariant)
{
    TPSRoutine routine;
    QString unknown;
    routine.Signature = ParseHeader(iHeader, iUnknownTypesAsVariant ? &unknown : nullptr);
    routine.Name = routine.Signature.Name.toUpper();
    routine.Native = std::move(iRoutine);
    routine.Defined = true;
    const int index = int(fProgram->Routines.size());
    fProgram->Routines.push_back(std::move(routine));
    auto symbol = std::make_shared<TSymbol>();
    symbol->Kind = TSymbol::skRoutine;
    symbol->Index = index;
    symbol->Spelling = fProgram->Routines.back().Signature.Name;
    fGlobals.insert(fProgram->Routines.back().Name, symbol);
    fProgram->RoutineByName.insert(fProgram->Routines.back().Name, index);
}

// Unlike RegisterMethod, this does not tolerate unknown types: a header that mentions one raises
// an error, so the types have to be declared before the class methods that use them.
void TScriptCompiler::AddClassMethod(TPSClassType* iClass, const QString& iHeader, TPSNativeRoutine iRoutine)
{
    TPSMethod method;
    method.Signature = ParseHeader(iHeader, nullptr);
    method.Name = method.Signature.Name.toUpper();
    method.Routine = std::move(iRoutine);
    iClass->Methods.emplace_back(method.Name, std::move(method));
}

// An empty iSet makes the property read-only, which MakeAssignment reports while compiling. With
// iIndexCount above 0 the script must write that many indexes after the name. iDefault marks the
// property that brackets directly after an object refer to.
void TScriptCompiler::AddClassProperty(TPSClassType* iClass, const QString& iName, const QString& iTypeName,
                                       int iIndexCount, TPSNativeRoutine iGet, TPSNativeRoutine iSet, bool iDefault)
{
    TPSClassType::TProperty property;
    property.Get = std::move(iGet);
    property.Set = std::move(iSet);
    property.Type = FindType(iTypeName);
    property.IndexCount = iIndexCount;
    property.Default = iDefault;
    iClass->Properties.emplace_back(iName.toUpper(), std::move(property));
}

// Links a script class to a test on C++ exceptions. The pairs are kept in the order of the calls,
// and the class has to exist already.
void TScriptCompiler::BindExceptionClass(const QString& iName, std::function<bool(const std::exception&)> iTest)
{
    const TPSClassType* cls = FindClass(iName.toUpper());
    if (!cls)
        throw EScriptError(QStringLiteral("Unknown class '%1'").arg(iName));
    fProgram->ExceptionClasses.emplace_back(cls, std::move(iTest));
}

void TScriptCompiler::SetDefaultExceptionClass(const TPSClassType* iClass)
{
    fProgram->ExceptionClass = iClass;
}

// The interfaces remain the property of the program; the pointers are for completing or inspecting
// them and end with it.
std::vector<TPSInterfaceType*> TScriptCompiler::InterfaceTypes() const
{
    std::vector<TPSInterfaceType*> list;
    for (const auto& intf : fProgram->Interfaces)
        list.push_back(intf.get());
    return list;
}

// Works once per compiler, because the parse adds the script's names to fGlobals and its routines
// to the program, where a second script would meet them. All lexer errors are reported together
// and prevent parsing, while the parser stops at its first error. Hints do not affect the result.
bool TScriptCompiler::Compile(const QString& iText, const QString& iFilename, const TScriptIncludeHook& iIncludeHook)
{
    fMessages.clear();
    if (fCompiled) {
        fMessages.push_back({mkError, {}, QString(), QStringLiteral("The compiler was used already")});
        return false;
    }
    fCompiled = true;
    QStringList files;
    std::vector<TScriptLexer::TMessage> lexErrors;
    std::vector<TScriptToken> tokens = TScriptLexer::Tokenize(iText, iFilename, iIncludeHook, files, lexErrors, fDefines);
    fProgram->Files = files;
    // Position 0 and unknown indexes give an empty name; names are returned for the files after
    // the first.
    const auto fileOf = [&](int iFile) { return iFile > 0 && iFile < files.size() ? files.at(iFile) : QString(); };
    if (!lexErrors.empty()) {
        for (const auto& e : lexErrors)
            fMessages.push_back({mkError, e.Pos, fileOf(e.Pos.File), e.Text});
        return false;
    }
    TParser parser(*this, std::move(tokens));
    try {
        parser.ParseProgram();
    } catch (const ECompileError& e) {
        fMessages.push_back({mkError, e.Pos, fileOf(e.Pos.File), e.Text});
    } catch (const Exception& e) {
        // Catches failures that did not pass through the parser's own reporting, such as a default
        // parameter value that cannot be converted. No position is known at this point, so the
        // message carries none.
        fMessages.push_back({mkError, {}, QString(), e.Message()});
    }
    // The hints for unused variables were stored without a file name, as the parser does not know
    // the list of files. Messages that have one already are left alone.
    for (TMessage& m : fMessages)
        if (m.File.isEmpty())
            m.File = fileOf(m.Pos.File);
    for (const TMessage& m : fMessages)
        if (m.Kind == mkError)
            return false;
    return true;
}

// The last call on a compiler: afterwards fProgram is null, and the methods that add or look
// through declarations would use it. Types, interfaces and classes obtained earlier stay valid as
// long as the returned program lives.
std::unique_ptr<TScriptProgram> TScriptCompiler::TakeProgram()
{
    return std::move(fProgram);
}
