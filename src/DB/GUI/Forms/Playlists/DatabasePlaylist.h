#pragma once

// Playlists bound to a library database: one stored hour of a station as
// the database window edits it.
//
// TDatabasePlaylist knows the database it belongs to and times itself with
// the backtiming options its owner sets (none until then, unlike an
// ordinary playlist's fixed wait before hard times). The options are the
// owner's view setting: they are neither stored nor carried by copies.
// TDBPlaylist adds the connection and the station it is edited for; its
// automix rules are the station's followed by the instance's, so the
// station's are tried first. TDBMainPlaylist, the one the window shows,
// also refreshes dynamic content on a timer thread of its own and keeps a
// refreshed item's own data (customized) so a changed duration survives
// the save.

#include "DB/DBAccessIntf.h"
#include "Foundation/Interface.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QString>

#include <memory>

class TSimpleTimer;

class IDatabasePlaylist : public virtual IPlaylist
{
    KV_INTERFACE_ID("{DD37F241-6238-4AD1-B2BC-5E81FA549D43}")
public:
    virtual TBacktimingOptions GetBacktimingOptions() const = 0;
    // A different value recalculates the times once; an equal one changes nothing.
    virtual void SetBacktimingOptions(TBacktimingOptions iValue) = 0;

protected:
    ~IDatabasePlaylist() override = default;
};

class IDBPlaylist : public virtual IDatabasePlaylist
{
    KV_INTERFACE_ID("{E46790A5-D46D-4397-9F4C-8A5A46A01B1D}")
public:
    virtual void SetCurrentStation(const QString& iValue) = 0;

protected:
    ~IDBPlaylist() override = default;
};

class TDatabasePlaylist : public TPlaylist, public virtual IDatabasePlaylist
{
    KV_CLASS(TDatabasePlaylist, TPlaylist)

public:
    // iDatabase: the database's unique ID ("KestrovaDB:<id>").
    TDatabasePlaylist(IInstanceData* iInstance, const QString& iDatabase);

    TBacktimingOptions GetBacktimingOptions() const override;
    void SetBacktimingOptions(TBacktimingOptions iValue) override;
    TRef<IBaseList> CreateEmpty() const override;

    QString Database() const { return fDatabase; }

protected:
    ~TDatabasePlaylist() override;

    // The time calculation holds the lock already.
    TBacktimingOptions DoGetBacktimingOptions() const override;

private:
    const QString fDatabase;
    TBacktimingOptions fBacktimingOptions;
};

class TDBPlaylist : public TDatabasePlaylist, public virtual IDBPlaylist
{
    KV_CLASS(TDBPlaylist, TDatabasePlaylist)

public:
    TDBPlaylist(IInstanceData* iInstance, IDBAccess* iAccess);

    void SetCurrentStation(const QString& iValue) override;
    // A plain TDBPlaylist on the same connection and station.
    TRef<IBaseList> CreateEmpty() const override;

    QString CurrentStation() const;
    IDBAccess* DBAccess() const { return fDBAccess.Get(); }

protected:
    ~TDBPlaylist() override;

    // The station's rules, then the instance's.
    TRef<IAutoMixRuleList> DoGetAutoMixRules() const override;

private:
    const TRef<IDBAccess> fDBAccess;
    QString fCurrentStation;
};

class TDBMainPlaylist : public TDBPlaylist
{
    KV_CLASS(TDBMainPlaylist, TDBPlaylist)

public:
    // Reads "Kestrova"/"DynamicContent"/"UpdateInterval" (seconds, default
    // 0): above 0 a timer refreshes the dynamic items at that interval.
    TDBMainPlaylist(IInstanceData* iInstance, IDBAccess* iAccess);

    // The timer's interval in milliseconds; 0 without a timer.
    quint32 DynamicContentInterval() const { return fDynamicContentInterval; }

protected:
    ~TDBMainPlaylist() override;

    // The timer's first call comes at once: only on the finished object.
    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DynamicContentUpdated(int iIndex) override;

private:
    quint32 fDynamicContentInterval = 0;
    std::unique_ptr<TSimpleTimer> fDynamicContentTimer;
};
