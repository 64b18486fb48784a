// Feeds arbitrary bytes, as the library hands them out or a request
// uploads them, to the three kinds of scheduling templates: as an hour
// template's XML and JSON, and as a music and a transition template's XML.
// Whatever loads is written again and must read back to the same text.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/Module.h"
#include "DB/DatabaseClasses.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/Templates/DBMusicTemplate.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTransitionTemplate.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// One set of tables, factory and instance serves all inputs; the templates themselves are created
// anew for each input.
struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterDatabaseEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors = FakeItemFactoryConstructors();
        AddPlaylistConstructors(constructors);
        // Takes over the constructor table, so the playlist constructors have to be added before
        // this.
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        for (const TClass databaseClass : DatabaseClasses())
            ProvideClass(Factory.get(), databaseClass, 0);
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
};

TFuzzEnvironment& Environment()
{
    static TFuzzEnvironment* environment = new TFuzzEnvironment();
    return *environment;
}

void Require(bool iCondition)
{
    // Aborts rather than throws, so no catch block for refused input can swallow a failed check.
    if (!iCondition)
        std::abort();
}

// A loaded object written again reads back to the same text.
template <class TTemplate>
void CheckXMLRoundTrip(TTemplate& ioTemplate, const TRef<TTemplate>& iFresh)
{
    // The comparison starts from the first written text, not from the input, because the input may
    // spell the same template differently. Nothing here catches exceptions: a template that cannot
    // read its own output ends the run. iFresh must be a new object, or values left in it could
    // hide something the text lost.
    const QString written = ioTemplate.GetXML(false);
    const TRef<ISXMLDocument> document = CreateXMLDocFromXML(written);
    iFresh->LoadFromXML(document->GetDocumentElement().Get());
    Require(iFresh->GetXML(false) == written);
}

template <class TTemplate>
void LoadXML(const QString& iText)
{
    IInstanceData* instance = &Environment().Instance;
    const TRef<TTemplate> object = MakeInstanceObject<TTemplate>(instance);
    try {
        const TRef<ISXMLDocument> document = CreateXMLDocFromXML(iText);
        const TRef<ISXMLNode> root = document->GetDocumentElement();
        // Text without a root element counts as refused, like text that throws.
        if (!root)
            return;
        object->LoadFromXML(root.Get());
    } catch (const Exception&) {
        return;
    }
    // Placed after the try block so that only the first load may fail quietly; errors from here on
    // get out.
    CheckXMLRoundTrip(*object, MakeInstanceObject<TTemplate>(instance));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    IInstanceData* instance = &Environment().Instance;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), qsizetype(iSize));

    // Stays null when the text is refused, and the round trip is then skipped.
    TRef<IDBTemplate> hour;
    try {
        hour = ParseDBTemplateXML(instance, text);
    } catch (const Exception&) {
    }
    if (hour) {
        const QString written = hour->GetXML(false);
        // The second parse is outside the try: text that GetXML wrote has to be accepted again.
        Require(ParseDBTemplateXML(instance, written)->GetXML(false) == written);
    }

    TRef<IDBTemplate> fromJSON;
    try {
        const TRef<IPersistentStorage> document = JSONToPersistentStorage(text);
        fromJSON = ParseDBTemplateJSON(instance, document.Get());
    } catch (const Exception&) {
    }
    // The same check by way of storage: the template is saved, turned into JSON text, parsed,
    // saved again, and both texts must be equal. Comparing the written texts leaves the input's
    // own spacing out of it.
    if (fromJSON) {
        const TRef<IPersistentStorage> saved = fromJSON->Save(0);
        const QString json = saved->AsJSon(false, false);
        Require(ParseDBTemplateJSON(instance, JSONToPersistentStorage(json).Get())->Save(0)->AsJSon(false, false) ==
                json);
    }

    // Both kinds get the same text, each in its own object, and a refusal by the first does not
    // stop the second. The type is named in the call because it cannot be deduced from the text
    // argument.
    LoadXML<TDBMusicTemplate>(text);
    LoadXML<TDBTransitionTemplate>(text);
    return 0;
}
