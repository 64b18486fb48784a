#include "GUI/Windows/ProgressFormIndicator.h"

#include <QCoreApplication>
#include <QProgressDialog>


namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The dialog's range is an int.
constexpr int cSteps = 1000;

} // namespace

TProgressFormIndicator::TProgressFormIndicator(QWidget* iOwner, const QString& iTitle, TAutoClose iAutoClose,
                                               bool iAllowSubIndicator)
    : fDialog(new QProgressDialog(iOwner)), fAutoClose(iAutoClose)
{
    Q_UNUSED(iAllowSubIndicator);
    fDialog->setWindowTitle(iTitle);
    fDialog->setLabelText(iTitle);
    fDialog->setCancelButtonText(Tr("Cancel"));
    fDialog->setRange(0, cSteps);
    fDialog->setMinimumDuration(0);
    fDialog->setAutoClose(false);
    fDialog->setAutoReset(false);
    fDialog->setWindowModality(Qt::WindowModal);
    QObject::connect(fDialog, &QProgressDialog::canceled, fDialog, [this] { fCancelled = true; });
}

TProgressFormIndicator::~TProgressFormIndicator()
{
    delete fDialog.data();
}

TRef<IProgressIndicatorAccess> TProgressFormIndicator::StartProgress()
{
    return StartProgressWithCount(0, rmNone);
}

TRef<IProgressIndicatorAccess> TProgressFormIndicator::StartProgressWithCount(qint64 iCount, TProgressRateMode)
{
    fMax = iCount;
    fPosition = 0;
    if (fDialog)
        fDialog->show();
    return TRef<IProgressIndicatorAccess>(this);
}

TRef<IProgressIndicatorAccess> TProgressFormIndicator::StartProgressWithItems(IStrings*)
{
    return StartProgressWithCount(0, rmNone);
}

TRef<ISimpleProgressIndicatorAccess> TProgressFormIndicator::StartSimpleProgress(qint64 iMax, TProgressRateMode)
{
    fMax = iMax;
    fPosition = 0;
    if (fDialog) {
        fDialog->setValue(0);
        fDialog->show();
    }
    return TRef<ISimpleProgressIndicatorAccess>(this);
}

TRef<IProgressIndicator> TProgressFormIndicator::CreateProgressIndicator(const QString&, bool, TAutoClose)
{
    return TRef<IProgressIndicator>(this);
}

TAbortRetryIgnore TProgressFormIndicator::QueryAbortRetryIgnore(const QString&)
{
    return fCancelled ? ariAbort : ariIgnore;
}

void TProgressFormIndicator::SetResult(const QString& iValue)
{
    if (fDialog && !iValue.isEmpty())
        fDialog->setLabelText(iValue);
    if (fDialog && fAutoClose != acNever)
        fDialog->hide();
}

void TProgressFormIndicator::SetError(const QString& iValue)
{
    if (fDialog)
        fDialog->setLabelText(iValue);
    if (fDialog && fAutoClose == acAlways)
        fDialog->hide();
}

void TProgressFormIndicator::SetCurrentItem(const QString& iValue)
{
    if (fDialog)
        fDialog->setLabelText(iValue);
    CheckCancelled();
}

void TProgressFormIndicator::SetPosition(qint64 iValue)
{
    fPosition = iValue;
    if (fDialog && fMax > 0)
        fDialog->setValue(int(qBound<qint64>(qint64(0), fPosition * cSteps / fMax, qint64(cSteps))));
    CheckCancelled();
}

void TProgressFormIndicator::StepIt()
{
    SetPosition(fPosition + 1);
}

void TProgressFormIndicator::Cancel()
{
    fCancelled = true;
}

void TProgressFormIndicator::CheckCancelled()
{
    // Lets the window draw and its Cancel button be pressed.
    QCoreApplication::processEvents();
    if (fCancelled)
        throw EOperationCancelled(Tr("Cancelled by the user."));
}
