/*
 * Gives an operation an indicator to call when its caller has none, so that its code needs no null
 * checks. EnsureProgressIndicator puts the dummy in place; the starting methods hand the same
 * object back under another interface, and the reporting methods drop what they are given.
 */
#include "Foundation/ProgressIndicator.h"

TRef<IProgressIndicatorAccess> TDummyProgressIndicator::StartProgress()
{
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<IProgressIndicatorAccess> TDummyProgressIndicator::StartProgressWithCount(qint64, TProgressRateMode)
{
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<IProgressIndicatorAccess> TDummyProgressIndicator::StartProgressWithItems(IStrings*)
{
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<ISimpleProgressIndicatorAccess> TDummyProgressIndicator::StartSimpleProgress(qint64, TProgressRateMode)
{
    return TRef<ISimpleProgressIndicatorAccess>(this);
}

TRef<IProgressIndicator> TDummyProgressIndicator::CreateProgressIndicator(const QString&, bool, TAutoClose)
{
    return TRef<IProgressIndicator>(this);
}

TAbortRetryIgnore TDummyProgressIndicator::QueryAbortRetryIgnore(const QString&)
{
    // Lets the operation go on; ariRetry would repeat a step that keeps failing without end.
    return ariIgnore;
}

void TDummyProgressIndicator::SetResult(const QString&) {}
void TDummyProgressIndicator::SetError(const QString&) {}
void TDummyProgressIndicator::SetCurrentItem(const QString&) {}
void TDummyProgressIndicator::SetPosition(qint64) {}
void TDummyProgressIndicator::StepIt() {}

void EnsureProgressIndicator(TRef<IProgressIndicator>& ioIndicator)
{
    if (!ioIndicator)
        ioIndicator = MakeRef<TDummyProgressIndicator>();
}
