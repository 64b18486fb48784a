/*
 * Covers two ways windows are opened: openers registered for main window entries, and a helper
 * windows menu attached to a plain owner widget. The menu's actions depend on the instance's
 * allowed tasks at the time it is shown, so the second test emits aboutToShow itself before it
 * reads or triggers them.
 */
#include "GUI/MainWindow/MainFormWindows.h"

#include "GUI/GUITestSupport.h"
#include "GUI/MainWindow/MainForm.h"
#include "GUI/Windows/RemoteControlConsoleForm.h"
#include "GUI/Windows/SkinEditorHelperWindowForm.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

TEST(MainFormWindowsTest, TheFrameworksWindowsBecomeMainWindowEntries)
{
    RegisterMainFormWindows();
    for (const TMainFormWindow window : {mfwControlPanel, mfwSystemLog, mfwAbout})
        EXPECT_TRUE(bool(MainFormWindowOpener(window))) << int(window);
    // Openers are registered through free functions and outlive this test, so each is overwritten
    // with an empty one.
    for (const TMainFormWindow window : {mfwControlPanel, mfwSystemLog, mfwAbout})
        RegisterMainFormWindow(window, {});
}

TEST(MainFormWindowsTest, TheWindowsMenuOpensEachAllowedHelperWindowOnce)
{
    TGUITestInstance test;
    TBaseInstanceForm::RegisterClass(ClassOf<TRemoteControlConsoleForm>(), 0);
    TBaseInstanceForm::RegisterClass(ClassOf<TSkinEditorHelperWindowForm>(), 0);
    QWidget owner;
    QMenu menu;
    AttachHelperWindowsMenu(&menu, &owner, &test.Instance());
    const auto captions = [&] {
        emit menu.aboutToShow();
        QStringList result;
        for (const QAction* action : menu.actions())
            result.append(action->text());
        return result;
    };
    // The skin editor needs its user task.
    test.Instance().SetTasksAllowed(false);
    EXPECT_FALSE(captions().contains(QStringLiteral("Skin Editor")));
    test.Instance().SetTasksAllowed(true);
    ASSERT_TRUE(captions().contains(QStringLiteral("Skin Editor")));
    ASSERT_TRUE(captions().contains(QStringLiteral("Remote Control Console")));

    // A caption with no match triggers nothing and reports nothing, hence the assertion above that
    // the console is listed.
    const auto open = [&](const QString& iCaption) {
        emit menu.aboutToShow();
        for (QAction* action : menu.actions())
            if (action->text() == iCaption)
                action->trigger();
    };
    open(QStringLiteral("Remote Control Console"));
    open(QStringLiteral("Remote Control Console"));
    // The search covers the owner's children, so one result shows both that the window belongs to
    // the owner and that the second trigger made no other.
    const auto consoles = owner.findChildren<TRemoteControlConsoleForm*>();
    ASSERT_EQ(consoles.size(), 1);
    EXPECT_TRUE(consoles.first()->isVisible());
}
