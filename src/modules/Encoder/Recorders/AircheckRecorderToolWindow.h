#pragma once

// The aircheck recorder's window and its stored settings.
//
// TAircheckRecorderToolWindowConfigObject ("AircheckRecorder", "Aircheck
// Recorder") keeps the settings of one recorder window: the record input
// (1..8, clamped when read), the folder and name format of new files, the
// cue sheet, the seconds of silence written at each pause, the remote ID
// and the file format, whose own keys are stored in the same section.
//
// TAircheckRecorderToolWindowForm shows a recorder (TAircheckRecorder): a
// tool bar (Record, Pause, Open, Close), the file being recorded with its
// recorded time, and the input's level. It takes its remote ID's text
// commands through the recorder. GUI thread only.

#include "Classes/Config/ConfigObject.h"
#include "Foundation/PlaylistItemTypes.h"
#include "GUI/Windows/BaseInstanceForm.h"
#include "modules/Encoder/Recorders/AircheckRecorder.h"
#include "modules/Encoder/Recorders/AircheckRecorderToolbarButton.h"

#include <QHash>

class Exception;
class IFileEncoderSettings;
class QAction;
class QLabel;
class QTimer;
class QToolBar;
class TBassFileEncoderSettings;
class TPeakmeter;

class IAircheckRecorderToolWindow : public virtual IBaseConfigObject
{
    KV_INTERFACE_ID("{7C2A5E91-3B4D-4F18-A6E0-9D1C8B3F2A54}")
public:
    virtual qint32 GetInputNumber() const = 0;
    virtual void SetInputNumber(qint32 iValue) = 0;
    virtual QString GetDefaultFolder() const = 0;
    virtual void SetDefaultFolder(const QString& iValue) = 0;
    virtual QString GetFilenameFormat() const = 0;
    virtual void SetFilenameFormat(const QString& iValue) = 0;
    virtual bool GetCueSheetEnabled() const = 0;
    virtual void SetCueSheetEnabled(bool iValue) = 0;
    virtual TPlaylistItemTypes GetCueSheetItemTypes() const = 0;
    virtual void SetCueSheetItemTypes(TPlaylistItemTypes iValue) = 0;
    virtual qint32 GetSeparation() const = 0;
    virtual void SetSeparation(qint32 iValue) = 0;
    virtual QString GetRemoteID() const = 0;
    virtual void SetRemoteID(const QString& iValue) = 0;
    // Changed in place.
    virtual TRef<IFileEncoderSettings> GetEncoderSettings() const = 0;

protected:
    ~IAircheckRecorderToolWindow() override = default;
};

class TAircheckRecorderToolWindowConfigObject : public TBaseConfigObject, public virtual IAircheckRecorderToolWindow
{
    KV_CLASS(TAircheckRecorderToolWindowConfigObject, TBaseConfigObject)

public:
    explicit TAircheckRecorderToolWindowConfigObject(IInstanceData* iInstance);

    qint32 GetInputNumber() const override { return LockedRead(fInputNumber); }
    // Clamped to 1..8.
    void SetInputNumber(qint32 iValue) override;
    QString GetDefaultFolder() const override { return LockedRead(fDefaultFolder); }
    void SetDefaultFolder(const QString& iValue) override { LockedWrite(fDefaultFolder, iValue); }
    QString GetFilenameFormat() const override { return LockedRead(fFilenameFormat); }
    void SetFilenameFormat(const QString& iValue) override { LockedWrite(fFilenameFormat, iValue); }
    bool GetCueSheetEnabled() const override { return LockedRead(fCueSheetEnabled); }
    void SetCueSheetEnabled(bool iValue) override { LockedWrite(fCueSheetEnabled, iValue); }
    TPlaylistItemTypes GetCueSheetItemTypes() const override { return LockedRead(fCueSheetItemTypes); }
    void SetCueSheetItemTypes(TPlaylistItemTypes iValue) override { LockedWrite(fCueSheetItemTypes, iValue); }
    qint32 GetSeparation() const override { return LockedRead(fSeparation); }
    void SetSeparation(qint32 iValue) override { LockedWrite(fSeparation, qMax(0, iValue)); }
    QString GetRemoteID() const override { return LockedRead(fRemoteID); }
    void SetRemoteID(const QString& iValue) override { LockedWrite(fRemoteID, iValue); }
    TRef<IFileEncoderSettings> GetEncoderSettings() const override;

    // Puts the settings into a recorder (used when its next file opens).
    void ApplyTo(TAircheckRecorder& iRecorder) const;

protected:
    ~TAircheckRecorderToolWindowConfigObject() override;
    // The file format's own keys go into the same section.
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    qint32 fInputNumber = 1;
    QString fDefaultFolder;
    QString fFilenameFormat = QStringLiteral("%Y%M%D-%h%m%s");
    bool fCueSheetEnabled = false;
    TPlaylistItemTypes fCueSheetItemTypes;
    qint32 fSeparation = 0;
    QString fRemoteID = QStringLiteral("AIRCHECK");
    TRef<TBassFileEncoderSettings> fEncoderSettings;
};

class TAircheckRecorderToolWindowForm : public TBaseInstanceForm
{
    KV_CLASS(TAircheckRecorderToolWindowForm, TBaseInstanceForm)

public:
    TAircheckRecorderToolWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    // Pauses without silence and closes an open file.
    ~TAircheckRecorderToolWindowForm() override;

    // Takes a copy of the settings.
    void ApplyConfig(const IAircheckRecorderToolWindow* iConfig);
    // Open (in asNotInitialized only); raises when the input or the encoder fails.
    void SetupMixerAndRecording(const QString& iFilename);
    // Open with the save dialog proposing the default name.
    void SetupMixerAndRecordingInteractive();
    void StartRecording();
    void PauseRecording(bool iSilence);
    void CloseRecording();
    // The command after the remote ID ("ON", "OFF", "CLOSE", "OPEN [file]").
    void DoExecuteCommand(const QString& iCommand);

    TAircheckRecorder* Recorder() const { return fRecorder.Get(); }
    QAction* Button(TAircheckRecorderToolbarButton iButton) const { return fButtons.value(iButton); }
    QLabel* FilenamePanel() const { return fFilenamePanel; }
    TPeakmeter* Meter() const { return fMeter; }
    // What the timer does every second: the buttons and the file's line.
    void UpdateDisplay();

private:
    void ButtonClicked(TAircheckRecorderToolbarButton iButton);
    void ShowError(const Exception& iError);

    TRef<TAircheckRecorder> fRecorder;
    QToolBar* fToolBar = nullptr;
    QHash<TAircheckRecorderToolbarButton, QAction*> fButtons;
    QLabel* fFilenamePanel = nullptr;
    TPeakmeter* fMeter = nullptr;
    QTimer* fTimer = nullptr;
};
