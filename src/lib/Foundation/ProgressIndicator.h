#pragma once

// Progress of long operations (imports, exports, maintenance, mixdown,
// analysis), reported without knowing whether a progress window exists.
//
// An operation calls EnsureProgressIndicator, starts the progress, reports
// each step (SetCurrentItem, SetPosition or StepIt), lets
// QueryAbortRetryIgnore decide on a recoverable error (abort, retry the step
// or skip it) and ends with SetResult or SetError. A sub-task asks the access
// interface for a nested indicator. Progress windows implementing these
// marshal to the GUI thread themselves.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QtGlobal>

KV_ENUM(TProgressRateMode, int, rmNone, rmNormal, rmPercent, rmNumber, rmBytes)
KV_ENUM(TAbortRetryIgnore, int, ariAbort, ariRetry, ariIgnore)
// When a progress window closes itself at the end.
KV_ENUM(TAutoClose, int, acAlways, acNoErrors, acNever)

class IProgressIndicator;
class IStrings;

class IBaseProgressIndicatorAccess : public virtual IInterface
{
    KV_INTERFACE_ID("{BE538E64-0858-42A5-9B7E-6BBE87C54553}")
public:
    virtual TAbortRetryIgnore QueryAbortRetryIgnore(const QString& iMessage) = 0;
    virtual void SetResult(const QString& iValue) = 0;
    virtual void SetError(const QString& iValue) = 0;
    virtual void SetCurrentItem(const QString& iValue) = 0;

protected:
    ~IBaseProgressIndicatorAccess() override = default;
};

class ISimpleProgressIndicatorAccess : public virtual IBaseProgressIndicatorAccess
{
    KV_INTERFACE_ID("{B4907983-F683-4FB6-8A5A-C10BDA3E4904}")
public:
    virtual void SetPosition(qint64 iValue) = 0;
    virtual void StepIt() = 0;

protected:
    ~ISimpleProgressIndicatorAccess() override = default;
};

class IProgressIndicatorAccess : public virtual IBaseProgressIndicatorAccess
{
    KV_INTERFACE_ID("{A96D4202-841C-4D5E-8529-556E9245606D}")
public:
    // A nested indicator for a sub-task.
    virtual TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool iAllowSubIndicator,
                                                             TAutoClose iAutoClose) = 0;

protected:
    ~IProgressIndicatorAccess() override = default;
};

class IProgressIndicator : public virtual IInterface
{
    KV_INTERFACE_ID("{9BB04BE0-8123-4E00-81AC-D8A5FD4D48A1}")
public:
    virtual TRef<IProgressIndicatorAccess> StartProgress() = 0;
    virtual TRef<IProgressIndicatorAccess> StartProgressWithCount(qint64 iCount, TProgressRateMode iRateMode) = 0;
    // Progress over the lines of a list.
    virtual TRef<IProgressIndicatorAccess> StartProgressWithItems(IStrings* iItems) = 0;
    virtual TRef<ISimpleProgressIndicatorAccess> StartSimpleProgress(qint64 iMax, TProgressRateMode iRateMode) = 0;
    virtual void SetError(const QString& iValue) = 0;

protected:
    ~IProgressIndicator() override = default;
};

class IProgressIndicatorProvider : public virtual IInterface
{
    KV_INTERFACE_ID("{0ED89D09-247E-4EBD-ABD4-C96B99477DE9}")
public:
    virtual TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool iAllowSubIndicator,
                                                             TAutoClose iAutoClose) = 0;

protected:
    ~IProgressIndicatorProvider() override = default;
};

// The indicator that shows nothing, used when the caller passes none. Every
// Start and Create returns the object itself, so one count covers all its
// interfaces; errors queried are skipped (ariIgnore). Stateless: any thread.
class TDummyProgressIndicator : public TRefCounted,
                                public IProgressIndicator,
                                public IProgressIndicatorAccess,
                                public ISimpleProgressIndicatorAccess,
                                public IProgressIndicatorProvider
{
public:
    TDummyProgressIndicator() = default;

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
    void SetPosition(qint64 iValue) override;
    void StepIt() override;

protected:
    ~TDummyProgressIndicator() override = default;
};

// Stores a new TDummyProgressIndicator in an empty ioIndicator.
void EnsureProgressIndicator(TRef<IProgressIndicator>& ioIndicator);
