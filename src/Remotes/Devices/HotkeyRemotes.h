#pragma once

// The hotkey remotes: pairs of a shortcut code (Remotes/ShortCut.h) and a
// text command, in the order configured; several pairs may share a code and
// then all run, in order.
//
// - THotkeyRemote ("Hotkeys"): keys typed while a window of the program has
//   the focus. While it runs it holds the application's one key hook, which
//   sees every key press before the focused control; a matched key does not
//   reach the control. The remote turned on last holds the hook; turning a
//   remote off removes only its own hook.
// - TSystemHotkeyRemote ("SystemHotkeys"): keys registered with the desktop,
//   whichever program has the focus (Remotes/SystemHotKeys.h).
//
// Configuration: "Key%d" (the code as a decimal integer) and "Action%d",
// for 0, 1, 2 ... up to the first missing or empty "Key%d".

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Devices/ShortCut.h"
#include "Remotes/Devices/SystemHotKeys.h"

#include <QList>
#include <QString>

#include <memory>

class IStrings;

struct THotkeyEntry
{
    TShortCut ShortCut = 0;
    QString Command;
    bool operator==(const THotkeyEntry&) const = default;
};
using THotkeyEntries = QList<THotkeyEntry>;

class IBaseHotkeyRemote : public virtual IInterface
{
    KV_INTERFACE_ID("{977D5E64-AB26-4666-8764-5EBC2DB2FA00}")
public:
    // A copy: each item's text is the command, its data the shortcut code.
    virtual TRef<IStrings> GetShortcuts() const = 0;
    // A configuration change: a running remote restarts.
    virtual void SetShortcuts(const IStrings* iValue) = 0;

protected:
    ~IBaseHotkeyRemote() override = default;
};

class TBaseHotkeyRemote : public TBaseRemote, public virtual IBaseHotkeyRemote
{
    KV_CLASS(TBaseHotkeyRemote, TBaseRemote)

public:
    explicit TBaseHotkeyRemote(IInstanceData* iInstance);

    TRef<IStrings> GetShortcuts() const override;
    void SetShortcuts(const IStrings* iValue) override;

protected:
    ~TBaseHotkeyRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    // Raises EConvertError for a "Key%d" that is not an integer.
    void DoSetConfig(const IConfigValues* iConfig) override;

    THotkeyEntries fShortCuts;
};

class THotkeyRemote : public TBaseHotkeyRemote
{
    KV_CLASS(THotkeyRemote, TBaseHotkeyRemote)

public:
    explicit THotkeyRemote(IInstanceData* iInstance);

protected:
    ~THotkeyRemote() override;

    void DoTurnOn() override;
    void DoTurnOff() override;
};

class TSystemHotkeyRemote : public TBaseHotkeyRemote
{
    KV_CLASS(TSystemHotkeyRemote, TBaseHotkeyRemote)

public:
    explicit TSystemHotkeyRemote(IInstanceData* iInstance);
    // With another desktop seam (tests).
    TSystemHotkeyRemote(IInstanceData* iInstance, std::unique_ptr<ISystemHotKeys> iHotKeys);

protected:
    ~TSystemHotkeyRemote() override;

    void DoTurnOn() override;
    void DoTurnOff() override;

private:
    void HotKeyPressed(int iIndex);

    std::unique_ptr<ISystemHotKeys> fHotKeys;
    // The commands in registration order: hot key i runs command i. Read on
    // the hot keys' thread, written only while they are not registered.
    QStringList fActions;
};
