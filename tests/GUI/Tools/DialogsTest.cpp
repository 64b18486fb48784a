/*
 * Drives the sign-in, item selection and column chooser dialogs with nobody at the screen.
 * SignInInteractive and SelectTreeColumns take a callback in the place where the modal dialog
 * would run: it reads or fills the form and returns a QDialog result code. The tests then check
 * what is left behind, such as the user name of the instance or the hidden sections of the header.
 */
#include "GUI/Tools/SelectItemsForm.h"
#include "GUI/Tools/SignInForm.h"

#include "GUI/GUITestSupport.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

TEST(DialogsTest, ACancelledSignInAbortsWithoutSigningIn)
{
    TFakeInstanceData instance;
    instance.SetTasksAllowed(false);
    int shown = 0;
    EXPECT_THROW(SignInInteractive(&instance, utConfig, nullptr,
                                   [&](TSignInForm&) {
                                       ++shown;
                                       // The task stays forbidden here, so Rejected alone has to
                                       // end the asking; a loop that watched only the right would
                                       // show the form again and again.
                                       return int(QDialog::Rejected);
                                   }),
                 EAbort);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(instance.GetUserName().isEmpty());
}

TEST(DialogsTest, SignInAsksUntilTheTaskIsAllowed)
{
    TFakeInstanceData instance;
    instance.SetTasksAllowed(false);
    QStringList passwords;
    SignInInteractive(&instance, utShutdown, nullptr, [&](TSignInForm& ioForm) {
        // Read before the new password is set, so each entry is what the form held when it came
        // up.
        passwords.append(ioForm.GetPassword());
        ioForm.SetUser(QStringLiteral("anna"));
        ioForm.SetPassword(QStringLiteral("secret"));
        // The second sign-in gives the right.
        if (passwords.size() == 2)
            instance.SetTasksAllowed(true);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(passwords, (QStringList{QString(), QString()})) << "the password box is cleared before each try";
    EXPECT_EQ(instance.GetUserName(), QStringLiteral("anna"));
}

TEST(DialogsTest, ThePopupMenuSelectsAllNoneAndResets)
{
    TSelectItemsForm form;
    form.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    form.SetSelected(1, true);
    auto* menu = form.Items()->findChild<TCheckListBoxPopupMenu*>();
    ASSERT_TRUE(menu);
    int changes = 0;
    // Counts one call for each action, not for each row: the first action changes two rows and the
    // second three, yet the total is 3.
    menu->SetOnSelectionChange([&] { ++changes; });
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(form.GetSelected(0) && form.GetSelected(1) && form.GetSelected(2));
    menu->actions().at(1)->trigger();
    EXPECT_FALSE(form.GetSelected(0) || form.GetSelected(1) || form.GetSelected(2));
    // Reset goes back to the state from before the menu was used, with only row 1 checked.
    menu->actions().at(2)->trigger();
    EXPECT_FALSE(form.GetSelected(0));
    EXPECT_TRUE(form.GetSelected(1));
    EXPECT_EQ(changes, 3);
}

TEST(DialogsTest, TheColumnChooserShowsWhatIsChecked)
{
    QTreeWidget tree;
    tree.setHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    tree.header()->setSectionHidden(1, true);
    SelectTreeColumns(*tree.header(), nullptr, [](TSelectItemsForm& ioForm) {
        EXPECT_EQ(ioForm.windowTitle(), QStringLiteral("Select Columns"));
        EXPECT_TRUE(ioForm.GetSelected(0));
        EXPECT_FALSE(ioForm.GetSelected(1));
        ioForm.SetSelected(1, true);
        ioForm.SetSelected(2, false);
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(tree.header()->isSectionHidden(1));
    EXPECT_TRUE(tree.header()->isSectionHidden(2));
}

} // namespace
