// The colour-set dialog: the tab it opens on, the rows of each tab, the
// light and dark choices and the link between them, and that a cancel at
// any step leaves the colour as it was.

#include "GUI/Skins/EditColorConfigForm.h"

#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"
#include "GUI/Skins/SkinManagerIntf.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Builds the dialog form directly, without showing it, and reads the result back from its
// Config(), text field, colour tree and link button. Before a test runs, a skin file with one
// custom colour is written and the skin manager reloaded, so that a lookup of Brand succeeds.
// Where a test needs a chosen colour, the form's chooser callback is replaced by a fixed answer.
// The last test alone also goes through the modal entry point, where a queued timer plays the
// user.
class EditColorConfigFormTest : public ScreenObjectTest
{
protected:
    void SetUp() override
    {
        fTest.WriteConfigFile(QStringLiteral("skin.ini"), "[CustomColors]\r\nBrand=#204080\r\n");
        fGUIModule->GetSkinManager()->Reload();
    }
    ISkinManager* Skins() const { return fGUIModule->GetSkinManager().Get(); }
    // The dialog's colour chooser answers with iColor (invalid: cancelled).
    static void Answer(TEditColorConfigForm& ioForm, const QColor& iColor)
    {
        // The colour is captured by value because the form calls this later, after Answer has
        // returned. On a cancel ioColor is left as it came in.
        ioForm.PickColor = [iColor](QColor& ioColor, QWidget*) {
            if (!iColor.isValid())
                return false;
            ioColor = iColor;
            return true;
        };
    }
};

TEST_F(EditColorConfigFormTest, ItOpensOnTheTabOfTheColoursKind)
{
    struct TCase
    {
        const char* Name;
        TColorConfig Color;
        TColorSetTab Tab;
        bool RowFocused;
    };
    // The fixed tab is also the fallback: a custom name missing from the skin opens it, with no
    // row focused and the name kept in the text field.
    const QList<TCase> cases = {
        {"a fixed colour", TColorConfig(QStringLiteral("#FF0000")), cstFixed, false},
        {"a pair", TColorConfig(QStringLiteral("#FF0000,#00FF00")), cstFixed, false},
        {"a predefined colour", TColorConfig(pcRed), cstFixed, true},
        {"a skin colour", TColorConfig(scButtonBorder), cstDynamic, true},
        {"a style colour", TColorConfig(scWindow), cstTheme, true},
        {"a style font colour", TColorConfig(sfWindowTextNormal), cstThemeFont, true},
        {"a system colour", TColorConfig(syscolBtnFace), cstSystem, true},
        {"a custom colour of the skin", TColorConfig(QStringLiteral("Brand")), cstCustom, true},
        {"a custom colour the skin lacks", TColorConfig(QStringLiteral("Nowhere")), cstFixed, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TEditColorConfigForm form(nullptr, test.Color, Skins());
        EXPECT_EQ(form.ModeTabs()->currentIndex(), int(test.Tab));
        EXPECT_EQ(form.ColorList()->currentItem() != nullptr, test.RowFocused);
        // A fixed value has no row, so the current item may be null and must be tested before its
        // second column is read.
        if (QTreeWidgetItem* row = form.ColorList()->currentItem())
            EXPECT_EQ(row->text(1), test.Color.ToString());
        EXPECT_EQ(form.ColorEdit()->text(), test.Color.ToString());
        EXPECT_EQ(form.Config().ToString(), test.Color.ToString());
    }
}

TEST_F(EditColorConfigFormTest, EachTabListsItsKindAndAFocusedRowIsTheColour)
{
    TEditColorConfigForm form(nullptr, TColorConfig(QStringLiteral("#FF0000")), Skins());
    // One expected row count for each tab index, 0 to 5. The 1 matches the single Brand entry
    // written in SetUp, so adding custom colours there means changing it.
    const QList<int> counts = {30, 65, 30, 85, 30, 1};
    for (int tab = 0; tab < counts.size(); ++tab) {
        SCOPED_TRACE(tab);
        form.ModeTabs()->setCurrentIndex(tab);
        EXPECT_EQ(form.ColorList()->topLevelItemCount(), counts[tab]);
    }
    form.ModeTabs()->setCurrentIndex(cstDynamic);
    // Index 8 is the ninth row; a row inserted ahead of ButtonBorder would shift it. Making the
    // row current is enough to set the colour and the text.
    form.ColorList()->setCurrentItem(form.ColorList()->topLevelItem(8));
    EXPECT_EQ(form.Config().ToString(), QStringLiteral("ButtonBorder"));
    EXPECT_EQ(form.ColorEdit()->text(), QStringLiteral("ButtonBorder"));
    // Typed text becomes the colour, an unknown name an unknown value.
    form.ColorEdit()->setText(QStringLiteral("#0000ff"));
    EXPECT_EQ(form.Config().ToString(), QStringLiteral("#0000FF"));
    EXPECT_EQ(form.ColorEdit()->text(), QStringLiteral("#0000ff")) << "what the user types stays as typed";
    EXPECT_EQ(form.ColorList()->selectedItems().size(), 0) << "a fixed colour selects no row";
    form.ColorEdit()->setText(QStringLiteral("Studio Lamp"));
    EXPECT_EQ(form.Config().Mode, cmUnknown);
    form.ColorEdit()->setText(QString());
    EXPECT_EQ(form.Config().UnknownValue, QStringLiteral("Studio Lamp")) << "empty text changes nothing";
}

TEST_F(EditColorConfigFormTest, LightOnAFixedColourWithTheLinkReleasedMakesAPair)
{
    TEditColorConfigForm form(nullptr, TColorConfig(QStringLiteral("#102030")), Skins());
    EXPECT_TRUE(form.LinkButton()->isChecked()) << "light and dark are equal";
    // A single fixed colour opens linked. Releasing the link merely allows the halves to differ
    // later; it takes the light choice below to turn #102030 into a pair.
    form.LinkButton()->setChecked(false);
    EXPECT_EQ(form.Config().ToString(), QStringLiteral("#102030")) << "releasing changes nothing";
    Answer(form, QColor(0xAA, 0xBB, 0xCC));
    form.LightClicked();
    EXPECT_EQ(form.Config().Mode, cmFixedPair);
    EXPECT_EQ(form.Config().ToString(), QStringLiteral("#AABBCC,#102030")) << "the dark half is the old colour";
    EXPECT_FALSE(form.LinkButton()->isChecked());

    // Linked, the light choice is a fixed colour again.
    form.LinkButton()->setChecked(true);
    EXPECT_EQ(form.Config().ToString(), QStringLiteral("#AABBCC")) << "pressing the link keeps the light colour";
    Answer(form, QColor(0x11, 0x22, 0x33));
    form.LightClicked();
    EXPECT_EQ(form.Config().ToString(), QStringLiteral("#112233"));

    // Dark always makes a pair and releases the link.
    Answer(form, QColor(0x44, 0x55, 0x66));
    // Light is #112233 here, and the pair is written light first, dark second. The link drops out
    // because the halves are no longer equal.
    form.DarkClicked();
    EXPECT_EQ(form.Config().ToString(), QStringLiteral("#112233,#445566"));
    EXPECT_FALSE(form.LinkButton()->isChecked());
    EXPECT_EQ(form.DarkPreview()->palette().color(QPalette::Window), QColor(0x44, 0x55, 0x66));
}

TEST_F(EditColorConfigFormTest, ACancelledStepKeepsTheColour)
{
    TColorConfig color(scButtonBorder);
    {
        TEditColorConfigForm form(nullptr, color, Skins());
        Answer(form, QColor());
        form.LightClicked();
        form.DarkClicked();
        EXPECT_EQ(form.Config().ToString(), QStringLiteral("ButtonBorder"));
    }
    // The dialog itself cancelled after a change: the colour is untouched.
    QTimer::singleShot(0, [] {
        // Queued before the blocking call below, this runs inside the dialog's own event loop,
        // when it is the active modal widget.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // The field is found by its object name, which the form must keep. The text is set
            // before the reject so that there is a change to discard.
            dialog->findChild<QLineEdit*>(QStringLiteral("edColorString"))->setText(QStringLiteral("#FFFFFF"));
            dialog->reject();
        }
    });
    EXPECT_FALSE(ShowEditColorConfig(color, Skins()));
    EXPECT_EQ(color.ToString(), QStringLiteral("ButtonBorder"));
    // The first timer has fired and is spent, so the accepted run needs its own.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->findChild<QLineEdit*>(QStringLiteral("edColorString"))->setText(QStringLiteral("Brand"));
            dialog->accept();
        }
    });
    EXPECT_TRUE(ShowEditColorConfig(color, Skins()));
    EXPECT_EQ(color.ToString(), QStringLiteral("Brand"));
}

} // namespace
