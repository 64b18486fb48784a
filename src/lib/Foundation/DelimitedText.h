#pragma once

// The small text forms of exchanged library files: CSV records (quoted
// values with delimiters, doubled quotes and line breaks), fields that
// blanks also separate, durations as clock texts, and storage paths.

#include <QString>
#include <QStringList>

// The fields of one CSV record: only iDelimiter separates, a field in
// double quotes may hold delimiters, line breaks and doubled quotes.
QStringList SplitCSVRecord(const QString& iRecord, QChar iDelimiter);
// False while a double quote of the text is still open.
bool CSVRecordComplete(const QString& iText);
// The delimiter of a file, from its header line: TAB, ";" or ",",
// whichever occurs first in this order outside quotes.
QChar DetectCSVDelimiter(const QString& iHeader);
// The value quoted for the file; unchanged without a quote character.
QString QuoteCSVValue(const QString& iValue, QChar iQuote, bool iQuoted);
// QuoteCSVValue appended to ioText, without a string of its own.
void AppendCSVValue(QString& ioText, const QString& iValue, QChar iQuote, bool iQuoted);

// Seconds of "ss", "mm:ss" or "hh:mm:ss", each with an optional fraction
// after a point, whatever the locale; 0 for anything else.
double ParseImportedDuration(const QString& iText);
// The DRS2006 fields: iSeparator and, outside double quotes, blanks
// separate them.
QStringList SplitLooseFields(const QString& iLine, QChar iSeparator);
// A storage location and a file name joined by exactly one separator.
QString JoinStoragePath(const QString& iLocation, const QString& iFilename);
