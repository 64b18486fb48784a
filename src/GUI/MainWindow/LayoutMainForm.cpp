#include "GUI/MainWindow/LayoutMainForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "GUI/Cartwall/CartwallForm.h"
#include "GUI/Layout/LayoutDesignerForm.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Playback/PlaybackForm.h"
#include "GUI/Playback/ProgressPanel.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QMenu>
#include <QShowEvent>
#include <QToolBar>

namespace {

const QString cPreferences = QStringLiteral("preferences");
const QString cCartwall = QStringLiteral("Cartwall");
const QString cVisible = QStringLiteral("Visible");

} // namespace

TLayoutMainForm::TLayoutMainForm(IInstanceData* iInstance, IPlayoutEngine* iEngine, bool iShowLayoutDesigner,
                                 QWidget* iParent)
    : TMainForm(iInstance, iEngine, iParent), fShowLayoutDesigner(iShowLayoutDesigner)
{
}

TLayoutMainForm::~TLayoutMainForm()
{
    if (CartwallForm() && !Settings().CartwallOwnWindow)
        if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
            config->WriteOnOff(cPreferences, cCartwall, cVisible, !CartwallForm()->isHidden());
    if (fControls)
        fControls->SetDesigner(nullptr);
    delete fDesigner;
}

void TLayoutMainForm::PrepareLayout()
{
    fControls = std::make_unique<TLayoutControls>(ClientArea(), Instance());
    if (fShowLayoutDesigner) {
        fDesigner = new TLayoutDesignerForm(this, this, nullptr, Instance());
        fControls->SetDesigner(fDesigner);
    }
}

void TLayoutMainForm::PlacePlaybackForm(int /*iIndex*/, TPlaybackForm* iForm) { iForm->setParent(ClientArea()); }

void TLayoutMainForm::PlacePlayerForm(int /*iPlaylist*/, int /*iPlayer*/, TOrdinaryPlayerForm* iForm)
{
    iForm->setParent(ClientArea());
}

void TLayoutMainForm::PlaceCartwall(TCartwallForm* iForm) { iForm->setParent(ClientArea()); }

void TLayoutMainForm::PlaceProgressPanel(TProgressPanel* iPanel) { iPanel->setParent(ClientArea()); }

void TLayoutMainForm::PlaceBrowser(QWidget* iBrowser)
{
    if (Settings().BrowserOptions.Contains(boSeparateWindow))
        return;
    iBrowser->setParent(ClientArea());
    fBrowser = iBrowser;
}

void TLayoutMainForm::PlaceToolWindowForm(int iIndex, QWidget* iForm, TToolWindowPlacement /*iPlacement*/)
{
    iForm->setParent(ClientArea(), Qt::Widget);
    iForm->show();
    fToolWindows.push_back(TToolWindowEntry{iIndex, iForm});
}

void TLayoutMainForm::AfterBuild()
{
    // The toolbar is one more freely placed control.
    if (QToolBar* toolbar = Toolbar()) {
        removeToolBar(toolbar);
        toolbar->setParent(ClientArea());
        toolbar->show();
    }
    if (ISkinManager* skin = SkinManager()) {
        const QString file =
            skin->GetSectionValues(QStringLiteral("MainWindow"))->ReadString(QStringLiteral("Background"), QString());
        if (!file.isEmpty()) {
            try {
                fBackground = CreateLayoutBackground(ClientArea(), file, Instance()->GetConfigFolder());
                fControls->SetBackground(fBackground);
            } catch (const Exception& error) {
                ShowMessage(QStringLiteral("Kestrova"), QStringLiteral("Error loading skin: %1").arg(error.Message()));
            }
        }
    }
    if (QMenu* about = AboutMenu()) {
        fLayoutMenu = new QMenu(QStringLiteral("Layout"), about);
        about->insertMenu(about->actions().value(0), fLayoutMenu);
        connect(about, &QMenu::aboutToShow, this, [this] { FillLayoutMenu(); });
        FillLayoutMenu();
    }
    if (fDesigner)
        fDesigner->show();
}

void TLayoutMainForm::FillLayoutMenu()
{
    fLayoutMenu->clear();
    const QStringList presets = ListLayoutPresets();
    for (const QString& name : presets)
        fLayoutMenu->addAction(name, this, [this, name] {
            try {
                LoadPreset(name);
            } catch (const Exception& error) {
                ShowMessage(QStringLiteral("Kestrova"), error.Message());
            }
        });
    fLayoutMenu->menuAction()->setVisible(!presets.isEmpty());
}

QStringList TLayoutMainForm::ListLayoutPresets() const
{
    return Instance() ? ListLayoutPresetNames(Instance()->GetConfigFolder()) : QStringList();
}

void TLayoutMainForm::LoadPreset(const QString& iName) { fControls->LoadPreset(iName); }

void TLayoutMainForm::RegisterControls()
{
    fRegistered = true;
    if (fBrowser)
        fControls->RegisterControl(QStringLiteral("Browser"), {}, true, fBrowser);
    if (Toolbar())
        fControls->RegisterControl(QStringLiteral("Toolbar"), {}, true, Toolbar());
    for (const TToolWindowEntry& entry : fToolWindows)
        if (entry.Form)
            fControls->RegisterControl(entry.Form->property("kestrovaAlternativeID").toString(),
                                       {QStringLiteral("ScreenObject%1").arg(entry.Index)}, true, entry.Form);
    for (int i = 0; i < PlaybackFormCount(); ++i) {
        PlaybackForm(i)->show();
        fControls->RegisterControl(QStringLiteral("Playlist%1").arg(i), {}, true, PlaybackForm(i));
        for (int j = 0; j < PlayerFormCount(i); ++j) {
            PlayerForm(i, j)->show();
            fControls->RegisterControl(QStringLiteral("Player%1_%2").arg(i).arg(j), {}, true, PlayerForm(i, j));
        }
    }
    if (TCartwallForm* cartwall = CartwallForm(); cartwall && !Settings().CartwallOwnWindow) {
        IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
        cartwall->setVisible(!config || config->ReadOnOff(cPreferences, cCartwall, cVisible, true));
        fControls->RegisterControl(cCartwall, {}, true, cartwall);
    }
    if (TProgressPanel* progress = ProgressPanel())
        fControls->RegisterControl(QStringLiteral("ProgressBar"), {}, true, progress);
}

void TLayoutMainForm::showEvent(QShowEvent* iEvent)
{
    const bool first = !fRegistered && fControls;
    if (first)
        RegisterControls();
    TMainForm::showEvent(iEvent);
    if (first)
        fControls->ApplyStackingOrder();
}

bool TLayoutMainForm::CloseQuery()
{
    if (!TMainForm::CloseQuery())
        return false;
    const bool allowed = !fDesigner || ShuttingDown() || fDesigner->SaveConfirmation();
    // Hidden, the designer (which refuses every close) does not stop the
    // application's quit that follows.
    if (allowed && fDesigner)
        fDesigner->hide();
    return allowed;
}

void TLayoutMainForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TMainForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_EXECUTE && fControls)
        fControls->ExecuteCommand(iMessage.Data.value(0).toString());
}
