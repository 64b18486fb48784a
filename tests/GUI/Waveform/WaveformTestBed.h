#pragma once

// What the waveform tests and their X11 program share: an instance with a
// real factory (the item classes, the peak analyzers' constructors and,
// when asked, the audio engine's analyzer), the file manager, and file
// items of a given length. Without the engine's analyzer a file item gets
// the flat dummy envelope (1.0 over its duration), complete at once.

#include "AudioLayer/AudioLayer.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/FileAccess/FileManager.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/Module.h"
#include "GUI/GUIEnumerationTables.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "modules/BassAudio/Analysis/AudioAnalysisClasses.h"
#include "modules/BassAudio/Analysis/BassPeakAnalyzer.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"

#include <memory>

class TWaveformTestBed
{
public:
    // iPlaylists: the factory makes the real playlists too.
    explicit TWaveformTestBed(bool iEngineAnalyzer, bool iPlaylists = false)
    {
        RegisterBassAudioEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterGUIEnumerationTables();
        InitializeSharedMessageDispatchers();
        AlInit();
        TFactoryConstructors constructors = FakeItemFactoryConstructors();
        AddPeakAnalyzerConstructors(constructors);
        if (iPlaylists)
            AddPlaylistConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, constructors);
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        if (iEngineAnalyzer)
            for (const TClass analysisClass : AudioAnalysisClasses())
                ProvideClass(Factory.get(), analysisClass, 0);
        FileManager = MakeInstanceObject<TFileManager>(&Instance);
        Instance.SetFileManager(FileManager.Get());
    }
    ~TWaveformTestBed()
    {
        StopPeakAnalysis();
        Instance.SetFileManager(nullptr);
        FileManager = nullptr;
        Instance.SetFactory(nullptr);
        Factory.reset();
        FinalizeSharedMessageDispatchers();
    }
    TWaveformTestBed(const TWaveformTestBed&) = delete;
    TWaveformTestBed& operator=(const TWaveformTestBed&) = delete;

    // A file item of iDuration seconds (its file, when given, decides the
    // length once analysed).
    TRef<IPlaylistItem> NewItem(double iDuration, const QString& iFilename = QString())
    {
        const TRef<IFilePlaylistItem> item = QueryForced<IFilePlaylistItem>(
            Factory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("File")));
        item->SetFilename(iFilename);
        item->SetDuration(iDuration);
        return item;
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    TRef<TFileManager> FileManager;
};
