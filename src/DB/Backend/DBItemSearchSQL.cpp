/*
 * Turns an item search filter into SQL predicates and a matching list of named parameters.
 * AddFilters walks the filter's text fields, item types, duration, ramp and attributes, and
 * appends a predicate together with the parameters it names, so the two lists stay in step. The
 * caller puts WhereSQL into a statement, prepares it and then calls BindParams. MatchSearchTerms
 * stands apart: it touches no builder state and tests words against one item in memory.
 */
#include "DB/Backend/DBItemSearchSQL.h"

#include "DB/SQL/SQLConnection.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/EnumHelpers.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

#include <QVector>

namespace {

TItemSearchTextComparison FromTextCondition(TItemSearchTextCondition iCondition)
{
    switch (iCondition) {
    case istcEquals:
        return itcEquals;
    case istcStartsWith:
        return itcStartsWith;
    case istcContains:
        return itcContains;
    case istcDoesNotEqual:
        return itcDoesNotEqual;
    case istcDoesNotStartWith:
        return itcDoesNotStartWith;
    case istcDoesNotContain:
        return itcDoesNotContain;
    }
    // Reached only by a value outside the cases above; itcNone makes TextComparison return an
    // empty text, and AddFilters then skips the field.
    return itcNone;
}

TItemSearchTextComparison FromAttributeCondition(TItemSearchAttributeCondition iCondition)
{
    switch (iCondition) {
    case isacEquals:
        return itcEquals;
    case isacStartsWith:
        return itcStartsWith;
    case isacContains:
        return itcContains;
    case isacDoesNotEqual:
        return itcDoesNotEqual;
    case isacDoesNotStartWith:
        return itcDoesNotStartWith;
    case isacDoesNotContain:
        return itcDoesNotContain;
    // The range and list conditions have no single comparison; AddFilters builds those itself and
    // never sends them here.
    default:
        return itcNone;
    }
}

// A macro, not finished SQL: it has to be expanded before the engine sees the text. PostgreSQL
// needs ILIKE to ignore letter case, as its LIKE respects it.
const QString cComparison = QStringLiteral(" {IIF (PG, ILIKE, LIKE)} ");

} // namespace

TItemSearchSQLBuilder::TItemSearchSQLBuilder(TDBSQLServerType iServerType)
    : fServerType(iServerType)
{
}

// Builds the right side of a LIKE. The wildcards are joined on in SQL, so the parameter carries
// the user's value unchanged. For "contains" on title_value, MySQL gets CONCAT('%' , :title_value,
// '%'), SQL Server '%' + :title_value + '%', and the others '%' || :title_value || '%'.
QString TItemSearchSQLBuilder::Pattern(const QString& iParam, bool iLeading, bool iTrailing) const
{
    const QString param = u':' + iParam;
    if (!iLeading && !iTrailing)
        return param;
    // MySQL reads || as a logical OR by default, so it needs CONCAT.
    if (IsMySQL(fServerType))
        return QStringLiteral("CONCAT(") + (iLeading ? QStringLiteral("'%' , ") : QString()) + param
               + (iTrailing ? QStringLiteral(", '%'") : QString()) + u')';
    if (fServerType == stMSSQL)
        return (iLeading ? QStringLiteral("'%' + ") : QString()) + param
               + (iTrailing ? QStringLiteral(" + '%'") : QString());
    return (iLeading ? QStringLiteral("'%' || ") : QString()) + param
           + (iTrailing ? QStringLiteral(" || '%'") : QString());
}

// iCondition holds a TItemSearchTextComparison value. An empty result means there is no comparison
// to make; the caller must then add neither predicate nor parameter.
QString TItemSearchSQLBuilder::TextComparison(const QString& iField, int iCondition, const QString& iParam) const
{
    // A missing or empty field fails the negated conditions too: "does not contain x" finds only
    // rows that have a text. The NULL test is spelled out because NOT over a NULL comparison
    // yields NULL, not true.
    const auto negated = [&](const QString& iPattern) {
        return u'(' + iField + QStringLiteral(" IS NOT NULL AND ") + iField + QStringLiteral(" <> '' AND NOT (") + iField
               + cComparison + iPattern + QStringLiteral("))");
    };
    switch (iCondition) {
    case itcEquals:
        return iField + cComparison + Pattern(iParam, false, false);
    case itcStartsWith:
        return iField + cComparison + Pattern(iParam, false, true);
    case itcContains:
        return iField + cComparison + Pattern(iParam, true, true);
    case itcDoesNotEqual:
        return negated(Pattern(iParam, false, false));
    case itcDoesNotStartWith:
        return negated(Pattern(iParam, false, true));
    case itcDoesNotContain:
        return negated(Pattern(iParam, true, true));
    default:
        return {};
    }
}

void TItemSearchSQLBuilder::AddString(const QString& iName, const QString& iValue)
{
    fParams.append(TItemSearchSQLParam{iName, ispkString, iValue, 0});
}

void TItemSearchSQLBuilder::AddFloat(const QString& iName, double iValue)
{
    fParams.append(TItemSearchSQLParam{iName, ispkFloat, QString(), iValue});
}

// Meant for one call per builder: the parameter names are fixed, so a second filter would use
// :title_value again for another value. Each section adds its parameters only along with the
// predicate that mentions them.
void TItemSearchSQLBuilder::AddFilters(const IItemSearchFilter* iFilter)
{
    if (!iFilter)
        return;
    // 1. Text fields.
    const QString idAsText =
        IsMySQL(fServerType) ? QStringLiteral("CAST(i.idx AS CHAR)") : QStringLiteral("CAST(i.idx AS VARCHAR(255))");
    const struct
    {
        TRef<IItemSearchTextFieldConfig> Config;
        QString Field;
        QString Param;
    } fields[] = {
        {iFilter->GetTitle(), QStringLiteral("i.title"), QStringLiteral("title_value")},
        {iFilter->GetArtist(), QStringLiteral("i.artist"), QStringLiteral("artist_value")},
        {iFilter->GetComment(), QStringLiteral("i.comment"), QStringLiteral("comment_value")},
        {iFilter->GetEndType(), QStringLiteral("i.endtype"), QStringLiteral("endtype_value")},
        {iFilter->GetDatabaseID(), idAsText, QStringLiteral("databaseid_value")},
        {iFilter->GetExternalID(), QStringLiteral("i.externalid"), QStringLiteral("externalid_value")},
    };
    for (const auto& field : fields) {
        if (!field.Config || field.Config->GetValue().isEmpty())
            continue;
        const QString predicate =
            TextComparison(field.Field, FromTextCondition(field.Config->GetCondition()), field.Param);
        // Skipping before AddString keeps out a parameter that no predicate names.
        if (predicate.isEmpty())
            continue;
        fPredicates.append(predicate);
        AddString(field.Param, field.Config->GetValue());
    }

    // 2. Item types.
    if (const TRef<IItemSearchPlaylistItemTypesFilter> types = iFilter->GetItemTypes()) {
        const TPlaylistItemTypes set = types->GetItemTypes();
        // An empty set means no restriction, whichever condition is chosen.
        if (!set.IsEmpty()) {
            QStringList terms;
            for (int ordinal = 1; ordinal < cPlaylistItemTypeCount; ++ordinal) {
                const auto type = static_cast<TPlaylistItemType>(ordinal);
                if (!set.Contains(type))
                    continue;
                // Numbered by the terms collected so far, not by the ordinal: types with ordinals
                // 3 and 7 become itemtype0 and itemtype1. The name must therefore be formed before
                // the append.
                const QString name = QStringLiteral("itemtype") + QString::number(terms.size());
                terms.append(QStringLiteral("i.type=:") + name);
                AddString(name, TEnum<TPlaylistItemType>::ToKey(type));
            }
            const QString list = terms.join(QStringLiteral(" OR "));
            // pitUnknown in the set stands for rows whose type is NULL. It gets no parameter, as =
            // never matches NULL.
            const bool none = set.Contains(pitUnknown);
            QString result;
            // Excluding one known type gives "i.type IS NULL OR (i.type IS NOT NULL AND NOT
            // (i.type=:itemtype0))", so rows without a type stay in. With pitUnknown also excluded
            // it becomes "i.type IS NOT NULL AND NOT (i.type=:itemtype0)", and they drop out.
            if (types->GetCondition() == isescNoneOf) {
                if (none)
                    result = list.isEmpty() ? QStringLiteral("i.type IS NOT NULL")
                                            : QStringLiteral("i.type IS NOT NULL AND NOT (") + list + u')';
                else
                    result = list.isEmpty() ? QStringLiteral("i.type IS NULL")
                                            : QStringLiteral("i.type IS NULL OR (i.type IS NOT NULL AND NOT (") + list
                                                  + QStringLiteral("))");
            } else if (none) {
                result = list.isEmpty() ? QStringLiteral("i.type IS NULL") : QStringLiteral("i.type IS NULL OR ") + list;
            } else {
                result = list;
            }
            // The set was not empty, yet it produced neither a term nor a NULL test. A condition
            // that is false for every row keeps the search from returning everything.
            if (result.isEmpty())
                result = QStringLiteral("1=0");
            // The brackets keep an OR inside the predicate from escaping when WhereSQL joins with
            // AND.
            fPredicates.append(u'(' + result + u')');
        }
    }

    // 3. Duration.
    if (const TRef<IItemSearchTimeValueFieldConfig> duration = iFilter->GetDuration()) {
        const double minimum = duration->GetMinValue();
        const double maximum = duration->GetMaxValue();
        // A bound of zero or less counts as not set: minimum 180 with maximum 0 yields only
        // "(i.duration >= :duration_min)".
        if (minimum > 0 || maximum > 0) {
            QStringList parts;
            if (minimum > 0) {
                parts.append(QStringLiteral("i.duration >= :duration_min"));
                AddFloat(QStringLiteral("duration_min"), minimum);
            }
            if (maximum > 0) {
                parts.append(QStringLiteral("i.duration <= :duration_max"));
                AddFloat(QStringLiteral("duration_max"), maximum);
            }
            fPredicates.append(u'(' + parts.join(QStringLiteral(" AND ")) + u')');
        }
    }

    // 4. Ramp.
    if (const TRef<IItemSearchTimeValueFieldConfig> ramp = iFilter->GetRamp()) {
        const double minimum = ramp->GetMinValue();
        const double maximum = ramp->GetMaxValue();
        if (minimum > 0 || maximum > 0) {
            // Both bounds go into the same subquery, so a single ramp marker has to satisfy them
            // together; one marker above the minimum and another below the maximum do not add up
            // to a match.
            QString predicate = QStringLiteral(
                "EXISTS (SELECT 1 FROM item_cuemarkers c WHERE c.item=i.idx AND c.type IN (:ramp_type0, :ramp_type1, "
                ":ramp_type2)");
            const TCuePositionType ramps[] = {ptRamp1, ptRamp2, ptRamp3};
            for (int k = 0; k < 3; ++k)
                AddString(QStringLiteral("ramp_type") + QString::number(k), TEnum<TCuePositionType>::ToKey(ramps[k]));
            if (minimum > 0) {
                predicate += QStringLiteral(" AND c.value >= :ramp_min");
                AddFloat(QStringLiteral("ramp_min"), minimum);
            }
            if (maximum > 0) {
                predicate += QStringLiteral(" AND c.value <= :ramp_max");
                AddFloat(QStringLiteral("ramp_max"), maximum);
            }
            // Closes the bracket opened by EXISTS.
            fPredicates.append(predicate + u')');
        }
    }

    // 5. Attributes.
    const TRef<IItemSearchAttributeConfigList> attributes = iFilter->GetAttributes();
    // A null list ends the loop at once.
    for (int n = 0; attributes && n < attributes->GetCount(); ++n) {
        const TRef<IItemSearchAttributeConfig> attribute = attributes->GetItem(n);
        if (!attribute || attribute->GetAttribute().isEmpty())
            continue;
        // The position in the list makes the names unique, so two conditions on the same attribute
        // do not collide: the entries at 0 and 2 use attr0_ and attr2_, and a skipped entry merely
        // leaves a gap.
        const QString q = QStringLiteral("attr") + QString::number(n) + u'_';
        // Since the test is an EXISTS, an item lacking the attribute fails the negated conditions
        // as well, and where an item has several rows of that name one fitting row is enough.
        const QString head = QStringLiteral("EXISTS (SELECT 1 FROM item_attributes a WHERE a.item=i.idx AND a.name=:")
                             + q + QStringLiteral("name AND ");
        QString body;
        // Held back until the body is known to be non-empty, then added to fParams together with
        // the attribute's name.
        QList<TItemSearchSQLParam> values;
        const auto value = [&](const QString& iName, const QString& iValue) {
            values.append(TItemSearchSQLParam{iName, ispkString, iValue, 0});
        };
        const TItemSearchAttributeCondition condition = attribute->GetCondition();
        switch (condition) {
        case isacInBetween:
        case isacNotInBetween: {
            const QString minimum = attribute->GetMinValue();
            const QString maximum = attribute->GetMaxValue();
            // Without bounds the body stays empty and the attribute is dropped below.
            if (minimum.isEmpty() && maximum.isEmpty())
                break;
            // Inside includes the bounds, outside excludes them. With "B" and "D", inside gives
            // "a.value >= B AND a.value <= D" and outside "a.value < B OR a.value > D", with
            // parameters in place of the letters. With one bound only that half remains.
            const bool inside = condition == isacInBetween;
            QStringList parts;
            if (!minimum.isEmpty()) {
                parts.append((inside ? QStringLiteral("a.value >= :") : QStringLiteral("a.value < :")) + q
                             + QStringLiteral("value_min"));
                value(q + QStringLiteral("value_min"), minimum);
            }
            if (!maximum.isEmpty()) {
                parts.append((inside ? QStringLiteral("a.value <= :") : QStringLiteral("a.value > :")) + q
                             + QStringLiteral("value_max"));
                value(q + QStringLiteral("value_max"), maximum);
            }
            body = inside ? parts.join(QStringLiteral(" AND "))
                          : QStringLiteral("a.value IS NOT NULL AND a.value <> '' AND (")
                                + parts.join(QStringLiteral(" OR ")) + u')';
            break;
        }
        case isacOneOf:
        case isacNoneOf: {
            QStringList parts;
            // "rock; pop;;" gives the two pieces "rock" and "pop", named value0 and value1 after
            // the prefix; blanks around a piece and empty pieces are dropped.
            for (const QString& raw : attribute->GetValue().split(u';')) {
                const QString piece = raw.trimmed();
                if (piece.isEmpty())
                    continue;
                const QString name = q + QStringLiteral("value") + QString::number(parts.size());
                parts.append(TextComparison(QStringLiteral("a.value"),
                                            condition == isacOneOf ? itcEquals : itcDoesNotEqual, name));
                value(name, piece);
            }
            // "One of" needs a single hit, hence OR; "none of" must differ from each piece, hence
            // AND. If only separators were entered, the body stays empty and the condition is
            // ignored.
            if (!parts.isEmpty())
                body = QStringLiteral("a.value IS NOT NULL AND a.value <> '' AND (")
                       + parts.join(condition == isacOneOf ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + u')';
            break;
        }
        default:
            if (!attribute->GetValue().isEmpty()) {
                body = TextComparison(QStringLiteral("a.value"), FromAttributeCondition(condition),
                                      q + QStringLiteral("value"));
                // An unsupported condition leaves the body empty, so its value is not kept either.
                if (!body.isEmpty())
                    value(q + QStringLiteral("value"), attribute->GetValue());
            }
            break;
        }
        if (body.isEmpty())
            continue;
        fPredicates.append(head + body + u')');
        AddString(q + QStringLiteral("name"), attribute->GetAttribute());
        fParams.append(values);
    }
}

// The statement must have been prepared from SQL that contains the predicates, since every
// collected parameter is bound. Binding goes by name, so the order of fParams does not matter.
void TItemSearchSQLBuilder::BindParams(ISQLPreparedStatement& iStatement) const
{
    for (const TItemSearchSQLParam& param : fParams) {
        if (param.Kind == ispkFloat)
            iStatement.SetFloatByName(param.Name, param.FloatValue);
        else
            iStatement.SetStringByName(param.Name, param.StringValue);
    }
}

bool TItemSearchSQLBuilder::MatchSearchTerms(const QStringList& iWords, qint64 iItemID, const QString& iArtist,
                                             const QString& iExternalID, const QString& iTitle)
{
    const int n = static_cast<int>(iWords.size());
    if (n == 0)
        return false;
    const QString artist = iArtist.toLower();
    const QString title = iTitle.toLower();
    const QString externalID = iExternalID.toLower();
    // Expects a phrase already in lower case, like the three texts. The ID has to match in full:
    // for item 17 "17" and "017" match, but "1" does not.
    const auto matches = [&](const QString& iPhrase) {
        if (artist.startsWith(iPhrase) || title.startsWith(iPhrase) || externalID.startsWith(iPhrase))
            return true;
        // The ID is the run's own text: toLongLong would skip blanks around
        // it, and a run that is no number matches no ID (not even 0).
        if (iPhrase.isEmpty() || iPhrase.front().isSpace() || iPhrase.back().isSpace())
            return false;
        bool isNumber = false;
        const qint64 number = iPhrase.toLongLong(&isNumber);
        return isNumber && number == iItemID;
    };
    // reachable[k] says that the first k words can be cut into matching runs. For "pink floyd
    // money" with artist "Pink Floyd" and title "Money", the run from word 0 sets entries 1 and 2,
    // "floyd" alone fails, and "money" from word 2 sets entry 3, so the answer is true. Different
    // runs may match the same field.
    QVector<bool> reachable(n + 1, false);
    reachable[0] = true;
    for (int i = 0; i < n; ++i) {
        if (!reachable[i])
            continue;
        QString phrase;
        for (int j = i; j < n; ++j) {
            if (j > i)
                phrase += u' ';
            phrase += iWords[j].toLower();
            // Longer runs from i cannot succeed either: a text that does not begin with the phrase
            // does not begin with an extension of it, and a run with a blank between words is no
            // number.
            if (!matches(phrase))
                break;
            reachable[j + 1] = true;
        }
    }
    // True only if the runs use up all words; one unmatched word at the end rejects the item.
    return reachable[n];
}
