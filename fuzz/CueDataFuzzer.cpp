// Feeds arbitrary bytes to the cue data readers: a CUE sheet (any text
// encoding, any line breaks) or an audio editor's marker CSV; the first
// byte picks the reader. Reading either raises one of the program's
// exceptions or gives at most 10,000 track markers at finite positions
// that are not negative.

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Playlist/Items/CueData/CueData.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        RegisterPlaylistItemEnumerations();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        File = Folder.filePath(QStringLiteral("input"));
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    QTemporaryDir Folder;
    QString File;
};

TFuzzEnvironment& Environment()
{
    static TFuzzEnvironment* environment = new TFuzzEnvironment;
    return *environment;
}

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    if (iSize == 0)
        return 0;
    TFuzzEnvironment& environment = Environment();
    const QByteArray bytes(reinterpret_cast<const char*>(iData + 1), static_cast<qsizetype>(iSize - 1));
    WriteFileBytes(environment.File, bytes);
    const TRef<TCueData> list = MakeInstanceObject<TCueData>(&environment.Instance, true);
    try {
        if (iData[0] & 1)
            list->LoadFromAuditionCSV(environment.File);
        else
            list->LoadFromCueSheet(environment.File);
    } catch (const Exception&) {
        // Refused input; what was read before stays in the list.
    }
    Check(list->GetCount() <= cMaxImportedCueMarkers);
    for (int i = 0; i < list->GetCount(); ++i) {
        const TRef<ICueDataItem> marker = list->GetItem(i);
        Check(Supports<ITrackCueDataItem>(marker));
        Check(std::isfinite(marker->GetPosition()) && marker->GetPosition() >= 0.0);
    }
    return 0;
}
