#pragma once

// How a command text becomes single commands. A text without ";" is one
// command as it stands. Otherwise it is cut at every ";": a part that starts
// with a double quote runs to the next lone double quote (two in a row stand
// for one; the enclosing ones go; without a closing one it runs to the end),
// and what follows the closing quote up to the next ";" is a part of its own;
// any other part runs to the next ";", its quotes ordinary characters. Empty
// parts count ("A;;B" has three, "A;" two).

#include <QString>
#include <QStringList>

// The parts as they stand, blanks included.
QStringList SplitCommandText(const QString& iText);

// Without the leading and trailing characters of codes up to 32.
QString TrimCommand(const QString& iCommand);

// The parts trimmed, the empty ones left out: the commands of the text.
QStringList SplitCommands(const QString& iText);
