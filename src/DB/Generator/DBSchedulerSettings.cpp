/*
 * Converts the scheduler settings to and from a list of named text values. Load starts from the
 * structure's own defaults and replaces a setting only when its key is present, so a partial list
 * is enough. Save writes the complete set under the same keys. The helpers in between decide when
 * a stored text is usable and when the default stays.
 */
#include "DB/Generator/DBSchedulerSettings.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/StringsAdapter.h"

namespace {

// Load and Save share these keys, so what one writes the other finds. Changing a spelling leaves
// values stored under the old key unread, and the setting silently falls back to its default.
const QString cSelectionMode = QStringLiteral("SelectionMode");
const QString cTrackSeparation = QStringLiteral("TrackSeparation");
const QString cTrackSeparationPenalty = QStringLiteral("TrackSeparationPenalty");
const QString cArtistSeparation = QStringLiteral("ArtistSeparation");
const QString cArtistSeparationPenalty = QStringLiteral("ArtistSeparationPenalty");
const QString cTitleSeparation = QStringLiteral("TitleSeparation");
const QString cTitleSeparationPenalty = QStringLiteral("TitleSeparationPenalty");
const QString cMaxPenalty = QStringLiteral("MaxPenalty");
const QString cVariance = QStringLiteral("Variance");
const QString cAdvancedRotationSortOrder = QStringLiteral("AdvancedRotationSortOrder");
const QString cAdvancedRotationSortOrderAttribute = QStringLiteral("AdvancedRotationSortOrderAttribute");

// A null list counts as one without keys, which lets Load run without values and return plain
// defaults.
bool Has(const IStrings* iValues, const QString& iKey)
{
    return iValues && iValues->IndexOfName(iKey) >= 0;
}

// Surrounding spaces are accepted, so " 12 " reads as 12. Text such as "12x", an empty value or a
// number too large for 32 bits gives the default. Negative numbers pass through, as no range is
// checked here.
qint32 ReadNumber(const IStrings* iValues, const QString& iKey, qint32 iDefault)
{
    if (!Has(iValues, iKey))
        return iDefault;
    bool ok = false;
    const qint32 value = iValues->GetValue(iKey).trimmed().toInt(&ok);
    return ok ? value : iDefault;
}

// The key's presence is tested first, so the list is never asked for a value it does not have, nor
// used when null.
template <class E>
E ReadEnum(const IStrings* iValues, const QString& iKey, E iDefault)
{
    return Has(iValues, iKey) ? TEnum<E>::FromKeyDef(iValues->GetValue(iKey), iDefault) : iDefault;
}

} // namespace

// Each field is passed as its own default, so the defaults stay in one place, the structure's
// declaration, and a new field needs no second copy here.
TDBSchedulerSettings TDBSchedulerSettings::Load(const IStrings* iValues)
{
    TDBSchedulerSettings result;
    result.SelectionMode = ReadEnum(iValues, cSelectionMode, result.SelectionMode);
    result.TrackSeparation = ReadNumber(iValues, cTrackSeparation, result.TrackSeparation);
    result.TrackSeparationPenalty = ReadNumber(iValues, cTrackSeparationPenalty, result.TrackSeparationPenalty);
    result.ArtistSeparation = ReadNumber(iValues, cArtistSeparation, result.ArtistSeparation);
    result.ArtistSeparationPenalty = ReadNumber(iValues, cArtistSeparationPenalty, result.ArtistSeparationPenalty);
    result.TitleSeparation = ReadNumber(iValues, cTitleSeparation, result.TitleSeparation);
    result.TitleSeparationPenalty = ReadNumber(iValues, cTitleSeparationPenalty, result.TitleSeparationPenalty);
    result.MaxPenalty = ReadNumber(iValues, cMaxPenalty, result.MaxPenalty);
    result.Variance = ReadNumber(iValues, cVariance, result.Variance);
    result.AdvancedRotationSortOrder =
        ReadEnum(iValues, cAdvancedRotationSortOrder, result.AdvancedRotationSortOrder);
    // Presence decides here, not content: a stored empty name replaces the default.
    if (Has(iValues, cAdvancedRotationSortOrderAttribute))
        result.AdvancedRotationSortOrderAttribute = iValues->GetValue(cAdvancedRotationSortOrderAttribute);
    return result;
}

// Unlike Load, this needs a list, since null is not checked. A setting added to the structure has
// to be added both here and in Load, or it is lost between saving and loading.
void TDBSchedulerSettings::Save(IStrings* iValues) const
{
    // Every key is written, the attribute name also when it is empty.
    const auto write = [iValues](const QString& iKey, const QString& iValue) { iValues->AddValueOrEmpty(iKey, iValue); };
    // Enumerations are stored by key instead of number, matching ReadEnum, so reordering their
    // values does not change what stored settings mean.
    write(cSelectionMode, TEnum<TDBSelectionMode>::ToKey(SelectionMode));
    write(cTrackSeparation, QString::number(TrackSeparation));
    write(cTrackSeparationPenalty, QString::number(TrackSeparationPenalty));
    write(cArtistSeparation, QString::number(ArtistSeparation));
    write(cArtistSeparationPenalty, QString::number(ArtistSeparationPenalty));
    write(cTitleSeparation, QString::number(TitleSeparation));
    write(cTitleSeparationPenalty, QString::number(TitleSeparationPenalty));
    write(cMaxPenalty, QString::number(MaxPenalty));
    write(cVariance, QString::number(Variance));
    write(cAdvancedRotationSortOrder, TEnum<TDBAdvancedRotationSortOrder>::ToKey(AdvancedRotationSortOrder));
    write(cAdvancedRotationSortOrderAttribute, AdvancedRotationSortOrderAttribute);
}
