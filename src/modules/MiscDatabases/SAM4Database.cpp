/*
 * Serves playlist items, searches and browse nodes from the table songlist over fConnection. Items
 * are built in one place, DoCreatePlaylistItem(): search and reverse lookup first find song IDs
 * and pass them on to it, so each song found costs a further query. The tree is filled one level
 * per call, from the root over the artists to the songs of one artist, with the parent's node type
 * and caption saying what to query next.
 */
#include "modules/MiscDatabases/SAM4Database.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The first "<key>=<digits>" of the cue text, in seconds; false when there is none.
bool CueSetting(const QString& iText, const QRegularExpression& iPattern, double& oSeconds)
{
    // For "c=1500" the captured digits are "1500" and the result is 1.5 seconds.
    const QRegularExpressionMatch match = iPattern.match(iText);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // The pattern admits digits of any length, so a number too large for 64 bits still matches and
    // fails only here; oSeconds then keeps the caller's value.
    const qint64 milliseconds = match.captured(1).toLongLong(&ok);
    if (!ok)
        return false;
    oSeconds = double(milliseconds) / 1000.0;
    return true;
}

} // namespace

KV_DEFINE_CLASS(TSAM4Database, [](TClassInfoBuilder<TSAM4Database>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SAM4")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("SAM Broadcaster v4")));
})

TDatabaseCapabilities TSAM4Database::GetCapabilities() const
{
    TDatabaseCapabilities capabilities = TBaseConfigurableSQLDatabase::GetCapabilities();
    // Goes with DoReverseLookup() below: the capability announces what that override implements.
    capabilities.Include(dcReverseLookup);
    return capabilities;
}

// Raises EConvertError when the ID is no integer and EMessage when no song has it, so a returned
// item always stands for a row. Blanks around the ID are accepted.
TRef<IPlaylistItem> TSAM4Database::DoCreatePlaylistItem(const QString& iID)
{
    bool ok = false;
    const qint64 id = iID.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iID));
    // The order of the columns matters: they are read below by position, counted from 1, so artist
    // is 1 and xfade is 6.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT artist, title, filename, duration, info, xfade FROM songlist WHERE ID=:ID"));
    select->SetIntByName(QStringLiteral("ID"), id);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    if (!rows->First())
        throw EMessage(QStringLiteral("Invalid id: %1").arg(iID));
    // The item is made from the file name first and the database values are set afterwards, so
    // artist, title, duration and comment come from the song list whatever the file itself says.
    const TRef<IPlaylistItem> item =
        Instance()->GetFactory()->CreatePlaylistItemFromFile(rows->GetString(3), TFileImportTasks(), nullptr);
    item->SetArtist(rows->GetString(1));
    item->SetTitle(rows->GetString(2));
    // The column holds milliseconds: 245500 becomes 245.5 seconds.
    item->SetDuration(double(rows->GetInt64(4)) / 1000.0);
    item->SetComment(rows->GetString(5));
    const QString cues = rows->GetString(6);
    // Static, so each pattern is built once and not again for each item of a long search result;
    // the table below only refers to them.
    static const QRegularExpression cCueIn(QStringLiteral("c=(\\d+)"));
    static const QRegularExpression cRamp(QStringLiteral("i=(\\d+)"));
    static const QRegularExpression cFadeOut(QStringLiteral("f=(\\d+)"));
    const struct
    {
        const QRegularExpression& Pattern;
        TCuePositionType Position;
    } settings[] = {{cCueIn, ptCueIn}, {cRamp, ptRamp1}, {cFadeOut, ptFadeOut}};
    for (const auto& setting : settings) {
        double seconds = 0;
        // A cue missing from the text is skipped and not set to 0, which would be a real position
        // at the start of the song.
        if (CueSetting(cues, setting.Pattern, seconds))
            item->SetCuePosition(setting.Position, seconds);
    }
    return item;
}

TRef<IPlaylist> TSAM4Database::DoSearchItems(const QString& iTerm)
{
    const TRef<IPlaylist> result = Instance()->GetFactory()->CreatePlaylist();
    // LIKE's own wildcards in the term keep their meaning; the term is bound, never pasted.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT ID FROM songlist WHERE artist LIKE :artist OR title LIKE :title ORDER BY title, artist"));
    // The term may stand anywhere in the artist or title: "abba" becomes "%abba%". An empty term
    // gives "%%", which matches any text.
    const QString pattern = u'%' + iTerm + u'%';
    select->SetStringByName(QStringLiteral("artist"), pattern);
    select->SetStringByName(QStringLiteral("title"), pattern);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    // The IDs are read to the end before the first item is built, because DoCreatePlaylistItem()
    // runs a statement of its own on the same connection.
    QStringList ids;
    while (rows->Next())
        ids.append(rows->GetString(1));
    // Keeps the order of the query, title before artist. An error for one song, such as a row
    // deleted since the first query, ends the whole search.
    for (const QString& id : ids)
        result->Add(DoCreatePlaylistItem(id).Get());
    return result;
}

// Adds the children of one node. Node types without a case here, song nodes among them, get no
// children.
void TSAM4Database::DoFillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData)
{
    switch (iParentData.NodeType) {
    case cDatabaseTreeRootNode:
        iTree->AddNode(iParent, this, ntArtists, Tr("Artists"), true, 0, QString(), QString(), 0, nullptr);
        break;
    case ntArtists:
        // The caption is the bare artist name, and it has to stay so: the next level uses it as
        // the search value.
        FillTreeFromQuery(iTree, iParent, QStringLiteral("SELECT DISTINCT artist FROM songlist ORDER BY artist"), {},
                          ntArtist, QStringLiteral("%1"), {0}, QString(), {}, -1, true);
        break;
    // The distinction between null and empty matters because in SQL a comparison with NULL is true
    // for no row, so such an artist would show no songs.
    case ntArtist: {
        // An artist shown with an empty caption lists the songs stored with
        // an empty artist: bound as empty text, never as NULL.
        const QString artist = iParentData.Caption.isNull() ? QStringLiteral("") : iParentData.Caption;
        // Columns count from 0 in the two lists: {1} makes the title the caption, {0} hands over
        // the song ID.
        FillTreeFromQuery(iTree, iParent,
                          QStringLiteral("SELECT ID, title, duration/1000 FROM songlist WHERE artist=:artist ORDER BY title"),
                          {QVariant(artist)}, cDatabaseTreeItemNode, QStringLiteral("%1"), {1},
                          QStringLiteral("%1"), {0}, 3, false);
        break;
    }
    default:
        break;
    }
}

// An unknown file gives an empty reference, not an exception. When several songs share the file
// name, the first row the database returns is taken; the query sets no order.
TRef<IPlaylistItem> TSAM4Database::DoReverseLookup(const QString& iFilename)
{
    const TRef<ISQLPreparedStatement> select =
        fConnection->PrepareStatement(QStringLiteral("SELECT ID FROM songlist WHERE filename=:filename"));
    select->SetStringByName(QStringLiteral("filename"), iFilename);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    if (!rows->Next())
        return {};
    return DoCreatePlaylistItem(rows->GetString(1));
}
