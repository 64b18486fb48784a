#pragma once

// The playout run mode: one process per root folder; the playout started,
// the main form, the message loop, the playout stopped.
//
// Until the on-air window exists the form is headless: it loads each
// playlist's default content, announces the start-up and lives while the
// event loop runs, which ends on SIGINT, SIGTERM or the text command
// "QUIT". Those end a window's run the same way: without its close
// questions, which nobody at a remote or behind a signal would answer. A second process on the same root folder asks the first to come
// to the front (the headless form logs the request) and ends at once.
//
// Where the program body installed a form factory (the on-air window, when
// a display is there), the run's form comes from it.

#include "Classes/Instance/BaseMainWindow.h"

#include <QString>

#include <functional>
#include <memory>

// "Kestrova %d %s": the installation number and the lower-case MD5 of the
// upper-case root folder path without its trailing delimiter.
QString PlayoutSingleInstanceName(const QString& iRootFolder);
// The local socket a running playout listens on for "raise": the single-
// instance name in the user's runtime folder ($XDG_RUNTIME_DIR), so only
// this user reaches it.
QString PlayoutSingleInstanceSocket(const QString& iRootFolder);
// The only request the socket takes.
inline constexpr char cPlayoutRaiseRequest[] = "raise\n";

// A root folder without remote settings gets the TCP command server and the
// REST server, both on this machine only: their settings are written to the
// configuration's "remote" file at once and the router takes them. Settings
// that exist stay as they are.
void EnsureDefaultRemotes(IInstanceData* iInstance);

// What the run shows while the playout runs; destroyed before the playout stops.
class TPlayoutForm
{
public:
    virtual ~TPlayoutForm() = default;
    // A second process asked this one to come to the front.
    virtual void Restore() = 0;
};

class IPlayoutEngine;
// Makes the run's form once the playout is initialised; a null result
// keeps the headless form.
using TPlayoutFormFactory = std::function<std::unique_ptr<TPlayoutForm>(IInstanceData* iInstance, IPlayoutEngine* iEngine)>;
void SetPlayoutFormFactory(TPlayoutFormFactory iFactory);

class TBasePlayoutMainWindow : public TBaseMainWindow
{
    KV_CLASS(TBasePlayoutMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;

    // Returns at once when another process runs the playout on this root
    // folder. Raises EMessage "Module not found" without a playout module.
    void Run(const IStrings* iParameters) override;

protected:
    virtual std::unique_ptr<TPlayoutForm> DoCreateForm() = 0;
};

class TPlayoutMainWindow : public TBasePlayoutMainWindow
{
    KV_CLASS(TPlayoutMainWindow, TBasePlayoutMainWindow)

public:
    using TBasePlayoutMainWindow::TBasePlayoutMainWindow;

protected:
    // The factory's form, else the headless form.
    std::unique_ptr<TPlayoutForm> DoCreateForm() override;
};
