#pragma once

// TDBMainFormProgressIndicator: the database window's own progress
// indicator. While it runs, the status bar's text shows its title, the bar
// beside it its progress (only with a known maximum) and the whole window is
// disabled; releasing the last reference restores the text and enables the
// window again. GUI thread only: it touches the controls directly.

#include "Foundation/ProgressIndicator.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QWidget;

// The controls the indicator works on.
struct TDBStatusBarParts
{
    QPointer<QWidget> Window;
    QPointer<QProgressBar> Bar;
    QPointer<QLabel> Text;
};

class TDBMainFormProgressIndicator final : public TRefCounted,
                                           public IProgressIndicator,
                                           public IProgressIndicatorAccess,
                                           public ISimpleProgressIndicatorAccess
{
public:
    TDBMainFormProgressIndicator(const TDBStatusBarParts& iParts, const QString& iTitle);

    TRef<IProgressIndicatorAccess> StartProgress() override;
    TRef<IProgressIndicatorAccess> StartProgressWithCount(qint64 iCount, TProgressRateMode iRateMode) override;
    TRef<IProgressIndicatorAccess> StartProgressWithItems(IStrings* iItems) override;
    TRef<ISimpleProgressIndicatorAccess> StartSimpleProgress(qint64 iMax, TProgressRateMode iRateMode) override;

    void SetPosition(qint64 iValue) override;
    void StepIt() override;
    TAbortRetryIgnore QueryAbortRetryIgnore(const QString& iMessage) override;
    // One step of this indicator; the sub-task itself reports nowhere.
    TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool iAllowSubIndicator,
                                                     TAutoClose iAutoClose) override;
    void SetResult(const QString&) override {}
    void SetError(const QString&) override {}
    void SetCurrentItem(const QString&) override {}

    // Replaceable by tests; default the standard question box.
    std::function<TAbortRetryIgnore(const QString& iMessage)> AskAbortRetryIgnore;

protected:
    ~TDBMainFormProgressIndicator() override;

private:
    void Start(qint64 iMaximum);

    const TDBStatusBarParts fParts;
    const QString fTitle;
    bool fStarted = false;
    QString fOldStatusText;
    qint64 fMaximum = 0;
    qint64 fPosition = 0;
    int fLastBarPosition = -1;
};
