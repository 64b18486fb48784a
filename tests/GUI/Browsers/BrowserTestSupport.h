#pragma once

// What the browser tests (and their X11 program) share: an instance with a configuration, a factory
// with the real playlists and playlist formats that takes ".mp3" and ".wav"
// as audio, the recycle bin, the core GUI module (the pane classes and the
// skin manager) and the real remote controller.

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/FileTools.h"
#include "GUI/Browsers/BaseBrowserForm.h"
#include "GUI/Browsers/BrowserPaneClasses.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/GUITestSupport.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Playlists/RecycleBinPlaylist.h"
#include "Remotes/Core/RemoteController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The instance of the browser tests and of the X11 test program.
class TBrowserEnvironment
{
public:
    TBrowserEnvironment()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        Instance().SetConfig(fConfig.Get());
        fFactory = std::make_unique<TFactory>(&Instance(), RealPlaylistConstructors());
        Instance().SetFactory(fFactory.get());
        RegisterPlaylistStorageClasses(*fFactory);
        fFactory->RegisterAudioFileExtension(QStringLiteral("mp3"));
        fFactory->RegisterAudioFileExtension(QStringLiteral("wav"));
        fRecycleBin = MakeInstanceObject<TRecycleBinPlaylist>(&Instance(), false);
        Instance().SetRecycleBin(fRecycleBin.Get());
        fModules = MakeRef<TModuleList>();
        Instance().SetModules(fModules.Get());
        fGUIModule = MakeInstanceObject<TCoreGUIModule>(&Instance());
        fModules->Add(fGUIModule.Get());
        fGUIModule->InitializeClasses();
        fGUIModule->Initialize();
        fController = MakeInstanceObject<TRemoteController>(&Instance());
        Instance().SetRemoteController(fController.Get());
    }
    ~TBrowserEnvironment()
    {
        Instance().SetRemoteController(nullptr);
        fController = nullptr;
        fGUIModule->Finalize();
        Instance().SetModules(nullptr);
        fModules = nullptr;
        Instance().SetRecycleBin(nullptr);
        fRecycleBin = nullptr;
        Instance().SetFactory(nullptr);
        Instance().SetConfig(nullptr);
    }
    TBrowserEnvironment(const TBrowserEnvironment&) = delete;
    TBrowserEnvironment& operator=(const TBrowserEnvironment&) = delete;

    TFakeInstanceData& Instance() { return fTest.Instance(); }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    std::unique_ptr<TFactory> fFactory;
    TRef<TRecycleBinPlaylist> fRecycleBin;
    TRef<TModuleList> fModules;
    TRef<TCoreGUIModule> fGUIModule;
    TRef<TRemoteController> fController;
};

class BrowserTest : public testing::Test
{
protected:
    TFakeInstanceData& Instance() { return fEnvironment.Instance(); }
    void WriteGUISetting(const QString& iSection, const QString& iKey, const QString& iValue)
    {
        fEnvironment.fConfig->WriteString(QStringLiteral("gui"), iSection, iKey, iValue);
    }
    // An empty file (and the folders on its way) below iRoot.
    static QString Touch(const QString& iRoot, const QString& iRelative)
    {
        const QString path = QDir(iRoot).filePath(iRelative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }

    TBrowserEnvironment fEnvironment;
    TGUITestInstance& fTest = fEnvironment.fTest;
    std::unique_ptr<TFactory>& fFactory = fEnvironment.fFactory;
    TRef<TRecycleBinPlaylist>& fRecycleBin = fEnvironment.fRecycleBin;
    TRef<TRemoteController>& fController = fEnvironment.fController;
};
