#include "DB/GUI/Window/FuzzyCompareFilenamesForm.h"

#include "GUI/Windows/ProgressForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

KV_DEFINE_CLASS(TFuzzyCompareFilenamesForm, [](TClassInfoBuilder<TFuzzyCompareFilenamesForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

int BoundedEditDistance(const QString& iA, const QString& iB, int iLimit)
{
    const int lengthA = int(iA.size());
    const int lengthB = int(iB.size());
    if (std::abs(lengthA - lengthB) > iLimit)
        return iLimit + 1;
    if (lengthA == 0 || lengthB == 0)
        return std::max(lengthA, lengthB);
    // One row of the distance table; cells more than iLimit off the
    // diagonal cannot lead to a distance within the limit.
    thread_local std::vector<int> row;
    row.resize(size_t(lengthB) + 1);
    for (int j = 0; j <= lengthB; ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= lengthA; ++i) {
        int diagonal = row[0];
        row[0] = i;
        int rowMinimum = row[0];
        const QChar a = iA.at(i - 1);
        for (int j = 1; j <= lengthB; ++j) {
            const int above = row[size_t(j)];
            const int cost = a == iB.at(j - 1) ? 0 : 1;
            row[size_t(j)] = std::min({above + 1, row[size_t(j) - 1] + 1, diagonal + cost});
            diagonal = above;
            rowMinimum = std::min(rowMinimum, row[size_t(j)]);
        }
        if (rowMinimum > iLimit)
            return iLimit + 1;
    }
    return std::min(row[size_t(lengthB)], iLimit + 1);
}

QString CleanFilenameForCompare(const QString& iFilename)
{
    const qsizetype slash = std::max(iFilename.lastIndexOf(u'\\'), iFilename.lastIndexOf(u'/'));
    return iFilename.mid(slash + 1).toLower();
}

TFilenameMatches MatchFilenames(const QStringList& iLeftClean, const QStringList& iRightClean, int iLimit,
                                const std::function<void()>& iStep)
{
    TFilenameMatches matches;
    std::vector<bool> used(size_t(iRightClean.size()), false);
    for (int left = 0; left < iLeftClean.size(); ++left) {
        int best = -1;
        int bestDistance = iLimit + 1;
        for (int right = 0; right < iRightClean.size(); ++right) {
            if (iStep)
                iStep();
            if (used[size_t(right)])
                continue;
            // Only a strictly smaller distance can win: the first of equal ones stays.
            const int distance = BoundedEditDistance(iLeftClean[left], iRightClean[right], bestDistance - 1);
            if (distance < bestDistance) {
                best = right;
                bestDistance = distance;
            }
        }
        if (best >= 0) {
            used[size_t(best)] = true;
            matches.append({left, best});
        }
    }
    return matches;
}

TFuzzyCompareFilenamesForm::TFuzzyCompareFilenamesForm(QWidget* iOwner, IInstanceData* iInstance,
                                                       IInterface* iContext, const QStringList& iLeftFilenames,
                                                       const QStringList& iRightFilenames)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fLeftFilenames(iLeftFilenames)
    , fRightFilenames(iRightFilenames)
{
    setWindowTitle(Tr("Compare Filenames"));
    for (const QString& name : fLeftFilenames)
        fLeftFilenamesClean << CleanFilenameForCompare(name);
    for (const QString& name : fRightFilenames)
        fRightFilenamesClean << CleanFilenameForCompare(name);

    auto* layout = new QVBoxLayout(this);
    const auto group = [&](const QString& iCaption, QListWidget*& oList) {
        auto* box = new QGroupBox(iCaption, this);
        auto* boxLayout = new QVBoxLayout(box);
        oList = new QListWidget(box);
        boxLayout->addWidget(oList);
        return box;
    };
    layout->addWidget(group(Tr("Matching Filenames"), fMatchList), 2);
    auto* lower = new QHBoxLayout;
    lower->addWidget(group(Tr("Not Matching - New"), fLeftList));
    lower->addWidget(group(Tr("Not Matching - Old"), fRightList));
    layout->addLayout(lower, 1);
    auto* buttons = new QHBoxLayout;
    fAccuracy = new QSlider(Qt::Horizontal, this);
    fAccuracy->setRange(0, 10);
    fAccuracy->setValue(0);
    fAccuracy->setTickPosition(QSlider::TicksBelow);
    buttons->addWidget(fAccuracy, 1);
    fOK = new QPushButton(Tr("OK"), this);
    fOK->setDefault(true);
    fOK->setEnabled(false);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    buttons->addWidget(fOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(fOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fAccuracy, &QSlider::valueChanged, this, [this] {
        if (fShown)
            UpdateMatches();
    });
    resize(700, 500);
}

TFuzzyCompareFilenamesForm::~TFuzzyCompareFilenamesForm() = default;

void TFuzzyCompareFilenamesForm::showEvent(QShowEvent* iEvent)
{
    TBaseInstanceForm::showEvent(iEvent);
    if (fShown)
        return;
    fShown = true;
    UpdateMatches();
}

void TFuzzyCompareFilenamesForm::SetAccuracy(int iLimit)
{
    fAccuracy->setValue(iLimit);
    if (!fShown)
        UpdateMatches();
}

void TFuzzyCompareFilenamesForm::UpdateMatches()
{
    const TRef<IProgressIndicator> progress =
        MakeRef<TProgressFormIndicator>(this, false, acAlways, Tr("Calculating..."), Context(), Instance());
    {
        const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(
            qint64(fLeftFilenamesClean.size()) * qint64(fRightFilenamesClean.size()), rmNone);
        fMatches = MatchFilenames(fLeftFilenamesClean, fRightFilenamesClean, fAccuracy->value(),
                                  [&access] { access->StepIt(); });
    }
    fMatchList->clear();
    fLeftList->clear();
    fRightList->clear();
    std::vector<bool> leftUsed(size_t(fLeftFilenames.size()), false);
    std::vector<bool> rightUsed(size_t(fRightFilenames.size()), false);
    for (const auto& [left, right] : std::as_const(fMatches)) {
        fMatchList->addItem(QStringLiteral("%1 -> %2").arg(fLeftFilenames[left], fRightFilenames[right]));
        leftUsed[size_t(left)] = true;
        rightUsed[size_t(right)] = true;
    }
    for (int index = 0; index < fLeftFilenames.size(); ++index)
        if (!leftUsed[size_t(index)])
            fLeftList->addItem(fLeftFilenames[index]);
    for (int index = 0; index < fRightFilenames.size(); ++index)
        if (!rightUsed[size_t(index)])
            fRightList->addItem(fRightFilenames[index]);
    fOK->setEnabled(!fMatches.isEmpty());
}
