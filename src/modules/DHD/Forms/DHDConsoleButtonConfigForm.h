#pragma once

// TDHDConsoleButtonConfigForm: edits a logic button of the DHD console
// window: its caption, logic, mode, lamp source and colour. A logic or
// lamp source of 0 shows as an empty field; empty or unparsable text keeps
// 0 ("none"). Leaving the logic field fills an empty lamp source with it,
// as a button mostly lights from its own logic.
//
// GUI objects: create and use them on the GUI thread.

#include "modules/DHD/Forms/DHDConfigPages.h"
#include "modules/DHD/Forms/DHDConsoleForms.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

class TDHDConsoleButtonConfigForm : public QDialog
{
public:
    TDHDConsoleButtonConfigForm(TDHDLogicDescriptionSource iDescriptions, QWidget* iParent);

    void SetConfig(const TLogicButtonConfig& iConfig);
    TLogicButtonConfig Config() const;

    QLineEdit* CaptionEdit() const { return fCaption; }
    TLogicEditLink* LogicEdit() const { return fLogic; }
    QComboBox* ModeCombo() const { return fMode; }
    TLogicEditLink* LampSourceEdit() const { return fLampSource; }
    QPushButton* ColorButton() const { return fColorButton; }
    QPushButton* OkButton() const { return fOk; }

    // The colour picker of the colour button; an invalid colour for Cancel.
    std::function<QColor(const QColor& iCurrent)> PickColor;

    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    void ShowColor();

    QLineEdit* fCaption = nullptr;
    TLogicEditLink* fLogic = nullptr;
    QComboBox* fMode = nullptr;
    TLogicEditLink* fLampSource = nullptr;
    QPushButton* fColorButton = nullptr;
    QPushButton* fOk = nullptr;
    TColor fColor = cDHDOnColor;
};
