/*
 * Stores a region set as text, with both directions agreeing that a missing setting means region 0
 * alone.
 */
#include "Classes/Config/RegionsConfig.h"

namespace {

const QString cRegionsKey = QStringLiteral("Regions");

} // namespace

TSetOfByte CommonRegionOnly()
{
    TSetOfByte regions;
    regions.set(0);
    return regions;
}

void WriteRegionsConfig(IConfigValues* iConfig, const TSetOfByte& iRegions)
{
    if (iRegions != CommonRegionOnly())
        iConfig->WriteString(cRegionsKey, ByteSetToStr(iRegions));
}

TSetOfByte ReadRegionsConfig(const IConfigValues* iConfig)
{
    TSetOfByte every;
    every.set();
    // The default "0" stands for the set that WriteRegionsConfig leaves out.
    return StrToByteSet(iConfig->ReadString(cRegionsKey, QStringLiteral("0")), every);
}
