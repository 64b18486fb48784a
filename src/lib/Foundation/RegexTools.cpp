/*
 * Runs each match and split on a pattern compiled by CompiledPattern, which raises before any text
 * is searched when the pattern is invalid. RegexMatchGroups builds on RegExMatchValues, which pads
 * its result so that callers can reach every group by its number.
 */
#include "Foundation/RegexTools.h"

#include "Foundation/StringsAdapter.h"

namespace {

QRegularExpression CompiledPattern(const QString& iPattern, QRegularExpression::PatternOptions iOptions)
{
    QRegularExpression expression(iPattern, iOptions);
    if (!expression.isValid())
        throw ERegularExpressionError(QStringLiteral("Invalid regular expression \"%1\": %2 at offset %3")
                                          .arg(iPattern, expression.errorString())
                                          .arg(expression.patternErrorOffset()));
    return expression;
}

} // namespace

bool RegExMatchValues(const QString& iText, const QString& iPattern, TRegExValues& oValues)
{
    return RegExMatchValues(iText, iPattern, QRegularExpression::NoPatternOption, oValues);
}

bool RegExMatchValues(const QString& iText, const QString& iPattern,
                      QRegularExpression::PatternOptions iOptions, TRegExValues& oValues)
{
    // Cleared before the pattern is compiled, so an invalid one leaves no earlier values behind
    // either.
    oValues.Strings.clear();
    const QRegularExpressionMatch match = CompiledPattern(iPattern, iOptions).match(iText);
    if (!match.hasMatch())
        return false;
    oValues.Strings = match.capturedTexts();
    // capturedTexts() stops at the last group that took part.
    const int groupCount = match.regularExpression().captureCount() + 1;
    // The pattern (a)|(b)|(c) on "a" gives only two texts, the whole match and group 1; two empty
    // ones bring the list to 3 + 1 = 4.
    while (oValues.Strings.size() < groupCount)
        oValues.Strings.append(QString());
    return true;
}

bool RegexMatches(const QString& iPattern, const QString& iText)
{
    return CompiledPattern(iPattern, QRegularExpression::NoPatternOption).match(iText).hasMatch();
}

bool RegexMatchGroups(const QString& iPattern, const QString& iText, TRef<IStrings>& oGroups)
{
    oGroups = MakeRef<TStringsAdapter>();
    TRegExValues values;
    const bool matched = RegExMatchValues(iText, iPattern, values);
    oGroups->AddStringArray(values.Strings);
    return matched;
}

TRef<IStrings> RegexSplit(const QString& iPattern, const QString& iText)
{
    // Splitting an empty text would give one empty part instead of none.
    if (iText.isEmpty())
        return MakeRef<TStringsAdapter>();
    return MakeRef<TStringsAdapter>(iText.split(CompiledPattern(iPattern, QRegularExpression::NoPatternOption)));
}
