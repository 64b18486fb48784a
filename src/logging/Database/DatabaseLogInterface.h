#pragma once

// TDatabaseLogInterface ("Database", "SQL Database"): runs the SQL statement
// Statement against the database the connection string URL names, once per
// logging event. Every %-placeholder of the statement becomes a parameter
// marker ":p1", ":p2" ... bound to the placeholder's value for the event, so
// the SQL text the database sees never holds a value. The output keeps its
// connection between events (opening one per event cannot keep up with a
// server at 100 events a second); it is dropped when the output stops, when
// the connection string changes and after a failure. An event whose
// statement fails on a kept connection is tried once more on a new one, so
// a connection the server closed while idle loses nothing.

#include "logging/BaseLogInterface.h"

#include "DB/SQLConnection.h"

#include <QList>
#include <QString>

class IDatabaseLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{F0B62D83-4A7E-4C19-8D35-2E6A91C7B048}")
public:
    virtual QString GetURL() const = 0;
    virtual void SetURL(const QString& iValue) = 0;
    virtual QString GetStatement() const = 0;
    virtual void SetStatement(const QString& iValue) = 0;

protected:
    ~IDatabaseLogInterface() override = default;
};

// The statement to run and the values of its markers, in marker order.
struct TBoundLogStatement
{
    QString SQL;
    QList<QString> Values;
};

class TDatabaseLogInterface : public TBaseLogInterface, public virtual IDatabaseLogInterface
{
    KV_CLASS(TDatabaseLogInterface, TBaseLogInterface)

public:
    using TBaseLogInterface::TBaseLogInterface;

    QString GetURL() const override;
    void SetURL(const QString& iValue) override;
    QString GetStatement() const override;
    void SetStatement(const QString& iValue) override;

    // iStatement with each placeholder replaced by ":p<k>" and its value.
    TBoundLogStatement BindStatement(const QString& iStatement, const TInternalLoggingEvent& iEvent) const;

protected:
    ~TDatabaseLogInterface() override;

    // The translated "SQL Database".
    QString GetDefaultCaption() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOff() override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    void Execute(ISQLConnection& iConnection, const TBoundLogStatement& iStatement);

    QString fURL;
    QString fStatement;
    // Under the output's lock: DoLog and DoTurnOff hold it.
    TRef<ISQLConnection> fConnection;
    QString fConnectionURL;
};

// iConnectionString with the value of every password setting replaced by asterisks.
QString MaskConnectionStringPassword(const QString& iConnectionString);
