#pragma once

// The run modes of the core GUI module: "config" (the configuration
// program) and "tag" (the File Tagger).

#include "Classes/Instance/BaseMainWindow.h"

#include <QString>

#include <functional>

class QWidget;

// What the configuration mode's run meets, replaceable by tests.
struct TConfigModeHooks
{
    // Whether a playout runs on the root folder.
    std::function<bool()> PlayoutRunning;
    // Yes/No with No as default.
    std::function<bool(const QString& iQuestion)> Ask;
    // The password prompt; false on Cancel.
    std::function<bool(QString& oPassword)> PromptPassword;
    std::function<void(const QString& iMessage)> ShowError;
    // Runs the configuration form until it closes.
    std::function<void()> RunForm;
};
// The configuration run: the playout warning, then the password loop
// until the user may configure, then the form. False when it ended
// before the form.
bool RunConfigMode(IInstanceData* iInstance, const TConfigModeHooks& iHooks);
// Whether the playout run holds its lock on iRootFolder.
bool PlayoutRunningOn(const QString& iRootFolder);

// The configuration form (RunConfigForm unless a test replaces it); without
// one the configuration mode says it is not available.
using TConfigFormRunner = std::function<void(IInstanceData* iInstance)>;
void SetConfigFormRunner(TConfigFormRunner iRunner);

class TConfigMainWindow : public TBaseMainWindow
{
    KV_CLASS(TConfigMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;
    void Run(const IStrings* iParameters) override;
};

class TTagMainWindow : public TBaseMainWindow
{
    KV_CLASS(TTagMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;
    void Run(const IStrings* iParameters) override;
};
