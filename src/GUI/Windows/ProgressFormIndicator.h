#pragma once

// A progress window for a long operation run on the GUI thread: a simple
// progress shown in a modal progress dialog with a Cancel button. The
// operation reports through the indicator; each report keeps the window
// responsive, and once the user has pressed Cancel the next report raises
// EOperationCancelled, which ends the operation where it stands.
//
// GUI thread only.

#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

KV_DECLARE_EXCEPTION(EOperationCancelled, Exception)

class TProgressFormIndicator : public TRefCounted,
                               public IProgressIndicator,
                               public IProgressIndicatorAccess,
                               public ISimpleProgressIndicatorAccess
{
public:
    TProgressFormIndicator(QWidget* iOwner, const QString& iTitle, TAutoClose iAutoClose, bool iAllowSubIndicator);

    TRef<IProgressIndicatorAccess> StartProgress() override;
    TRef<IProgressIndicatorAccess> StartProgressWithCount(qint64 iCount, TProgressRateMode iRateMode) override;
    TRef<IProgressIndicatorAccess> StartProgressWithItems(IStrings* iItems) override;
    TRef<ISimpleProgressIndicatorAccess> StartSimpleProgress(qint64 iMax, TProgressRateMode iRateMode) override;
    TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool iAllowSubIndicator,
                                                     TAutoClose iAutoClose) override;

    TAbortRetryIgnore QueryAbortRetryIgnore(const QString& iMessage) override;
    void SetResult(const QString& iValue) override;
    void SetError(const QString& iValue) override;
    void SetCurrentItem(const QString& iValue) override;
    // Raise EOperationCancelled after Cancel.
    void SetPosition(qint64 iValue) override;
    void StepIt() override;

    // Presses Cancel (tests, and the window's own button).
    void Cancel();
    bool WasCancelled() const { return fCancelled; }

protected:
    ~TProgressFormIndicator() override;

private:
    void CheckCancelled();

    QPointer<QProgressDialog> fDialog;
    TAutoClose fAutoClose;
    qint64 fMax = 0;
    qint64 fPosition = 0;
    bool fCancelled = false;
};
