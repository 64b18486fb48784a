#pragma once

// What the grid, mass edit and attribute tests share: an instance with a
// real factory (playlists, the item classes and, when asked, the audio
// engine's analysis classes: metadata handler, loudness analyzer, auto cue),
// the file manager, and file items of a given length.

#include "AudioLayer/AudioLayer.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Lists/StandardAttributes.h"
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
#include "modules/BassAudio/BassAudioEnumerationTables.h"

#include <memory>

class TTextGridTestBed
{
public:
    explicit TTextGridTestBed(bool iEngineAnalysis)
    {
        RegisterBassAudioEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterGUIEnumerationTables();
        InitializeSharedMessageDispatchers();
        AlInit();
        TFactoryConstructors constructors = FakeItemFactoryConstructors();
        AddPlaylistConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, constructors);
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        // As the core module does: lists of attributes load their items.
        ProvideClass(Factory.get(), ClassOf<TStandardAttribute>(), 0);
        // As the audio engine's module does when it starts.
        for (const QString& extension : {QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("flac")})
            Factory->RegisterAudioFileExtension(extension);
        if (iEngineAnalysis)
            for (const TClass analysisClass : AudioAnalysisClasses())
                ProvideClass(Factory.get(), analysisClass, 0);
        FileManager = MakeInstanceObject<TFileManager>(&Instance);
        Instance.SetFileManager(FileManager.Get());
        Instance.SetStandardAttributes(StandardAttributes.Get());
    }
    ~TTextGridTestBed()
    {
        Instance.SetStandardAttributes(nullptr);
        Instance.SetFileManager(nullptr);
        FileManager = nullptr;
        Instance.SetFactory(nullptr);
        Factory.reset();
        FinalizeSharedMessageDispatchers();
    }
    TTextGridTestBed(const TTextGridTestBed&) = delete;
    TTextGridTestBed& operator=(const TTextGridTestBed&) = delete;

    // A file item of iDuration seconds.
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
    // The instance's own list, empty to begin with.
    TRef<TStandardAttributeList> StandardAttributes = MakeInstanceObject<TStandardAttributeList>(&Instance, true);
};
