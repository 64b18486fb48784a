#pragma once

// TConnectionLimiter: how many connections a server holds at once, in all
// and per client address, so idle or hostile clients from one address
// cannot lock out the others. A server asks before it makes anything for a
// new connection and gives the place back when the connection ends.
// Thread-safe.

#include <QHash>
#include <QString>

#include <mutex>

// The most connections of one client address, as a share of a server's limit.
inline constexpr int cMaxConnectionsPerAddress = 32;

enum class TConnectionRefusal
{
    None,
    ServerFull,
    AddressFull,
};

class TConnectionLimiter
{
public:
    TConnectionLimiter(int iMaxConnections, int iMaxPerAddress = cMaxConnectionsPerAddress);

    struct TAdmission
    {
        TConnectionRefusal Refusal = TConnectionRefusal::None;
        // Set with the first refusal after a connection was admitted, so a
        // flood of refused connections is logged once.
        bool LogRefusal = false;
        bool Admitted() const { return Refusal == TConnectionRefusal::None; }
    };

    // An admitted connection holds its place until Release.
    TAdmission Admit(const QString& iAddress);
    void Release(const QString& iAddress);
    int Count() const;
    int MaxConnections() const { return fMaxConnections; }
    int MaxPerAddress() const { return fMaxPerAddress; }

    // The log line of a refusal ("Connection limit reached ...").
    QString RefusalText(const TAdmission& iAdmission, const QString& iAddress) const;

private:
    const int fMaxConnections;
    const int fMaxPerAddress;
    mutable std::mutex fLock;
    int fCount = 0;
    QHash<QString, int> fPerAddress;
    bool fRefusing = false;
};
