/*
 * Keeps campaigns in memory and answers the campaign requests of the Advertising page from them.
 * TAdvertisingTabDB forwards each station request to TCampaignStore::Serve, which reads all
 * campaigns, reads one spot's list or replaces that list. The store lives outside the database
 * double and is shared by reference, so a test can fill it before a form opens and inspect it
 * after a save.
 */
#pragma once

// A library double for the Advertising page: campaigns stored per spot as
// the item routes keep them, the station's advertising configuration, and
// items made on request (30 s each).

#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QHash>
#include <QStringList>

// A library whose campaigns are stored per spot, as the item routes keep them.
class TCampaignStore
{
public:
    // Spot -> stored campaign documents.
    QHash<QString, QList<TRef<IPersistentObject>>> BySpot;
    // The spot of each PUT in order of arrival, repeats included, so tests can check which lists
    // were written and in what order.
    QStringList Puts;
    // What the station read returns: only the station's campaigns.
    bool StationOnly = true;

    // "/campaigns" is answered first, whatever the method. Any other URL is taken to name one
    // spot, and any method but PUT reads that spot's list.
    TRef<IPersistentStorage> Serve(const QString& iMethod, const QString& iURL, const QString& iStation,
                                   IPersistentStorage* iUpload)
    {
        if (iURL == QLatin1String("/campaigns")) {
            const TRef<IPersistentArray> reply = CreatePersistentArray();
            // BySpot is a hash, so the order between spots is not defined; only campaigns of the
            // same spot keep their order.
            for (const auto& list : std::as_const(BySpot))
                for (const TRef<IPersistentObject>& campaign : list) {
                    const TRef<IPersistentArray> stations = campaign->FindArrayOrEmpty(QStringLiteral("Stations"));
                    bool listed = false;
                    // One match is enough: a campaign for S1 and S2 is listed for both stations. A
                    // campaign without stations appears only when StationOnly is false.
                    for (int index = 0; index < stations->GetCount(); ++index)
                        listed = listed || stations->GetItem(index)->AsString()->GetValue() == iStation;
                    // A clone is handed out so that changes to the reply do not reach the stored
                    // document.
                    if (listed || !StationOnly)
                        reply->Add(campaign->Clone());
                }
            return reply;
        }
        // The leading slash makes section 0 empty, so a path of the form /a/40/b has "40" as
        // section 2.
        const QString spot = iURL.section(u'/', 2, 2);
        if (iMethod == QLatin1String("PUT")) {
            Puts.append(spot);
            QList<TRef<IPersistentObject>> list;
            // The upload is dereferenced, so a PUT needs a body. Its array replaces the spot's
            // whole list below without merging: a campaign left out of the upload is gone.
            const TRef<IPersistentArray> array = iUpload->AsArray();
            for (int index = 0; index < array->GetCount(); ++index)
                list.append(array->GetItem(index)->AsObject());
            BySpot.insert(spot, list);
            return {};
        }
        // As the library's route: the spot is the URL's, not the documents'.
        const TRef<IPersistentArray> reply = CreatePersistentArray();
        // An unknown spot gives an empty list and so an empty array, not a null reply.
        for (const TRef<IPersistentObject>& campaign : BySpot.value(spot)) {
            const TRef<IPersistentObject> document = campaign->Clone()->AsObject();
            // Removed from the clone only. A reader has to take the spot from its own request.
            document->DeleteValue(QStringLiteral("Item"));
            reply->Add(document);
        }
        return reply;
    }
};

class TAdvertisingTabDB final : public TFakeDBAccessBase
{
public:
    // The store is kept by reference and must outlive this object; the instance is not owned
    // either.
    TAdvertisingTabDB(IInstanceData* iInstance, TCampaignStore& iStore) : fInstance(iInstance), fStore(iStore) {}

    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("{DB}"); }
    QString GetDefaultStation() override { return QStringLiteral("S1"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return QString(); }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}
    // The station is ignored: AdConfig answers for all stations, and any other name gets the
    // default. An AdConfig that was never set is returned as an empty string, not as iDefault.
    QString GetStationConfigValue(const QString&, const QString& iName, const QString& iDefault) override
    {
        return iName == QLatin1String("AdvertisingConfig") ? AdConfig : iDefault;
    }
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings*, IPersistentStorage* iUpload,
                                                      IProgressIndicator*) override
    {
        return fStore.Serve(iMethod, iURL, iStation, iUpload);
    }
    TRef<IPersistentArray> GetPlaylistItemDataMulti(IStrings* iIDs, bool, IProgressIndicator*) override
    {
        const TRef<IPersistentArray> result = CreatePersistentArray();
        for (int index = 0; index < iIDs->GetCount(); ++index)
            result->AddObject()->SetString(QStringLiteral("ID"), iIDs->GetItem(index));
        return result;
    }
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) override
    {
        return CreatePlaylistItem(iObject->FindString(QStringLiteral("ID"), QString()), false);
    }
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID, bool) override
    {
        const TRef<IPlaylistItem> item = fInstance->GetFactory()->CreateDummyPlaylistItem();
        item->SetDatabaseID(iID);
        item->SetTitle(QStringLiteral("Spot ") + iID);
        // A fixed length makes totals predictable: two spots in a block add up to one minute.
        item->SetDuration(30);
        return item;
    }

    QString AdConfig;

private:
    ~TAdvertisingTabDB() override = default;
    IInstanceData* fInstance;
    TCampaignStore& fStore;
};

