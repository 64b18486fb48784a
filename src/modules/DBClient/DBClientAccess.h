#pragma once

// TDBClientAccess: the access of a database server's client. Requests go
// to TDBClientBackend; storage files are named "dbserver:" + database ID +
// ":" + storage ID + ":" + path, which the access resolves into the
// server's URLs for a purpose's audio quality, and deletes, dates and
// uploads through the server. While it lives, the access registers its
// credentials for the server's API URL with the HTTP client, so files
// downloaded from resolved URLs are authorised without credentials in the
// URL.
//
// Uploads stream the announced slice of the stream into the request body
// as curl sends it: a recording of gigabytes is never held in memory.

#include "Classes/FileAccess/HTTPServerAuthorization.h"
#include "DB/DBAccess.h"
#include "DB/DBServerTypes.h"
#include "DB/DBTypes.h"

#include <QString>

class IDBClientAccess : public virtual IDBAccess
{
    KV_INTERFACE_ID("{5D28A3F7-0E94-4B61-8C2D-97F1B4E6A035}")
public:
    // The server's document of a "dbserver:" name of this database with the
    // quality of iPurpose: relative to the API URL, or with iAbsolute the
    // whole URL. False for another name.
    virtual bool ResolveDBServerURL(const QString& iURL, TAudioPurpose iPurpose, QString& oURL, bool iAbsolute) = 0;

protected:
    ~IDBClientAccess() override = default;
};

class TDBClientAccess : public TDBAccess, public virtual IDBClientAccess
{
    KV_CLASS(TDBClientAccess, TDBAccess)

public:
    // Only stores; Create makes a usable access.
    TDBClientAccess(IInstanceData* iInstance, const TDBAccessConfig& iConfig, bool iPersistentBackend,
                    QString iBaseURL, const TDBAuthData& iAuthData, const TAudioQualityMapping& iMapping);

    // Raises what the first back end or reading the configuration raises.
    static TRef<TDBClientAccess> Create(IInstanceData* iInstance, const TDBAccessConfig& iConfig,
                                        bool iPersistentBackend, const QString& iBaseURL, const TDBAuthData& iAuthData,
                                        const TAudioQualityMapping& iMapping);

    bool ResolveDBServerURL(const QString& iURL, TAudioPurpose iPurpose, QString& oURL, bool iAbsolute) override;
    TRef<IDBBackend> CreateBackend() override;
    // "dbserver:" names through the server; other names as the base does.
    void DeleteFile(const QString& iFilename) override;
    bool GetFileDate(const QString& iFilename, TDateTime& oDate) override;
    TRef<IFilePlaylistItem> UploadFileFromStream(QIODevice& iStream, qint64 iLength, IPlaylistItem* iItem,
                                                 const QString& iStorageID, const QString& iFilename,
                                                 const QString& iFolder, const QString& iReplaceID,
                                                 TDBOverwritePolicy iPolicy,
                                                 IProgressIndicator* iProgressIndicator) override;

    QString GetAPIURL() const { return fAPIURL; }

protected:
    ~TDBClientAccess() override = default;

private:
    // The document of a name of this database; empty for another name.
    QString FileDocument(const QString& iFilename);

    const QString fBaseURL;
    const QString fAPIURL;
    const TDBAuthData fAuthData;
    const TAudioQualityMapping fMapping;
    THTTPServerAuthorization fAuthorization;
};
