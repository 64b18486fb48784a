/*
 * Declares two LWCP enumerations to the script compiler as source text.
 */
#include "modules/LWCP/Bindings/LWCPTypesBinding.h"

#include "modules/LWCP/LWCPParser.h"
#include "scripting/Engine/ScriptCompiler.h"

void TPSImport_LWCPTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    // Position sets the ordinal: ttNumber is 0 and ttEOF is 8, so reordering names changes script
    // values.
    iCompiler.AddTypeS(QStringLiteral("TLWCPTokenType"),
                       QStringLiteral("( ttNumber, ttName, ttString, ttBracketOpen, ttBracketClose, ttComma, ttEqual, "
                                      "ttWhitespace, ttEOF )"));
    iCompiler.AddTypeS(QStringLiteral("TLWCPValueType"), QStringLiteral("( vtNumber, vtString, vtName, vtList, vtNull )"));
}
