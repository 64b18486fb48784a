// The text commands of the screen objects as a remote sends them, with the
// numbers bounded before use.

#include "GUI/ScreenObjects/TextObjectCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(TextObjectCommandsTest, CommandsAndTheirBounds)
{
    struct TCase
    {
        const char* Command;
        TTextObjectCommandKind Kind;
        QString Text;
        int Number;
        TColor Color;
    };
    // TEXT needs an argument, so a pair of quotes alone stands for the empty text, while quotes
    // around other text are kept. Sizes run from 1 to 500 and styles from 0 to 15, both ends
    // included, and a number too long for an integer is refused as well. Colours need the # and
    // six digits. TColor has red in its lowest byte, so #FF8000 becomes 0x0080FF.
    const QList<TCase> cases = {
        {"TEXT Hello world", tocText, "Hello world", 0, clNone},
        {"TEXT \"\"", tocText, "", 0, clNone},
        {"TEXT \"x\"", tocText, "\"x\"", 0, clNone},
        {"TEXT  two blanks", tocText, "two blanks", 0, clNone},
        {"TEXT", tocNone, "", 0, clNone},
        {"text lower", tocNone, "", 0, clNone},
        {"TEXTX a", tocNone, "", 0, clNone},
        {"FONTNAME DejaVu Sans", tocFontName, "DejaVu Sans", 0, clNone},
        {"FONTSIZE 14", tocFontSize, "", 14, clNone},
        {"FONTSIZE 1", tocFontSize, "", 1, clNone},
        {"FONTSIZE 500", tocFontSize, "", 500, clNone},
        {"FONTSIZE 0", tocNone, "", 0, clNone},
        {"FONTSIZE 501", tocNone, "", 0, clNone},
        {"FONTSIZE 99999999999999999999", tocNone, "", 0, clNone},
        {"FONTSIZE -3", tocNone, "", 0, clNone},
        {"FONTSTYLE 3", tocFontStyle, "", 3, clNone},
        {"FONTSTYLE 15", tocFontStyle, "", 15, clNone},
        {"FONTSTYLE 0", tocFontStyle, "", 0, clNone},
        {"FONTSTYLE 16", tocNone, "", 0, clNone},
        {"FONTCOLOR #FF8000", tocFontColor, "", 0, 0x0080FF},
        {"FONTCOLOR #ff8000", tocFontColor, "", 0, 0x0080FF},
        {"FONTCOLOR #FF800", tocNone, "", 0, clNone},
        {"FONTCOLOR FF8000", tocNone, "", 0, clNone},
        {"BACKGROUNDCOLOR #000010", tocBackgroundColor, "", 0, 0x100000},
        {"fontsize 14", tocNone, "", 0, clNone},
        {"", tocNone, "", 0, clNone},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Command);
        const TTextObjectCommand command = ParseTextObjectCommand(QString::fromUtf8(test.Command));
        EXPECT_EQ(command.Kind, test.Kind);
        // Text, number and colour are compared just for the kinds that use them; in the other rows
        // they are fillers.
        if (command.Kind == tocText || command.Kind == tocFontName)
            EXPECT_EQ(command.Text, test.Text);
        if (command.Kind == tocFontSize || command.Kind == tocFontStyle)
            EXPECT_EQ(command.Number, test.Number);
        if (command.Kind == tocFontColor || command.Kind == tocBackgroundColor)
            EXPECT_EQ(command.Color, test.Color);
    }
    // The bits are 1 bold, 2 italic, 4 underline and 8 strike out, so 3 = 1 + 2 and 12 = 4 + 8,
    // and 15 is the highest value with all four.
    EXPECT_EQ(FontStylesOfBits(3), TFontStyles(fsBold | fsItalic));
    EXPECT_EQ(FontStylesOfBits(12), TFontStyles(fsUnderline | fsStrikeOut));
}

} // namespace
