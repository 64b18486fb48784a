/*
 * Holds one user's rights in a single state struct behind a shared mutex, converts them to and
 * from JSON text, combines two sets of rights and answers permission checks by returning or
 * throwing code 403. AsString, Clone, Union and Intersect work on a copy taken by Snapshot, so
 * they see one consistent state and hold no lock while they compute. The checks read the fields
 * directly under the shared lock. Combining two sets builds a new object and changes neither
 * operand. An empty station or sub-playlist list stands for no restriction, so it is the widest
 * value, not the narrowest.
 */
#include "DB/Auth/DBPermissions.h"

#include "DB/DBExceptions.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/RegexTools.h"

#include <QCoreApplication>

#include <mutex>
#include <utility>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// These names are part of the stored text. FromString skips a key it does not find, so after a
// rename here older texts would load without that field and without an error.
const QString cUserLevelKey = QStringLiteral("UserLevel");
const QString cGeneralPermissionsKey = QStringLiteral("GeneralPermissions");
const QString cLibraryPermissionsKey = QStringLiteral("LibraryPermissions");
const QString cStationsKey = QStringLiteral("Stations");
const QString cSubPlaylistsKey = QStringLiteral("SubPlaylists");

TRef<IStrings> ToStrings(const QStringList& iList)
{
    return MakeRef<TStringsAdapter>(iList);
}

// A null list becomes an empty one, which lifts the restriction when it comes through SetStations
// or SetSubPlaylists.
QStringList FromStrings(const IStrings* iList)
{
    return iList ? iList->ToStringArray() : QStringList();
}

// The list union and intersection of the string lists: this list's lines
// first, then those of the other it lacks; or this list's lines the other has.
QStringList ListUnion(const QStringList& iLeft, const QStringList& iRight)
{
    QStringList result = iLeft;
    for (const QString& line : iRight)
        if (!iLeft.contains(line))
            result.append(line);
    return result;
}

QStringList ListIntersection(const QStringList& iLeft, const QStringList& iRight)
{
    QStringList result;
    for (const QString& line : iLeft)
        if (iRight.contains(line))
            result.append(line);
    return result;
}

} // namespace

TDBPermissions::TDBPermissions(TState iState)
    : fState(std::move(iState))
{
}

// The trim is needed because the pattern takes only the blanks next to a comma. " 12 , 7,," is
// trimmed to "12 , 7,,", splits into "12", "7" and two empty parts, and yields {"12", "7"}. A text
// without entries gives an empty list, thus no restriction.
QStringList TDBPermissions::SplitList(const QString& iText)
{
    QStringList result;
    const TRef<IStrings> parts = RegexSplit(QStringLiteral("\\s*,\\s*"), iText.trimmed());
    for (int i = 0; i < parts->GetCount(); ++i)
        if (const QString part = parts->GetItem(i); !part.isEmpty())
            result.append(part);
    return result;
}

// The copy is made while the lock is held, so callers can use it unlocked; setter calls made later
// do not reach it.
TDBPermissions::TState TDBPermissions::Snapshot() const
{
    std::shared_lock lock(fLock);
    return fState;
}

TDBPermissions::TState TDBPermissions::StateOf(const ISimpleAuthPermissions& iOther)
{
    // The cast only serves the interface query; afterwards nothing but const getters is called on
    // the object.
    const TRef<IDBPermissions> other = Query<IDBPermissions>(const_cast<ISimpleAuthPermissions*>(&iOther));
    if (!other)
        throw EIntfCastError(QStringLiteral("Not a database permission set"));
    // An object of this class is copied whole under one lock. Another implementation is read
    // getter by getter, so a change made between two calls can leave the copy with fields from
    // before and after it.
    if (const auto* same = dynamic_cast<const TDBPermissions*>(&iOther))
        return same->Snapshot();
    TState state;
    state.UserLevel = other->GetUserLevel();
    state.GeneralPermissions = other->GetGeneralPermissions();
    state.LibraryPermissions = other->GetLibraryPermissions();
    // The returned list reference lives until the end of the statement, long enough for
    // FromStrings to take the lines out of it.
    state.Stations = FromStrings(other->GetStations().Get());
    state.SubPlaylists = FromStrings(other->GetSubPlaylists().Get());
    return state;
}

QString TDBPermissions::GetSummary() const
{
    return TEnum<TDBUserLevel>::ToCaption(GetUserLevel());
}

// Level and sets are written as key names, the two lists joined with commas and not escaped. An
// entry must therefore hold no comma: "a,b" would come back from SplitList as "a" and "b".
QString TDBPermissions::AsString() const
{
    const TState state = Snapshot();
    const TRef<IPersistentObject> object = CreatePersistentObject();
    object->SetString(cUserLevelKey, TEnum<TDBUserLevel>::ToKey(state.UserLevel));
    object->SetString(cGeneralPermissionsKey, TEnumSet<TDBGeneralPermissions>::ToString(state.GeneralPermissions));
    object->SetString(cLibraryPermissionsKey, TEnumSet<TDBLibraryPermissions>::ToString(state.LibraryPermissions));
    object->SetString(cStationsKey, state.Stations.join(u','));
    object->SetString(cSubPlaylistsKey, state.SubPlaylists.join(u','));
    return object->AsJSon(false, false);
}

void TDBPermissions::FromString(const QString& iText)
{
    // An empty text differs from "{}": the first resets every field, the second parses to an
    // object without keys and changes nothing.
    if (iText.trimmed().isEmpty()) {
        std::unique_lock lock(fLock);
        fState = TState{};
        return;
    }
    // Parsing and the type check come before the write lock, so a text that is malformed or no
    // object raises with the state untouched, and readers do not wait for the parser.
    const TRef<IPersistentStorage> parsed = JSONToPersistentStorage(iText);
    if (parsed->GetType() != ptObject)
        throw EConvertError(QStringLiteral("Invalid permissions"));
    const TRef<IPersistentObject> object = parsed->AsObject();
    // Returns false both for a missing key and for a value that is not a string, so a number or
    // null in the text leaves its field as it was. The type is tested before AsString is called.
    const auto text = [&](const QString& iName, QString& oValue) {
        TRef<IPersistentStorage> value;
        if (!object->TryGetValue(iName, value) || value->GetType() != ptString)
            return false;
        oValue = value->AsString()->GetValue();
        return true;
    };
    // One lock covers all five fields, so no Snapshot taken meanwhile can mix old and newly loaded
    // values.
    std::unique_lock lock(fLock);
    QString value;
    if (text(cUserLevelKey, value))
        fState.UserLevel = TEnum<TDBUserLevel>::FromKeyDef(value, fState.UserLevel);
    if (text(cGeneralPermissionsKey, value))
        fState.GeneralPermissions = TEnumSet<TDBGeneralPermissions>::FromString(value, fState.GeneralPermissions);
    if (text(cLibraryPermissionsKey, value))
        fState.LibraryPermissions = TEnumSet<TDBLibraryPermissions>::FromString(value, fState.LibraryPermissions);
    if (text(cStationsKey, value))
        fState.Stations = SplitList(value);
    if (text(cSubPlaylistsKey, value))
        fState.SubPlaylists = SplitList(value);
}

// The constructor that takes a state is private, so the object is created here with new and handed
// to the reference instead of going through MakeRef.
TRef<ISimpleAuthPermissions> TDBPermissions::Clone() const
{
    return TRef<ISimpleAuthPermissions>::Adopt(new TDBPermissions(Snapshot()));
}

TRef<ISimpleAuthPermissions> TDBPermissions::Union(const ISimpleAuthPermissions& iOther) const
{
    const TState mine = Snapshot();
    const TState other = StateOf(iOther);
    TState result;
    // The higher level wins, and the sets are joined bit by bit: masks 5 and 3 give 7.
    result.UserLevel = TEnum<TDBUserLevel>::Max(mine.UserLevel, other.UserLevel);
    result.GeneralPermissions =
        TDBGeneralPermissions::FromMask(mine.GeneralPermissions.Mask() | other.GeneralPermissions.Mask());
    result.LibraryPermissions =
        TDBLibraryPermissions::FromMask(mine.LibraryPermissions.Mask() | other.LibraryPermissions.Mask());
    // If either side is unrestricted, the result must be too. {"1"} with {} gives {}, while {"1"}
    // with {"2"} gives {"1", "2"}; a plain list union would turn the first case into a restriction
    // to "1".
    const auto unite = [](const QStringList& iLeft, const QStringList& iRight) {
        return iLeft.isEmpty() || iRight.isEmpty() ? QStringList() : ListUnion(iLeft, iRight);
    };
    result.Stations = unite(mine.Stations, other.Stations);
    result.SubPlaylists = unite(mine.SubPlaylists, other.SubPlaylists);
    return TRef<ISimpleAuthPermissions>::Adopt(new TDBPermissions(std::move(result)));
}

TRef<ISimpleAuthPermissions> TDBPermissions::Intersect(const ISimpleAuthPermissions& iOther) const
{
    const TState mine = Snapshot();
    const TState other = StateOf(iOther);
    TState result;
    // The lower level wins, and only permissions present on both sides stay: masks 5 and 3 give 1.
    result.UserLevel = TEnum<TDBUserLevel>::Min(mine.UserLevel, other.UserLevel);
    result.GeneralPermissions =
        TDBGeneralPermissions::FromMask(mine.GeneralPermissions.Mask() & other.GeneralPermissions.Mask());
    result.LibraryPermissions =
        TDBLibraryPermissions::FromMask(mine.LibraryPermissions.Mask() & other.LibraryPermissions.Mask());
    const auto intersect = [](const QStringList& iLeft, const QStringList& iRight) {
        if (iLeft.isEmpty())
            return iRight;
        if (iRight.isEmpty())
            return iLeft;
        return ListIntersection(iLeft, iRight);
    };
    result.Stations = intersect(mine.Stations, other.Stations);
    result.SubPlaylists = intersect(mine.SubPlaylists, other.SubPlaylists);
    return TRef<ISimpleAuthPermissions>::Adopt(new TDBPermissions(std::move(result)));
}

TDBUserLevel TDBPermissions::GetUserLevel() const
{
    std::shared_lock lock(fLock);
    return fState.UserLevel;
}

void TDBPermissions::SetUserLevel(TDBUserLevel iValue)
{
    std::unique_lock lock(fLock);
    fState.UserLevel = iValue;
}

TDBGeneralPermissions TDBPermissions::GetGeneralPermissions() const
{
    std::shared_lock lock(fLock);
    return fState.GeneralPermissions;
}

void TDBPermissions::SetGeneralPermissions(TDBGeneralPermissions iValue)
{
    std::unique_lock lock(fLock);
    fState.GeneralPermissions = iValue;
}

TDBLibraryPermissions TDBPermissions::GetLibraryPermissions() const
{
    std::shared_lock lock(fLock);
    return fState.LibraryPermissions;
}

void TDBPermissions::SetLibraryPermissions(TDBLibraryPermissions iValue)
{
    std::unique_lock lock(fLock);
    fState.LibraryPermissions = iValue;
}

TRef<IStrings> TDBPermissions::GetStations() const
{
    std::shared_lock lock(fLock);
    return ToStrings(fState.Stations);
}

void TDBPermissions::SetStations(const IStrings* iValue)
{
    // The caller's list is read before the lock is taken, so no code behind that interface runs
    // while this object is locked.
    const QStringList stations = FromStrings(iValue);
    std::unique_lock lock(fLock);
    fState.Stations = stations;
}

TRef<IStrings> TDBPermissions::GetSubPlaylists() const
{
    std::shared_lock lock(fLock);
    return ToStrings(fState.SubPlaylists);
}

void TDBPermissions::SetSubPlaylists(const IStrings* iValue)
{
    const QStringList subPlaylists = FromStrings(iValue);
    std::unique_lock lock(fLock);
    fState.SubPlaylists = subPlaylists;
}

// Relies on the levels being declared in ascending order. The lists limit only levels above
// dbulReadOnly: a user restricted to station "3" passes a dbulReadOnly check for station "5" but
// fails a higher one. An empty iStation gets no exemption and is refused when the station list has
// entries, unlike an empty iSubPlaylist.
void TDBPermissions::RequireUserLevel(const QString& iStation, TDBUserLevel iLevel, const QString& iSubPlaylist) const
{
    std::shared_lock lock(fLock);
    if (fState.UserLevel < iLevel)
        throw EDBBackendException(403, QString(),
                                  Tr("You must be %1 to perform this operation")
                                      .arg(TEnum<TDBUserLevel>::ToCaption(iLevel)));
    if (iLevel > dbulReadOnly && !fState.Stations.isEmpty() && !fState.Stations.contains(iStation))
        throw EDBBackendException(403, QString(), Tr("You have no write permission for this station."));
    if (iLevel > dbulReadOnly && !iSubPlaylist.isEmpty() && !fState.SubPlaylists.isEmpty()
        && !fState.SubPlaylists.contains(iSubPlaylist))
        throw EDBBackendException(403, QString(), Tr("You have no write permission for this sub-playlist."));
}

// Only the set counts here, not the user level: an administrator whose set lacks iPermission is
// refused as well.
void TDBPermissions::RequireGeneralPermission(TDBGeneralPermission iPermission) const
{
    std::shared_lock lock(fLock);
    if (!fState.GeneralPermissions.Contains(iPermission))
        throw EDBBackendException(403, QString(),
                                  Tr("Permission denied for this operation (%1)")
                                      .arg(TEnum<TDBGeneralPermission>::ToCaption(iPermission)));
}

void TDBPermissions::RequireLibraryPermission(TDBLibraryPermission iPermission) const
{
    std::shared_lock lock(fLock);
    if (!fState.LibraryPermissions.Contains(iPermission))
        throw EDBBackendException(403, QString(),
                                  Tr("Permission denied for this operation (%1)")
                                      .arg(TEnum<TDBLibraryPermission>::ToCaption(iPermission)));
}
