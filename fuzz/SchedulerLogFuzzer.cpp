// Feeds arbitrary bytes to the readers of outside schedulers' logs: every
// importer of the scheduler module reads them as a file, whole and for an
// hour or block the input chooses, with a lookup that finds every ID; and
// the EDT fade envelope reader reads them as a value.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Playlist/Items/Envelope.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Importers/PlaylistImportProModule.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playlist/Importers/SchedulerFileImporters.h"
#include "Playlist/Importers/SchedulerLineImporters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Finds every ID: a new dummy item titled with it.
class TAnyItemLookup final : public TRefCounted, public IItemLookup
{
public:
    // Keeps a reference only, so the factory must outlive the lookup.
    explicit TAnyItemLookup(IFactory& iFactory) : fFactory(iFactory) {}

    TRef<IPlaylistItem> LookupByID(const QString& iID) override { return Item(iID); }
    TRef<IPlaylistItem> LookupByInternalID(const QString& iID) override { return Item(iID); }
    TRef<IPlaylistItem> LookupByExternalID(const QString& iID) override { return Item(iID); }
    TRef<IPlaylistItem> LookupByFilename(const QString& iID) override { return Item(iID); }

private:
    // Private, so a lookup cannot live on the stack or be deleted directly; releasing the last
    // reference ends it.
    ~TAnyItemLookup() override = default;

    // All four lookups end here. There is no "not found" branch, even for an empty ID, and asking
    // twice for one ID makes two separate items.
    TRef<IPlaylistItem> Item(const QString& iID)
    {
        const TRef<IPlaylistItem> item = fFactory.CreateDummyPlaylistItem();
        item->SetTitle(iID);
        return item;
    }

    IFactory& fFactory;
};

// Holds one instance of each importer for the whole process, so inputs that pick the same importer
// reuse the same object. Lookup is declared after Factory because it refers to it.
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
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        for (const TClass providedClass : PlaylistImportProClasses())
            ProvideClass(Factory.get(), providedClass, 0);
        QDir::setCurrent(Folder.path());
        Lookup = MakeRef<TAnyItemLookup>(*Factory);
        // Classes that do not offer IPlaylistImporter are left out, so Importers may be shorter
        // than the class list. Its order follows that list: changing the list changes which
        // importer a saved input selects.
        for (const TClass providedClass : PlaylistImportProClasses()) {
            if (const TRef<IPlaylistImporter> importer =
                    Query<IPlaylistImporter>(TInstanceObject::CreateInstance(providedClass, &Instance))) {
                importer->SetItemLookup(Lookup.Get());
                Importers.append(importer);
            }
        }
        File = Folder.filePath(QStringLiteral("input.log"));
    }

    QTemporaryDir Folder;
    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    TRef<TAnyItemLookup> Lookup;
    QList<TRef<IPlaylistImporter>> Importers;
    QString File;
};

TFuzzEnvironment& Environment()
{
    static TFuzzEnvironment* environment = new TFuzzEnvironment();
    return *environment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    TFuzzEnvironment& environment = Environment();
    if (iSize < 2)
        return 0;
    // The modulus is the real number of importers, so the index stays in range, but the list must
    // hold at least one. With 5 importers, a first byte of 12 would pick index 2.
    const TRef<IPlaylistImporter> importer = environment.Importers.at(iData[0] % environment.Importers.size());
    const int filter = iData[1];
    const QByteArray bytes(reinterpret_cast<const char*>(iData + 2), static_cast<qsizetype>(iSize - 2));
    const QString text = QString::fromUtf8(bytes);
    SplitDelimitedFields(text);
    FilenameSafeForm(text);
    // A new envelope for each input, so nothing read from an earlier one affects this one.
    const TRef<TEnvelope> envelope = MakeInstanceObject<TEnvelope>(&environment.Instance);
    ReadEDTFadeEnvelope(text, 60, envelope.Get());
    QFile file(environment.File);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    // Closing flushes the buffered bytes; the importer opens the file by name and could otherwise
    // see only part of them.
    file.close();
    try {
        // The second byte splits into near thirds: 0 to 85 load the whole log, 86 to 171 an hour,
        // 172 to 255 a block. So 100 loads hour 100 % 24 = 4, and 200 loads hour 8 with block 200
        // % 7 = 4. Hours stay within 0 to 23 and blocks within 0 to 6.
        if (filter < 86)
            importer->LoadPlaylist(environment.File, nullptr);
        else if (filter < 172)
            importer->LoadPlaylistHour(environment.File, filter % 24, nullptr);
        else
            importer->LoadPlaylistBlock(environment.File, filter % 24, filter % 7, nullptr);
    } catch (const std::exception&) {
    }
    return 0;
}
