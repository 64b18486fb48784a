#pragma once

// The script host: one script file turned into a compiled, runnable object.
//
// It reads the file (.kvs text, .kvsx package), resolves includes against
// the script's own folder (never the process's working folder, which every
// thread shares), attaches the script plug-ins the modules registered under
// IScriptPlugin so that they can declare functions before compilation,
// compiles, and runs the main block, turning every failure into an
// exception with a fixed message.
//
// A host belongs to one thread at a time: the thread that compiles it runs
// it. It is owned by its creator (not reference counted).

#include "modules/Scripting/ScriptPluginIntf.h"
#include "scripting/Engine/ScriptRuntime.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class IInstanceData;
class IPlaylist;
class TPSPlugin;
class TScriptCompiler;

// The compiler's messages, each followed by LF CR.
KV_DECLARE_EXCEPTION(EScriptCompileError, EMessage)
// "Runtime error: (row,col) text".
KV_DECLARE_EXCEPTION(EScriptRuntimeError, EMessage)

// The budget of an instance's scripts: the engine's defaults, the memory
// cap from "Kestrova" / "Options" / "ScriptMemoryLimit" (MiB, default 512,
// 0: none) and the time limit from iTimeLimitKey in the same section
// (ms, iDefaultTimeLimit when absent, 0: none). iInstance may be null.
TScriptBudget InstanceScriptBudget(IInstanceData* iInstance, const QString& iTimeLimitKey, int iDefaultTimeLimit);
inline constexpr int cDefaultScriptMemoryLimitMiB = 512;

class TKestrovaScript : public virtual IScript
{
public:
    // The root-folder prefix of include names (compared exactly).
    static constexpr const char* cRootFolderPrefix = "$rootfolder\\";

    // iInstance and iCurrentPlaylist may be null (tests, tools).
    TKestrovaScript(IInstanceData* iInstance, IPlaylist* iCurrentPlaylist);
    ~TKestrovaScript() override;

    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    // Reads the file and makes its text the script's. Raises the reader's
    // exception for a missing or unreadable file or a package that cannot be opened.
    void LoadFromFile(const QString& iFilename);
    void SetText(const QString& iText) { fText = iText; }
    const QString& Text() const { return fText; }
    const QString& ScriptFilename() const { return fScriptFilename; }
    // The text of a script file, by its extension (.kvsx: a package).
    QString ReadScriptFile(const QString& iFilename) const;

    void SetBudget(const TScriptBudget& iBudget) { fBudget = iBudget; }
    // Where Write and WriteLn go (nowhere by default).
    void SetOutput(std::function<void(const QString&)> iOutput) { fOutput = std::move(iOutput); }
    // Ends a running script of this host at its next check (any thread).
    void Stop() { fStop = true; }
    // Ends every running script of the process (shutdown).
    static void StopAllScripts(bool iStop = true) { TScriptRuntime::StopAll(iStop); }

    // Adds a binding unit object directly.
    void AddEnginePlugin(std::unique_ptr<TPSPlugin> iPlugin);

    // ---- IScript ----
    void AddPSPlugin(const QString& iName) override;
    void AddFunction(const QString& iHeader, TScriptRoutine iRoutine) override;
    TScriptRoutine FindProcedure(const QString& iName) const override;
    void Compile() override;
    void Execute() override;

    // The compiler during compilation (for plug-ins that declare native routines directly).
    TScriptCompiler* Compiler() const { return fCompiler; }
    TScriptRuntime* Runtime() const { return fRuntime.get(); }

protected:
    // Creates the script plug-ins; the constructor calls it.
    virtual void CreatePlugins();
    // Answers the engine's include requests.
    virtual bool ResolveInclude(const QString& iName, const QString& iFromFile, QString& oPath, QString& oText);
    // Declarations before the text is compiled (plug-ins, IID_ constants).
    virtual void OnCompileHook(TScriptCompiler& iCompiler);

    void UsePackageKeyOfTheSettings() const;
    IInstanceData* fInstance = nullptr;
    IPlaylist* fCurrentPlaylist = nullptr;
    std::vector<TRef<IScriptPlugin>> fScriptPlugins;
    QString fScriptFilename;

private:
    QString fText;
    std::vector<std::unique_ptr<TPSPlugin>> fEnginePlugins;
    std::unique_ptr<TScriptProgram> fProgram;
    std::unique_ptr<TScriptRuntime> fRuntime;
    TScriptCompiler* fCompiler = nullptr;
    TScriptBudget fBudget;
    std::function<void(const QString&)> fOutput;
    std::atomic<bool> fStop{false};
};
