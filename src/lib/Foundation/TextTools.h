#pragma once

// Conversions that configuration, protocols and files need again and again:
// booleans and numbers as text independent of the user's locale, URL and
// RDS encodings, hexadecimal and Base64, 8-bit text, MD5, GUID strings,
// natural comparison and argument splitting. All are pure functions, safe on
// any thread.
//
// "8-bit text" (the Ansi routines) is Windows-1252, the code page the
// installations' files and peers were written with; it is converted by our
// own table so the result does not depend on how Qt was built.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

class IStrings;
class TStringList;

// Booleans

QString BoolToOnOff(bool iValue);
QString BoolToTrueFalse(bool iValue);
// True for "on"/"true" in any letter case or exactly "1", false for
// "off"/"false" in any case or exactly "0", otherwise iDefault.
bool StrToBoolDef(const QString& iText, bool iDefault);
inline bool BoolOf(quint8 iByte) { return iByte != 0; }

// Numbers

// Accepts "." and "," as decimal separator, then parses with the user's
// locale (QLocale()); group separators are not accepted.
bool TryStrToFloatAnySep(const QString& iText, double& oValue);
bool TryStrToFloatAnySep(const QString& iText, float& oValue);
// As TryStrToFloatAnySep; raises EConvertError "Invalid floating point
// value: <text>". StrToFloatAnySep<float>(text) gives single precision.
template <class T = double>
T StrToFloatAnySep(const QString& iText);
template <>
double StrToFloatAnySep<double>(const QString& iText);
template <>
float StrToFloatAnySep<float>(const QString& iText);
double StrToFloatAnySepDef(const QString& iText, double iDefault);
float StrToFloatAnySepDef(const QString& iText, float iDefault);

// "%.<iDecimals>f" with "." whatever the locale, without group separators.
QString FloatToStrDot(int iDecimals, double iValue);
QString FloatToStr3Dot(double iValue);

// iStored when both values rounded to iDigits decimal places (-20..20,
// clamped; negative rounds to tens, hundreds...) are equal, else iEdited: a
// value shown rounded and saved back unchanged keeps its full precision.
// Ties round away from zero, as FloatToStrDot shows them.
double KeepIfSameRounded(double iEdited, double iStored, int iDigits);

// Decimal text left-padded with "0" to at least iWidth characters; a minus
// sign counts as one of them and stays in front ("-07" for width 3).
QString IntToStrZeroPad(int iWidth, qint64 iValue);
// The empty string when iValue equals iDefault, else its decimal text.
QString IntToStrOrEmpty(qint64 iValue, qint64 iDefault);

// String lists

// The strings joined with iSeparator. With a quote character other than
// U+0000 each string is quoted with it, quote characters inside doubled.
QString JoinStringList(const QStringList& iList, QChar iSeparator, QChar iQuote = QChar());
QString JoinStringList(const IStrings& iList, QChar iSeparator, QChar iQuote = QChar());

// Replace the target's lines by the source's, data values included.
void IStringsToStrings(const IStrings* iSource, TStringList& oTarget);
void StringsToIStrings(const TStringList& iSource, IStrings* oTarget);

// 8-bit text

// Windows-1252 bytes of the text; characters the code page lacks become "?".
QByteArray StringToAnsiBytes(const QString& iText);
// Text of Windows-1252 bytes; the five unassigned codes give the C1 control
// character of the same value.
QString AnsiBytesToString(const QByteArray& iBytes);

// URL and character-set encodings

// Every byte below 33 or above 126 and every one of space # % & * + / < > [ ]
// becomes "%XX" (upper-case hex); all other bytes are copied.
QByteArray PercentEncodeBytes(const QByteArray& iBytes);
QByteArray PercentEncodeAnsi(const QString& iText);
QByteArray PercentEncodeUTF8(const QString& iText);
// 0-9 A-Z a-z ! ' ( ) * - . _ ~
bool IsUnreservedURLChar(char iChar);
// Form encoding of the UTF-8 bytes: unreserved characters kept, space as
// "+", every other byte "%XX".
QByteArray URLEncodeForm(const QString& iText);
// The RDS EBU Latin code of every UTF-16 unit: below 32 copied, else the
// first code of the table holding that character, or "_".
QByteArray UnicodeToEBULatin(const QString& iText);

// Hexadecimal and Base64

// The Windows-1252 bytes of the text as "4B 65 ..." (upper-case hex).
QString StringToHexBytes(const QString& iText);
QString BytesToHexSpaced(const QByteArray& iBytes);
// 16 upper-case hex digits (two's complement for negative values).
QString Int64ToHex16(qint64 iValue);

// Standard Base64 with padding and without line breaks.
QString EncodeBase64Bytes(const QByteArray& iBytes);
// Empty when the text is not valid Base64.
QByteArray DecodeBase64Bytes(const QString& iText);
// False on invalid text; oBytes is cleared first.
bool TryDecodeBase64Bytes(const QString& iText, QByteArray& oBytes);
// "base64:" followed by the Base64 of the text's UTF-8 bytes. Passwords are
// stored this way: an encoding, not encryption.
QString EncodeBase64Prefixed(const QString& iText);
// Decodes a text starting with exactly "base64:"; any other text is returned
// unchanged, so hand-written plain values still work. Raises EConvertError
// when the rest is not valid Base64.
QString DecodeBase64Prefixed(const QString& iText);

// Hashes and GUIDs

// MD5 of the UTF-8 bytes, 32 lower-case hex digits.
QString MD5HexUTF8(const QString& iText);
// A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString CreateGUIDString();
// A random (version 4) GUID in the same form, for IDs that only have to
// differ (items, logging tickets): made by a generator per thread, seeded
// once from the system's random source, so it costs no system call. Never
// for anything that must be unguessable.
QString CreateUniqueIDString();
inline bool SameGUID(const QUuid& iA, const QUuid& iB) { return iA == iB; }

// Comparison and splitting

// Compares without an early exit, so the time taken tells nothing about how
// much of a guess (a password, a digest, a token) was right.
bool ConstantTimeEquals(const QByteArray& iA, const QByteArray& iB);

// The shell's logical order for file names: runs of ASCII digits compare by
// numeric value (any length), letters without regard to case (simple case
// folding), everything else by code unit. Negative, zero or positive.
int CompareTextNatural(const QString& iA, const QString& iB);

// Splits at spaces; double-quoted parts may hold spaces. A part that begins
// and ends with a double quote loses both; parts are trimmed and empty ones
// dropped.
QStringList SplitQuotedArgs(const QString& iText);
