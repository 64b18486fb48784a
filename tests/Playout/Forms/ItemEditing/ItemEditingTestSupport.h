#pragma once

// What the item editors' tests share: the playout test bed (the engine's
// file sources on the tests' mixer, played on the no-audio device paced by
// the test's clock) with real file items, the engine's metadata handler,
// an INI configuration in the test folder and a real remote controller, so
// text commands reach the windows as MSG_EXECUTE.

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/FileAccess/FileManager.h"
#include "Classes/Objects/Module.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"
#include "GUI/Windows/BaseInstanceForm.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/BaseSourceControl.h"
#include "Playout/PlayoutTestSupport.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Support/ExternalProcess.h"
#include "modules/BassAudio/Analysis/AudioAnalysisClasses.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

// Enters an item page class in the process's form registry unless a test
// of another suite already did: the registry keeps every entry it gets.
inline void RegisterItemPageOnce(TClass iClass)
{
    if (!TBaseInstanceForm::GetRegisteredClasses(ClassOf<TBaseEditPlaylistItemPageForm>()).contains(iClass))
        TBaseInstanceForm::RegisterClass(iClass, 0);
}

class ItemEditingTestBase : public PlayoutTestBase
{
protected:
    void SetUp() override
    {
        PlayoutTestBase::SetUp();
        RegisterPlaylistItemEnumerations();
        RegisterGUIEnumerationTables();
        RegisterPlaylistItemClasses(*fFactory);
        for (const TClass analysisClass : AudioAnalysisClasses())
            ProvideClass(fFactory.get(), analysisClass, 0);
        QDir().mkpath(Path(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(Path(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        fRemote = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fRemote.Get());
        // The metadata handler opens files through it.
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
    }

    void TearDown() override
    {
        if (fTCPRemote)
            fTCPRemote->SetActive(false);
        fTCPRemote = nullptr;
        // Windows closed with deleteLater go before the bed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        fInstance.SetRemoteController(nullptr);
        fRemote = nullptr;
        fInstance.SetConfig(nullptr);
        fConfig = nullptr;
        PlayoutTestBase::TearDown();
    }

    // A file item of a 440 Hz tone of iSeconds.
    TRef<IPlaylistItem> MakeFileItem(double iSeconds, const QString& iName = QStringLiteral("tone.wav"))
    {
        const QString path = MakeTone(iName, iSeconds, 440, -6);
        return MakeNamedFileItem(path, iSeconds);
    }

    TRef<IPlaylistItem> MakeNamedFileItem(const QString& iFilename, double iSeconds)
    {
        const TRef<IFilePlaylistItem> item = QueryForced<IFilePlaylistItem>(
            fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("File")));
        item->SetFilename(iFilename);
        item->SetDuration(iSeconds);
        item->SetTitle(QStringLiteral("Tone"));
        item->SetArtist(QStringLiteral("Sox"));
        return item;
    }

    TRef<IPlaylistItem> MakeCommandItem()
    {
        return fFactory->CreateCommandPlaylistItem();
    }

    // A PFL source control on the tests' mixer.
    TRef<ISourceControl> MakePFL(IPlaylistItem* iItem)
    {
        return MakeInstanceObject<TExtPFLSourceControl>(&fInstance, TRef<IAudioSink>(fSink.Get()),
                                                        iItem->BuildSource(apPFL));
    }

    // A TCP remote of the controller on a free port of 127.0.0.1.
    void StartTCPRemote()
    {
        fTCPRemote = MakeInstanceObject<TTCPServerRemote>(&fInstance);
        fTCPRemote->SetField(QStringLiteral("Port"), 0);
        fTCPRemote->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
        fRemote->Add(fTCPRemote.Get());
        fTCPRemote->SetActive(true);
        ASSERT_NE(fTCPRemote->ListeningPort(), 0);
    }

    // Lines as a console sends them, by socat.
    void SendByTCP(const QByteArray& iLines)
    {
        const TProcessResult socat = RunExternal(
            QStringLiteral("socat"),
            {QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(fTCPRemote->ListeningPort())}, iLines);
        EXPECT_EQ(socat.ExitCode, 0) << socat.Errors.toStdString();
    }

    // Runs the GUI thread's events until iCondition holds; false after 10 s.
    template <class F>
    static bool ProcessUntil(F&& iCondition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!iCondition()) {
            if (timer.elapsed() > 10000)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // The events in flight, for checks that something did not happen.
    static void ProcessPending()
    {
        Settle();
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }

    TRef<TIniFileConfiguration> fConfig;
    TRef<TRemoteController> fRemote;
    TRef<TFileManager> fFileManager;
    TRef<TTCPServerRemote> fTCPRemote;
};
