// Feeds arbitrary bytes to the cartwall's page-file readers: the document
// check (no document type, no entities), the page element with its items,
// options, triggers and sequence, and the cart sets of older releases with
// their slots and slot-numbered triggers. The first byte picks the reader.
// A page read from a ".kcp" file writes a form that reads back the same.

#include "Actions/ActionClasses.h"
#include "Actions/ActionList.h"
#include "Cartwall/CartwallControl.h"
#include "Cartwall/CartwallItems.h"
#include "Cartwall/CartwallPageControl.h"
#include "Cartwall/CartwallEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Items/PlaylistItemClasses.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        RegisterCartwallEnumerationTables();
        RegisterPlaylistItemEnumerations();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        for (const TClass actionClass : ActionClasses())
            ProvideClass(Factory.get(), actionClass, 0);
        ProvideCartwallItemClasses(Factory.get());
        // Without playback sinks every cart's load fails at once: the readers are what is fuzzed.
        Control = MakeInstanceObject<TCartwallControl>(&Instance);
        PageFile = Folder.filePath(QStringLiteral("input.kcp"));
        CartSetFile = Folder.filePath(QStringLiteral("input.kvc"));
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    TRef<TCartwallControl> Control;
    QTemporaryDir Folder;
    QString PageFile;
    QString CartSetFile;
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
    if (iSize < 1)
        return 0;
    TFuzzEnvironment& environment = Environment();
    const bool cartSet = (iData[0] & 1) != 0;
    const QString& name = cartSet ? environment.CartSetFile : environment.PageFile;
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(iData + 1), static_cast<qint64>(iSize - 1));
    }
    const TRef<ICartwallPageControl> page = environment.Control->GetActivePage();
    try {
        page->LoadFromFile(name);
        if (!cartSet) {
            const QString xml = page->GetXML(false);
            const TRef<ICartwallPageControl> again = environment.Control->AddPage(false);
            again->LoadFromXML(CreateXMLDocFromXML(xml)->GetDocumentElement().Get());
            Check(again->GetXML(false) == xml);
            environment.Control->DeletePage(environment.Control->GetPages()->IndexOf(again.Get()));
        }
    } catch (const Exception&) {
        // Refused input.
    }
    page->GetItems()->Clear();
    return 0;
}
