/*
 * Builds playlist items whose audio sits in memory: a tone is written as a WAV file, read back
 * whole and attached to a fake item with its title, times and a fresh envelope. Items are made on
 * the inherited fInstance and playlists by fFactory, so SetUp must run before either helper. Probe
 * then asks ffprobe about a finished file.
 */
#pragma once

// What the mixdown tests share: the engine with a factory, tone items kept
// in memory, a playlist of them, and ffprobe's view of a result.

#include "Classes/FileAccess/MemoryFileData.h"
#include "Playlist/Items/Envelope.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <QFile>

class MixdownTestBase : public SourceTestBase
{
protected:
    void SetUp() override
    {
        RegisterBassAudioEnumerationTables();
        RegisterPlaylistItemEnumerations();
        SourceTestBase::SetUp();
    }

    TRef<TFakeFilePlaylistItem> ToneItem(const QString& iTitle, double iSeconds, int iFrequency, double iGain = -6.0206)
    {
        QFile file(MakeTone(iTitle + QStringLiteral(".wav"), iSeconds, iFrequency, iGain));
        // ASSERT_TRUE would need a function returning void. When opening fails, readAll gives no
        // bytes and the item goes on without audio.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fInstance);
        // The size is narrowed to 32 bits, so a tone has to stay below 2 GiB.
        data->Append(bytes.constData(), qint32(bytes.size()));
        auto item = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
        item->SetTitle(iTitle);
        item->SetArtist(QStringLiteral("Artist ") + iTitle);
        item->SetDuration(iSeconds);
        item->SetEffectivePlaybackDuration(iSeconds);
        item->SetAudioData(data);
        item->SetVolumeEnvelope(MakeInstanceObject<TEnvelope>(&fInstance));
        return item;
    }

    // Songs of 2 and 3 seconds.
    TRef<IPlaylist> TwoSongs()
    {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        playlist->Add(ToneItem(QStringLiteral("One"), 2.0, 440).Get());
        playlist->Add(ToneItem(QStringLiteral("Two"), 3.0, 880).Get());
        return playlist;
    }

    static QString Probe(const QString& iFile, const QString& iEntry)
    {
        // nw and nk drop the section lines and the key, so "duration=5.0" arrives as "5.0".
        return RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                   QStringLiteral("-show_entries"), iEntry, QStringLiteral("-of"),
                                                   QStringLiteral("default=nw=1:nk=1"), iFile})
            .trimmed();
    }
};
