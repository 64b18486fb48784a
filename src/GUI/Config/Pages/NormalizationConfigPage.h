#pragma once

// TNormalizationConfigPageForm: the page "Miscellaneous\Normalization"
// (also at run time): the normalisation method and one target level per
// level type. A level's edit takes any number; its arrows step by one and
// land on the nearest whole number (a half going to the even neighbour).

#include "Foundation/PlaylistItemTypes.h"
#include "GUI/BaseConfigForm.h"

#include <array>

class QComboBox;
class QLineEdit;
class QToolButton;

// iValue + iStep, rounded to the nearest whole number, a half to the even one.
double StepNormalizationLevel(double iValue, int iStep);

class TNormalizationConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TNormalizationConfigPageForm, TBaseConfigPageForm)

public:
    TNormalizationConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TNormalizationConfigPageForm() override;

    void SaveConfig() override;

    QComboBox* MethodBox() const { return fMethod; }
    double Level(TLevelType iType) const { return fLevels.at(size_t(iType)); }
    QLineEdit* LevelEdit(TLevelType iType) const { return fRows.at(size_t(iType)).Edit; }
    QToolButton* LevelUpButton(TLevelType iType) const { return fRows.at(size_t(iType)).Up; }
    QToolButton* LevelDownButton(TLevelType iType) const { return fRows.at(size_t(iType)).Down; }

private:
    struct TLevelRow
    {
        QLineEdit* Edit = nullptr;
        QToolButton* Up = nullptr;
        QToolButton* Down = nullptr;
    };
    void Step(int iType, int iStep);
    void ShowLevel(int iType);

    QComboBox* fMethod = nullptr;
    std::array<double, 3> fLevels{0.0, -1.0, -23.0};
    std::array<TLevelRow, 3> fRows{};
};
