/*
 * Lays out the on-air window's children as freely placed controls of one client area. While
 * TMainForm::Build runs, the Place overrides reparent the children to that area without giving
 * them a position. The first show registers them by layout name with fControls, with start
 * rectangles from the automatic arrangement when no layout is stored. From then on EXECUTE
 * messages, presets and the optional designer all work on that same fControls object. The designer
 * appears from a zero timer after the first show and has its say before the window closes.
 */
#include "GUI/MainWindow/LayoutMainForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "GUI/Cartwall/CartwallForm.h"
#include "GUI/Layout/LayoutDesignerForm.h"
#include "GUI/Layout/LayoutFile.h"
#include "GUI/MainWindow/AutoMainForm.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Playback/PlaybackForm.h"
#include "GUI/Playback/ProgressPanel.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {

const QString cPreferences = QStringLiteral("preferences");
// Serves as the preferences section holding the embedded cartwall's visibility and as the
// cartwall's layout name, so a change affects both.
const QString cCartwall = QStringLiteral("Cartwall");
const QString cVisible = QStringLiteral("Visible");

} // namespace

TLayoutMainForm::TLayoutMainForm(IInstanceData* iInstance, IPlayoutEngine* iEngine, bool iShowLayoutDesigner,
                                 QWidget* iParent)
    : TMainForm(iInstance, iEngine, iParent), fShowLayoutDesigner(iShowLayoutDesigner)
{
}

// Runs before the base destructor, which deletes the cartwall form, so its state can still be read
// here.
TLayoutMainForm::~TLayoutMainForm()
{
    // isHidden() tells an explicit hide from a child that is invisible merely because the closed
    // window around it is.
    if (CartwallForm() && !Settings().CartwallOwnWindow)
        if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
            config->WriteOnOff(cPreferences, cCartwall, cVisible, !CartwallForm()->isHidden());
    // fControls is a member and outlives this body, so it lets go of the designer before the
    // designer is deleted.
    if (fControls)
        fControls->SetDesigner(nullptr);
    delete fDesigner;
}

// Build calls this after creating the toolbar and before the first Place call, so fControls exists
// before AfterBuild and the first show use it.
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
    // A browser in its own window is no layout control: fBrowser stays null and RegisterControls
    // passes over it.
    if (Settings().BrowserOptions.Contains(boSeparateWindow))
        return;
    iBrowser->setParent(ClientArea());
    fBrowser = iBrowser;
}

void TLayoutMainForm::PlaceToolWindowForm(int iIndex, QWidget* iForm, TToolWindowPlacement /*iPlacement*/)
{
    // The Qt::Widget flag makes the form an embedded child instead of a window of its own. The
    // index is kept for the fallback name in RegisterControls.
    iForm->setParent(ClientArea(), Qt::Widget);
    iForm->show();
    fToolWindows.push_back(TToolWindowEntry{iIndex, iForm});
}

void TLayoutMainForm::AfterBuild()
{
    // The toolbar is one more freely placed control.
    if (QToolBar* toolbar = Toolbar()) {
        // Leaving the tool bar area and changing the parent both hide the toolbar, hence the
        // show() at the end.
        removeToolBar(toolbar);
        toolbar->setParent(ClientArea());
        toolbar->show();
    }
    if (ISkinManager* skin = SkinManager()) {
        const QString file =
            skin->GetSectionValues(QStringLiteral("MainWindow"))->ReadString(QStringLiteral("Background"), QString());
        if (!file.isEmpty()) {
            try {
                // When loading throws, fBackground stays null and the window goes on without a
                // background.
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
        // Hooked to the About menu rather than the submenu, because FillLayoutMenu also decides
        // whether the submenu's entry is visible, and that must be settled before About opens.
        connect(about, &QMenu::aboutToShow, this, [this] { FillLayoutMenu(); });
        FillLayoutMenu();
    }
    // The designer shows once the window is up (PlaceDesigner): a tool
    // window shown before its owner lands wherever the owner was not yet.
}

void TLayoutMainForm::FillLayoutMenu()
{
    fLayoutMenu->clear();
    const QStringList presets = ListLayoutPresets();
    for (const QString& name : presets)
        fLayoutMenu->addAction(name, this, [this, name] {
            // The error ends here as a message instead of leaving a slot through Qt's event loop.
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

// Takes room from the edges inward: the side column, the toolbar at the top, then players,
// cartwall and progress panel from the bottom up. What is left between top and bottom goes to the
// playlists, so the order of the blocks matters.
QHash<QString, QRect> TLayoutMainForm::AutomaticLayout()
{
    QHash<QString, QRect> rects;
    // Applies pending layout work first, so the client area's size is the current one.
    if (layout())
        layout()->activate();
    const QSize client = ClientArea()->size();
    if (client.width() <= 0 || client.height() <= 0)
        return rects;
    int top = 0;
    int bottom = client.height();
    int width = client.width();
    // The screen objects beside the browser: a column on the right.
    if (!fToolWindows.empty() && width > 2 * cSideWidth) {
        // Needs a client wider than 600: at 601 the column leaves 301 for the rest, at 600 there
        // is no column and the screen objects get no rectangle.
        width -= cSideWidth;
        int y = 0;
        for (const TToolWindowEntry& entry : fToolWindows)
            if (entry.Form) {
                // A widget without a layout reports a size hint of -1, which becomes 40 here.
                const int height = std::max(40, entry.Form->sizeHint().height());
                rects.insert(entry.Form->property("kestrovaAlternativeID").toString(),
                             QRect(width, y, cSideWidth, height));
                y += height;
            }
    }
    if (QToolBar* toolbar = Toolbar()) {
        top = toolbar->sizeHint().height();
        rects.insert(QStringLiteral("Toolbar"), QRect(0, 0, width, top));
    }
    // The players in one row at the bottom, equally wide, as high as the
    // tallest asks for at that width.
    QList<QPair<QString, TOrdinaryPlayerForm*>> players;
    for (int i = 0; i < PlaybackFormCount(); ++i)
        for (int j = 0; j < PlayerFormCount(i); ++j)
            players.append({QStringLiteral("Player%1_%2").arg(i).arg(j), PlayerForm(i, j)});
    if (!players.isEmpty()) {
        const int playerWidth = width / int(players.size());
        int height = 0;
        for (const auto& player : players)
            height = std::max(height, player.second->GetOptimalHeightForWidth(playerWidth));
        bottom -= height;
        for (int index = 0; index < players.size(); ++index) {
            const int left = index * playerWidth;
            // The last player takes the rounding remainder: three players in 1000 pixels get 333,
            // 333 and 334.
            const int right = index + 1 == players.size() ? width : left + playerWidth;
            rects.insert(players[index].first, QRect(left, bottom, right - left, height));
        }
    }
    const int playlists = PlaybackFormCount();
    // The cartwall above them, at its full height where the playlists keep room.
    if (TCartwallForm* cartwall = CartwallForm(); cartwall && !Settings().CartwallOwnWindow) {
        // With 550 pixels free and two playlists, 550 - 2 * 110 = 330 is offered, then clamped to
        // the cartwall's limits. Without playlists it takes all the room.
        const int height = playlists == 0 ? bottom - top
                                          : std::clamp(bottom - top - playlists * cPlaylistMinHeight,
                                                       TAutoMainForm::cCartwallMinHeight, TAutoMainForm::cCartwallHeight);
        bottom -= height;
        rects.insert(cCartwall, QRect(0, bottom, width, height));
    }
    if (TProgressPanel* progress = ProgressPanel()) {
        const int height = progress->sizeHint().height();
        bottom -= height;
        rects.insert(QStringLiteral("ProgressBar"), QRect(0, bottom, width, height));
    }
    // The playlists share the rest, stacked, or side by side with the option.
    const bool sideBySide = Options().Contains(mfoPlaylistsSideBySide);
    for (int index = 0; index < playlists; ++index) {
        const QString name = QStringLiteral("Playlist%1").arg(index);
        if (sideBySide) {
            const int each = width / playlists;
            const int right = index + 1 == playlists ? width : (index + 1) * each;
            rects.insert(name, QRect(index * each, top, right - index * each, bottom - top));
        } else {
            // The last playlist again takes the remainder: 400 pixels for three give 133, 133 and
            // 134.
            const int each = (bottom - top) / playlists;
            const int end = index + 1 == playlists ? bottom : top + (index + 1) * each;
            rects.insert(name, QRect(0, top + index * each, width, end - top - index * each));
        }
    }
    return rects;
}

void TLayoutMainForm::RegisterControls()
{
    // Set first, so a further show event cannot register the controls twice.
    fRegistered = true;
    // Without a layout file the designer starts from what the window is
    // without one: the automatic arrangement.
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const QString category = QString::fromLatin1(cLayoutCategory);
    // A category that exists, or that has at least one section, counts as a layout, and then no
    // start rectangles are computed.
    const bool noLayout =
        !config || (!config->ConfigExists(category) && config->GetSections(category)->GetCount() == 0);
    const QHash<QString, QRect> start = noLayout ? AutomaticLayout() : QHash<QString, QRect>();
    // The names used below must match those in AutomaticLayout, since the start rectangle is
    // looked up by name. A name missing there, such as "Browser", gets a null rectangle.
    const auto add = [&](const QString& iName, const QStringList& iFallbacks, QWidget* iControl) {
        fControls->RegisterControl(iName, iFallbacks, true, iControl, start.value(iName));
    };
    if (fBrowser)
        add(QStringLiteral("Browser"), {}, fBrowser);
    if (Toolbar())
        add(QStringLiteral("Toolbar"), {}, Toolbar());
    for (const TToolWindowEntry& entry : fToolWindows)
        if (entry.Form)
            add(entry.Form->property("kestrovaAlternativeID").toString(),
                {QStringLiteral("ScreenObject%1").arg(entry.Index)}, entry.Form);
    for (int i = 0; i < PlaybackFormCount(); ++i) {
        PlaybackForm(i)->show();
        add(QStringLiteral("Playlist%1").arg(i), {}, PlaybackForm(i));
        for (int j = 0; j < PlayerFormCount(i); ++j) {
            PlayerForm(i, j)->show();
            add(QStringLiteral("Player%1_%2").arg(i).arg(j), {}, PlayerForm(i, j));
        }
    }
    if (TCartwallForm* cartwall = CartwallForm(); cartwall && !Settings().CartwallOwnWindow) {
        // Restores what the destructor stored; without a stored value the cartwall is shown.
        cartwall->setVisible(!config || config->ReadOnOff(cPreferences, cCartwall, cVisible, true));
        add(cCartwall, {}, cartwall);
    }
    if (TProgressPanel* progress = ProgressPanel())
        add(QStringLiteral("ProgressBar"), {}, progress);
}

void TLayoutMainForm::PlaceDesigner()
{
    if (!fDesigner)
        return;
    // Beside the window's right edge, its title bar well inside the screen,
    // and never taller than the screen.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Its size as its layout makes it, before it is shown the first time.
    fDesigner->ensurePolished();
    if (fDesigner->layout())
        fDesigner->layout()->activate();
    // Grows to the size hint, then limits the height: on 768 available pixels to 688, and never to
    // less than 200.
    QSize size = fDesigner->size().expandedTo(fDesigner->sizeHint());
    size.setHeight(std::min(size.height(), std::max(200, available.height() - 2 * cDesignerMargin)));
    fDesigner->resize(size);
    // On a screen 1920 wide right() is 1919, so a designer of 400 lands at 1479. One too wide for
    // the screen starts at its left edge.
    const int x = std::max(available.left(), available.right() - cDesignerMargin - size.width());
    const int y = available.top() + cDesignerMargin;
    fDesigner->move(x, y);
    fDesigner->show();
    fDesigner->raise();
}

void TLayoutMainForm::showEvent(QShowEvent* iEvent)
{
    // Read before RegisterControls sets fRegistered. Registration precedes the base call, whose
    // first show loads content and starts the instance.
    const bool first = !fRegistered && fControls;
    if (first)
        RegisterControls();
    TMainForm::showEvent(iEvent);
    if (first) {
        fControls->ApplyStackingOrder();
        // The zero timer waits until the event loop runs again; with this as its context it dies
        // with the window.
        if (fDesigner)
            QTimer::singleShot(0, this, [this] { PlaceDesigner(); });
    }
}

bool TLayoutMainForm::CloseQuery()
{
    if (!TMainForm::CloseQuery())
        return false;
    // Reached only when the base question allowed the close. A shutdown skips the designer's
    // question.
    const bool allowed = !fDesigner || ShuttingDown() || fDesigner->SaveConfirmation();
    // Hidden, the designer (which refuses every close) does not stop the
    // application's quit that follows.
    if (allowed && fDesigner)
        fDesigner->hide();
    return allowed;
}

void TLayoutMainForm::DoProcessMessage(const TMessageRec& iMessage)
{
    // The base sees each message first. EXECUTE text then goes to fControls as well, whether or
    // not the base recognised it.
    TMainForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_EXECUTE && fControls)
        fControls->ExecuteCommand(iMessage.Data.value(0).toString());
}
