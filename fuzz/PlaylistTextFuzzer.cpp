// Feeds arbitrary bytes to the text playlist readers: the line splitting of
// every encoding, the three M3U readers, the percent decoding, the field
// splitting of the extended EXTINF forms and the file-name slots.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Playlist/Formats/BasePlaylistImporter.h"
#include "Playlist/Formats/CSVPlaylistImporter.h"
#include "Playlist/Formats/M3UPlaylistImporter.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Shared by every input of the process, so whatever an importer keeps between loads carries over
// to the next input. Instance holds only a plain pointer to the factory that Factory owns.
struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterPlaylistItemMetadataEnumerations();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistConstructors(constructors);
        AddPlaylistItemConstructors(constructors);
        // The constructor table is moved away here, so both Add calls must come before this line.
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        RegisterPlaylistStorageClasses(*Factory);
        // Relative names and includes stay inside an empty folder.
        QDir::setCurrent(Folder.path());
        // The index is the mode from the input's first byte and must stay in step with the
        // encodings array in the entry point: 0 goes with Ansi, 1 with UTF8, 2 with FromBOM. A
        // fourth reader also needs a larger modulus there.
        Readers[0] = MakeInstanceObject<TM3UPlaylistImporter>(&Instance);
        Readers[1] = MakeInstanceObject<TM3U8PlaylistImporter>(&Instance);
        Readers[2] = MakeInstanceObject<TUrlEncodedM3UPlaylistImporter>(&Instance);
        CSV = MakeInstanceObject<TCSVPlaylistImporter>(&Instance);
        CSVFile = Folder.filePath(QStringLiteral("input.csv"));
    }

    QTemporaryDir Folder;
    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    TRef<TBaseM3UPlaylistImporter> Readers[3];
    TRef<TCSVPlaylistImporter> CSV;
    QString CSVFile;
};

TFuzzEnvironment& Environment()
{
    // Built on the first call and never deleted, so no destructor runs at exit and teardown order
    // cannot matter.
    static TFuzzEnvironment* environment = new TFuzzEnvironment();
    return *environment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    TFuzzEnvironment& environment = Environment();
    if (iSize == 0)
        return 0;
    // The first byte picks the mode and the rest is the payload: 7 gives 7 % 3 = 1, UTF8 lines for
    // the M3U8 reader. A single byte leaves an empty payload, which still runs.
    const int mode = iData[0] % 3;
    const QByteArray bytes(reinterpret_cast<const char*>(iData + 1), static_cast<qsizetype>(iSize - 1));
    const TTextEncoding encodings[] = {TTextEncoding::Ansi, TTextEncoding::UTF8, TTextEncoding::FromBOM};
    QStringList lines = DecodeTextLines(bytes, encodings[mode]);
    try {
        const TRef<IPlaylist> playlist = environment.Factory->CreatePlaylist();
        environment.Readers[mode]->LoadFromM3UData(playlist.Get(), lines);
    } catch (const std::exception&) {
    }
    const QString text = QString::fromUtf8(bytes);
    try {
        DecodePercentEscapes(text);
    } catch (const std::exception&) {
    }
    // The two splitters stand outside any try block: an exception from them ends the run, while
    // the readers around them may refuse input by throwing.
    SplitPipeFields(text);
    SplitCSVFields(text);
    QFile csv(environment.CSVFile);
    // Truncating drops the previous input's bytes, and closing flushes the new ones before the
    // importer opens the file by name.
    if (csv.open(QIODevice::WriteOnly | QIODevice::Truncate) && csv.write(bytes) == bytes.size()) {
        csv.close();
        try {
            environment.CSV->LoadPlaylistHour(environment.CSVFile, mode == 0 ? 7 : -1, nullptr);
            environment.CSV->LoadPlaylist(environment.CSVFile, nullptr);
        } catch (const std::exception&) {
        }
    }
    for (const TPlaylistImportStyle style : {isDay, isHour, isBlock}) {
        TDateTime slot;
        int block = 0;
        // Each style has its own try, so a name refused for one style is still tried with the
        // next.
        try {
            FilenameToSlotOf(text, style, slot, block);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
