#pragma once

// TGUIConfigPageForm: the page "GUI\General": on which monitor the playout
// window opens, the interface language, the global progress bar's update
// interval, the clock format, the main window's options and the two
// waveform reference levels. Nothing takes effect before the next start,
// so the page only saves.

#include "GUI/BaseConfigForm.h"

class TOptionCheckList;
class TUpDownEdit;
class QComboBox;
class QLineEdit;
class QPushButton;

// The stored monitor index shown by a box of iEntries entries ("Default"
// and one per monitor): an index beyond the list selects the last entry.
int MonitorEntryOf(int iStored, int iEntries);
// A waveform level text as an integer; iDefault when it is no number.
int WaveformLevelOf(const QString& iText, int iDefault);

class TGUIConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TGUIConfigPageForm, TBaseConfigPageForm)

public:
    TGUIConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TGUIConfigPageForm() override;

    void SaveConfig() override;

    QComboBox* MonitorBox() const { return cbMonitor; }
    QComboBox* LocaleBox() const { return cbLocale; }
    TUpDownEdit* UpdateIntervalEdit() const { return fUpdateInterval; }
    QLineEdit* ClockFormatEdit() const { return edClockFormat; }
    TOptionCheckList* OptionsList() const { return fOptions; }
    QLineEdit* DefaultLevelEdit() const { return edDefaultLevel; }
    QLineEdit* SilenceLevelEdit() const { return edSilenceLevel; }
    QPushButton* IdentifyButton() const { return fIdentify; }

    // The languages offered after "en": those with a catalogue of the
    // program's text domain in iFolder ("Kestrova_<language>.qm").
    static QStringList TranslatedLanguages(const QString& iFolder);

private:
    void ReadConfig();

    QComboBox* cbMonitor = nullptr;
    QComboBox* cbLocale = nullptr;
    TUpDownEdit* fUpdateInterval = nullptr;
    QLineEdit* edClockFormat = nullptr;
    TOptionCheckList* fOptions = nullptr;
    QLineEdit* edDefaultLevel = nullptr;
    QLineEdit* edSilenceLevel = nullptr;
    QPushButton* fIdentify = nullptr;
};
