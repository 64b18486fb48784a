#pragma once

// Calls run on the thread of a Qt object: queued, or with the calling thread
// waiting for them (Qt's queued and blocking queued calls, in a form the
// thread sanitizer follows).

#include <functional>

class QObject;

// Runs iAction on iContext's thread and returns when it has run (at once
// when called there); what it raised is raised here. Returns too when the
// call is dropped without running (iContext deleted first).
//
// Qt's blocking queued call posts the call and waits inside the library, on
// locks and a semaphore the thread sanitizer cannot see: the post (a write
// into the receiving thread's event list) then looks unordered with that
// thread's own posts while it runs the call. Here the call is posted
// plainly: what the poster set up before the post is handed over by name
// (ThreadSanitizer.h), the post itself and the call's end through a
// std::mutex: the call starts only after the poster has marked the post
// done, and the poster goes on only after the call has ended. (The slot
// object Qt's template builds inside the post is left to tests/tsan.supp.)
void RunAndWait(QObject* iContext, const std::function<void()>& iAction);

// Queues iAction to run on iContext's thread and returns at once. Its run
// is ordered after everything the calling thread did up to the return,
// the post into the receiving thread's event list included (as above, a
// std::mutex held across the post says so). Nothing orders the other way:
// what the call does is not ordered before the poster's later work.
void PostCall(QObject* iContext, std::function<void()> iAction);
