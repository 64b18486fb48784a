/*
 * Counts what a playlist load takes from a budget reached through a thread-local pointer, so
 * nested loads share it without passing it along. The outermost scope on a thread creates and
 * deletes that budget, and the static methods consult it. Outside any scope includes and items are
 * unlimited, but a requested stop still raises, because the stop flag belongs to the whole
 * process.
 */
#include "Playlist/Formats/PlaylistLoadScope.h"

#include <QCoreApplication>

#include <atomic>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Lock-free, so the termination signal's handler may set it.
std::atomic<bool> sStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

struct TPlaylistLoadScope::TBudget
{
    int IncludedFiles = 0;
    int Items = 0;
    bool ItemsRefused = false;
    TFileCheck FileCheck;
};

thread_local TPlaylistLoadScope::TBudget* TPlaylistLoadScope::tBudget = nullptr;

TPlaylistLoadScope::TPlaylistLoadScope()
{
    // A joining scope leaves fOwned null, which tells the destructor that the budget is not its
    // own to delete.
    if (tBudget)
        return;
    fOwned = new TBudget;
    tBudget = fOwned;
}

TPlaylistLoadScope::TPlaylistLoadScope(TFileCheck iFileCheck)
    : TPlaylistLoadScope()
{
    // The delegated constructor has already made tBudget non-null. The outer check is set aside,
    // not combined with the new one, until the destructor puts it back.
    fPreviousCheck = std::move(tBudget->FileCheck);
    tBudget->FileCheck = std::move(iFileCheck);
    fHasCheck = true;
}

TPlaylistLoadScope::~TPlaylistLoadScope()
{
    if (fHasCheck)
        tBudget->FileCheck = std::move(fPreviousCheck);
    if (!fOwned)
        return;
    tBudget = nullptr;
    delete fOwned;
}

void TPlaylistLoadScope::CheckStop()
{
    if (sStopRequested.load(std::memory_order_relaxed))
        throw EPlaylistLoadStopped(Tr("Loading the playlist was stopped"));
}

QString TPlaylistLoadScope::TakeInclude(const QString& iFile)
{
    CheckStop();
    if (!tBudget)
        return {};
    if (tBudget->IncludedFiles >= cMaxLoadIncludedFiles)
        return Tr("More than %1 included playlists: %2").arg(cMaxLoadIncludedFiles).arg(iFile);
    if (tBudget->FileCheck) {
        const QString refusal = tBudget->FileCheck(iFile);
        if (!refusal.isEmpty())
            return refusal;
    }
    // Refused files are not counted. With 255 taken, one more passes and makes 256; the next is
    // refused.
    ++tBudget->IncludedFiles;
    return {};
}

bool TPlaylistLoadScope::TakeItem(bool& oFirstRefused)
{
    oFirstRefused = false;
    if (!tBudget)
        return true;
    if (tBudget->Items < cMaxLoadItems) {
        ++tBudget->Items;
        return true;
    }
    oFirstRefused = !tBudget->ItemsRefused;
    tBudget->ItemsRefused = true;
    return false;
}

bool TPlaylistLoadScope::IsFull()
{
    return tBudget && tBudget->Items >= cMaxLoadItems;
}

void TPlaylistLoadScope::RequestStop() noexcept
{
    sStopRequested.store(true, std::memory_order_relaxed);
}

void TPlaylistLoadScope::ClearStop() noexcept
{
    sStopRequested.store(false, std::memory_order_relaxed);
}
