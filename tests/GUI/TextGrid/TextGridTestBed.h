#pragma once

// What the grid, mass edit and attribute tests share: the waveform tests'
// instance (a real factory with the item classes, the file manager and,
// when asked, the audio engine's analysis classes: metadata handler,
// loudness analyzer, auto cue) with the real playlists, the audio file
// extensions the engine's module registers, and an empty standard
// attribute list of the instance's own.

#include "Classes/Lists/StandardAttributes.h"
#include "GUI/Waveform/WaveformTestBed.h"

class TTextGridTestBed : public TWaveformTestBed
{
public:
    explicit TTextGridTestBed(bool iEngineAnalysis) : TWaveformTestBed(iEngineAnalysis, true)
    {
        // As the core module does: lists of attributes load their items.
        ProvideClass(Factory.get(), ClassOf<TStandardAttribute>(), 0);
        for (const QString& extension : {QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("flac")})
            Factory->RegisterAudioFileExtension(extension);
        Instance.SetStandardAttributes(StandardAttributes.Get());
    }
    ~TTextGridTestBed() { Instance.SetStandardAttributes(nullptr); }

    // The instance's own list, empty to begin with.
    TRef<TStandardAttributeList> StandardAttributes = MakeInstanceObject<TStandardAttributeList>(&Instance, true);
};
