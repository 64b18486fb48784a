// The automatic on-air window as it opens, offscreen: real playback
// controls with their players and a real cartwall, at the size a first
// start gives the window on a 1280 x 1024 screen and at that screen
// maximised. Every control lies inside the window, above the status bar
// and inside each of its parents, and every button shows a glyph or a
// caption.

#include "GUI/MainWindow/AutoMainForm.h"

#include "Cartwall/CartwallControl.h"
#include "Cartwall/CartwallEnumerationTables.h"
#include "Cartwall/CartwallItems.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/FileAccess/FileManager.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/Core/CoreGUIModule.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class PlayoutWindowLayoutTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterGUIEnumerationTables();
        RegisterCartwallEnumerationTables();
        RegisterPlaylistItemClasses(*fFactory);
        ProvideCartwallItemClasses(fFactory.get());
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
        // The skin the program runs with.
        fCoreGUI = MakeInstanceObject<TCoreGUIModule>(&fInstance);
        fModules = MakeRef<TModuleList>();
        fModules->Add(fCoreGUI.Get());
        fInstance.SetModules(fModules.Get());
        fCoreGUI->Initialize();
        // Each window at the size the test gives it, not where the last one was.
        fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("MainWindow"),
                            TEnum<TMainFormOption>::ToKey(mfoRememberPosition), false);
    }
    void TearDown() override
    {
        fForm.reset();
        fEngine = nullptr;
        fCartwall = nullptr;
        fCoreGUI->Finalize();
        fInstance.SetModules(nullptr);
        fModules = nullptr;
        fCoreGUI = nullptr;
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        PlaybackControlTestBase::TearDown();
    }

    // iPlaylists playlists of two players each and the cartwall, shown at iSize.
    TAutoMainForm& MakeWindow(int iPlaylists, QSize iSize)
    {
        QList<TRef<IPlaybackControl>> controls;
        for (int index = 0; index < iPlaylists; ++index)
            controls.append(TRef<IPlaybackControl>(&MakeControl(index)));
        fCartwall = MakeInstanceObject<TCartwallControl>(&fInstance);
        fEngine = MakeRef<TFakePlayoutEngine>(controls, TRef<ICartwallControl>(fCartwall));
        fForm = MakeMainForm<TAutoMainForm>(&fInstance, fEngine.Get());
        fForm->resize(iSize);
        fForm->show();
        // The players' rows settle after the first layouts.
        QApplication::processEvents();
        QApplication::processEvents();
        return *fForm;
    }

    // The controls a user works with: buttons, sliders, views, tab bars,
    // waveform strips.
    static bool IsControl(const QWidget* iWidget)
    {
        return qobject_cast<const QAbstractButton*>(iWidget) || qobject_cast<const QAbstractSlider*>(iWidget) ||
               qobject_cast<const QAbstractScrollArea*>(iWidget) || qobject_cast<const QTabBar*>(iWidget) ||
               dynamic_cast<const TWaveformDisplay*>(iWidget);
    }

    // What is wrong with the visible controls of iWindow, one line each.
    static QStringList Misplaced(QMainWindow& iWindow)
    {
        QStringList problems;
        const QRect window = iWindow.rect();
        const int statusTop = iWindow.statusBar()->isVisible() ? iWindow.statusBar()->geometry().top() : window.bottom() + 1;
        for (QWidget* control : iWindow.findChildren<QWidget*>()) {
            if (!IsControl(control) || !control->isVisibleTo(&iWindow) || control->window() != &iWindow)
                continue;
            const QString name = control->objectName() + QStringLiteral(" (") +
                                 QString::fromLatin1(control->metaObject()->className()) + QStringLiteral(") in ") +
                                 (control->parentWidget() ? control->parentWidget()->objectName() : QString());
            const QRect inWindow(control->mapTo(&iWindow, QPoint(0, 0)), control->size());
            if (!window.contains(inWindow))
                problems << name + QStringLiteral(": outside the window");
            if (!iWindow.statusBar()->isAncestorOf(control) && inWindow.bottom() >= statusTop)
                problems << name + QStringLiteral(": under the status bar");
            // Cut by a parent that is smaller than what it holds.
            for (QWidget* parent = control->parentWidget(); parent && parent != &iWindow; parent = parent->parentWidget()) {
                const QRect inParent(control->mapTo(parent, QPoint(0, 0)), control->size());
                if (!parent->rect().contains(inParent)) {
                    problems << name + QStringLiteral(": cut by ") + parent->objectName();
                    break;
                }
            }
        }
        return problems;
    }

    TRef<TFileManager> fFileManager;
    TRef<TCoreGUIModule> fCoreGUI;
    TRef<TModuleList> fModules;
    TRef<TCartwallControl> fCartwall;
    TRef<IPlayoutEngine> fEngine;
    std::unique_ptr<TAutoMainForm> fForm;
};

struct TWindowCase
{
    const char* Name;
    int Playlists;
    QSize Size;
};

// A first start takes 9/10 of a 1280 x 1024 screen; maximised, the
// window takes the screen but a window manager's title bar.
const TWindowCase cWindowCases[] = {
    {"one playlist at the first start's size", 1, QSize(1152, 921)},
    {"one playlist maximised", 1, QSize(1280, 1000)},
    {"four playlists at the first start's size", 4, QSize(1152, 921)},
    {"four playlists maximised", 4, QSize(1280, 1000)},
};

} // namespace

TEST_F(PlayoutWindowLayoutTest, EveryControlIsInsideTheWindowAboveTheStatusBar)
{
    for (const TWindowCase& c : cWindowCases) {
        SCOPED_TRACE(c.Name);
        TAutoMainForm& form = MakeWindow(c.Playlists, c.Size);
        EXPECT_EQ(form.width(), c.Size.width()) << "the window keeps its size";
        EXPECT_EQ(form.height(), c.Size.height()) << "the window keeps its size";
        const QStringList problems = Misplaced(form);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        // The players' buttons themselves, by name.
        for (int playlist = 0; playlist < form.PlaybackFormCount(); ++playlist)
            for (int player = 0; player < form.PlayerFormCount(playlist); ++player)
                for (int value = 0; value < EnumTypeInfo<TPlayerButton>().Count(); ++value) {
                    const TALGraphicButtonEx* button =
                        form.PlayerForm(playlist, player)->GetButton(static_cast<TPlayerButton>(value));
                    ASSERT_NE(button, nullptr);
                    EXPECT_TRUE(button->isVisibleTo(&form)) << button->objectName().toStdString();
                    EXPECT_GE(button->width(), TBasePlayerForm::cMinButtonSize) << button->objectName().toStdString();
                }
        fForm.reset();
        fEngine = nullptr;
        fCartwall = nullptr;
        fControls.clear();
    }
}

TEST_F(PlayoutWindowLayoutTest, EveryButtonShowsAGlyphOrACaption)
{
    TAutoMainForm& form = MakeWindow(2, QSize(1152, 921));
    int checked = 0;
    // The skinned buttons have no meta-object of their own: a cast finds them.
    for (QAbstractButton* candidate : form.findChildren<QAbstractButton*>()) {
        auto* button = dynamic_cast<TALGraphicButtonEx*>(candidate);
        if (!button || !button->isVisibleTo(&form))
            continue;
        ++checked;
        QString path;
        for (QWidget* widget = button; widget && widget != &form; widget = widget->parentWidget())
            path = (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                   : widget->objectName()) +
                   (path.isEmpty() ? QString() : u'/' + path);
        EXPECT_TRUE(button->HasGlyph() || !button->GetCaption().trimmed().isEmpty()) << path.toStdString() << " is blank";
    }
    // The players' eight each, the control bars' and the cartwall's.
    EXPECT_GT(checked, 4 * 8);
    for (QAction* action : form.Toolbar()->actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            EXPECT_FALSE(action->text().isEmpty() && action->icon().isNull()) << action->objectName().toStdString();
        }
    }
}
