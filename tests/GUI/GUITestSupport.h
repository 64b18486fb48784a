#pragma once

// An instance for GUI tests: a root folder of its own with a "config"
// folder, the shared dispatch threads running, the GUI's enumerations.

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/FileTools.h"
#include "GUI/GUIEnumerationTables.h"
#include "Classes/Config/EnumerationTables.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

class TGUITestInstance
{
public:
    TGUITestInstance()
    {
        InitializeSharedMessageDispatchers();
        BuildEnumerationTables();
        RegisterGUIEnumerationTables();
        fInstance.SetRootFolder(fFolder.path() + u'/');
        QDir(fFolder.path()).mkpath(QStringLiteral("config"));
    }
    // Declared first in a fixture, so everything with a shared queue is gone.
    ~TGUITestInstance() { FinalizeSharedMessageDispatchers(); }
    TGUITestInstance(const TGUITestInstance&) = delete;
    TGUITestInstance& operator=(const TGUITestInstance&) = delete;

    TFakeInstanceData& Instance() { return fInstance; }
    QString RootFolder() const { return fFolder.path() + u'/'; }
    QString ConfigFile(const QString& iName) const { return fFolder.path() + QStringLiteral("/config/") + iName; }
    void WriteConfigFile(const QString& iName, const QByteArray& iText) { WriteFileBytes(ConfigFile(iName), iText); }

private:
    QTemporaryDir fFolder;
    TFakeInstanceData fInstance;
};

// Runs the GUI thread's events until iDone or 10 s passed.
inline bool ProcessEventsUntil(const std::function<bool()>& iDone)
{
    QDeadlineTimer deadline(10000);
    while (!iDone()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
