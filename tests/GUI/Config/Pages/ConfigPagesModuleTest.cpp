/*
 * Initializes the configuration pages module on the test instance and checks which pages its two
 * hosts show. The configuration program's form must have every page class, each at its menu path,
 * while the control panel must have exactly those marked for the running program. Pages are
 * matched by class name, and menu positions by backslash-separated paths that the fixture's
 * helpers build from the tree.
 */
#include "ConfigPagesTestSupport.h"

#include "GUI/BaseConfigForm.h"
#include "GUI/Config/ConfigProgram/ConfigForm.h"
#include "GUI/Config/Pages/ConfigPagesModule.h"
#include "GUI/Windows/ControlPanelForm.h"

#include <QSet>
#include <QTreeWidget>

namespace {

class ConfigPagesModuleTest : public ConfigPagesTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it puts the configuration and the factory on the instance that the
        // module is made for.
        ConfigPagesTest::SetUp();
        // What the program does for every registered module.
        MakeInstanceObject<TConfigPagesModule>(&Instance())->InitializeClasses();
    }

    static QString PathOf(const QTreeWidgetItem* iNode)
    {
        QStringList parts;
        // Walks up from the node and puts each parent in front, so a node B under A gives A\B.
        for (const QTreeWidgetItem* node = iNode; node; node = node->parent())
            parts.prepend(node->text(0));
        return parts.join(u'\\');
    }
    static void CollectPaths(const QTreeWidgetItem* iNode, QSet<QString>& ioPaths)
    {
        // Branches are recorded as well as leaves, so a page may sit on a node that has children.
        ioPaths.insert(PathOf(iNode));
        for (int i = 0; i < iNode->childCount(); ++i)
            CollectPaths(iNode->child(i), ioPaths);
    }
    static QSet<QString> TreePaths(const QTreeWidget* iTree)
    {
        QSet<QString> paths;
        for (int i = 0; i < iTree->topLevelItemCount(); ++i)
            CollectPaths(iTree->topLevelItem(i), paths);
        return paths;
    }
};

TEST_F(ConfigPagesModuleTest, TheConfigurationProgramShowsEveryPageAtItsPathAndSavesOnABareInstance)
{
    const QList<TClass> classes = ConfigPageClasses();
    // Adding or removing a page class means changing this number.
    ASSERT_EQ(classes.size(), 34);
    TConfigForm form(&Instance());
    // Set before saving, so that an error from a page becomes a test failure with its text.
    form.ShowError = [](const QString& iText) { ADD_FAILURE() << iText.toStdString(); };
    QSet<QString> shown;
    for (int i = 0; i < form.PageCount(); ++i)
        shown.insert(form.Page(i)->ClassInfo().ClassName());
    const QSet<QString> paths = TreePaths(form.Menu());
    for (const TClass cls : classes) {
        SCOPED_TRACE(cls->ClassName().toStdString());
        EXPECT_TRUE(shown.contains(cls->ClassName()));
        const QString path = TBaseConfigPageForm::GetClassConfig(cls).ConfigPath();
        EXPECT_TRUE(paths.contains(path)) << path.toStdString();
    }
    // No database, remote controller, port manager or GUI module: every
    // page still applies and saves what it has.
    EXPECT_TRUE(form.SaveClicked());
    // The test never sets this value; the page writes the default it shows.
    EXPECT_EQ(ReadBack(QStringLiteral("gui"), QStringLiteral("General"), QStringLiteral("ClockFormat")),
              QStringLiteral("tt"));
    // A value in quotes is stored in a second pair, which the program's own
    // read takes off again.
    fConfig->Flush();
    const TRef<TIniFileConfiguration> reread = MakeRef<TIniFileConfiguration>(ConfigFolder());
    EXPECT_EQ(reread->ReadString(QStringLiteral("Kestrova"), QStringLiteral("AudioEditor"), QStringLiteral("Parameters"),
                                 QString()),
              QStringLiteral("\"$FILENAME\""));
}

TEST_F(ConfigPagesModuleTest, TheControlPanelShowsThePagesMarkedForTheRunningProgram)
{
    TControlPanelForm panel(nullptr, nullptr, nullptr, &Instance());
    QSet<QString> shown;
    for (int i = 0; i < panel.PageCount(); ++i)
        shown.insert(panel.Page(i)->ClassInfo().ClassName());
    for (const TClass cls : ConfigPageClasses()) {
        SCOPED_TRACE(cls->ClassName().toStdString());
        // Comparing the two flags catches a missing page as well as one that should not be there.
        EXPECT_EQ(shown.contains(cls->ClassName()), TBaseConfigPageForm::GetClassConfig(cls).RuntimeConfigPage());
    }
    // Everything takes effect at the next start, or needs it.
    EXPECT_FALSE(shown.contains(QStringLiteral("TGUIConfigPageForm")));
    EXPECT_FALSE(shown.contains(QStringLiteral("TSerialPortsConfigPageForm")));
    EXPECT_TRUE(shown.contains(QStringLiteral("TDatabasesConfigPageForm")));
}

} // namespace
