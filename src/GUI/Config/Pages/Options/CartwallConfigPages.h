#pragma once

// The cartwall's option pages:
// - TCartwallGeneralConfigPageForm "Cartwall\General": on/off, grid size
//   (the label "= %d players"; every change rebuilds the cartwall's
//   playback routing nodes for width x height players), numbering, start
//   mode, EOF warning, fade, time formats and where the window goes.
// - TCartwallOptionsConfigPageForm "Cartwall\Options": the cartwall
//   options, the cart progress bar's and the cart waveform's (only the
//   members offered are written, the other keys stay).
// - TCartwallFavoritesConfigPageForm "Cartwall\Favorites": the favourite
//   cart pages and folders (section "Cartwall Favorites", "Item%d").
// Values go to section "Cartwall" of the main category and of "gui".

#include "GUI/BaseConfigForm.h"

#include <functional>

class TOptionCheckList;
class TUpDownEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

class TCartwallGeneralConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TCartwallGeneralConfigPageForm, TBaseConfigPageForm)

public:
    TCartwallGeneralConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;

    QCheckBox* EnabledBox() const { return fEnabled; }
    TUpDownEdit* WidthEdit() const { return fWidth; }
    TUpDownEdit* HeightEdit() const { return fHeight; }
    QGroupBox* GridGroup() const { return fGridGroup; }
    QLabel* PlayersLabel() const { return fPlayers; }
    QComboBox* NumberingBox() const { return fNumbering; }
    QComboBox* StartModeBox() const { return fStartMode; }
    TUpDownEdit* EOFWarningEdit() const { return fEOFWarning; }
    TUpDownEdit* FadeEdit() const { return fFade; }
    QComboBox* TimeFormatBox() const { return fTimeFormat; }
    QComboBox* RampFormatBox() const { return fRampFormat; }
    QComboBox* PositionBox() const { return fPosition; }
    TOptionCheckList* WindowOptionsList() const { return fWindowOptions; }

private:
    void GridChanged();

    QCheckBox* fEnabled = nullptr;
    QGroupBox* fGridGroup = nullptr;
    TUpDownEdit* fWidth = nullptr;
    TUpDownEdit* fHeight = nullptr;
    QLabel* fPlayers = nullptr;
    QComboBox* fNumbering = nullptr;
    QComboBox* fStartMode = nullptr;
    TUpDownEdit* fEOFWarning = nullptr;
    TUpDownEdit* fFade = nullptr;
    QComboBox* fTimeFormat = nullptr;
    QComboBox* fRampFormat = nullptr;
    QComboBox* fPosition = nullptr;
    QPushButton* fIdentify = nullptr;
    TOptionCheckList* fWindowOptions = nullptr;
};

class TCartwallOptionsConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TCartwallOptionsConfigPageForm, TBaseConfigPageForm)

public:
    TCartwallOptionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;

    TOptionCheckList* GeneralList() const { return fGeneral; }
    TOptionCheckList* ProgressBarList() const { return fProgressBar; }
    TOptionCheckList* WaveformList() const { return fWaveform; }

private:
    TOptionCheckList* fGeneral = nullptr;
    TOptionCheckList* fProgressBar = nullptr;
    TOptionCheckList* fWaveform = nullptr;
};

class TCartwallFavoritesConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TCartwallFavoritesConfigPageForm, TBaseConfigPageForm)

public:
    TCartwallFavoritesConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;

    QListWidget* Favorites() const { return fFavorites; }
    QPushButton* AddPageButton() const { return fAddPage; }
    QPushButton* AddFolderButton() const { return fAddFolder; }
    QPushButton* RemoveButton() const { return fRemove; }
    // The file of "Add Page..." and the folder of "Add Folder..."; empty
    // for Cancel (tests answer them).
    std::function<QString()> SelectPage;
    std::function<QString()> SelectFolder;

private:
    QListWidget* fFavorites = nullptr;
    QPushButton* fAddPage = nullptr;
    QPushButton* fAddFolder = nullptr;
    QPushButton* fRemove = nullptr;
};
