#pragma once

// TMailOutbox: the mails of one log output, sent one after the other on a
// thread of the outbox's own (so a slow server holds up nobody else) and
// limited to a number of mails per time window. Mails beyond the limit are
// held and summed up in one mail as soon as the window allows another, so
// a flood of events gives a few mails and a summary, never one mail each.
// At most cMaxHeldTexts held mails are quoted in the summary; it counts all.
//
// A failed send is reported through the failure procedure once per streak
// of failures (the next success ends the streak); the mail is lost.
//
// Destroying the outbox waits for the mail being sent; mails still waiting
// are dropped.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct TOutgoingMail
{
    QString Recipient;
    QString Subject;
    QString Body;
};

class TMailOutbox
{
public:
    static constexpr int cDefaultMailsPerWindow = 10;
    static constexpr qint64 cDefaultWindowMs = 60000;
    static constexpr int cMaxHeldTexts = 50;
    // Waiting mails beyond this are counted into the summary unread.
    static constexpr int cMaxWaiting = 1000;

    // Raises on failure.
    using TSendProc = std::function<void(const TOutgoingMail& iMail)>;
    using TFailureProc = std::function<void(const QString& iError)>;

    // iName names the thread.
    TMailOutbox(QString iName, TSendProc iSend, TFailureProc iFailure, int iMailsPerWindow = cDefaultMailsPerWindow,
                qint64 iWindowMs = cDefaultWindowMs);
    ~TMailOutbox();
    TMailOutbox(const TMailOutbox&) = delete;
    TMailOutbox& operator=(const TMailOutbox&) = delete;

    // Any thread; never waits for a send.
    void Enqueue(TOutgoingMail iMail);

private:
    using TClock = std::chrono::steady_clock;

    void Run();
    // Under fLock.
    bool SlotFree(TClock::time_point iNow);
    TClock::time_point NextSlot() const;
    void Send(const TOutgoingMail& iMail);
    TOutgoingMail Summary();

    const TSendProc fSend;
    const TFailureProc fFailure;
    const int fMailsPerWindow;
    const std::chrono::milliseconds fWindow;

    std::mutex fLock;
    std::condition_variable fWake;
    bool fStop = false;
    std::deque<TOutgoingMail> fWaiting;
    // Send times inside the window, oldest first.
    std::deque<TClock::time_point> fSent;
    // Held over the limit: how many, and the first ones' texts.
    int fHeldCount = 0;
    QString fHeldRecipient;
    QStringList fHeldTexts;
    // Worker only.
    bool fFailing = false;
    std::thread fThread;
};
