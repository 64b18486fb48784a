/*
 * Shows one database server slot in a window and passes the user's edits on to it. The constructor
 * builds the controls, creates the slot, loads its stored settings, starts it and only then fills
 * the controls; from there an accepted edit goes from the control to the slot and then into the
 * configuration. fFilling tells the program's own updates from the user's, since both raise the
 * same Qt signals. The transcoding controls show one quality at a time through the working copy
 * fTranscodeSettings, and log lines come back from the slot as messages through fMessageQueue.
 */
#include "modules/DBServer/Forms/DBServerMainForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "DB/SQL/SQLDBConnection.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/BaseConfigForm.h"
#include "DB/GUI/Forms/DBRunModeWindowTools.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/DBServer/DBServerSlot.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

QLineEdit* NewEdit(QWidget* iParent, const char* iName)
{
    auto* edit = new QLineEdit(iParent);
    edit->setObjectName(QString::fromLatin1(iName));
    return edit;
}

QPushButton* NewBrowseButton(QWidget* iParent)
{
    auto* button = new QPushButton(QStringLiteral("..."), iParent);
    // The width follows the font: four dots plus 16 pixels, which leaves room around the three
    // shown.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    return button;
}

QHBoxLayout* EditRow(QLineEdit* iEdit, QPushButton* iButton)
{
    auto* row = new QHBoxLayout;
    row->addWidget(iEdit, 1);
    row->addWidget(iButton);
    return row;
}

} // namespace

TDBServerMainForm::TDBServerMainForm(IInstanceData* iInstance, TRef<TBaseDBConnection> iConnection,
                                     const QString& iInstanceName, QWidget* iParent)
    : QMainWindow(iParent)
    , fInstance(iInstance)
    , fConnection(std::move(iConnection))
{
    setObjectName(QStringLiteral("DBServerMainForm"));
    QString caption = QStringLiteral("KestrovaDB Server - ") + fConnection->GetCaption();
    if (!iInstanceName.isEmpty())
        caption = iInstanceName + QStringLiteral(" - ") + caption;
    setWindowTitle(caption);
    // The controls must exist before log lines are appended and FillControls runs. Their handlers
    // use fSlot, which is still null here, so nothing may change a control's value until the slot
    // has been created.
    BuildControls();
    fTrayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
    fTrayIcon->setToolTip(caption);
    // A tray icon does not take ownership of its context menu, so the window is the parent that
    // deletes it.
    auto* trayMenu = new QMenu(this);
    trayMenu->addAction(Tr("Restore"), this, &TDBServerMainForm::RestoreWindow);
    trayMenu->addAction(Tr("Exit"), this, &QWidget::close);
    fTrayIcon->setContextMenu(trayMenu);
    connect(fTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason iReason) {
        if (iReason == QSystemTrayIcon::Trigger || iReason == QSystemTrayIcon::DoubleClick)
            RestoreWindow();
    });

    // Without a message dispatcher there is no queue, and the log view then shows only the lines
    // read from the slot in this constructor.
    if (iInstance->GetMessageDispatcher())
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            iInstance, QStringLiteral("TDBServerMainForm"), false, false,
            [this](const TMessageRec& iMessage) { HandleMessage(iMessage); }, TMessageExEvent());

    // The slot works on the connection's ISQLDBConnection interface, so the caller has to pass a
    // connection that offers it; DBServerCandidates lets only such connections through.
    fSlot = MakeInstanceObject<TDBServerSlot>(iInstance, TRef<ISQLDBConnection>(Query<ISQLDBConnection>(fConnection.Get())));
    if (fMessageQueue)
        if (const TRef<IObservable> observable = Query<IObservable>(fSlot.Get()))
            fMessageQueue->BeginObserve(observable.Get());
    if (IConfiguration* config = iInstance->GetConfig())
        fSlot->SetConfig(config->ReadSectionValues(ConfigCategory(), ConfigSection(fConnection->GetUniqueID())).Get());
    // What the slot logged before the window listened.
    for (const QString& line : fSlot->GetLog()->ToStringArray())
        AppendLog(line);
    // Activated only after the stored settings are loaded and the queue observes the slot, so that
    // it starts with those settings and lines logged from here on can arrive as messages.
    fSlot->SetActive(true);
    FillControls();
}

TDBServerMainForm::~TDBServerMainForm()
{
    // The settings are saved first, then the slot is stopped, and the queue goes last so that it
    // is still there while the slot shuts down. All of this comes before the base class deletes
    // the controls that AppendLog writes to.
    WriteConfig();
    fSlot->SetActive(false);
    fMessageQueue.reset();
}

// The unique ID 7 gives "Database 7", so connections with different IDs keep separate settings.
QString TDBServerMainForm::ConfigSection(const QString& iUniqueID) { return QStringLiteral("Database %1").arg(iUniqueID); }

void TDBServerMainForm::BuildControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    cbSlotEnabled = new QCheckBox(Tr("Enable server"), central);
    cbSlotEnabled->setObjectName(QStringLiteral("cbSlotEnabled"));
    layout->addWidget(cbSlotEnabled);

    auto* groups = new QHBoxLayout;
    fServerSettings = new QGroupBox(Tr("Server Settings"), central);
    auto* server = new QFormLayout(fServerSettings);
    cbSlotServerMode = new QComboBox(fServerSettings);
    cbSlotServerMode->setObjectName(QStringLiteral("cbSlotServerMode"));
    // The position in this list is used as the numeric value of the mode, here when one is chosen
    // and in FillControls when it is shown. The captions therefore have to stand in enum order,
    // starting at 0 and without gaps.
    cbSlotServerMode->addItems(EnumTable(EnumTypeInfo<TRESTServerMode>()).Captions({}));
    edSlotPort = NewEdit(fServerSettings, "edSlotPort");
    edSlotSSLPort = NewEdit(fServerSettings, "edSlotSSLPort");
    server->addRow(Tr("Mode:"), cbSlotServerMode);
    server->addRow(Tr("HTTP Port:"), edSlotPort);
    server->addRow(Tr("HTTPS Port:"), edSlotSSLPort);
    groups->addWidget(fServerSettings);

    fCertificates = new QGroupBox(Tr("SSL Certificate Files"), central);
    auto* certificates = new QFormLayout(fCertificates);
    edCertificate = NewEdit(fCertificates, "edSSLCertificateFile");
    edKey = NewEdit(fCertificates, "edSSLKeyFile");
    edRootCertificate = NewEdit(fCertificates, "edSSLRootCertificateFile");
    for (const auto& [label, edit] : {std::pair{"Certificate:", edCertificate}, std::pair{"Key:", edKey},
                                      std::pair{"Root Certificate:", edRootCertificate}}) {
        QPushButton* browse = NewBrowseButton(fCertificates);
        certificates->addRow(Tr(label), EditRow(edit, browse));
        // A structured binding cannot be captured by a lambda before C++20, and this one refers
        // into the loop's temporary list. The plain pointer is copied into the lambda and stays
        // valid after the loop.
        QLineEdit* target = edit;
        connect(browse, &QPushButton::clicked, this, [this, target] { BrowseCertificate(target); });
    }
    groups->addWidget(fCertificates, 1);
    layout->addLayout(groups);

    auto* transcode = new QGroupBox(Tr("Transcoding"), central);
    auto* transcodeLayout = new QVBoxLayout(transcode);
    tcTranscodeSettings = new QTabBar(transcode);
    tcTranscodeSettings->setObjectName(QStringLiteral("tcTranscodeSettings"));
    // ShowTranscodeSettings uses the tab's index to look up cAudioQualities, so the tabs must have
    // the same order as that array.
    for (const QString& caption : EnumTable(EnumTypeInfo<TAudioQuality>()).Captions({}))
        tcTranscodeSettings->addTab(caption);
    transcodeLayout->addWidget(tcTranscodeSettings);
    cbTranscodeEnabled = new QCheckBox(Tr("Enable transcoding for this quality level"), transcode);
    cbTranscodeEnabled->setObjectName(QStringLiteral("cbTranscodeEnabled"));
    transcodeLayout->addWidget(cbTranscodeEnabled);
    auto* transcodeFields = new QFormLayout;
    lblFileFormat = new QLabel(transcode);
    lblFileFormat->setObjectName(QStringLiteral("lblFileFormat"));
    btnFileFormat = NewBrowseButton(transcode);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(lblFileFormat, 1);
    formatRow->addWidget(btnFileFormat);
    transcodeFields->addRow(Tr("File Format:"), formatRow);
    edCacheFolder = NewEdit(transcode, "edCacheFolder");
    QPushButton* browseFolder = NewBrowseButton(transcode);
    transcodeFields->addRow(Tr("Cache Folder:"), EditRow(edCacheFolder, browseFolder));
    transcodeLayout->addLayout(transcodeFields);
    layout->addWidget(transcode);

    auto* logGroup = new QGroupBox(Tr("Log"), central);
    memoLog = new QPlainTextEdit(logGroup);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    memoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(logGroup))->addWidget(memoLog);
    layout->addWidget(logGroup, 1);
    setCentralWidget(central);
    resize(720, 560);

    // The signals are connected last because filling the combo box and adding the first tab
    // already emit change signals, at a time when fSlot is still null.
    connect(cbSlotEnabled, &QCheckBox::toggled, this, &TDBServerMainForm::EnabledClicked);
    connect(cbSlotServerMode, &QComboBox::currentIndexChanged, this, [this](int iIndex) {
        if (fFilling || iIndex < 0)
            return;
        fSlot->SetServerMode(TRESTServerMode(iIndex));
        WriteConfig();
    });
    connect(edSlotPort, &QLineEdit::editingFinished, this, [this] { PortEdited(edSlotPort, false); });
    connect(edSlotSSLPort, &QLineEdit::editingFinished, this, [this] { PortEdited(edSlotSSLPort, true); });
    // Binds a file edit to one setter of the slot. textChanged also fires for setText, so a file
    // picked in the dialog takes the same way as typed text, and fFilling has to hold back the
    // values set by FillControls.
    const auto fileSetting = [this](QLineEdit* iEdit, void (TDBServerSlot::*iSetter)(const QString&)) {
        connect(iEdit, &QLineEdit::textChanged, this, [this, iSetter](const QString& iText) {
            if (fFilling)
                return;
            (fSlot.Get()->*iSetter)(iText);
            WriteConfig();
        });
    };
    fileSetting(edCertificate, &TDBServerSlot::SetSSLCertificateFile);
    fileSetting(edKey, &TDBServerSlot::SetSSLKeyFile);
    fileSetting(edRootCertificate, &TDBServerSlot::SetSSLRootCertificateFile);
    connect(tcTranscodeSettings, &QTabBar::currentChanged, this, &TDBServerMainForm::ShowTranscodeSettings);
    connect(cbTranscodeEnabled, &QCheckBox::toggled, this, [this] { WriteTranscodeSettings(); });
    connect(btnFileFormat, &QPushButton::clicked, this, &TDBServerMainForm::EditFileFormat);
    connect(edCacheFolder, &QLineEdit::editingFinished, this, [this] { WriteTranscodeSettings(); });
    connect(browseFolder, &QPushButton::clicked, this, &TDBServerMainForm::BrowseCacheFolder);
}

void TDBServerMainForm::FillControls()
{
    // Setting the values below emits toggled, currentIndexChanged and textChanged. With the flag
    // set, their handlers do not write half-filled controls back to the slot.
    fFilling = true;
    cbSlotEnabled->setChecked(fSlot->GetEnabled());
    cbSlotServerMode->setCurrentIndex(int(fSlot->GetServerMode()));
    edSlotPort->setText(QString::number(fSlot->GetPort()));
    edSlotSSLPort->setText(QString::number(fSlot->GetSSLPort()));
    edCertificate->setText(fSlot->GetSSLCertificateFile());
    edKey->setText(fSlot->GetSSLKeyFile());
    edRootCertificate->setText(fSlot->GetSSLRootCertificateFile());
    fFilling = false;
    // Needed although the toggled signal leads there too: a box that was unchecked and stays so
    // emits nothing.
    UpdateGroups();
    tcTranscodeSettings->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) emits nothing when the first tab is already
    // current. It has its own use of fFilling and clears it on return, so it must not move up into
    // the filling block.
    ShowTranscodeSettings(0);
}

void TDBServerMainForm::UpdateGroups()
{
    // The server's own settings only change while it is off; Qt greys a
    // disabled group's caption with its controls.
    const bool editable = !cbSlotEnabled->isChecked();
    fServerSettings->setEnabled(editable);
    fCertificates->setEnabled(editable);
}

void TDBServerMainForm::EnabledClicked()
{
    // Runs before the fFilling test, so the groups also follow the box when the program sets it.
    UpdateGroups();
    if (fFilling)
        return;
    fSlot->SetEnabled(cbSlotEnabled->isChecked());
    WriteConfig();
}

void TDBServerMainForm::PortEdited(QLineEdit* iEdit, bool iSSL)
{
    bool ok = false;
    const int port = iEdit->text().trimmed().toInt(&ok);
    // Blanks around the number are dropped, so " 8080 " is stored as 8080, while "70000" and "abc"
    // leave the slot and the configuration alone. 0 is accepted. In either case the edit is then
    // rewritten from the slot, which turns "08080" into "8080".
    if (ok && port >= 0 && port <= 65535) {
        if (iSSL)
            fSlot->SetSSLPort(port);
        else
            fSlot->SetPort(port);
        WriteConfig();
    }
    // Text that is no port shows the port kept.
    iEdit->setText(QString::number(iSSL ? fSlot->GetSSLPort() : fSlot->GetPort()));
}

void TDBServerMainForm::ShowTranscodeSettings(int iIndex)
{
    // QTabBar reports -1 when no tab is current.
    if (iIndex < 0 || iIndex >= int(cAudioQualities.size()))
        return;
    // The quality and its settings change together: later edits alter this copy and hand it back
    // to the slot under fTranscodeQuality, so a mismatch would store one quality's settings under
    // another.
    fTranscodeQuality = cAudioQualities[size_t(iIndex)];
    fTranscodeSettings = fSlot->GetTranscodeSettings(fTranscodeQuality);
    fFilling = true;
    cbTranscodeEnabled->setChecked(fTranscodeSettings.Enabled);
    lblFileFormat->setText(fTranscodeSettings.FileEncoderSettings ? fTranscodeSettings.FileEncoderSettings->GetSummary()
                                                                  : QString());
    // A quality may have no encoder settings; then the summary is blank and there is nothing for
    // the button to edit.
    btnFileFormat->setEnabled(bool(fTranscodeSettings.FileEncoderSettings));
    edCacheFolder->setText(fTranscodeSettings.CacheFolder);
    fFilling = false;
}

void TDBServerMainForm::WriteTranscodeSettings()
{
    if (fFilling)
        return;
    fTranscodeSettings.Enabled = cbTranscodeEnabled->isChecked();
    fTranscodeSettings.CacheFolder = edCacheFolder->text();
    // Leaving the folder edit unchanged does not restart a running server.
    const TDBServerTranscodeSettings current = fSlot->GetTranscodeSettings(fTranscodeQuality);
    if (fTranscodeSettings.Enabled == current.Enabled && fTranscodeSettings.CacheFolder == current.CacheFolder)
        return;
    fSlot->SetTranscodeSettings(fTranscodeQuality, fTranscodeSettings);
    WriteConfig();
}

void TDBServerMainForm::EditFileFormat()
{
    // Guards the dereferences below, whatever the state of the button.
    if (!fTranscodeSettings.FileEncoderSettings)
        return;
    if (!TBaseConfigForm::AutoRunForExistingObject(this, fInstance, fTranscodeSettings.FileEncoderSettings.Get(),
                                                   nullptr))
        return;
    lblFileFormat->setText(fTranscodeSettings.FileEncoderSettings->GetSummary());
    // Passed on without the comparison made in WriteTranscodeSettings, which looks only at the
    // check box and the folder and would miss a changed format.
    fSlot->SetTranscodeSettings(fTranscodeQuality, fTranscodeSettings);
    WriteConfig();
}

void TDBServerMainForm::BrowseCertificate(QLineEdit* iEdit)
{
    QFileDialog dialog(this, Tr("Select Certificate/Key File"), iEdit->text());
    dialog.setNameFilters({Tr("Certificate/Key Files") + QStringLiteral(" (*.pem *.crt *.cer *.cert *.key)"),
                           Tr("All Files") + QStringLiteral(" (*)")});
    dialog.setDefaultSuffix(QStringLiteral("pem"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!iEdit->text().isEmpty())
        dialog.selectFile(iEdit->text());
    // Nothing is written here because setText triggers the textChanged handler, which updates the
    // slot and the configuration. Cancelling leaves the edit as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        iEdit->setText(dialog.selectedFiles().first());
}

void TDBServerMainForm::BrowseCacheFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, Tr("Select directory"), edCacheFolder->text());
    if (folder.isEmpty())
        return;
    edCacheFolder->setText(folder);
    // editingFinished is not emitted for setText, so the write that follows typing has to be
    // called here.
    WriteTranscodeSettings();
}

void TDBServerMainForm::WriteConfig()
{
    // Writes the slot's complete settings, not just the changed one, and flushes them at once. An
    // instance without a configuration simply keeps the changes in the slot.
    if (IConfiguration* config = fInstance->GetConfig()) {
        const QString section = ConfigSection(fConnection->GetUniqueID());
        config->WriteSectionValues(ConfigCategory(), section, fSlot->GetConfig().Get());
        config->Flush();
    }
}

void TDBServerMainForm::HandleMessage(const TMessageRec& iMessage)
{
    // The first data item carries the line's text; messages of another type or without data are
    // ignored.
    if (iMessage.MessageType == MSG_DBSERVERSLOT_LOG && !iMessage.Data.isEmpty())
        AppendLog(iMessage.Data.first().toString());
}

void TDBServerMainForm::AppendLog(const QString& iLine)
{
    QTextDocument* document = memoLog->document();
    // Makes room before appending: at a limit of 1000, a log of 1000 blocks is cut to 999 and the
    // new line makes it 1000 again. An empty document still counts one block, so the isEmpty test
    // ends the loop when nothing is left to remove.
    while (document->blockCount() >= cDBServerMaxLogLines && !document->isEmpty()) {
        QTextCursor cursor(document->firstBlock());
        cursor.select(QTextCursor::BlockUnderCursor);
        // Extends the selection over the line break, so the whole block goes and the count drops;
        // removing the text alone would leave an empty first line.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    memoLog->appendPlainText(iLine);
    memoLog->verticalScrollBar()->setValue(memoLog->verticalScrollBar()->maximum());
    memoLog->ensureCursorVisible();
}

void TDBServerMainForm::EndSession()
{
    fSessionEnding = true;
    // close() delivers a close event to a hidden window as well, so this also works while only the
    // tray icon is visible. The flag must be set first, since closeEvent reads it.
    close();
}

void TDBServerMainForm::RestoreWindow()
{
    // The icon is shown only while the window is hidden. showNormal also ends the minimised state,
    // which show alone would keep.
    fTrayIcon->hide();
    showNormal();
    raise();
    activateWindow();
}

void TDBServerMainForm::closeEvent(QCloseEvent* iEvent)
{
    // A session end skips the questions through the short-circuit. Otherwise a refusal ignores the
    // event, and the window stays open with the server running.
    if (!fSessionEnding && !ConfirmRunModeWindowClose(this, fInstance, Tr("Exit database server?"), fCloseHooks)) {
        iEvent->ignore();
        return;
    }
    WriteConfig();
    fTrayIcon->hide();
    iEvent->accept();
    // Comes last, after the settings are written, because the callback may end the event loop.
    if (fOnClosed)
        fOnClosed();
}

void TDBServerMainForm::changeEvent(QEvent* iEvent)
{
    QMainWindow::changeEvent(iEvent);
    HideMinimisedInTray(this, fTrayIcon, iEvent);
}
