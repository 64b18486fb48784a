/*
 * Queues mails for a worker thread that sends them under a rate limit and merges the excess into a
 * summary. Enqueue puts a mail in fWaiting and wakes the worker; Run then sends it if the window
 * has a free slot, or moves it to the held fields, from which Summary later builds one mail. fLock
 * guards the queue, the send times and the held fields, and is released around each send so that
 * Enqueue never waits for the server.
 */
#include "logging/MailOutbox.h"

#include "Foundation/Exceptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <pthread.h>
#include <utility>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TMailOutbox::TMailOutbox(QString iName, TSendProc iSend, TFailureProc iFailure, int iMailsPerWindow,
                         qint64 iWindowMs)
    : fSend(std::move(iSend))
    , fFailure(std::move(iFailure))
    , fMailsPerWindow(std::max(1, iMailsPerWindow))
    , fWindow(std::max<qint64>(1, iWindowMs))
{
    // Started in the constructor's body, when the other members are initialised, because Run uses
    // them at once.
    fThread = std::thread([this, name = std::move(iName)] {
        // Linux keeps 15 bytes of a thread's name.
        pthread_setname_np(pthread_self(), name.toLatin1().left(15).constData());
        Run();
    });
}

TMailOutbox::~TMailOutbox()
{
    {
        std::lock_guard lock(fLock);
        // Set under the lock: otherwise the worker could test fStop, miss the notification and
        // then sleep on, and join would hang.
        fStop = true;
    }
    fWake.notify_all();
    fThread.join();
}

void TMailOutbox::Enqueue(TOutgoingMail iMail)
{
    {
        std::lock_guard lock(fLock);
        // No wake is needed on this path: the worker sleeps only with fWaiting empty, so with a
        // full queue it is sending or already woken.
        if (static_cast<int>(fWaiting.size()) >= cMaxWaiting) {
            // Counted, not kept: a flood must not grow without bound.
            if (fHeldRecipient.isEmpty())
                fHeldRecipient = iMail.Recipient;
            ++fHeldCount;
            return;
        }
        fWaiting.push_back(std::move(iMail));
    }
    fWake.notify_all();
}

bool TMailOutbox::SlotFree(TClock::time_point iNow)
{
    // With 10 mails per 60 s, a send at second 0 stops counting at exactly second 60.
    while (!fSent.empty() && iNow - fSent.front() >= fWindow)
        fSent.pop_front();
    return static_cast<int>(fSent.size()) < fMailsPerWindow;
}

TMailOutbox::TClock::time_point TMailOutbox::NextSlot() const
{
    return fSent.empty() ? TClock::now() : fSent.front() + fWindow;
}

void TMailOutbox::Run()
{
    std::unique_lock lock(fLock);
    while (!fStop) {
        const TClock::time_point now = TClock::now();
        const bool slot = SlotFree(now);
        // Mails also join the summary when a slot is free but others are already held. The loop
        // empties fWaiting this way first, so one summary covers them all and no later mail
        // overtakes a held one.
        if (!fWaiting.empty() && (!slot || fHeldCount > 0)) {
            // Over the limit, or behind held mails: the mail joins the summary.
            TOutgoingMail mail = std::move(fWaiting.front());
            fWaiting.pop_front();
            if (fHeldRecipient.isEmpty())
                fHeldRecipient = mail.Recipient;
            if (fHeldTexts.size() < cMaxHeldTexts)
                fHeldTexts.append(mail.Subject.isEmpty() ? mail.Body : mail.Subject + u'\n' + mail.Body);
            ++fHeldCount;
            continue;
        }
        if (slot && fHeldCount > 0) {
            const TOutgoingMail summary = Summary();
            // A summary takes a slot like any other mail, counted from before the send.
            fSent.push_back(now);
            lock.unlock();
            Send(summary);
            lock.lock();
            continue;
        }
        if (slot && !fWaiting.empty()) {
            const TOutgoingMail mail = std::move(fWaiting.front());
            fWaiting.pop_front();
            fSent.push_back(now);
            lock.unlock();
            Send(mail);
            lock.lock();
            continue;
        }
        // Held mails get here only without a free slot, so fSent is not empty and NextSlot lies at
        // the end of its oldest entry. A new mail wakes the worker sooner and is held too.
        if (fHeldCount > 0)
            fWake.wait_until(lock, NextSlot());
        else
            fWake.wait(lock, [this] { return fStop || !fWaiting.empty() || fHeldCount > 0; });
    }
}

TOutgoingMail TMailOutbox::Summary()
{
    TOutgoingMail summary;
    summary.Recipient = fHeldRecipient;
    summary.Subject = Translated("%1 further messages were held back").arg(fHeldCount);
    QString body = Translated("More messages arrived than the limit of %1 mails per %2 seconds allows; "
                              "these %3 were held back:")
                       .arg(fMailsPerWindow)
                       .arg(fWindow.count() / 1000.0)
                       .arg(fHeldCount);
    for (const QString& text : std::as_const(fHeldTexts))
        body += QStringLiteral("\n\n") + text;
    // With 1200 mails held and 50 texts kept, the last line says 1150 more.
    if (fHeldCount > fHeldTexts.size())
        body += QStringLiteral("\n\n") + Translated("... and %1 more").arg(fHeldCount - fHeldTexts.size());
    summary.Body = body;
    // Reset before the lock is released for the send, so mails held meanwhile start a new summary.
    fHeldCount = 0;
    fHeldRecipient.clear();
    fHeldTexts.clear();
    return summary;
}

void TMailOutbox::Send(const TOutgoingMail& iMail)
{
    QString error;
    try {
        fSend(iMail);
        fFailing = false;
        return;
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = Translated("unknown error");
    }
    // exchange returns the previous state: false for the first failure of a streak, which is
    // reported, and true for those that follow.
    if (std::exchange(fFailing, true))
        return;
    // An exception leaving the thread's function would end the program, so one from the failure
    // procedure stops here.
    try {
        if (fFailure)
            fFailure(error);
    } catch (...) {
    }
}
