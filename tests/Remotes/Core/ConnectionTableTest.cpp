#include "Remotes/Core/ConnectionTable.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// A connection of the table with a real socket, whose peer end shows
// whether the table shut it down.
class TConnection
{
public:
    explicit TConnection(const QString& iAddress)
    {
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fEnds);
        fEntry = std::make_unique<TConnectionTable::TEntry>(iAddress, fEnds[0]);
    }
    ~TConnection()
    {
        ::close(fEnds[0]);
        ::close(fEnds[1]);
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    TConnectionTable::TEntry& Entry() { return *fEntry; }
    // The peer reads the end of the stream once the table shut the socket down.
    bool ShutDown() const
    {
        char byte = 0;
        return ::recv(fEnds[1], &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int fEnds[2] = {-1, -1};
    std::unique_ptr<TConnectionTable::TEntry> fEntry;
};

struct TTable
{
    TConnectionTable Table;
    std::vector<std::unique_ptr<TConnection>> Connections;

    TTable(int iMax, int iPerAddress) : Table(iMax, iPerAddress) {}
    ~TTable()
    {
        for (const auto& connection : Connections)
            Table.Release(connection->Entry());
    }
    // Admits a connection of the address, idle unless iBusy; its index, or -1 when refused.
    int Add(const QString& iAddress, bool iBusy = false)
    {
        Connections.push_back(std::make_unique<TConnection>(iAddress));
        TConnectionTable::TEntry& entry = Connections.back()->Entry();
        if (!Table.Admit(entry).Admitted())
            return -1;
        if (!iBusy)
            Table.SetIdle(entry, true);
        return int(Connections.size()) - 1;
    }
    std::vector<int> ShutDown() const
    {
        std::vector<int> result;
        for (size_t i = 0; i < Connections.size(); ++i)
            if (Connections[i]->ShutDown())
                result.push_back(int(i));
        return result;
    }
};

} // namespace

TEST(ConnectionTableTest, TheOldestIdleConnectionMakesRoom)
{
    const QString a = QStringLiteral("10.0.0.1"), b = QStringLiteral("10.0.0.2"), c = QStringLiteral("10.0.0.3");
    struct TCase
    {
        const char* Name;
        int Max, PerAddress;
        // Connections in order: address, busy.
        std::vector<std::pair<QString, bool>> Before;
        QString New;
        std::vector<int> Closed;
    };
    const TCase cases[] = {
        {"the address's share is full: its own oldest idle goes", 10, 2, {{a, false}, {b, false}, {a, false}}, a, {0}},
        {"the total is full: the oldest idle of any address goes", 3, 3, {{a, false}, {b, false}, {c, false}}, c, {0}},
        {"a busy connection is passed over", 3, 3, {{a, true}, {b, false}, {c, false}}, c, {1}},
        {"room left: nothing goes", 4, 2, {{a, false}, {b, false}}, a, {}},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        TTable table(testCase.Max, testCase.PerAddress);
        for (const auto& [address, busy] : testCase.Before)
            ASSERT_GE(table.Add(address, busy), 0);
        EXPECT_GE(table.Add(testCase.New), 0);
        EXPECT_EQ(table.ShutDown(), testCase.Closed);
        EXPECT_EQ(table.Table.ClosedForRoom(), qint64(testCase.Closed.size()));
        EXPECT_EQ(table.Table.Count(), int(testCase.Before.size() + 1 - testCase.Closed.size()));
        // A connection closed for room ends when its read fails: it cannot go busy.
        for (int closed : testCase.Closed)
            EXPECT_FALSE(table.Table.SetIdle(table.Connections[size_t(closed)]->Entry(), false));
    }
}

TEST(ConnectionTableTest, WithEveryConnectionBusyTheNewOneIsRefusedAndTheFirstRefusalLogged)
{
    TTable table(3, 2);
    const QString a = QStringLiteral("10.0.0.1"), b = QStringLiteral("10.0.0.2");
    ASSERT_GE(table.Add(a, true), 0);
    ASSERT_GE(table.Add(a, true), 0);
    // The share of a is full; b's idle connection is not a's to take.
    ASSERT_GE(table.Add(b), 0);
    TConnection refused(a);
    TConnectionTable::TAdmission admission = table.Table.Admit(refused.Entry());
    EXPECT_EQ(admission.Refusal, TConnectionRefusal::AddressFull);
    EXPECT_TRUE(admission.LogRefusal);
    EXPECT_TRUE(table.ShutDown().empty());
    // b's connection busy: the total is full with nothing idle.
    table.Table.SetIdle(table.Connections[2]->Entry(), false);
    admission = table.Table.Admit(refused.Entry());
    EXPECT_EQ(admission.Refusal, TConnectionRefusal::AddressFull);
    EXPECT_FALSE(admission.LogRefusal);
    TConnection other(QStringLiteral("10.0.0.3"));
    admission = table.Table.Admit(other.Entry());
    EXPECT_EQ(admission.Refusal, TConnectionRefusal::ServerFull);
    EXPECT_FALSE(admission.LogRefusal);
    // A place given back admits again, and the next refusal is logged anew.
    table.Table.Release(table.Connections[0]->Entry());
    EXPECT_TRUE(table.Table.Admit(refused.Entry()).Admitted());
    EXPECT_TRUE(table.Table.Admit(other.Entry()).LogRefusal);
    table.Table.Release(refused.Entry());
    EXPECT_EQ(table.Table.Count(), 2);
}

TEST(ConnectionTableTest, OutOfDescriptorsTheOldestIdleConnectionIsClosed)
{
    TTable table(10, 10);
    const QString a = QStringLiteral("10.0.0.1");
    table.Add(a, true);
    table.Add(a);
    table.Add(a);
    EXPECT_EQ(table.Table.IdleCount(), 2);
    EXPECT_TRUE(table.Table.CloseOldestIdle());
    EXPECT_TRUE(table.Table.CloseOldestIdle());
    EXPECT_FALSE(table.Table.CloseOldestIdle());
    EXPECT_EQ(table.ShutDown(), (std::vector<int>{1, 2}));
    EXPECT_EQ(table.Table.Count(), 1);
}
