/*
 * Turns a table of key, shape fragment and colour into complete SVG documents and registers each
 * with the cache. The fragments hold only the inner elements; Icon wraps them in an svg root whose
 * fill colours every shape that sets none itself. One fragment can therefore serve several keys in
 * different colours. Adding an icon takes a fragment, a colour and a row in the table; the
 * registering loop picks it up.
 */
#include "GUI/Tools/BuiltInIcons.h"

#include "GUI/Tools/SVGCache.h"

#include <QByteArray>
#include <QString>

namespace {

// Shapes on a 24 x 24 grid; the colours say what a button does: green
// starts, red stops, amber holds, blue moves on, violet listens.
constexpr char cGreen[] = "#2f9e44";
constexpr char cRed[] = "#e03131";
constexpr char cAmber[] = "#f08c00";
constexpr char cBlue[] = "#1c7ed6";
constexpr char cViolet[] = "#9c36b5";
constexpr char cTeal[] = "#0c8599";
constexpr char cIndigo[] = "#4c6ef5";

// Filled shapes.
constexpr char cPlay[] = "<path d='M7 4 L20 12 L7 20 Z'/>";
constexpr char cStop[] = "<rect x='5' y='5' width='14' height='14' rx='1.5'/>";
// The two bars, 5 to 10 and 14 to 19, lie symmetrically about the centre line at 12.
constexpr char cPause[] = "<rect x='5' y='4' width='5' height='16' rx='1'/><rect x='14' y='4' width='5' height='16' rx='1'/>";
constexpr char cNext[] = "<path d='M4 4 L14 12 L4 20 Z'/><rect x='15' y='4' width='4' height='16' rx='1'/>";
// A wedge, tall on the left and falling to nothing on the right.
constexpr char cFadeOut[] = "<path d='M3 5 L21 19 L3 19 Z'/>";
// The bar and triangle of cNext turned round, so it points back to the left.
constexpr char cReset[] = "<rect x='4' y='4' width='4' height='16' rx='1'/><path d='M20 4 L9 12 L20 20 Z'/>";
constexpr char cEject[] = "<path d='M12 4 L20 13 L4 13 Z'/><rect x='4' y='16' width='16' height='4' rx='1'/>";
// The second arrow is the first turned by 180 degrees about (12, 12): each point x, y becomes 24 -
// x, 24 - y.
constexpr char cLoop[] =
    "<path d='M4 12 A8 8 0 0 1 17.7 6.3 L20 4 L20 11 L13 11 L15.6 8.4 A5 5 0 0 0 7 12 Z'/>"
    "<path d='M20 12 A8 8 0 0 1 6.3 17.7 L4 20 L4 13 L11 13 L8.4 15.6 A5 5 0 0 0 17 12 Z'/>";
// A stroke does not inherit the root's fill, so outlined shapes name their colour as COLOR, which
// Icon replaces. Without the fill='none' the open arc would be filled as well.
constexpr char cHeadphones[] =
    "<path d='M4 15 V12 A8 8 0 0 1 20 12 V15' fill='none' stroke-width='2.5' stroke='COLOR'/>"
    "<rect x='2.5' y='13' width='6' height='8' rx='2'/><rect x='15.5' y='13' width='6' height='8' rx='2'/>";
// Each T continues the curve with a mirrored control point, so the wave swings evenly up and down.
constexpr char cFloat[] =
    "<path d='M3 10 Q6 6 9 10 T15 10 T21 10' fill='none' stroke-width='2.5' stroke='COLOR'/>"
    "<rect x='3' y='15' width='18' height='4' rx='1'/>";
constexpr char cPencil[] = "<path d='M4 20 L5.2 14.8 L15 5 L19 9 L9.2 18.8 Z'/><path d='M16.4 3.6 L18 2 L22 6 L20.4 7.6 Z'/>";
constexpr char cUp[] = "<path d='M12 3 L21 12 L15 12 L15 21 L9 21 L9 12 L3 12 Z'/>";
// cUp mirrored at y = 12; a change to one arrow needs the same change in the other.
constexpr char cDown[] = "<path d='M12 21 L21 12 L15 12 L15 3 L9 3 L9 12 L3 12 Z'/>";
// Three bars, each 3 high with gaps of 2.5 between them.
constexpr char cMenu[] =
    "<rect x='3' y='5' width='18' height='3' rx='1'/><rect x='3' y='10.5' width='18' height='3' rx='1'/>"
    "<rect x='3' y='16' width='18' height='3' rx='1'/>";
constexpr char cStar[] = "<path d='M12 2.5 L14.9 8.6 L21.5 9.3 L16.5 13.8 L17.9 20.4 L12 17 L6.1 20.4 L7.5 13.8 L2.5 9.3 L9.1 8.6 Z'/>";
constexpr char cNewPage[] =
    "<path d='M5 2 H14 L19 7 V22 H5 Z' fill='none' stroke-width='2' stroke='COLOR'/>"
    "<rect x='11' y='10' width='2' height='9'/><rect x='7.5' y='13.5' width='9' height='2'/>";
constexpr char cFolder[] = "<path d='M2 5 H9 L11 7 H22 V20 H2 Z'/>";
// The label and shutter are painted white over the body, so they come after it and set their own
// fill.
constexpr char cDisk[] =
    "<path d='M3 3 H17 L21 7 V21 H3 Z'/><rect x='7' y='3' width='9' height='6' fill='#ffffff'/>"
    "<rect x='6' y='13' width='12' height='6' fill='#ffffff'/>";
constexpr char cClosePage[] =
    "<path d='M5 2 H14 L19 7 V22 H5 Z' fill='none' stroke-width='2' stroke='COLOR'/>"
    "<path d='M8 11 L9.4 9.6 L12 12.2 L14.6 9.6 L16 11 L13.4 13.6 L16 16.2 L14.6 17.6 L12 15 L9.4 17.6 L8 16.2 "
    "L10.6 13.6 Z'/>";
// Three tiles and, in place of the fourth, a pencil.
constexpr char cGrid[] =
    "<rect x='3' y='3' width='8' height='8' rx='1'/><rect x='13' y='3' width='8' height='8' rx='1'/>"
    "<rect x='3' y='13' width='8' height='8' rx='1'/><path d='M13 21 L13.8 17.4 L19.2 12 L22 14.8 L16.6 20.2 Z'/>";
constexpr char cBin[] =
    "<rect x='4' y='4' width='16' height='3' rx='1'/><rect x='9' y='2' width='6' height='2'/>"
    "<path d='M6 8 H18 L17 22 H7 Z'/>";
constexpr char cDocument[] = "<path d='M5 2 H14 L19 7 V22 H5 Z'/>";
// Half the stroke width lies outside the radius: 9 + 1.25 reaches 10.25 from the centre, still
// inside the grid's 12.
constexpr char cClock[] =
    "<circle cx='12' cy='12' r='9' fill='none' stroke-width='2.5' stroke='COLOR'/>"
    "<path d='M11 6 H13 V12 L16.5 15.5 L15 17 L11 13 Z'/>";
// The bands leave gaps of 2 at the sides, which show the background and separate the discs.
constexpr char cDatabase[] =
    "<ellipse cx='12' cy='5' rx='8' ry='3'/><path d='M4 7 Q12 12 20 7 V11 Q12 16 4 11 Z'/>"
    "<path d='M4 13 Q12 18 20 13 V18 Q12 23 4 18 Z'/>";
constexpr char cSearch[] =
    "<circle cx='10' cy='10' r='6' fill='none' stroke-width='2.5' stroke='COLOR'/>"
    "<path d='M14 15.5 L15.5 14 L21 19.5 L19.5 21 Z'/>";

// Makes a whole SVG document from a fragment. iColor goes into the root's fill and into every
// COLOR placeholder of the shapes.
QByteArray Icon(const char* iShapes, const char* iColor)
{
    QString shapes = QString::fromLatin1(iShapes);
    shapes.replace(QStringLiteral("COLOR"), QString::fromLatin1(iColor));
    // The two-argument arg() replaces %1 and %2 in one pass, so text inside the shapes is never
    // taken for a placeholder.
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='%1'>%2</svg>")
        .arg(QString::fromLatin1(iColor), shapes)
        .toUtf8();
}

// One row of the table. The pointers refer to string constants of static lifetime, so rows can
// share a fragment or a colour and nothing is freed.
struct TBuiltInIcon
{
    const char* Name;
    const char* Shapes;
    const char* Color;
};

// The player buttons' keys, the control bar's and the cartwall toolbar's
// buttons that show a glyph.
constexpr TBuiltInIcon cIcons[] = {
    {"player\\start", cPlay, cGreen},
    {"player\\stop", cStop, cRed},
    {"player\\pause", cPause, cAmber},
    {"player\\close", cEject, cBlue},
    {"player\\pfl", cHeadphones, cViolet},
    {"player\\loop", cLoop, cTeal},
    {"player\\fadeout", cFadeOut, cBlue},
    {"player\\reset", cReset, cBlue},
    {"controlbar\\stop", cStop, cRed},
    {"controlbar\\play", cPlay, cGreen},
    {"controlbar\\next", cNext, cBlue},
    {"controlbar\\autofloat", cFloat, cTeal},
    {"controlbar\\editbar", cPencil, cIndigo},
    {"controlbar\\moveup", cUp, cIndigo},
    {"controlbar\\movedown", cDown, cIndigo},
    {"cartwall\\menu", cMenu, cIndigo},
    {"cartwall\\favorites", cStar, cAmber},
    {"cartwall\\newpage", cNewPage, cIndigo},
    {"cartwall\\openpage", cFolder, cAmber},
    {"cartwall\\savepage", cDisk, cBlue},
    {"cartwall\\closepage", cClosePage, cRed},
    {"cartwall\\designmode", cGrid, cTeal},
    {"cartwall\\next", cNext, cBlue},
    {"browser\\recyclebin", cBin, cRed},
    {"browser\\directory", cFolder, cAmber},
    {"browser\\file", cDocument, cIndigo},
    {"browser\\clock", cClock, cTeal},
    {"browser\\database", cDatabase, cBlue},
    {"browser\\search", cSearch, cViolet},
};

} // namespace

void RegisterBuiltInIcons(TSVGCache& ioCache)
{
    // The names and fragments must stay Latin-1, since both are converted with fromLatin1. The
    // doubled backslash in the table is a single one in the key.
    for (const TBuiltInIcon& icon : cIcons)
        ioCache.RegisterBuiltInSVG(QString::fromLatin1(icon.Name), Icon(icon.Shapes, icon.Color));
}
