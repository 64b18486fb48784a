/*
 * Implements a playlist format that builds its result from the file name alone. The format class
 * creates importers on request and hands each a reference to itself. An importer passes its item
 * lookup back to that class, where it can still be read once the importer is gone.
 */
#include "Classes/Fakes/FakePlaylistImporter.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/StringsAdapter.h"

#include <utility>

namespace {

class TFakePlaylistImporter final : public TFakePlaylistImporterBase
{
public:
    TFakePlaylistImporter(IInstanceData* iInstance, TRef<TFakePlaylistImporterClass> iClass)
        : fInstance(iInstance)
        , fClass(std::move(iClass))
    {
    }

    void SetItemLookup(IItemLookup* iValue) override { fClass->SetLastLookup(iValue); }

    TRef<IPlaylist> LoadPlaylist(const QString& iFilename, IProgressIndicator*) override
    {
        IFactory& factory = *fInstance->GetFactory();
        const TRef<IPlaylist> playlist = factory.CreatePlaylist();
        const TRef<IPlaylistItem> item = factory.CreateDummyPlaylistItem();
        item->SetTitle(iFilename);
        playlist->Add(item.Get());
        return playlist;
    }

private:
    ~TFakePlaylistImporter() override = default;

    // Not owned: the instance must outlive the importer, since LoadPlaylist gets the factory from
    // it.
    IInstanceData* fInstance;
    // Counted, so the class that receives the lookup lives at least as long as its importers.
    TRef<TFakePlaylistImporterClass> fClass;
};

} // namespace

TFakePlaylistImporterClass::TFakePlaylistImporterClass(QString iClassID, QStringList iExtensions)
    : TFakeFactoryClass(std::move(iClassID),
                        [this](IInstanceData* iInstance) -> TRef<IInterface> {
                            return MakeRef<TFakePlaylistImporter>(iInstance, TRef<TFakePlaylistImporterClass>(this));
                        })
    , fExtensions(std::move(iExtensions))
{
}

TRef<IStrings> TFakePlaylistImporterClass::GetExtensions() const
{
    return MakeRef<TStringsAdapter>(fExtensions);
}

bool TFakePlaylistImporterClass::SupportsExtension(const QString& iExtension) const
{
    // Compares whole strings apart from case: with "abc" listed, "ABC" matches but ".abc" does
    // not.
    return fExtensions.contains(iExtension, Qt::CaseInsensitive);
}
