#pragma once

// TDatabaseLogInterface ("Database", "SQL Database"): runs the SQL statement
// Statement against the database the connection string URL names, once per
// logging event. Every %-placeholder of the statement becomes a parameter
// marker ":p1", ":p2" ... bound to the placeholder's value for the event, so
// the SQL text the database sees never holds a value. The statements are
// bound on the "Logging" thread and run by the output's own writer
// (DatabaseLogWriter.h), which keeps the connection between events (opening
// one per event cannot keep up with a server at 100 events a second), keeps
// the events that arrive while the server is away and writes them once it
// is back. The writer goes when the output stops.

#include "logging/BaseLogInterface.h"

#include "DB/SQL/SQLConnection.h"

#include <QList>
#include <QString>

#include <memory>

class TDatabaseLogWriter;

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
    // Statements the writer has not written yet.
    int WaitingCount() const;

protected:
    ~TDatabaseLogInterface() override;

    // The translated "SQL Database".
    QString GetDefaultCaption() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOff() override;
    void BeforeDestroy() override;
    // Binds the statement and hands it to the writer; never waits for the server.
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    QString fURL;
    QString fStatement;
    // Defined beside the writer, so the header needs only its name.
    struct TWriterDeleter
    {
        void operator()(TDatabaseLogWriter* iWriter) const;
    };
    // Under the output's lock: DoLog, DoTurnOff and BeforeDestroy hold it.
    std::unique_ptr<TDatabaseLogWriter, TWriterDeleter> fWriter;
};

// iConnectionString with the value of every password setting replaced by asterisks.
QString MaskConnectionStringPassword(const QString& iConnectionString);
