/*
 * Runs the layout designer against a host widget and a temporary configuration folder, without a
 * user. Registering a control with TLayoutControls hands it on to the designer, which lists it,
 * gives it handles and tracks changes. The tests then act as the user would, through handles,
 * number edits, check boxes and the save, import and preset methods. Questions and messages go to
 * runners that record the text and return a prepared answer, so no modal dialog blocks a test.
 */
#include "GUI/Layout/LayoutDesignerForm.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Foundation/FileTools.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Layout/LayoutControls.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LayoutDesignerFormTest : public testing::Test
{
protected:
    LayoutDesignerFormTest()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
        fHost.resize(1000, 800);
        fHost.show();
        fDesigner = std::make_unique<TLayoutDesignerForm>(&fHost, &fHost, nullptr, &fTest.Instance());
        // The lambda reads fAnswer when the question is asked, not when it is installed, so a test
        // can change the answer between two calls.
        fDesigner->SetQuestionRunner([this](const QString& iText, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            fQuestions.append(iText);
            return fAnswer;
        });
        fDesigner->SetMessageRunner([this](const QString& iText) { fMessages.append(iText); });
        fControls.SetDesigner(fDesigner.get());
    }
    ~LayoutDesignerFormTest() override
    {
        // The order matters. The controls drop their pointer before the designer is destroyed, and
        // the designer goes before the member destructors run, because fAnswer, fQuestions and
        // fMessages are declared after it and would die first while its runners still refer to
        // them.
        fControls.SetDesigner(nullptr);
        fDesigner.reset();
        fTest.Instance().SetConfig(nullptr);
    }

    QWidget* Register(const QString& iName)
    {
        auto* control = new QWidget(&fHost);
        control->show();
        return fControls.RegisterControl(iName, {}, true, control);
    }
    // Tests with several controls look up the index by section instead of relying on the order of
    // registration. The result goes straight into Position(), so the section must be registered:
    // -1 is no valid index.
    int IndexOf(const QString& iSection) const
    {
        for (int i = 0; i < fDesigner->PositionCount(); ++i)
            if (fDesigner->Position(i).Section() == iSection)
                return i;
        return -1;
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    QWidget fHost;
    // Built before the constructor body runs, so at that time the instance has no configuration
    // yet; controls may be registered only after the body has set it.
    TLayoutControls fControls{&fHost, &fTest.Instance()};
    std::unique_ptr<TLayoutDesignerForm> fDesigner;
    QMessageBox::StandardButton fAnswer = QMessageBox::Yes;
    QStringList fQuestions;
    QStringList fMessages;
};

TEST_F(LayoutDesignerFormTest, ControlsAreListedInNaturalOrderOfTheirSections)
{
    for (const char* name : {"Toolbar", "Playlist10", "Playlist2", "Player0_1", "Browser", "Player0_0"})
        Register(QString::fromLatin1(name));
    QStringList lines;
    for (int i = 0; i < fDesigner->ObjectList()->count(); ++i)
        lines.append(fDesigner->ObjectList()->item(i)->text());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Browser"), QStringLiteral("Player0_0"), QStringLiteral("Player0_1"),
                                  QStringLiteral("Playlist2"), QStringLiteral("Playlist10"), QStringLiteral("Toolbar")}));
}

TEST_F(LayoutDesignerFormTest, HandlesSitOnTheControlsEdgesAndDragResizesIt)
{
    QWidget* control = Register(QStringLiteral("Player0_0"));
    control->setGeometry(100, 200, 300, 80);
    TControlPosition& position = fDesigner->Position(0);
    position.PlaceNodes();
    // Handles 0 to 7 run clockwise from the top left corner, 8 is the centre. Each is centred on
    // its point: 5 pixels wide means 2 less, so the right edge 100 + 300 gives 398; the centre
    // handle is 8 wide, so 250 - 4 = 246 and 240 - 4 = 236.
    const QPoint expected[9] = {{98, 198},  {248, 198}, {398, 198}, {398, 238}, {398, 278},
                                {248, 278}, {98, 278},  {98, 238},  {246, 236}};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(position.Node(i), nullptr);
        EXPECT_EQ(position.Node(i)->pos(), expected[i]);
        EXPECT_EQ(position.Node(i)->width(), i == 8 ? 8 : 5);
    }

    // Node 4 (bottom right) dragged by 50 pixels both ways.
    const QPoint start = fHost.mapToGlobal(QPoint(400, 280));
    position.NodePressed(4, start);
    // Two moves in one drag show that the distance is not counted twice: the second point is 50
    // from the press, so the width becomes 350. Adding 25 and 50 would give 375.
    position.NodeMoved(4, start + QPoint(25, 25));
    position.NodeMoved(4, start + QPoint(50, 50));
    position.NodeReleased();
    EXPECT_EQ(control->geometry(), QRect(100, 200, 350, 130));
    EXPECT_EQ(position.Node(4)->pos(), QPoint(448, 328));
    EXPECT_TRUE(fDesigner->HasChanges());
    EXPECT_EQ(fDesigner->SelectedIndex(), 0);
    EXPECT_EQ(fDesigner->NumberEdit(2)->text(), QStringLiteral("350"));

    // The centre moves the whole control.
    const QPoint centre = fHost.mapToGlobal(QPoint(275, 265));
    position.NodePressed(8, centre);
    position.NodeMoved(8, centre + QPoint(-30, 10));
    EXPECT_EQ(control->geometry(), QRect(70, 210, 350, 130));
}

TEST_F(LayoutDesignerFormTest, OnlyIntegersTypedIntoTheEditsChangeTheControl)
{
    QWidget* control = Register(QStringLiteral("Playlist0"));
    fDesigner->Select(0);
    QLineEdit* width = fDesigner->NumberEdit(2);
    // The rejected texts come first, because HasChanges() must still be false after each of them.
    // A rejected text is replaced by the control's real width, while " 321 " shows that
    // surrounding blanks are allowed.
    for (const char* text : {"abc", "12.5", "", "1e3"}) {
        SCOPED_TRACE(text);
        width->setText(QString::fromLatin1(text));
        emit width->returnPressed();
        EXPECT_EQ(control->width(), 200);
        EXPECT_FALSE(fDesigner->HasChanges());
        EXPECT_EQ(width->text(), QStringLiteral("200"));
    }
    width->setText(QStringLiteral(" 321 "));
    emit width->returnPressed();
    EXPECT_EQ(control->width(), 321);
    EXPECT_TRUE(fDesigner->HasChanges());
}

TEST_F(LayoutDesignerFormTest, SavingWritesTheLayoutFileAndClosingAsksOnlyWithChanges)
{
    QWidget* control = Register(QStringLiteral("Playlist0"));
    EXPECT_TRUE(fDesigner->SaveConfirmation());
    EXPECT_TRUE(fQuestions.isEmpty());

    fDesigner->Select(0);
    fDesigner->NumberEdit(3)->setText(QStringLiteral("444"));
    emit fDesigner->NumberEdit(3)->returnPressed();
    fAnswer = QMessageBox::Cancel;
    EXPECT_FALSE(fDesigner->SaveConfirmation());
    // No lets the caller go on without writing the file, but the changes stay pending; otherwise
    // the Yes below would have nothing to ask about or save.
    fAnswer = QMessageBox::No;
    EXPECT_TRUE(fDesigner->SaveConfirmation());
    EXPECT_FALSE(QFileInfo::exists(fTest.ConfigFile(QStringLiteral("layout.ini"))));
    fAnswer = QMessageBox::Yes;
    EXPECT_TRUE(fDesigner->SaveConfirmation());
    EXPECT_EQ(fQuestions.value(0), QStringLiteral("Do you want to save the layout into layout.ini?"));
    EXPECT_FALSE(fDesigner->HasChanges());

    fConfig->ReleaseAllFiles();
    // The defaults passed here, 0 and true, differ from the expected values, so a key missing from
    // the file fails the test.
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("layout"), QStringLiteral("Playlist0"), QStringLiteral("Height"), 0), 444);
    EXPECT_FALSE(fConfig->ReadOnOff(QStringLiteral("layout"), QStringLiteral("Playlist0"), QStringLiteral("Detached"), true));

    // Discard reads it back.
    control->resize(10, 10);
    fDesigner->DiscardLayout();
    EXPECT_EQ(control->size(), QSize(200, 444));
}

TEST_F(LayoutDesignerFormTest, AutomaticLayoutDeletesTheLayoutFile)
{
    Register(QStringLiteral("Playlist0"));
    fAnswer = QMessageBox::Yes;
    fDesigner->SaveLayout();
    ASSERT_TRUE(QFileInfo::exists(fTest.ConfigFile(QStringLiteral("layout.ini"))));
    // Answering No must leave the file alone and show no message, since the first recorded message
    // is expected to be the one about the deletion.
    fAnswer = QMessageBox::No;
    fDesigner->AutomaticLayout();
    EXPECT_TRUE(QFileInfo::exists(fTest.ConfigFile(QStringLiteral("layout.ini"))));
    fAnswer = QMessageBox::Yes;
    fDesigner->AutomaticLayout();
    EXPECT_FALSE(QFileInfo::exists(fTest.ConfigFile(QStringLiteral("layout.ini"))));
    EXPECT_EQ(fMessages.value(0), QStringLiteral("Layout file has been deleted. Restart Kestrova to enable automatic layout."));
}

TEST_F(LayoutDesignerFormTest, ExportedLayoutsImportAgainAndPresetsStayInTheConfigurationFolder)
{
    QWidget* a = Register(QStringLiteral("A"));
    QWidget* b = Register(QStringLiteral("B"));
    a->setGeometry(1, 2, 30, 40);
    fDesigner->Position(IndexOf(QStringLiteral("A"))).SetZOrder(7);
    fDesigner->Position(IndexOf(QStringLiteral("B"))).SetDetached(true);
    const QString file = fTest.RootFolder() + QStringLiteral("export.ini");
    fDesigner->ExportTo(file);
    // Geometry and the detached flag are changed after the export, so the checks below pass only
    // if the import really restores them. Imported values count as unsaved changes.
    a->setGeometry(0, 0, 5, 5);
    fDesigner->Position(IndexOf(QStringLiteral("B"))).SetDetached(false);
    fDesigner->ImportFrom(file);
    EXPECT_EQ(a->geometry(), QRect(1, 2, 30, 40));
    EXPECT_EQ(fDesigner->Position(IndexOf(QStringLiteral("A"))).ZOrder(), 7);
    EXPECT_TRUE(fDesigner->Position(IndexOf(QStringLiteral("B"))).Detached());
    EXPECT_TRUE(fDesigner->HasChanges());

    // Presets: a plain name is saved beside layout.ini, another is refused.
    fDesigner->SetPresetNameRunner([](QString& ioName, const QStringList&) {
        ioName = QStringLiteral("../../escaped");
        return true;
    });
    fDesigner->SavePreset();
    // The only message so far is the refusal of the preset name; export and import reported
    // nothing.
    EXPECT_EQ(fMessages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(fTest.RootFolder() + QStringLiteral("../escaped.ini")));
    fDesigner->SetPresetNameRunner([](QString& ioName, const QStringList&) {
        ioName = QStringLiteral("Evening");
        return true;
    });
    fDesigner->SavePreset();
    EXPECT_TRUE(QFileInfo::exists(fTest.ConfigFile(QStringLiteral("layout-Evening.ini"))));

    b->setGeometry(9, 9, 9, 9);
    fControls.LoadPreset(QStringLiteral("Evening"));
    // B still had its registration size of 200 x 100 when the preset was saved.
    EXPECT_EQ(b->geometry().size(), QSize(200, 100));
}

TEST_F(LayoutDesignerFormTest, AFileThatIsNoLayoutChangesNothing)
{
    QWidget* a = Register(QStringLiteral("A"));
    const QString file = fTest.RootFolder() + QStringLiteral("picture.ini");
    // The length is given because the bytes contain zeros; from a plain character pointer
    // QByteArray would stop at the first one.
    WriteFileBytes(file, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    fDesigner->ImportFrom(file);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 200, 100));
}

TEST_F(LayoutDesignerFormTest, MouseResizingHidesTheHandles)
{
    Register(QStringLiteral("A"));
    fDesigner->ResizingBox()->setChecked(false);
    EXPECT_TRUE(fDesigner->Position(0).Node(4)->isHidden());
    fDesigner->ResizingBox()->setChecked(true);
    EXPECT_FALSE(fDesigner->Position(0).Node(4)->isHidden());
}

TEST_F(LayoutDesignerFormTest, TheDesignersStackingPutsHandlesAboveTheirControl)
{
    QWidget* a = Register(QStringLiteral("A"));
    QWidget* b = Register(QStringLiteral("B"));
    // A was created before B and so starts beneath it. With 10 it must rise above B, and its
    // handles above A itself, or A would cover them and take the mouse.
    fDesigner->Position(IndexOf(QStringLiteral("A"))).SetZOrder(10);
    fDesigner->ZOrderChanged();
    const QObjectList children = fHost.children();
    EXPECT_LT(children.indexOf(b), children.indexOf(a));
    EXPECT_LT(children.indexOf(a), children.indexOf(fDesigner->Position(IndexOf(QStringLiteral("A"))).Node(8)));
}

} // namespace

namespace {

TEST_F(LayoutDesignerFormTest, EveryButtonIsThere)
{
    for (const char* caption : {"Automatic layout", "Discard layout", "Save layout", "Export...", "Import...",
                                "Save Preset...", "Load Preset..."})
        EXPECT_NE(fDesigner->Button(QString::fromLatin1(caption)), nullptr) << caption;
}

} // namespace

namespace {

TEST_F(LayoutDesignerFormTest, AControlDetachedAtStartHasNoHandlesButTakesNumbers)
{
    QWidget window;
    window.setGeometry(50, 60, 200, 100);
    // Added directly, not through TLayoutControls, so the test's own top-level window stands in
    // for the container. It gets no handles, but typed numbers still move it.
    fDesigner->AddControl(QStringLiteral("Clock0"), &window, true, 4);
    TControlPosition& position = fDesigner->Position(0);
    EXPECT_FALSE(position.HasNodes());
    EXPECT_TRUE(position.Detached());
    fDesigner->Select(0);
    EXPECT_TRUE(fDesigner->DetachBox()->isChecked());
    fDesigner->NumberEdit(0)->setText(QStringLiteral("70"));
    emit fDesigner->NumberEdit(0)->returnPressed();
    EXPECT_EQ(window.x(), 70);
    fDesigner->DetachBox()->setChecked(false);
    EXPECT_FALSE(position.Detached());
    EXPECT_TRUE(fDesigner->HasChanges());
}

} // namespace
