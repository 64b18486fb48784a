/*
 * Checks the layout file functions that need no widgets: listing and naming presets, parsing
 * LAYOUT command lines, and reading one section into a TLayoutEntry. Most cases sit at a limit,
 * where an accepted value or name lies next to a refused one.
 */
#include "GUI/Layout/LayoutFile.h"

#include "Foundation/AutoSaveMemIniFile.h"
#include "Foundation/FileTools.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LayoutFileTest, PresetsAreListedInNaturalOrder)
{
    QTemporaryDir folder;
    // Left out of the list are layout.ini, which has no hyphen, layout-.ini, whose name is empty,
    // and the files with another prefix or extension. Numbers sort by value, so 2 comes before 10.
    for (const char* name : {"layout-10.ini", "layout-2.ini", "layout-Evening.ini", "layout-morning.ini", "layout.ini",
                             "layout-.ini", "other-3.ini", "layout-1.txt"})
        WriteFileBytes(QDir(folder.path()).filePath(QString::fromLatin1(name)), "[Toolbar]\r\nLeft=1\r\n");
    EXPECT_EQ(ListLayoutPresetNames(folder.path()),
              (QStringList{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("Evening"), QStringLiteral("morning")}));
}

TEST(LayoutFileTest, OnlyPlainNamesBecomePresetFiles)
{
    const struct
    {
        const char* Name;
        bool Valid;
    } rows[] = {
        {"Evening show", true}, {"2", true},       {"a.b", true},      {"", false},       {"   ", false},
        {"../x", false},        {"..", false},     {"a/b", false},     {"a\\b", false},   {"x..y", false},
        {"/etc/passwd", false}, {"a\nb", false},   {"a\tb", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString name = QString::fromLatin1(row.Name);
        EXPECT_EQ(IsValidPresetName(name), row.Valid);
        // A refused name yields an empty path, so a caller has to check for that before opening
        // the file. One dot inside a name is fine, two in a row are not.
        const QString file = LayoutPresetFileName(QStringLiteral("/config"), name);
        EXPECT_EQ(file, row.Valid ? QStringLiteral("/config/layout-") + name + QStringLiteral(".ini") : QString());
    }
}

TEST(LayoutFileTest, CommandsParseByTheirPatterns)
{
    // The preset name runs to the end of the line and may contain a blank, unlike a control name.
    // Kind, Name and Values of a refused row are placeholders that are not compared.
    const struct
    {
        const char* Text;
        bool Valid;
        TLayoutCommandKind Kind;
        const char* Name;
        int Values[4];
    } rows[] = {
        {"LAYOUT SET Playlist0 1 2 300 400", true, lckSet, "Playlist0", {1, 2, 300, 400}},
        {"LAYOUT MOVE Playlist0 10 20", true, lckMove, "Playlist0", {10, 20, 0, 0}},
        {"LAYOUT RESIZE Player0_1 30 40", true, lckResize, "Player0_1", {30, 40, 0, 0}},
        {"LAYOUT HIDE Toolbar", true, lckHide, "Toolbar", {}},
        {"LAYOUT SHOW Toolbar", true, lckShow, "Toolbar", {}},
        {"LAYOUT BRINGTOFRONT Cartwall", true, lckBringToFront, "Cartwall", {}},
        {"LAYOUT SENDTOBACK Cartwall", true, lckSendToBack, "Cartwall", {}},
        {"LAYOUT PRESET Evening show", true, lckPreset, "Evening show", {}},
        {"LAYOUT MOVE Playlist0 -10 20", false, lckSet, "", {}},
        {"LAYOUT MOVE Playlist0 10", false, lckSet, "", {}},
        {"LAYOUT MOVE Playlist0 10 20 ", false, lckSet, "", {}},
        {"LAYOUT MOVE Playlist0 99999999999 20", false, lckSet, "", {}},
        // A position plus a size must fit: values stop at the largest widget size.
        {"LAYOUT MOVE Playlist0 2147483600 5", false, lckSet, "", {}},
        {"LAYOUT SET Playlist0 0 0 16777216 1", false, lckSet, "", {}},
        {"LAYOUT SET Playlist0 16777215 16777215 16777215 16777215", true, lckSet, "Playlist0",
         {16777215, 16777215, 16777215, 16777215}},
        {"layout move Playlist0 10 20", false, lckSet, "", {}},
        {"LAYOUT JUMP Playlist0", false, lckSet, "", {}},
        {"LAYOUT PRESET", false, lckSet, "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        const std::optional<TLayoutCommand> command = ParseLayoutCommand(QString::fromLatin1(row.Text));
        ASSERT_EQ(command.has_value(), row.Valid);
        if (!command)
            continue;
        EXPECT_EQ(command->Kind, row.Kind);
        EXPECT_EQ(command->Name, QString::fromLatin1(row.Name));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(command->Values[i], row.Values[i]);
    }
}

TEST(LayoutFileTest, StoredValuesOutOfRangeKeepTheirDefaults)
{
    QTemporaryDir folder;
    const QString name = QDir(folder.path()).filePath(QStringLiteral("layout.ini"));
    WriteFileBytes(name, "[Huge]\r\nLeft=2147483647\r\nTop=-2147483648\r\nWidth=10\r\nHeight=16777216\r\n"
                         "[Edge]\r\nLeft=-16777215\r\nTop=16777215\r\nWidth=16777215\r\nHeight=-5\r\n");
    const TAutoSaveMemIniFile file(name);
    TLayoutEntry huge{QRect(1, 2, 3, 4), 0, false};
    ReadLayoutEntry(file, QStringLiteral("Huge"), huge, true);
    // Each value is judged alone: Left, Top and Height are out of range and keep 1, 2 and 4, while
    // Width 10 is taken. The height 16777216 is just one above the limit.
    EXPECT_EQ(huge.Rect, QRect(1, 2, 10, 4));
    TLayoutEntry edge;
    ReadLayoutEntry(file, QStringLiteral("Edge"), edge, true);
    // Unlike a command, a stored value may be negative, even a height. QRect keeps corners, not
    // sizes, so the sum must fit an int: at most 16777215 + 16777215 = 33554430.
    EXPECT_EQ(edge.Rect, QRect(-16777215, 16777215, 16777215, -5));
    EXPECT_EQ(edge.Rect.width(), 16777215);
}

} // namespace
