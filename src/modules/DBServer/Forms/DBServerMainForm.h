#pragma once

// The database server's window: the slot's settings (editable only while
// the server is off), the transcoding settings per audio quality, the live
// log (the newest 1000 lines, the last one in view) and the notification
// area icon. Every change is written at once into the configuration
// (category "dbserver", section "Database " + the connection's unique ID).
// Closing asks "Exit database server?" and then for the exit password
// (category "passwords", section "Passwords", key "Shutdown") when one is
// set; the end of the session (SIGTERM, the session manager) closes
// without either. Log lines arrive from the request threads only as
// messages through the form's queue.

#include "DB/DBServerTypes.h"
#include "DB/GUI/Forms/DBRunModeWindowTools.h"
#include "Foundation/Interface.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/DBServer/DBServerSlotIntf.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class IInstanceData;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTabBar;
class TBaseDBConnection;
class TDBServerSlot;
class TMessageQueue;
struct TMessageRec;

// What closing the window meets, replaceable by tests.
using TDBServerCloseHooks = TDBRunModeCloseHooks;

class TDBServerMainForm : public QMainWindow
{
public:
    // iInstanceName: the run's "-instancename", put before the caption.
    TDBServerMainForm(IInstanceData* iInstance, TRef<TBaseDBConnection> iConnection,
                      const QString& iInstanceName = QString(), QWidget* iParent = nullptr);
    ~TDBServerMainForm() override;

    // The configuration section of the connection's server settings.
    static QString ConfigSection(const QString& iUniqueID);
    static QString ConfigCategory() { return QStringLiteral("dbserver"); }

    void SetCloseHooks(TDBServerCloseHooks iHooks) { fCloseHooks = std::move(iHooks); }
    // Runs when a close was let through (the run ends its loop).
    void SetOnClosed(std::function<void()> iOnClosed) { fOnClosed = std::move(iOnClosed); }
    // The session ends: the next close neither asks nor wants the password.
    void EndSession();
    // Back from the notification area (or from behind other windows) to the front.
    void RestoreWindow();
    // Writes the slot's settings into the configuration.
    void WriteConfig();

    TDBServerSlot& Slot() const { return *fSlot; }
    QCheckBox* EnabledCheck() const { return cbSlotEnabled; }
    QGroupBox* ServerSettingsGroup() const { return fServerSettings; }
    QGroupBox* CertificatesGroup() const { return fCertificates; }
    QComboBox* ModeBox() const { return cbSlotServerMode; }
    QLineEdit* PortEdit() const { return edSlotPort; }
    QLineEdit* SSLPortEdit() const { return edSlotSSLPort; }
    QLineEdit* CertificateEdit() const { return edCertificate; }
    QLineEdit* KeyEdit() const { return edKey; }
    QLineEdit* RootCertificateEdit() const { return edRootCertificate; }
    QTabBar* TranscodeTabs() const { return tcTranscodeSettings; }
    QCheckBox* TranscodeEnabledCheck() const { return cbTranscodeEnabled; }
    QLabel* FileFormatLabel() const { return lblFileFormat; }
    QLineEdit* CacheFolderEdit() const { return edCacheFolder; }
    QPlainTextEdit* LogView() const { return memoLog; }
    QSystemTrayIcon* TrayIcon() const { return fTrayIcon; }

protected:
    void closeEvent(QCloseEvent* iEvent) override;
    void changeEvent(QEvent* iEvent) override;

private:
    void BuildControls();
    void FillControls();
    void HandleMessage(const TMessageRec& iMessage);
    void AppendLog(const QString& iLine);
    void EnabledClicked();
    void UpdateGroups();
    void ShowTranscodeSettings(int iIndex);
    void WriteTranscodeSettings();
    void EditFileFormat();
    void PortEdited(QLineEdit* iEdit, bool iSSL);
    void BrowseCertificate(QLineEdit* iEdit);
    void BrowseCacheFolder();

    IInstanceData* const fInstance;
    const TRef<TBaseDBConnection> fConnection;
    TRef<TDBServerSlot> fSlot;
    std::unique_ptr<TMessageQueue> fMessageQueue;
    TDBServerTranscodeSettings fTranscodeSettings;
    TAudioQuality fTranscodeQuality = aqDefault;
    // While the controls are filled nothing is written back.
    bool fFilling = false;
    bool fSessionEnding = false;
    TDBServerCloseHooks fCloseHooks;
    std::function<void()> fOnClosed;

    QCheckBox* cbSlotEnabled = nullptr;
    QGroupBox* fServerSettings = nullptr;
    QGroupBox* fCertificates = nullptr;
    QComboBox* cbSlotServerMode = nullptr;
    QLineEdit* edSlotPort = nullptr;
    QLineEdit* edSlotSSLPort = nullptr;
    QLineEdit* edCertificate = nullptr;
    QLineEdit* edKey = nullptr;
    QLineEdit* edRootCertificate = nullptr;
    QTabBar* tcTranscodeSettings = nullptr;
    QCheckBox* cbTranscodeEnabled = nullptr;
    QLabel* lblFileFormat = nullptr;
    QPushButton* btnFileFormat = nullptr;
    QLineEdit* edCacheFolder = nullptr;
    QPlainTextEdit* memoLog = nullptr;
    QSystemTrayIcon* fTrayIcon = nullptr;
};
