/*
 * Shows one operation's progress in the status bar. A start method passes its maximum to Start,
 * which saves the label's text and disables the window; SetPosition then scales positions onto the
 * bar, and the destructor undoes the display changes. One object serves as both indicator and
 * access, so the window stays disabled while either kind of reference is held.
 */
#include "DB/GUI/Window/DBMainFormProgressIndicator.h"

#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cBarMaximum = 1000;

TAbortRetryIgnore StandardAbortRetryIgnore(const QString& iMessage)
{
    const auto answer = QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), iMessage,
                                              QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                                              QMessageBox::Retry);
    return answer == QMessageBox::Abort ? ariAbort : answer == QMessageBox::Retry ? ariRetry : ariIgnore;
}

} // namespace

TDBMainFormProgressIndicator::TDBMainFormProgressIndicator(const TDBStatusBarParts& iParts, const QString& iTitle)
    : fParts(iParts)
    , fTitle(iTitle)
{
}

TDBMainFormProgressIndicator::~TDBMainFormProgressIndicator()
{
    // Without a start no text was saved, so restoring would blank the label.
    if (!fStarted)
        return;
    if (fParts.Bar)
        fParts.Bar->hide();
    if (fParts.Text)
        fParts.Text->setText(fOldStatusText);
    if (fParts.Window)
        fParts.Window->setEnabled(true);
}

void TDBMainFormProgressIndicator::Start(qint64 iMaximum)
{
    // Each operation makes its own indicator; a second start is a programming error.
    if (fStarted)
        throw EAssertionFailed(QStringLiteral("Progress already started"));
    fStarted = true;
    fMaximum = iMaximum;
    fPosition = 0;
    // Zero or a negative maximum means unknown length: the bar stays hidden and SetPosition only
    // records the position.
    if (fMaximum > 0 && fParts.Bar) {
        fParts.Bar->setMaximum(cBarMaximum);
        fParts.Bar->setValue(0);
        fLastBarPosition = 0;
        fParts.Bar->show();
    }
    if (fParts.Text) {
        fOldStatusText = fParts.Text->text();
        fParts.Text->setText(fTitle);
        // Draws the title at once, since setText alone waits for the event loop, which a busy
        // operation may not reach.
        fParts.Text->repaint();
    }
    if (fParts.Window)
        fParts.Window->setEnabled(false);
}

TRef<IProgressIndicatorAccess> TDBMainFormProgressIndicator::StartProgress()
{
    Start(0);
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<IProgressIndicatorAccess> TDBMainFormProgressIndicator::StartProgressWithCount(qint64 iCount, TProgressRateMode)
{
    Start(iCount);
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<IProgressIndicatorAccess> TDBMainFormProgressIndicator::StartProgressWithItems(IStrings* iItems)
{
    Start(iItems ? iItems->GetCount() : 0);
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<ISimpleProgressIndicatorAccess> TDBMainFormProgressIndicator::StartSimpleProgress(qint64 iMax, TProgressRateMode)
{
    Start(iMax);
    return TRef<ISimpleProgressIndicatorAccess>(this);
}

void TDBMainFormProgressIndicator::SetPosition(qint64 iValue)
{
    fPosition = iValue;
    if (fMaximum <= 0 || !fParts.Bar)
        return;
    const double share = double(fPosition) / double(fMaximum) * cBarMaximum;
    // The inner clamp keeps the double within int range before the conversion; the outer one
    // limits the result to the bar. Position 1 of 3 gives 333.3, shown as 333; position 5 of 3
    // gives 1666.7, cut to 1001, then 1000.
    const int barPosition = std::clamp(int(std::trunc(std::clamp(share, -1.0, double(cBarMaximum) + 1))), 0, cBarMaximum);
    // With a maximum of 3000, positions 3 to 5 all map to 1, so the bar is set once.
    if (barPosition != fLastBarPosition) {
        fLastBarPosition = barPosition;
        fParts.Bar->setValue(barPosition);
    }
}

void TDBMainFormProgressIndicator::StepIt() { SetPosition(fPosition + 1); }

TAbortRetryIgnore TDBMainFormProgressIndicator::QueryAbortRetryIgnore(const QString& iMessage)
{
    return AskAbortRetryIgnore ? AskAbortRetryIgnore(iMessage) : StandardAbortRetryIgnore(iMessage);
}

TRef<IProgressIndicator> TDBMainFormProgressIndicator::CreateProgressIndicator(const QString&, bool, TAutoClose)
{
    // The step counts when the sub-task's indicator is created, not when the sub-task ends.
    StepIt();
    return MakeRef<TDummyProgressIndicator>();
}
