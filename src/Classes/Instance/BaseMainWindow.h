#pragma once

// TBaseMainWindow: the root of every run mode's main-window object (a plain
// object, not a window). It owns the running instance: Create describes the
// instance the concrete class asks for through its class attributes, creates
// it on the root folder and initialises it; the destructor finalises it.
// Run then shows whatever the mode needs until the mode ends.

#include "Classes/Instance/InstanceData.h"
#include "Foundation/ClassInfo.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/Interface.h"

#include <QString>

#include <memory>

class IStrings;

// ---- class attributes of main-window classes (the nearest class wins) ----

// Default rmOther.
class RunModeAttribute : public TSingleAttribute<TInstanceRunMode>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// Default all parts.
class ConfigPartsAttribute : public TSingleAttribute<TInstanceConfigParts>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// Default false: the system log keeps its entries in memory only.
class SystemLogPersistentAttribute : public TSingleAttribute<bool>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// Put before the daily log file names; default empty.
class SystemLogPrefixAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TBaseMainWindow
{
    KV_ROOT_CLASS(TBaseMainWindow)

public:
    using TVirtualConstructor = TBaseMainWindow*(const QString& iRootFolder, const QString& iRunModeID,
                                                 const QString& iIconText, const QString& iInstanceName);

    // Only stores; main windows are made by Create.
    TBaseMainWindow(const QString& iRootFolder, const QString& iRunModeID, const QString& iIconText,
                    const QString& iInstanceName);
    // Finalizes the instance, then releases it.
    virtual ~TBaseMainWindow();
    TBaseMainWindow(const TBaseMainWindow&) = delete;
    TBaseMainWindow& operator=(const TBaseMainWindow&) = delete;

    // A main window of iClass whose instance, built with the program's
    // instance services, is created and initialised. Exceptions of either
    // step reach the caller; the modules loaded so far are finalised first.
    static std::unique_ptr<TBaseMainWindow> Create(TClass iClass, const QString& iRootFolder,
                                                   const QString& iRunModeID, const QString& iIconText,
                                                   const QString& iInstanceName);
    // The settings iClass's attributes ask for, on iRootFolder.
    static TInstanceSettings InstanceSettingsFor(TClass iClass, const QString& iRootFolder, const QString& iIconText,
                                                 const QString& iInstanceName);

    // Runs the mode until it ends; iParameters are the remaining
    // command-line arguments.
    virtual void Run(const IStrings* iParameters) = 0;

    // Run modes call this first in Run. The setting "ReduceRDPFlickr"
    // (category "gui", section "MainForm", default on) keeps double
    // buffering in remote desktop sessions; returns it. Qt on Linux has no
    // such switch (the window system decides), so buffering stays as it is.
    bool ApplyRemoteSessionBuffering() const;

    // The process's exit code once Run has returned (0 unless the mode set one).
    int ExitCode() const { return fExitCode; }
    void SetExitCode(int iValue) { fExitCode = iValue; }

    const QString& RunModeID() const { return fRunModeID; }
    // The "-instancename" the run was started with; empty without one.
    const QString& InstanceNameOption() const { return fInstanceName; }
    // Null after the destructor's Finalize.
    TInstanceData* Instance() const { return fInstance.Get(); }

private:
    void OpenInstance();

    const QString fRootFolder;
    const QString fRunModeID;
    const QString fIconText;
    const QString fInstanceName;
    TRef<TInstanceData> fInstance;
    int fExitCode = 0;
};
