/*
 * Checks how sidecar files next to an audio file fill a playlist item, and how the parsers turn
 * their text into fields. The fixture tests write a sidecar with the base name of song.wav, run
 * the metadata handler on a new item and compare both the item and the two sets the handler
 * leaves. The last test needs no audio or instance: it passes bytes straight to the reader
 * functions.
 */
#include "modules/BassAudio/Analysis/ForeignSidecars.h"

#include "Classes/ObjectTestSupport.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"
#include "modules/BassAudio/AnalysisTestSupport.h"
#include "modules/BassAudio/Analysis/BassMetadataHandler.h"

namespace {

// Full starting sets for ReadKMD: a bit missing after the call was cleared by the reader, so the
// tests can tell what the sidecar settled.
const TMetadataParts cAllParts = TMetadataParts::FromMask(0xFF);
const TCuePositionTypes cAllCues = TCuePositionTypes::FromMask(0x1FFFF);

class ForeignSidecarsTest : public AnalysisTestBase
{
protected:
    void SetUp() override
    {
        AnalysisTestBase::SetUp();
        fAudio = Sox(QStringLiteral("song.wav"), {QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
                                                  QStringLiteral("440")},
                     44100, 2, {QStringLiteral("-b"), QStringLiteral("16")});
    }
    // ReadKMDEx takes both sets by reference and removes members from them. The pair returned is
    // therefore what remains, not what was found: empty sets mean the sidecar settled everything.
    std::pair<TMetadataParts, TCuePositionTypes> ReadKMD(IFilePlaylistItem* iItem)
    {
        const TRef<TBassMetadataHandler> handler = MakeInstanceObject<TBassMetadataHandler>(&fInstance);
        handler->SetItem(iItem);
        TMetadataParts parts = cAllParts;
        TCuePositionTypes cues = cAllCues;
        handler->ReadKMDEx(parts, cues);
        return {parts, cues};
    }
    QString fAudio;
};

TEST_F(ForeignSidecarsTest, DBELineDeliversTheItemWhole)
{
    WriteFileBytes(Path(QStringLiteral("song.DBE")),
                   QByteArrayLiteral("[TITLE]Song[PERFORMER]Band[MARKIN]0:01.5[CLASS]News[PLAYOUTGAIN]-2,5\r\nignored"));
    const TRef<IFilePlaylistItem> item = NewItem(fAudio);
    const auto [parts, cues] = ReadKMD(item.Get());
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Song"));
    EXPECT_EQ(item->GetArtist(), QStringLiteral("Band"));
    // The time 0:01.5 is minutes and seconds, giving 1.5, and the gain -2,5 is read with a decimal
    // comma.
    EXPECT_EQ(item->GetCuePosition(ptCueIn), 1.5);
    EXPECT_EQ(item->GetItemType(), pitNews);
    EXPECT_EQ(item->GetAmplification(), -2.5);
    EXPECT_TRUE(parts.IsEmpty());
    EXPECT_TRUE(cues.IsEmpty());
}

TEST_F(ForeignSidecarsTest, TitleContentXMLClearsOnlyTheDuration)
{
    WriteFileBytes(Path(QStringLiteral("song.XML")),
                   QByteArrayLiteral("<export><titleContent><title><artist>A</artist><name>N</name>"
                                     "<duration>183000</duration></title></titleContent></export>"));
    const TRef<IFilePlaylistItem> item = NewItem(fAudio);
    const auto [parts, cues] = ReadKMD(item.Get());
    EXPECT_EQ(item->GetArtist(), QStringLiteral("A"));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("N"));
    // The file gives milliseconds: 183000 becomes 183.0 seconds.
    EXPECT_EQ(item->GetDuration(), 183.0);
    // Artist and title were delivered too, yet their parts stay in the set; the expected mask is
    // the full one with just the duration bit taken out.
    EXPECT_EQ(parts, TMetadataParts::FromMask(cAllParts.Mask() & ~TMetadataParts{mpDuration}.Mask()));
    EXPECT_EQ(cues, cAllCues);
}

TEST_F(ForeignSidecarsTest, TextFilesFollowTheOptions)
{
    WriteFileBytes(Path(QStringLiteral("song.TXT")), QByteArrayLiteral("ID7;Band;Song;Intro;5000;0;180000;12000;0;0;0\n"));
    // Zenon: exactly 11 fields give cue in, cue out and ramp, no fade out.
    TFileImportOptions options = fFactory->GetFileImportOptions();
    options.Include(fioZenonText);
    // The changed options go back to the factory before the item is read, because
    // GetFileImportOptions returned them into a local variable.
    fFactory->SetFileImportOptions(options);
    TRef<IFilePlaylistItem> item = NewItem(fAudio);
    auto [parts, cues] = ReadKMD(item.Get());
    // In this form the second field becomes the external ID. Times are milliseconds, so 180000 is
    // a cue out at 180 s and 12000 a ramp at 12 s.
    EXPECT_EQ(item->GetExternalID(), QStringLiteral("Band"));
    EXPECT_EQ(item->GetCuePosition(ptCueIn), 0.0);
    EXPECT_EQ(item->GetCuePosition(ptCueOut), 180.0);
    EXPECT_EQ(item->GetCuePosition(ptRamp1), 12.0);
    EXPECT_EQ(item->GetCuePosition(ptFadeOut), 0.0);
    EXPECT_TRUE(cues.IsEmpty());
    EXPECT_FALSE(parts.Contains(mpGeneral));

    // Both options are on from here, and the expected values show that this one takes precedence
    // for the same file: the first field is now the ID.
    options.Include(fioUkimediaText);
    fFactory->SetFileImportOptions(options);
    // A new item keeps values of the first read, such as the cue out at 180 s, from leaking into
    // the second check.
    item = NewItem(fAudio);
    std::tie(parts, cues) = ReadKMD(item.Get());
    EXPECT_EQ(item->GetExternalID(), QStringLiteral("ID7"));
    // The title joins the fourth and third fields, and the cue set comes back untouched because
    // this form delivers no cues.
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Intro - Song"));
    EXPECT_EQ(cues, cAllCues);
}

TEST(ForeignSidecarReadersTest, XMLFormsAndCueFiles)
{
    const std::optional<TSidecarFields> openRadio = ReadXMLSidecar(QByteArrayLiteral(
        "<OR><Morceau><Morceau_Lib>T</Morceau_Lib><Morceau_Annee>1999</Morceau_Annee><Artiste><Artiste_Lib>A"
        "</Artiste_Lib><Categorie><Categorie_Lib>Pop</Categorie_Lib></Categorie></Artiste><Pointeurs>"
        "<Ptx_FadeIn_Position>2000</Ptx_FadeIn_Position><Ptx_FadeIn_Duration>1500</Ptx_FadeIn_Duration>"
        "</Pointeurs></Morceau></OR>"));
    ASSERT_TRUE(openRadio.has_value());
    EXPECT_EQ(openRadio->Title, QStringLiteral("T"));
    EXPECT_EQ(openRadio->Artist, QStringLiteral("A"));
    EXPECT_EQ(openRadio->Cue(ptCueIn), 2.0);
    // The fade-in cue is where the fade ends: position 2000 ms plus duration 1500 ms gives 3.5 s,
    // while the position alone is the cue in.
    EXPECT_EQ(openRadio->Cue(ptFadeIn), 3.5);
    EXPECT_TRUE(openRadio->Attributes.contains(QPair<QString, QString>(QStringLiteral("Open Radio Category"),
                                                                       QStringLiteral("Pop"))));

    const std::optional<TSidecarFields> dabis = ReadXMLSidecar(QByteArrayLiteral(
        "<DATAPACKET><ROWDATA><ROW TITITELTHEMA=\"Thema\" TIINTERPRET=\"Band\" TIVORLAUF=\"1000\" TIFADEIN=\"500\" "
        "TIMITTELTEIL=\"100000\" TIFADEOUT=\"3000\" TINACHLAUF=\"-5\" TITYP=\"M\"/></ROWDATA></DATAPACKET>"));
    ASSERT_TRUE(dabis.has_value());
    EXPECT_EQ(dabis->Title, QStringLiteral("Thema"));
    // The segments add up: 1000 + 500 + 100000 + 3000 ms is 104.5 s. The negative TINACHLAUF of -5
    // adds nothing, otherwise the sum would be 104.495.
    EXPECT_EQ(dabis->Duration, 104.5);
    EXPECT_EQ(dabis->Cue(ptFadeIn), 1.5);
    // Fade points are running sums of the same segments: the fade in ends at 1000 + 500 ms, and
    // the fade out starts after the middle part, at 101500 ms.
    EXPECT_EQ(dabis->Cue(ptFadeOut), 101.5);
    // The second argument is what Cue returns for a cue that is not there, so -1.0 shows that no
    // cue out was set.
    EXPECT_EQ(dabis->Cue(ptCueOut, -1.0), -1.0);
    EXPECT_EQ(dabis->ItemType, pitMusic);
    EXPECT_FALSE(dabis->ClearedParts.Contains(mpComment));

    const std::optional<TSidecarFields> take = ReadXMLSidecar(QByteArrayLiteral(
        "<EXPORT><TAKE><GENERIC><GENE_TITLE>Take</GENE_TITLE><GENE_PUB_TIME>2004-02-03T10:11:12</GENE_PUB_TIME>"
        "</GENERIC><TAKE_PERSONS><PERSON><PMAP_SUBFUNC>PERSON_FUNC$PERFORMER#Main Artist</PMAP_SUBFUNC><PERSON_NAME>X"
        "</PERSON_NAME></PERSON><PERSON><PMAP_SUBFUNC>PERSON_FUNC$PERFORMER#Main Artist</PMAP_SUBFUNC><PERSON_NAME>Y"
        "</PERSON_NAME></PERSON></TAKE_PERSONS></TAKE></EXPORT>"));
    ASSERT_TRUE(take.has_value());
    // Two persons with the same function are joined in document order, and the year is the first
    // four characters of the publication time.
    EXPECT_EQ(take->Artist, QStringLiteral("X, Y"));
    EXPECT_TRUE(take->Attributes.contains(QPair<QString, QString>(QStringLiteral("Year"), QStringLiteral("2004"))));
    // An unknown root element gives an empty optional, which is how a caller tells foreign XML
    // from a sidecar with few fields.
    EXPECT_FALSE(ReadXMLSidecar(QByteArrayLiteral("<other/>")).has_value());

    const QByteArray iLikeMusicXML(
        "<AudioMetadata><SourceFile><TrackTitle>Tune</TrackTitle><ProductTitle>LP</ProductTitle>"
        "<EAN>123</EAN><ISWC></ISWC></SourceFile></AudioMetadata>");
    const std::optional<TSidecarFields> iLikeMusic = ReadXMLSidecar(iLikeMusicXML);
    ASSERT_TRUE(iLikeMusic.has_value());
    EXPECT_EQ(iLikeMusic->Title, QStringLiteral("Tune"));
    // The whole list is compared, so the empty ISWC element must not show up as an attribute with
    // an empty value.
    EXPECT_EQ(iLikeMusic->Attributes, (QList<QPair<QString, QString>>{{QStringLiteral("Album"), QStringLiteral("LP")},
                                                                       {QStringLiteral("EAN"), QStringLiteral("123")}}));
    EXPECT_TRUE(iLikeMusic->ClearedParts.Contains(mpAttributes));
    // A mapping that sends the title to an attribute and drops the rest.
    TSidecarMappings mappings;
    // The function maps a source field to an attribute name, and an empty result drops the field.
    // TrackTitle becomes the attribute Work, which is why Title has no value below, and
    // ProductTitle and EAN vanish.
    mappings.ILikeMusicTarget = [](const QString& iField, const QString&) {
        return iField == QLatin1String("TrackTitle") ? QStringLiteral("Work") : QString();
    };
    // Each pair holds an attribute name and a slash-separated element path below Morceau.
    mappings.OpenRadioFields = {{QStringLiteral("Label"), QStringLiteral("Label/Name")}};
    const std::optional<TSidecarFields> mapped = ReadXMLSidecar(iLikeMusicXML, mappings);
    EXPECT_FALSE(mapped->Title.has_value());
    EXPECT_EQ(mapped->Attributes, (QList<QPair<QString, QString>>{{QStringLiteral("Work"), QStringLiteral("Tune")}}));
    const std::optional<TSidecarFields> custom = ReadXMLSidecar(
        QByteArrayLiteral("<OR><Morceau><Label><Name>Indie</Name></Label></Morceau></OR>"), mappings);
    EXPECT_TRUE(custom->Attributes.contains(QPair<QString, QString>(QStringLiteral("Label"), QStringLiteral("Indie"))));

    const TSidecarFields pfmd = ReadPfmdSidecar(QByteArrayLiteral(
        "<MediaEntry><cuePoints><cueIn>1.5</cueIn><fadeOut>170,25</fadeOut><unknown>3</unknown></cuePoints>"
        "<otherCuePoints><cueIn>9</cueIn><name>HOOK</name><cueIn>60</cueIn><cueOut>75</cueOut></otherCuePoints>"
        "</MediaEntry>"));
    // The cueIn of 9 stands before any name in otherCuePoints, so it is dropped and does not
    // replace 1.5. After the name HOOK, the same element means the hook's start.
    EXPECT_EQ(pfmd.Cue(ptCueIn), 1.5);
    // Both decimal signs are accepted: 1.5 and 170,25 occur in one document.
    EXPECT_EQ(pfmd.Cue(ptFadeOut), 170.25);
    EXPECT_EQ(pfmd.Cue(ptHookIn), 60.0);
    EXPECT_EQ(pfmd.Cue(ptHookOut), 75.0);
    // Cue in, fade out, hook in and hook out make four; the unknown element and the early 9 add
    // none.
    EXPECT_EQ(pfmd.Cues.size(), 4);
    EXPECT_TRUE(pfmd.ClearAllCues);
    EXPECT_TRUE(pfmd.ClearedParts.IsEmpty());

    // 1 × 3600 + 2 × 60 + 3.25 gives 3723.25. A plain number counts as seconds, and text that does
    // not parse returns the fallback, here 7.0.
    EXPECT_EQ(SidecarTimeValue(QStringLiteral("1:02:03.25"), 0.0), 3723.25);
    EXPECT_EQ(SidecarTimeValue(QStringLiteral("90"), 0.0), 90.0);
    EXPECT_EQ(SidecarTimeValue(QStringLiteral("soon"), 7.0), 7.0);
}

} // namespace
