#pragma once

// The core script plug-in: attached first to every script, it adds the
// standard binding units and declares the function table every script can
// call (playout, playlists, cartwall, databases, configuration, runtime
// data, files, HTTP and FTP, mail, time values, levels).
//
// Safety of the functions that reach outside:
// - ShellExecute and ShellExecuteHidden start a program directly (never
//   through a shell; see Foundation/SystemTools.h) and only when the setting
//   "Kestrova" / "Options" / "AllowScriptShellExecute" is on (off by
//   default); every start and every refusal is logged.
// - The HTTP functions go through TIdHTTPEx (http and https only, also on
//   redirects; peers verified; responses and downloads size-capped; URLs in
//   messages without their credentials). Downloads land in a temporary file
//   that replaces the target only when complete. The asynchronous forms run
//   on the bounded HTTP task pool.
// - FTPGet fetches into a temporary file as well, with the same cap.

#include "scripting/BaseScriptPlugin.h"
#include "scripting/Engine/ScriptValue.h"
#include "scripting/ScriptBinding.h"

#include "Foundation/Exceptions.h"

#include <QString>
#include <QUuid>

#include <vector>

class IPlaybackControl;
class IPlayoutEngine;
class TKestrovaScript;

// The most a download of HTTPGetFile or FTPGet may bring: 1 GiB.
inline constexpr qint64 cMaxScriptDownloadSize = 1024LL * 1024 * 1024;

// Raised by ShellExecute while the setting does not allow it.
KV_DECLARE_EXCEPTION(EScriptShellExecuteRefused, EMessage)

class TCoreScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TCoreScriptPlugin, TBaseScriptPlugin)

public:
    explicit TCoreScriptPlugin(IInstanceData* iInstance);

    void OnCreate(IScript* iScript) override;
    void OnCompile(IScript* iScript) override;
    void Finalize() override {}

    // The header texts of the table, in declaration order (the two forms of
    // CurrentPlaylist as the plug-in has a current playlist or not).
    static QStringList Headers(bool iHasCurrentPlaylist);

    // Percent-encoding of the bytes (space # % & * + / < > [ ] and every
    // byte below 33 or above 128).
    static QString URLEncodeBytes(const QByteArray& iBytes);
    static float DBToScale(float iDB, float iOverhead);
    static float ScaleToDB(float iScale, float iOverhead);

protected:
    ~TCoreScriptPlugin() override;

private:
    TRef<IPlayoutEngine> Engine() const;
    TRef<IPlaybackControl> CurrentPlaybackControl() const;
    void ShellExecute(const QString& iProgram, const QString& iParameters, bool iHidden) const;
    void Declare(TKestrovaScript& iScript, const QString& iHeader, TPSNativeRoutine iRoutine) const;

    TRef<IPlaybackControl> fSelectedPlaybackControl;
    int fSelectedDatabase = 0;
};

// The engine library's "Classes" unit as far as program interfaces need it:
// TPoint (record X, Y : integer; end), the cell of a cartwall page. Only the
// core plug-in adds it, so scripts run by the bare engine may declare a
// TPoint of their own.
class TPSImport_Classes : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;
};

// Declares, as forward interfaces (name and GUID), the program interfaces
// the function table and the events hand to scripts that no other unit has
// declared, and the callback type of TraversePlaylist; a full binding unit
// added before it takes precedence.
class TPSImport_CoreScriptForwards : public TPSPlugin
{
public:
    void CompileImport1(TScriptCompiler& iCompiler) override;

    struct TForward
    {
        QString Name;
        QUuid Guid;
    };
    static const std::vector<TForward>& Forwards();
};
