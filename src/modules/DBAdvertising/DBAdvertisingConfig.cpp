/*
 * Turns the stored JSON text into blocks and import sources, and back again. The constructor makes
 * the import sources first and then runs LoadJSON, which goes to Load for readable text and to
 * LoadDefaults otherwise; Save writes the block fields that Load reads. Out-of-range numbers and
 * malformed times fall back to a default, so one bad value does not cost the whole document. The
 * block list has an unused entry at index 0, so loops over block numbers run from 1 to
 * GetBlockCount, which is the list size less one.
 */
#include "modules/DBAdvertising/DBAdvertisingConfig.h"

#include "Classes/Objects/InstanceObject.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Importers/PlaylistImportSettings.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Campaigns book blocks 1..MAX_DB_AD_BLOCK and the preview keeps regions
// 0..255: a stored list beyond either would index past them.
constexpr int cMaxAdBlockCount = MAX_DB_AD_BLOCK;
constexpr int cMaxAdRegionCount = 255;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBAdvertisingConfig", iText);
}

// Only the time of day is written, to the second: a date part or a fraction of a second is lost on
// saving. Seven minutes and five seconds become "00:07:05", the padded form that ProjectedTimeOf
// insists on.
QString ProjectedTimeText(TDateTime iValue)
{
    const TDateTimeParts parts = iValue.TimePart().Decode();
    return QStringLiteral("%1:%2:%3")
        .arg(parts.Hour, 2, 10, QLatin1Char('0'))
        .arg(parts.Minute, 2, 10, QLatin1Char('0'))
        .arg(parts.Second, 2, 10, QLatin1Char('0'));
}

// Two digits each; anything else (or a time that does not exist) is 0.
TDateTime ProjectedTimeOf(const QString& iText)
{
    static const QRegularExpression cPattern(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch match = cPattern.match(iText);
    if (!match.hasMatch())
        return TDateTime();
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).toInt();
    // The pattern lets through two-digit values such as 24 or 75, so the ranges are checked here;
    // "24:00:00" gives 0, not the next day.
    if (hour > 23 || minute > 59 || second > 59)
        return TDateTime();
    // A TDateTime counts in days, so "00:30:00" becomes 1800 / 86400, about 0.0208.
    return TDateTime((hour * 3600 + minute * 60 + second) / 86400.0);
}

// The colour may be stored as a number, as HTML colour text (the form Save writes) or as a decimal
// number in text. The HTML reading is tried first, and the decimal one only when it fails; a
// missing value or another type gives clNone.
TColor ColorOf(const IPersistentObject& iBlock)
{
    const TRef<IPersistentStorage> value = iBlock.FindValue(QStringLiteral("ContainerColor"));
    if (!value)
        return clNone;
    if (value->GetType() == ptNumber)
        return TColor(value->AsNumber()->GetValue());
    if (value->GetType() != ptString)
        return clNone;
    const QString text = value->AsString()->GetValue();
    TColor color = clNone;
    if (TryParseHTMLColor(text, color))
        return color;
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? TColor(number) : clNone;
}

int IntegerOf(const IPersistentObject& iObject, const QString& iName, int iDefault)
{
    const double value = iObject.FindNumber(iName, iDefault);
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. NaN fails both comparisons and so gives the default too; a fraction is cut off,
    // 2.9 becoming 2.
    return (value >= -2147483648.0 && value <= 2147483647.0) ? int(value) : iDefault;
}

// A value outside iMin..iMax is read as missing.
int BoundedIntegerOf(const IPersistentObject& iObject, const QString& iName, int iMin, int iMax, int iDefault)
{
    const int value = IntegerOf(iObject, iName, iDefault);
    // Nothing is clamped: a RegionCount of 300 becomes the default 0, not 255.
    return value >= iMin && value <= iMax ? value : iDefault;
}

} // namespace

TDBAdvertisingConfig::TDBAdvertisingConfig(IInstanceData* iInstance, const QString& iJSON)
{
    // The sources have to exist before LoadJSON runs, since Load fills these objects in place and
    // does not create them.
    for (TRef<IPlaylistImportSettings>& source : ImportSources)
        source = MakeInstanceObject<TPlaylistImportSettings>(iInstance);
    LoadJSON(iJSON);
}

// Used for blocks that SetBlockCount adds. Load does not go through here, so a stored block
// without a ContainerArtist gets an empty artist, not the translated default.
TAdBlockInfo TDBAdvertisingConfig::NewBlock(int iNumber) const
{
    TAdBlockInfo block;
    block.ContainerArtist = Tr("Advertising");
    block.ImportBlockNumber = iNumber;
    return block;
}

void TDBAdvertisingConfig::LoadJSON(const QString& iJSON)
{
    if (iJSON.isEmpty()) {
        LoadDefaults();
        return;
    }
    try {
        Load(*JSONToPersistentStorage(iJSON)->AsObject());
    } catch (const Exception&) {
        // The defaults concern the blocks only; the import sources keep whatever they held or had
        // already read.
        LoadDefaults();
    }
}

void TDBAdvertisingConfig::LoadDefaults()
{
    // SetBlockCount keeps existing entries, so without the clearing old blocks 1 to 4 would
    // survive as "defaults".
    Blocks.clear();
    SetBlockCount(4);
}

void TDBAdvertisingConfig::Load(const IPersistentObject& iValue)
{
    // Filled apart from the member and moved over at the end, so an exception while the blocks are
    // read leaves Blocks as it was.
    std::vector<TAdBlockInfo> blocks;
    TRef<IPersistentArray> array;
    if (iValue.FindArray(QStringLiteral("Blocks"), array)) {
        const int count = std::min(array->GetCount(), cMaxAdBlockCount);
        // One entry more than the stored items, for the unused index 0. An empty array therefore
        // gives a block count of 0, while a missing array leaves the list empty and the count at
        // -1.
        blocks.resize(size_t(count) + 1);
        for (int index = 0; index < count; ++index) {
            const int number = index + 1;
            const TRef<IPersistentStorage> item = array->GetItem(index);
            // An item that is not an object still takes up its number, as a block with the
            // struct's defaults. Dropping it would renumber the blocks behind it.
            if (item->GetType() != ptObject) {
                blocks[size_t(number)].ImportBlockNumber = number;
                continue;
            }
            const TRef<IPersistentObject> object = item->AsObject();
            TAdBlockInfo& block = blocks[size_t(number)];
            block.Name = object->FindString(QStringLiteral("Name"), QString());
            block.Source = BoundedIntegerOf(*object, QStringLiteral("Source"), 0, cAdImportSourceCount, 0);
            block.RegionCount = BoundedIntegerOf(*object, QStringLiteral("RegionCount"), 0, cMaxAdRegionCount, 0);
            block.Opener = object->FindString(QStringLiteral("Opener"), QString());
            block.Closer = object->FindString(QStringLiteral("Closer"), QString());
            block.Inliner = object->FindString(QStringLiteral("Inliner"), QString());
            block.AlwaysContainer = object->FindBoolean(QStringLiteral("AlwaysContainer"), true);
            block.ContainerArtist = object->FindString(QStringLiteral("ContainerArtist"), QString());
            block.ContainerTitle = object->FindString(QStringLiteral("ContainerTitle"), QString());
            block.ContainerItemType = TEnum<TPlaylistItemType>::FromKeyDef(
                object->FindString(QStringLiteral("ContainerItemType"), QString()), pitAdvertising);
            block.ContainerColor = ColorOf(*object);
            block.ContainerAutoFillMethod = TEnum<TAutoFillMethod>::FromKeyDef(
                object->FindString(QStringLiteral("ContainerAutoFillMethod"), QString()), afmNone);
            block.ContainerFiller = object->FindString(QStringLiteral("ContainerFiller"), QString());
            // AliasNumber wins when it is at least 1, then ImportBlockNumber, then the block's own
            // number. Block 3 with alias 7 gets 7; with alias 0 and no ImportBlockNumber it gets
            // 3.
            const int alias = IntegerOf(*object, QStringLiteral("AliasNumber"), 0);
            block.ImportBlockNumber =
                alias >= 1 ? alias : IntegerOf(*object, QStringLiteral("ImportBlockNumber"), number);
            block.ProjectedTime = ProjectedTimeOf(object->FindString(QStringLiteral("ProjectedTime"), QString()));
        }
    }
    // No "Blocks" array: no blocks (not the four defaults).
    Blocks = std::move(blocks);
    if (iValue.FindArray(QStringLiteral("ImportSources"), array)) {
        // Extra stored sources are ignored, and when fewer are stored, the remaining objects are
        // left untouched.
        for (int index = 0; index < std::min(array->GetCount(), cAdImportSourceCount); ++index)
            ImportSources[size_t(index)]->Load(array->GetItem(index).Get());
    }
}

TRef<IPersistentObject> TDBAdvertisingConfig::Save() const
{
    const TRef<IPersistentObject> result = CreatePersistentObject();
    const TRef<IPersistentArray> blocks = result->CreateArray(QStringLiteral("Blocks"));
    // Block 1 goes to array index 0, the shift that Load undoes. With a count of -1 the loop does
    // not run and an empty array is stored, which loads back as a count of 0.
    for (int number = 1; number <= GetBlockCount(); ++number) {
        const TAdBlockInfo& block = Blocks[size_t(number)];
        const TRef<IPersistentObject> object = blocks->AddObject();
        object->SetString(QStringLiteral("Name"), block.Name);
        object->SetNumber(QStringLiteral("Source"), block.Source);
        object->SetNumber(QStringLiteral("RegionCount"), block.RegionCount);
        object->SetString(QStringLiteral("Opener"), block.Opener);
        object->SetString(QStringLiteral("Closer"), block.Closer);
        object->SetString(QStringLiteral("Inliner"), block.Inliner);
        object->SetBoolean(QStringLiteral("AlwaysContainer"), block.AlwaysContainer);
        object->SetString(QStringLiteral("ContainerArtist"), block.ContainerArtist);
        object->SetString(QStringLiteral("ContainerTitle"), block.ContainerTitle);
        object->SetString(QStringLiteral("ContainerItemType"), TEnum<TPlaylistItemType>::ToKey(block.ContainerItemType));
        object->SetString(QStringLiteral("ContainerColor"), ColorToHTML(block.ContainerColor));
        object->SetString(QStringLiteral("ContainerAutoFillMethod"),
                          TEnum<TAutoFillMethod>::ToKey(block.ContainerAutoFillMethod));
        object->SetString(QStringLiteral("ContainerFiller"), block.ContainerFiller);
        object->SetNumber(QStringLiteral("ImportBlockNumber"), block.ImportBlockNumber);
        // Older readers know the import block number by this name.
        object->SetNumber(QStringLiteral("AliasNumber"), block.ImportBlockNumber);
        object->SetString(QStringLiteral("ProjectedTime"), ProjectedTimeText(block.ProjectedTime));
    }
    const TRef<IPersistentArray> sources = result->CreateArray(QStringLiteral("ImportSources"));
    for (const TRef<IPlaylistImportSettings>& source : ImportSources)
        sources->Add(source->Save(0));
    return result;
}

QString TDBAdvertisingConfig::SaveJSON() const
{
    return Save()->AsJSon(false, true);
}

void TDBAdvertisingConfig::SetBlockCount(int iValue)
{
    if (iValue > cMaxAdBlockCount)
        throw EArgumentOutOfRangeException(QStringLiteral("Too many advertising blocks: %1").arg(iValue));
    // A value of 4 gives length 5 for indexes 0 to 4; 0 keeps just the unused entry, and -1 or
    // less empties the list.
    const int length = std::max(iValue, -1) + 1;
    const int oldLength = int(Blocks.size());
    Blocks.resize(size_t(length));
    for (int index = oldLength; index < length; ++index)
        Blocks[size_t(index)] = NewBlock(index);
}

// Unlike Block, this accepts a number outside the list and answers with the numbered name.
QString TDBAdvertisingConfig::GetBlockName(int iBlock, bool iWithPrefix) const
{
    QString name = Tr("Block %1").arg(iBlock);
    if (iBlock >= 1 && iBlock <= GetBlockCount() && !Blocks[size_t(iBlock)].Name.isEmpty())
        name = Blocks[size_t(iBlock)].Name;
    // The name goes in last, so a "%1" inside it is not taken for a placeholder. Block 2 named
    // "News" gives "2: News".
    return iWithPrefix ? QStringLiteral("%1: %2").arg(iBlock).arg(name) : name;
}

int TDBAdvertisingConfig::GetInternalBlockCount() const
{
    int count = 0;
    // Starting at 1 matters: the unused entry 0 also has Source 0 and would be counted as an
    // internal block.
    for (int number = 1; number <= GetBlockCount(); ++number)
        if (Blocks[size_t(number)].Source == 0)
            ++count;
    return count;
}

const TAdBlockInfo& TDBAdvertisingConfig::Block(int iBlock) const
{
    // Number 0 is refused as well, although the list usually has an entry at that index.
    if (iBlock < 1 || iBlock > GetBlockCount())
        throw EArgumentOutOfRangeException(QStringLiteral("Advertising block %1 is not defined").arg(iBlock));
    return Blocks[size_t(iBlock)];
}
