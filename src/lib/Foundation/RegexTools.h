#pragma once

// Regular-expression helpers over QRegularExpression (PCRE2). A match is
// searched anywhere in the text unless the pattern anchors it. A pattern
// that does not compile raises ERegularExpressionError naming the pattern
// and the fault.

#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

class IStrings;

KV_DECLARE_EXCEPTION(ERegularExpressionError, Exception)

// The values of all groups of one match, group 0 (the whole match) first.
struct TRegExValues
{
    QStringList Strings;

    int GetCount() const { return static_cast<int>(Strings.size()); }
    // The value, or the empty string when the index is out of range.
    QString GetString(int iIndex) const { return Strings.value(iIndex); }
};

// True and every group value when the text matches; false and empty values
// otherwise. A group that took no part in the match gives the empty string.
bool RegExMatchValues(const QString& iText, const QString& iPattern, TRegExValues& oValues);
bool RegExMatchValues(const QString& iText, const QString& iPattern,
                      QRegularExpression::PatternOptions iOptions, TRegExValues& oValues);

bool RegexMatches(const QString& iPattern, const QString& iText);

// As RegExMatchValues; oGroups is always a new list, holding the group values on a match.
bool RegexMatchGroups(const QString& iPattern, const QString& iText, TRef<IStrings>& oGroups);
// A new list of the parts between matches, empty parts included; an empty text gives none.
TRef<IStrings> RegexSplit(const QString& iPattern, const QString& iText);
