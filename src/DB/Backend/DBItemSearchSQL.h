#pragma once

// The advanced filters of an item search (Playlist/Playlists/ItemSearchQueryIntf.h)
// as SQL predicates over the table "items" (alias i), with their values as
// named parameters, written for one engine; and the word matcher of the
// fast search.
//
// Values never enter the SQL text: every value, attribute name and
// compared piece is a parameter; the text holds only fixed pieces and
// running numbers. A user's "%" and "_" act as wildcards of LIKE.

#include "DB/DBTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class IItemSearchFilter;
class ISQLPreparedStatement;

enum TItemSearchSQLParamKind
{
    ispkString,
    ispkFloat
};

struct TItemSearchSQLParam
{
    // Without the colon.
    QString Name;
    TItemSearchSQLParamKind Kind = ispkString;
    QString StringValue;
    double FloatValue = 0;
};

class TItemSearchSQLBuilder
{
public:
    explicit TItemSearchSQLBuilder(TDBSQLServerType iServerType);

    // Appends one predicate per condition of iFilter that is set; null adds nothing.
    void AddFilters(const IItemSearchFilter* iFilter);
    bool IsEmpty() const { return fPredicates.isEmpty(); }
    // The predicates joined by " AND ", without WHERE.
    QString WhereSQL() const { return fPredicates.join(QStringLiteral(" AND ")); }
    void BindParams(ISQLPreparedStatement& iStatement) const;

    const QStringList& Predicates() const { return fPredicates; }
    const QList<TItemSearchSQLParam>& Params() const { return fParams; }

    // iWords in order cut into runs (joined by one blank) that each begin
    // the artist, title or external ID (letter case ignored) or equal the
    // item ID; false without words.
    static bool MatchSearchTerms(const QStringList& iWords, qint64 iItemID, const QString& iArtist,
                                 const QString& iExternalID, const QString& iTitle);

private:
    QString Pattern(const QString& iParam, bool iLeading, bool iTrailing) const;
    QString TextComparison(const QString& iField, int iCondition, const QString& iParam) const;
    void AddString(const QString& iName, const QString& iValue);
    void AddFloat(const QString& iName, double iValue);

    TDBSQLServerType fServerType;
    QStringList fPredicates;
    QList<TItemSearchSQLParam> fParams;
};

// The texts' conditions shared by fields and attributes: equals, starts
// with, contains and their negations.
enum TItemSearchTextComparison
{
    itcEquals,
    itcStartsWith,
    itcContains,
    itcDoesNotEqual,
    itcDoesNotStartWith,
    itcDoesNotContain,
    itcNone
};
