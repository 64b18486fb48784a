/*
 * Finds which names of two file lists belong together by edit distance and lets the user tune the
 * tolerance in a dialog. The form cleans both lists once; each matching run then compares the
 * cleaned names and shows the original ones. Matches are index pairs, so the cleaned and the
 * original lists must keep the same order and length. Matching first runs when the form is shown,
 * or earlier if the accuracy is set before that, and again on a slider change.
 */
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
    const int beyond = iLimit + 1;
    // The difference in length is a lower bound of the distance, so such pairs need no table. A
    // negative limit returns 0, which MatchFilenames relies on once it has found an equal name.
    if (iLimit < 0 || std::abs(lengthA - lengthB) > iLimit)
        return std::max(beyond, 0);
    if (lengthA == 0 || lengthB == 0)
        return std::max(lengthA, lengthB);
    // Only the cells at most iLimit off the diagonal can lead to a distance
    // within the limit; the others count as "beyond".
    thread_local std::vector<int> row;
    // One row of the table is reused for each character of iA. With limit 1, "cat" against "cart"
    // starts as 0 1 2 2 2 and ends with 1 in the last cell, for the one inserted letter.
    row.assign(size_t(lengthB) + 1, beyond);
    for (int j = 0; j <= std::min(lengthB, iLimit); ++j)
        row[size_t(j)] = j;
    const QChar* a = iA.constData();
    const QChar* b = iB.constData();
    for (int i = 1; i <= lengthA; ++i) {
        const int low = std::max(1, i - iLimit);
        const int high = std::min(lengthB, i + iLimit);
        // The cell above and to the left is saved here because the loop overwrites the row in
        // place. Left of the band the neighbour counts as beyond.
        int diagonal = row[size_t(low) - 1];
        int left = low == 1 ? std::min(i, beyond) : beyond;
        if (low == 1)
            row[0] = left;
        int rowMinimum = beyond;
        const QChar charA = a[i - 1];
        for (int j = low; j <= high; ++j) {
            const int above = row[size_t(j)];
            int value = std::min(above, left) + 1;
            value = std::min(value, diagonal + (charA == b[j - 1] ? 0 : 1));
            value = std::min(value, beyond);
            diagonal = above;
            row[size_t(j)] = value;
            left = value;
            rowMinimum = std::min(rowMinimum, value);
        }
        // No later row can fall below the minimum of this one, so a result within the limit is out
        // of reach.
        if (rowMinimum > iLimit)
            return beyond;
    }
    return std::min(row[size_t(lengthB)], beyond);
}

QString CleanFilenameForCompare(const QString& iFilename)
{
    // Without a separator both searches give -1, so mid(0) keeps the whole name.
    const qsizetype slash = std::max(iFilename.lastIndexOf(u'\\'), iFilename.lastIndexOf(u'/'));
    return iFilename.mid(slash + 1).toLower();
}

TFilenameMatches MatchFilenames(const QStringList& iLeftClean, const QStringList& iRightClean, int iLimit,
                                const std::function<void(qint64 iPairsDone)>& iProgress)
{
    TFilenameMatches matches;
    std::vector<bool> used(size_t(iRightClean.size()), false);
    for (int left = 0; left < iLeftClean.size(); ++left) {
        int best = -1;
        // The limit shrinks with each better find. After a distance of 0 the calls get -1 and
        // return 0; 0 < 0 fails, so the equal name stays.
        int bestDistance = iLimit + 1;
        for (int right = 0; right < iRightClean.size(); ++right) {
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
            // A right name is given away once, even if a later left name would fit it better.
            used[size_t(best)] = true;
            matches.append({left, best});
        }
        // Every pair of this left name counts as compared.
        if (iProgress)
            iProgress(qint64(left + 1) * iRightClean.size());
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
    // Sets the list pointer passed by reference. The Qt parents own the widgets, so the form
    // deletes none itself.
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
    // The slider value is the edit limit: 0 pairs only names that are equal once cleaned.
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
    // Before the first show a slider change starts no matching; SetAccuracy and showEvent call it
    // themselves.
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
    // Never reset, so showing the form again keeps the matches.
    fShown = true;
    UpdateMatches();
}

void TFuzzyCompareFilenamesForm::SetAccuracy(int iLimit)
{
    // The slider clamps the value to its range of 0 to 10. Once the form is shown, the
    // valueChanged signal does the matching, and the direct call below would only repeat it.
    fAccuracy->setValue(iLimit);
    if (!fShown)
        UpdateMatches();
}

void TFuzzyCompareFilenamesForm::UpdateMatches()
{
    const TRef<IProgressIndicator> progress =
        MakeRef<TProgressFormIndicator>(this, false, acAlways, Tr("Calculating..."), Context(), Instance());
    {
        // The product is taken in 64 bits, and 3 left by 4 right names report 4, 8 and 12 of 12.
        // The block ends the access before the lists are filled.
        const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(
            qint64(fLeftFilenamesClean.size()) * qint64(fRightFilenamesClean.size()), rmNone);
        fMatches = MatchFilenames(fLeftFilenamesClean, fRightFilenamesClean, fAccuracy->value(),
                                  [&access](qint64 iPairsDone) { access->SetPosition(iPairsDone); });
    }
    fMatchList->clear();
    fLeftList->clear();
    fRightList->clear();
    std::vector<bool> leftUsed(size_t(fLeftFilenames.size()), false);
    std::vector<bool> rightUsed(size_t(fRightFilenames.size()), false);
    for (const auto& [left, right] : std::as_const(fMatches)) {
        // The two-argument arg() replaces both places in one go, so a "%2" inside a file name
        // stays text.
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
