/*
 * Times saving 10,000 records to XML and JSON text and loading them back, through the serializer's
 * field lists. The record's class definition gives each member a stored name and a default, and
 * Fields() turns that into the one list that all four benchmarks share. MakeItems supplies the
 * data and SaveXML or SaveJSON turns it into text; the load benchmarks make that text once, before
 * timing, and then parse it in every pass. Both loads check the last record, so a run that reads
 * nothing back is reported as an error.
 */
#include "Classes/Persistence/Serializer.h"

#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The load benchmarks size their vectors with this and index them by element, so the saved text
// must not hold more records than this.
constexpr int cObjectCount = 10000;

// MakeItems computes values of both enums from numbers, so adding, removing or reordering values
// means adjusting the arithmetic there.
KV_ENUM(TBenchSource, quint8, bsFile, bsStream, bsLine, bsDatabase)
KV_ENUM(TBenchOption, quint8, boLoop, boFade, boCut, boDuck, boMute)

// A playlist-item-like record of 20 persistent fields of the common kinds.
struct TBenchItem
{
    KV_RECORD(TBenchItem)

    QString fTitle;
    QString fArtist;
    QString fAlbum;
    QString fFileName;
    QString fComment;
    // The initial values from here on repeat the defaults given to the attributes below, such as
    // true for fEnabled and clNone for fColor. Keep the two in step.
    qint32 fYear = 0;
    qint32 fTrack = 0;
    qint32 fRating = 0;
    qint32 fPlayCount = 0;
    double fGain = 0;
    double fTempo = 0;
    bool fLocked = false;
    bool fEnabled = true;
    bool fAutoFade = false;
    TBenchSource fSource = bsFile;
    TBenchSource fFallback = bsFile;
    TSet<TBenchOption> fOptions;
    TDateTime fAdded;
    double fDuration = 0;
    TColor fColor = clNone;
};

// Ties each member to the name it is stored under and to its default. A member without a line here
// is not in the field list, so it is neither saved nor loaded.
KV_DEFINE_CLASS(TBenchItem, [](TClassInfoBuilder<TBenchItem>& b) {
    using S = QString;
    b.Field("fTitle", &TBenchItem::fTitle, PersistentStringAttribute(S("Title"), S()));
    b.Field("fArtist", &TBenchItem::fArtist, PersistentStringAttribute(S("Artist"), S()));
    b.Field("fAlbum", &TBenchItem::fAlbum, PersistentStringAttribute(S("Album"), S()));
    b.Field("fFileName", &TBenchItem::fFileName, PersistentStringAttribute(S("FileName"), S()));
    b.Field("fComment", &TBenchItem::fComment, PersistentStringAttribute(S("Comment"), S()));
    b.Field("fYear", &TBenchItem::fYear, PersistentIntegerAttribute(S("Year"), 0, true));
    b.Field("fTrack", &TBenchItem::fTrack, PersistentIntegerAttribute(S("Track"), 0, true));
    b.Field("fRating", &TBenchItem::fRating, PersistentIntegerAttribute(S("Rating"), 0, true));
    b.Field("fPlayCount", &TBenchItem::fPlayCount, PersistentIntegerAttribute(S("PlayCount"), 0));
    b.Field("fGain", &TBenchItem::fGain, PersistentFloatAttribute(S("Gain"), 0.0));
    b.Field("fTempo", &TBenchItem::fTempo, PersistentFloatAttribute(S("Tempo"), 0.0));
    b.Field("fLocked", &TBenchItem::fLocked, PersistentBooleanAttribute(S("Locked"), false, true));
    b.Field("fEnabled", &TBenchItem::fEnabled, PersistentOnOffAttribute(S("Enabled"), true));
    b.Field("fAutoFade", &TBenchItem::fAutoFade, PersistentOnOffAttribute(S("AutoFade"), false));
    b.Field("fSource", &TBenchItem::fSource, PersistentEnumAttribute(S("Source"), S("File"), true));
    b.Field("fFallback", &TBenchItem::fFallback, PersistentEnumAttribute(S("Fallback"), S("File")));
    b.Field("fOptions", &TBenchItem::fOptions, PersistentEnumSetAttribute(S("Options"), S("Option"), S()));
    b.Field("fAdded", &TBenchItem::fAdded, PersistentDateTimeAttribute(S("Added"), TDateTime()));
    b.Field("fDuration", &TBenchItem::fDuration, PersistentTimeValueAttribute(S("Duration"), 0.0));
    b.Field("fColor", &TBenchItem::fColor, PersistentColorAttribute(S("Color"), clNone));
})

const TFieldInfoList& Fields()
{
    static const TFieldInfoList fields = [] {
        RegisterEnum<TBenchSource>(QStringLiteral("bs"));
        RegisterEnum<TBenchOption>(QStringLiteral("bo"));
        return GetPersistentFields(ClassOf<TBenchItem>());
    }();
    return fields;
}

// Every field away from its default, so every field is written.
std::vector<TBenchItem> MakeItems()
{
    std::vector<TBenchItem> items(cObjectCount);
    for (int i = 0; i < cObjectCount; ++i) {
        TBenchItem& item = items[i];
        item.fTitle = QStringLiteral("Title %1").arg(i);
        // Artists repeat after 500 records and albums after 900, while titles and file names are
        // unique.
        item.fArtist = QStringLiteral("Artist %1").arg(i % 500);
        item.fAlbum = QStringLiteral("Album %1").arg(i % 900);
        item.fFileName = QStringLiteral("$DATAFOLDER\\Music\\%1.mp3").arg(i);
        // The & and < must be escaped in XML, so the escaping is part of what is measured.
        item.fComment = QStringLiteral("Comment & <notes> %1").arg(i);
        item.fYear = 1950 + i % 70;
        // Adding 1 keeps the track in 1 to 20 and the rating in 1 to 5, away from the default 0.
        item.fTrack = 1 + i % 20;
        item.fRating = 1 + i % 5;
        item.fPlayCount = i;
        item.fGain = -0.5 - i * 0.01;
        item.fTempo = 1.0 + i * 0.001;
        item.fLocked = true;
        item.fEnabled = false;
        item.fAutoFade = true;
        // Gives 1 to 3, which skips bsFile, the default: i = 4 gives 2, bsLine.
        item.fSource = static_cast<TBenchSource>(1 + i % 3);
        // The load benchmarks look for this value. A new item holds bsFile, so finding bsDatabase
        // proves that the field was read.
        item.fFallback = bsDatabase;
        // Masks run from 1 to 31, so the set is never empty; i = 30 gives 31, all five options.
        item.fOptions = TSet<TBenchOption>::FromMask(1 + i % 31);
        // Days stop at 28, so every combination with a month is a valid date.
        item.fAdded = TDateTime::Encode({2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60, 0});
        item.fDuration = 120.5 + i % 300;
        item.fColor = i * 977;
    }
    return items;
}

// Writes one Item element per record under a single root. The loader relies on this, taking child
// i of the root as record i.
QString SaveXML(const std::vector<TBenchItem>& iItems)
{
    const TRef<ISXMLDocument> document = CreateXMLDoc();
    const TRef<ISXMLNode> root = document->CreateElement(QStringLiteral("Items"));
    document->SetDocumentElement(root.Get());
    for (const TBenchItem& item : iItems) {
        const TRef<ISXMLNode> element = document->CreateElement(QStringLiteral("Item"));
        element->SetAttribute(QStringLiteral("Class"), QStringLiteral("BenchItem"));
        // The address must be that of a TBenchItem, because Fields() describes the members of that
        // class.
        SaveFieldsToXML(element.Get(), AddressOf(item), Fields(), 0);
        root->AppendChild(element.Get());
    }
    return document->GetXML(false);
}

// The JSON counterpart of SaveXML: an array at the top level with one object per record, the shape
// the loader expects when it calls AsArray and AsObject.
QString SaveJSON(const std::vector<TBenchItem>& iItems)
{
    const TRef<IPersistentArray> array = CreatePersistentArray();
    for (const TBenchItem& item : iItems) {
        const TRef<IPersistentObject> object = CreatePersistentObject();
        SaveFieldsToPersistentObject(object.Get(), AddressOf(item), Fields(), 0);
        object->SetString(QStringLiteral("Class"), QStringLiteral("BenchItem"));
        array->Add(object);
    }
    return array->AsJSon(false, true);
}

void BM_Serializer_SaveXML(benchmark::State& ioState)
{
    // Made before the loop, so only building the document and its text is timed.
    const std::vector<TBenchItem> items = MakeItems();
    for (auto _ : ioState)
        benchmark::DoNotOptimize(SaveXML(items));
    ioState.SetItemsProcessed(ioState.iterations() * cObjectCount);
}
BENCHMARK(BM_Serializer_SaveXML)->Unit(benchmark::kMillisecond);

void BM_Serializer_LoadXML(benchmark::State& ioState)
{
    const QString text = SaveXML(MakeItems());
    for (auto _ : ioState) {
        // Fresh records in each pass, so the check below cannot see values from an earlier one.
        // Creating and freeing them is part of the time.
        std::vector<TBenchItem> items(cObjectCount);
        const TRef<ISXMLNodeList> elements = CreateXMLDocFromXML(text)->GetDocumentElement()->GetChildNodes();
        for (int i = 0; i < elements->GetCount(); ++i)
            LoadFieldsFromXML(elements->GetItem(i).Get(), AddressOf(items[i]), Fields());
        // The last record is reached only if all the elements before it were there too.
        if (items.back().fFallback != bsDatabase)
            ioState.SkipWithError("the items did not read back");
        benchmark::DoNotOptimize(items);
    }
    ioState.SetItemsProcessed(ioState.iterations() * cObjectCount);
}
BENCHMARK(BM_Serializer_LoadXML)->Unit(benchmark::kMillisecond);

void BM_Serializer_SaveJSON(benchmark::State& ioState)
{
    const std::vector<TBenchItem> items = MakeItems();
    for (auto _ : ioState)
        benchmark::DoNotOptimize(SaveJSON(items));
    ioState.SetItemsProcessed(ioState.iterations() * cObjectCount);
}
BENCHMARK(BM_Serializer_SaveJSON)->Unit(benchmark::kMillisecond);

void BM_Serializer_LoadJSON(benchmark::State& ioState)
{
    const QString text = SaveJSON(MakeItems());
    for (auto _ : ioState) {
        // New for each pass, as in the XML load, so both formats carry the same cost for creating
        // records.
        std::vector<TBenchItem> items(cObjectCount);
        const TRef<IPersistentArray> objects = JSONToPersistentStorage(text)->AsArray();
        for (int i = 0; i < objects->GetCount(); ++i)
            LoadFieldsFromPersistentObject(objects->GetItem(i)->AsObject().Get(), AddressOf(items[i]), Fields());
        if (items.back().fFallback != bsDatabase)
            ioState.SkipWithError("the items did not read back");
        benchmark::DoNotOptimize(items);
    }
    ioState.SetItemsProcessed(ioState.iterations() * cObjectCount);
}
BENCHMARK(BM_Serializer_LoadJSON)->Unit(benchmark::kMillisecond);

} // namespace
