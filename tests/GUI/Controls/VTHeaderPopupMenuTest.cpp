/*
 * Drives a header's column menu without showing it, and checks the texts of the about window. The
 * menu's actions match the columns by index, and triggering one flips that column's visibility.
 */
#include "GUI/Controls/VTHeaderPopupMenu.h"

#include "GUI/Windows/AboutForm.h"
#include "GUI/GUITestSupport.h"

#include <QAction>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(VTHeaderPopupMenuTest, ItemsFollowTheColumnsAndToggleThem)
{
    QTreeWidget tree;
    tree.setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Category"), QStringLiteral("Message")});
    tree.header()->setSectionHidden(1, true);
    TVTHeaderPopupMenu* menu = AttachHeaderPopupMenu(&tree);
    // The menu is never opened here, so the signal is sent by hand; the items are read only after
    // it.
    emit menu->aboutToShow();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("Category"));
    EXPECT_TRUE(items.at(0)->isChecked());
    EXPECT_FALSE(items.at(1)->isChecked());
    // Column 1 starts hidden and must appear; column 2 starts visible and must vanish, so both
    // directions are covered.
    items.at(1)->trigger();
    EXPECT_FALSE(tree.header()->isSectionHidden(1));
    menu->actions().at(2)->trigger();
    EXPECT_TRUE(tree.header()->isSectionHidden(2));
}

TEST(AboutFormTest, ShowsTheProductVersionAndBuildTime)
{
    TGUITestInstance test;
    TAboutForm about(nullptr, &test.Instance());
    EXPECT_TRUE(about.windowTitle().startsWith(QStringLiteral("About ")));
    EXPECT_TRUE(about.VersionText().startsWith(QStringLiteral("Version ")));
    // Parsing gives a valid date only if the whole text fits the pattern, so the test holds for
    // any build time.
    EXPECT_TRUE(QDateTime::fromString(about.BuildTimeText(), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
}
