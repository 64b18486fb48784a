/*
 * Declares the action interface, the shared base and a macro that stamps out the four concrete
 * actions. The base joins remote ID and word into one command, and a subclass supplies nothing but
 * the word.
 */
#pragma once

// The actions that drive an aircheck recorder: each sends its RemoteID
// (default "AIRCHECK") and a fixed word to the instance's remote
// controller - " OPEN", " ON", " OFF", " CLOSE".

#include "Actions/BaseAction.h"

class IAircheckRecorderAction : public virtual IAction
{
    KV_INTERFACE_ID("{3B8E2C71-5D4A-4F96-A1E7-6C0D9B2F4A83}")
public:
    virtual QString GetRemoteID() const = 0;
    virtual void SetRemoteID(const QString& iValue) = 0;

protected:
    ~IAircheckRecorderAction() override = default;
};

// With the remote ID "STUDIO2" and the word "ON", Command() gives "STUDIO2 ON". The ID is read
// under the lock, the word is fixed per class.
class TBaseAircheckRecorderAction : public TBaseAction, public virtual IAircheckRecorderAction
{
    KV_CLASS(TBaseAircheckRecorderAction, TBaseAction)

public:
    using TBaseAction::TBaseAction;
    QString GetRemoteID() const override { return LockedRead(fRemoteID); }
    void SetRemoteID(const QString& iValue) override { LockedWrite(fRemoteID, iValue); }
    // The command the action sends.
    QString Command() const { return GetRemoteID() + u' ' + QString::fromLatin1(CommandWord()); }

protected:
    ~TBaseAircheckRecorderAction() override;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
    // Decoded as Latin-1 and not freed by the caller, so return a string literal in that character
    // set.
    virtual const char* CommandWord() const = 0;

private:
    QString fRemoteID = QStringLiteral("AIRCHECK");
};

// The macro ends with the class's semicolon, so its uses have none. A new action also needs its
// KV_DEFINE_CLASS block in the source file and a ProvidesClassAttribute in the module.
#define KV_AIRCHECK_ACTION(Name, Word)                                          \
    class Name : public TBaseAircheckRecorderAction                            \
    {                                                                          \
        KV_CLASS(Name, TBaseAircheckRecorderAction)                            \
    public:                                                                    \
        using TBaseAircheckRecorderAction::TBaseAircheckRecorderAction;        \
    protected:                                                                 \
        ~Name() override = default;                                            \
        const char* CommandWord() const override { return Word; }              \
    };

// No file name follows the word, although the recorder's OPEN command accepts one.
KV_AIRCHECK_ACTION(TAircheckRecorderOpenAction, "OPEN")
KV_AIRCHECK_ACTION(TAircheckRecorderResumeAction, "ON")
KV_AIRCHECK_ACTION(TAircheckRecorderPauseAction, "OFF")
KV_AIRCHECK_ACTION(TAircheckRecorderCloseAction, "CLOSE")

#undef KV_AIRCHECK_ACTION
