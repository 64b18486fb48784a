#pragma once

// The standard routines and classes every script sees: strings, Format,
// conversions, math, dates, file names, TObject, Exception and TStringList.

class TScriptCompiler;

void RegisterStandardLibrary(TScriptCompiler& ioCompiler);
