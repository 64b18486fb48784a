/*
 * Computes every value of a generated library from the item's index, so a benchmark can work out
 * which words match how many items without asking the database. Word() turns numbers into words,
 * and FillGeneratedLibrary() writes them in committed batches into a library that has its schema
 * but no rows yet. ServerSettings() stands apart and only reads the settings file.
 */
#pragma once

// The generated library of the library benchmarks (LibraryBench, CloneBench):
// items with 5 attributes, 3 cue markers and one of 100 folders each, over
// 50,000 artists, filled with multi-row inserts of generated values
// (letters and digits only) into a library with the current schema; and
// where the benchmarks find the database servers.

#include "DB/DBTypes.h"
#include "DB/SQL/SQLConnection.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

// Together with the item count these fix the number of matches: a million items give 20 per
// artist, 1,000 per common word and 10,000 per folder.
inline constexpr int cArtists = 50000;
inline constexpr int cCommonWords = 1000;
inline constexpr int cFolders = 100;

// The servers' ports, users and passwords from KESTROVA_DB_SERVERS_FILE
// (written by scripts/db-servers.sh); empty without the file.
inline QHash<QString, QString> ServerSettings()
{
    QHash<QString, QString> settings;
    QFile file(qEnvironmentVariable("KESTROVA_DB_SERVERS_FILE"));
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Splits at the first equals sign, so a value may contain more of them. Lines without a
        // name are passed over, trimmed() drops a carriage return, and a repeated name keeps its
        // last value.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            settings.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return settings;
}

inline void ExecuteBenchSQL(ISQLConnection& iConnection, const QString& iSQL)
{
    iConnection.PrepareStatement(iSQL)->ExecuteUpdatePrepared();
}

// A lower-case pseudo-word of iLength letters for a number: distinct
// numbers give distinct words.
inline QString Word(qint64 iNumber, int iLength, char iFirst)
{
    // Writes the number in base 26 from the right, with a for 0: Word(838, 5, 'k') has the digits
    // 1, 6, 6 and gives "kabgg". Higher digits are cut off, so words differ only below 26^(iLength
    // - 1), which is 456,976 for five letters.
    QString word(iLength, u'a');
    word[0] = QLatin1Char(iFirst);
    for (int i = iLength - 1; i > 0; --i) {
        word[i] = QLatin1Char(static_cast<char>('a' + iNumber % 26));
        iNumber /= 26;
    }
    return word;
}
// Different first letters and lengths keep artist words, common words and unique words from ever
// being equal.
inline QString ArtistWord(int iArtist) { return Word(iArtist, 6, 'q'); }
inline QString CommonWord(int iWord) { return Word(iWord, 5, 'k'); }
inline QString UniqueWord(int iItem) { return Word(iItem, 7, 'z'); }

// Multi-row inserts of generated values (letters and digits only).
inline void FillGeneratedLibrary(ISQLConnection& iConnection, TDBSQLServerType iType, int iItems)
{
    const bool mysql = iType == stMySQL;
    ExecuteBenchSQL(iConnection, QStringLiteral("INSERT INTO storages (idx, name, description, defaultLocation) VALUES (1, "
                                        "'Music', '', '')"));
    for (int folder = 1; folder <= cFolders; ++folder)
        ExecuteBenchSQL(iConnection, QStringLiteral("INSERT INTO folders (idx, name) VALUES (%1, 'Folder %1')").arg(folder));
    const int batch = 500;
    // One transaction takes 20 batches of 500, so 10,000 items; a million items need 100 commits.
    // The qMin calls shorten the last batch.
    for (int start = 0; start < iItems; start += batch * 20) {
        iConnection.BeginTransaction();
        for (int first = start; first < qMin(iItems, start + batch * 20); first += batch) {
            QStringList items, attributes, markers, folders;
            for (int i = first; i < qMin(iItems, first + batch); ++i) {
                const int id = i + 1;
                const int artist = i % cArtists;
                const QString title = CommonWord(i % cCommonWords) + u' ' + UniqueWord(i);
                // Each arg() fills the lowest marker left: the id goes into every %1, the three
                // texts into %2 to %4, the duration into both %5.
                items.append(QStringLiteral("(%1, '%2 %3', '%4', 'EXT%1', 'Music', %5, %5, 1, 'Music/%1.mp3', 'File', "
                                            "'2026-01-01 00:00:00', '2026-01-01 00:00:00')")
                                 .arg(id)
                                 .arg(ArtistWord(artist), Word(artist, 6, 'm'), title)
                                 .arg(180 + i % 120));
                // Attr0 has 10 different values, Attr4 has 50.
                for (int a = 0; a < 5; ++a)
                    attributes.append(QStringLiteral("(%1, 'Attr%2', 'Value%3')").arg(id).arg(a).arg(i % (10 + a * 10)));
                markers.append(QStringLiteral("(%1, 'CueIn', 0.5), (%1, 'Ramp1', 8.25), (%1, 'FadeOut', 170)").arg(id));
                folders.append(QStringLiteral("(%1, %2)").arg(id).arg(1 + i % cFolders));
            }
            ExecuteBenchSQL(iConnection, QStringLiteral("INSERT INTO items (idx, artist, title, externalid, type, duration, "
                                                "totalduration, storage, filename, xmltype, created, updated) VALUES ")
                                     + items.join(u','));
            ExecuteBenchSQL(iConnection, QStringLiteral("INSERT INTO item_attributes (item, name, value) VALUES ") + attributes.join(u','));
            ExecuteBenchSQL(iConnection, QStringLiteral("INSERT INTO item_cuemarkers (item, type, value) VALUES ") + markers.join(u','));
            ExecuteBenchSQL(iConnection, QStringLiteral("INSERT INTO item_folders (item, folder) VALUES ") + folders.join(u','));
        }
        iConnection.CommitTransaction();
    }
    // The inserts give idx explicitly, which does not advance PostgreSQL's sequence; without
    // setval the next new item would collide with an existing id. ANALYZE then gives the planner
    // statistics of the full tables.
    if (iType == stPG) {
        ExecuteBenchSQL(iConnection, QStringLiteral("SELECT setval('items_idx_seq', %1)").arg(iItems));
        ExecuteBenchSQL(iConnection, QStringLiteral("ANALYZE"));
    } else if (mysql) {
        ExecuteBenchSQL(iConnection, QStringLiteral("ANALYZE TABLE items, item_attributes, item_cuemarkers"));
    } else {
        ExecuteBenchSQL(iConnection, QStringLiteral("ANALYZE"));
    }
}

