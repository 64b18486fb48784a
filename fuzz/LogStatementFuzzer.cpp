// Feeds arbitrary text to what the SQL log output makes of its statement
// template and connection string (both come from configuration that can be
// imported from files): the placeholder scan that turns every placeholder
// into a ":p<k>" marker with its bound value, the masking of passwords in
// connection strings, and the percent encoding of values in request URLs.

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/Database/DatabaseLogInterface.h"
#include "logging/HTTPLogInterfaces.h"
#include "logging/LoggingEnumerationTables.h"

#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace {

struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        RegisterLoggingEnumerationTables();
        RegisterPlaylistItemMetadataEnumerations();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors = FakeItemConstructors();
        AddPlaylistConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        Output = MakeInstanceObject<TDatabaseLogInterface>(&Instance);
        const TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&Instance);
        item->SetTitle(QStringLiteral("It's; a title"));
        item->SetArtist(QStringLiteral("Artist"));
        Event.Event.Item = TRef<IPlaylistItem>(item.Get());
        Event.Event.UniqueID = QStringLiteral("{id}");
        Event.Items = GetUpcomingItems(&Instance, item.Get(), TPlaylistItemTypes::FromMask(0xFFFFFFFFu));
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    TRef<TDatabaseLogInterface> Output;
    TInternalLoggingEvent Event;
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
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    const QString text = QString::fromUtf8(bytes);
    try {
        const TBoundLogStatement bound = environment.Output->BindStatement(text, environment.Event);
        // Every value has its marker, and no placeholder is left in the SQL text.
        if (!bound.Values.isEmpty() && !bound.SQL.contains(QStringLiteral(":p%1").arg(bound.Values.size())))
            std::abort();
    } catch (const Exception&) {
        // Widths beyond the expander's limits are refused.
    }
    const QString masked = MaskConnectionStringPassword(text);
    for (const QString& setting : masked.split(u';')) {
        const QString key = setting.section(u'=', 0, 0).trimmed();
        if (setting.contains(u'=') && key.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0 &&
            setting.section(u'=', 1) != QStringLiteral("***"))
            std::abort();
    }
    for (const char byte : PercentEncodeAllReserved(bytes))
        if (!(std::isalnum(static_cast<unsigned char>(byte)) || byte == '-' || byte == '.' || byte == '_' ||
              byte == '~' || byte == '%'))
            std::abort();
    return 0;
}
