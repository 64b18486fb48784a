#pragma once

// "Compare Filenames": pairs the new files of a storage with the missing
// ones whose names differ by at most a chosen edit distance, so renamed
// files can be joined with their old items in one go. Only the lower-cased
// file-name part counts (folders and case are ignored); each left name in
// order takes the first unused right name of the smallest distance.

#include "GUI/Windows/BaseInstanceForm.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

using TFilenameMatches = QList<QPair<int, int>>;

// Levenshtein distance of the two texts, or iLimit + 1 as soon as it is
// known to exceed iLimit.
int BoundedEditDistance(const QString& iA, const QString& iB, int iLimit);
// The lower-cased file-name part of a path with back or forward slashes.
QString CleanFilenameForCompare(const QString& iFilename);
// The pairs (left index, right index) of the clean names in the order found;
// iProgress (may be empty) gets the count of left-right pairs compared so
// far after each left name.
TFilenameMatches MatchFilenames(const QStringList& iLeftClean, const QStringList& iRightClean, int iLimit,
                                const std::function<void(qint64 iPairsDone)>& iProgress);

class TFuzzyCompareFilenamesForm : public TBaseInstanceForm
{
    KV_CLASS(TFuzzyCompareFilenamesForm, TBaseInstanceForm)

public:
    TFuzzyCompareFilenamesForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                               const QStringList& iLeftFilenames, const QStringList& iRightFilenames);
    ~TFuzzyCompareFilenamesForm() override;

    const TFilenameMatches& Matches() const { return fMatches; }
    // Sets the limit and matches again.
    void SetAccuracy(int iLimit);

    QListWidget* MatchList() const { return fMatchList; }
    QListWidget* LeftList() const { return fLeftList; }
    QListWidget* RightList() const { return fRightList; }
    QPushButton* OKButton() const { return fOK; }
    QSlider* AccuracyBar() const { return fAccuracy; }

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void UpdateMatches();

    const QStringList fLeftFilenames;
    const QStringList fRightFilenames;
    QStringList fLeftFilenamesClean;
    QStringList fRightFilenamesClean;
    TFilenameMatches fMatches;
    bool fShown = false;
    QListWidget* fMatchList = nullptr;
    QListWidget* fLeftList = nullptr;
    QListWidget* fRightList = nullptr;
    QSlider* fAccuracy = nullptr;
    QPushButton* fOK = nullptr;
};
