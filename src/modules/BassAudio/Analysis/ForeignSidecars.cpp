/*
 * Turns description files of other playout systems into TSidecarFields, one reader for each file
 * form. The text readers cut the first line into fields, while the XML readers parse the whole
 * document and pick nodes by path. All times end up in seconds, though several forms store
 * milliseconds, and lengths counted from the start or end of the audio are turned into positions.
 * Cues are collected in a list where a later entry outranks an earlier one of the same type, so
 * the order of the SetCue calls matters. The readers keep no state between calls; ReadXMLSidecar
 * hands one fields object through several helpers, which therefore add to it.
 */
#include "modules/BassAudio/Analysis/ForeignSidecars.h"

#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// Attribute names pass through here, so they follow the program's language; text without a
// translation comes back unchanged.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Text files of other systems are 8-bit unless they say UTF-8.
QString DecodeText(const QByteArray& iBytes)
{
    // The three marker bytes are cut off; left in, they would become part of the first field, such
    // as the ID in a Ukimedia line.
    if (iBytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(iBytes.mid(3));
    return QString::fromLatin1(iBytes);
}

// Cuts at the first CR or LF, so all common line endings work. Text without a line break is
// returned whole, and text that starts with one gives an empty string.
QString FirstLine(const QByteArray& iBytes)
{
    const QString text = DecodeText(iBytes);
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return end < 0 ? text : text.left(end);
}

// Converts whole milliseconds to seconds: "1500" gives 1.5. Empty text, "1.5" or other text that
// is no integer gives 0, which most callers treat as "not set". Negative numbers pass through.
double Ms(const QString& iText)
{
    bool ok = false;
    const qint64 value = iText.trimmed().toLongLong(&ok);
    return ok ? double(value) / 1000.0 : 0.0;
}

// Gives 0 for text that does not parse, and also for a parsed infinity or NaN, which would
// otherwise spread into cue positions or the gain.
double Number(const QString& iText)
{
    double value = 0.0;
    return TryStrToFloatAnySep(iText.trimmed(), value) && std::isfinite(value) ? value : 0.0;
}

// A missing node and an empty one both give an empty string; callers that must tell them apart ask
// HasChild first.
QString ChildText(ISXMLNode* iNode, const QString& iPath)
{
    TRef<ISXMLNode> child;
    if (!iNode->TrySelectNode(iPath, child) || !child)
        return {};
    return child->GetNodeText();
}

bool HasChild(ISXMLNode* iNode, const QString& iPath)
{
    TRef<ISXMLNode> child;
    return iNode->TrySelectNode(iPath, child) && child;
}

// The bytes go in undecoded, unlike the text forms, which pass through DecodeText. Callers must
// still check the document element for null.
TRef<ISXMLDocument> ParseXML(const QByteArray& iBytes)
{
    const TRef<ISXMLDocument> document = CreateXMLDoc();
    document->SetXMLUTF8(iBytes);
    return document;
}

// Shared by both DABiS forms, which differ only in where the name and value pairs come from. Names
// are matched in upper case, and when one occurs twice the last value wins.
void ReadDabisFields(const QList<QPair<QString, QString>>& iLines, TSidecarFields& ioFields)
{
    QHash<QString, QString> values;
    for (const auto& [name, value] : iLines)
        values.insert(name.toUpper(), value);
    // Presence is tested apart from the value: a field that is there but empty still sets its
    // optional to empty text, while an absent one leaves it unset.
    const auto has = [&](const char* iName) { return values.contains(QLatin1String(iName)); };
    const auto value = [&](const char* iName) { return values.value(QLatin1String(iName)); };
    if (has("TITITELTHEMA"))
        ioFields.Title = value("TITITELTHEMA");
    if (has("TIINTERPRET"))
        ioFields.Artist = value("TIINTERPRET");
    if (has("TIARCHIVNR"))
        ioFields.ExternalID = value("TIARCHIVNR");
    if (has("TIOUTROCHAR"))
        ioFields.EndType = value("TIOUTROCHAR");
    if (has("TITEXT"))
        ioFields.Comment = value("TITEXT");
    const std::pair<const char*, const char*> attributes[] = {
        {"TIJAHRGANG", "Year"},       {"TIAUTOR", "Author"},      {"TIKOMPONIST", "Composer"},
        {"TIISRC", "ISRC"},           {"TIALBUMNAME", "Album"},   {"TIKATALOGNR", "Catalog"},
        {"TIVERLAG", "Publishing Company"}, {"LACODE", "Label Code"}, {"LANAME", "Label"}};
    // Absent fields are appended with an empty value too; no check is needed here because empty
    // attributes are not written to the item.
    for (const auto& [key, attribute] : attributes)
        ioFields.Attributes.append({Tr(attribute), value(key)});
    // Missing, unreadable and negative times all become 0, so the sums below cannot run backwards.
    const auto ms = [&](const char* iName) { return std::max(0.0, Ms(value(iName))); };
    const double v = ms("TIVORLAUF");
    const double fi = ms("TIFADEIN");
    const double m = ms("TIMITTELTEIL");
    const double fo = ms("TIFADEOUT");
    const double n = ms("TINACHLAUF");
    const double sn = ms("TISTARTNEXT");
    // The file gives the lengths of consecutive sections, and each cue is the sum of the sections
    // before it. With lengths of 500, 1000, 180000, 3000 and 500 ms the duration is 185 s, cue in
    // 0.5, fade in 1.5, fade out 181.5 and cue out 184.5.
    ioFields.Duration = v + fi + m + fo + n;
    ioFields.SetCue(ptCueIn, v);
    // The fade-in cue marks the end of the fade, not its start. A section of zero length gets no
    // cue of its own.
    if (fi > 0.0)
        ioFields.SetCue(ptFadeIn, v + fi);
    if (fo > 0.0)
        ioFields.SetCue(ptFadeOut, v + fi + m);
    if (n > 0.0)
        ioFields.SetCue(ptCueOut, v + fi + m + fo);
    // Counted from cue in, not from the start of the file: 181000 ms after a lead of 0.5 s gives
    // 181.5.
    if (sn > 0.0)
        ioFields.SetCue(ptStartNext, v + sn);
    ioFields.SetCue(ptRamp1, ms("TIINTRO1"));
    ioFields.SetCue(ptRamp2, ms("TIINTRO2"));
    ioFields.SetCue(ptRamp3, ms("TIINTRO3"));
    if (value("TITYP") == QLatin1String("M"))
        ioFields.ItemType = pitMusic;
    ioFields.ClearedParts = {mpGeneral, mpAttributes, mpDuration, mpCueData};
    ioFields.ClearAllCues = true;
}

// Configured attributes come first, then the fixed fields. The fields object may go on to ReadTake
// and ReadILikeMusic, so nothing here may assume it is the last writer.
void ReadOpenRadio(ISXMLNode* iNode, const TSidecarMappings& iMappings, TSidecarFields& ioFields)
{
    for (const auto& [attribute, path] : iMappings.OpenRadioFields) {
        if (!attribute.isEmpty() && !path.isEmpty())
            ioFields.Attributes.append({attribute, ChildText(iNode, path)});
    }
    if (HasChild(iNode, QStringLiteral("Morceau_Lib")))
        ioFields.Title = ChildText(iNode, QStringLiteral("Morceau_Lib"));
    bool ok = false;
    const int intro = ChildText(iNode, QStringLiteral("Morceau_Intro")).trimmed().toInt(&ok);
    // The intro is read as whole seconds, without the division by 1000 used for the pointers
    // below. Unreadable or negative text gives a ramp at 0.
    ioFields.SetCue(ptRamp1, ok ? std::max(0, intro) : 0);
    ioFields.Attributes.append({Tr("Year"), ChildText(iNode, QStringLiteral("Morceau_Annee"))});
    TRef<ISXMLNode> artist;
    if (iNode->TrySelectNode(QStringLiteral("Artiste"), artist) && artist) {
        ioFields.Artist = ChildText(artist.Get(), QStringLiteral("Artiste_Lib"));
        ioFields.Attributes.append(
            {QStringLiteral("Open Radio Category"), ChildText(artist.Get(), QStringLiteral("Categorie/Categorie_Lib"))});
    }
    TRef<ISXMLNode> pointers;
    if (iNode->TrySelectNode(QStringLiteral("Pointeurs"), pointers) && pointers) {
        const auto ms = [&](const char* iName) { return Ms(ChildText(pointers.Get(), QLatin1String(iName))); };
        // A pointer at 0 counts as not set. The fade-in duration is only looked at when its
        // position is valid, since the end of the fade is position plus duration.
        if (const double position = ms("Ptx_FadeIn_Position"); position > 0.0) {
            ioFields.SetCue(ptCueIn, position);
            if (const double duration = ms("Ptx_FadeIn_Duration"); duration > 0.0)
                ioFields.SetCue(ptFadeIn, position + duration);
        }
        // Appended after the ramp from Morceau_Intro, so this more precise value wins in Cue: an
        // intro of 12 and a pointer of 11500 give 11.5.
        if (const double position = ms("Ptx_Intro_Position"); position > 0.0)
            ioFields.SetCue(ptRamp1, position);
        if (const double position = ms("Ptx_StartNext_Position"); position > 0.0)
            ioFields.SetCue(ptStartNext, position);
        // Each row holds a start and a length in milliseconds and the two cues they yield. A fade
        // out at 200000 lasting 5000 sets ptFadeOut to 200 and ptFadeEnd to 205; without a length
        // only the start is set.
        const std::tuple<const char*, const char*, TCuePositionType, TCuePositionType> pairs[] = {
            {"Ptx_FadeOut_Position", "Ptx_FadeOut_Duration", ptFadeOut, ptFadeEnd},
            {"Ptx_Hook_Position", "Ptx_Hook_Duration", ptHookIn, ptHookFade},
            {"Ptx_Loop_Position", "Ptx_Loop_Duration", ptLoopIn, ptLoopOut}};
        for (const auto& [positionName, durationName, start, end] : pairs) {
            const double position = ms(positionName);
            if (position <= 0.0)
                continue;
            ioFields.SetCue(start, position);
            if (const double duration = ms(durationName); duration > 0.0)
                ioFields.SetCue(end, position + duration);
        }
    }
    // The parts are OR-ed into the mask rather than assigned, so parts marked by another helper on
    // the same fields survive.
    ioFields.ClearedParts =
        TMetadataParts::FromMask(ioFields.ClearedParts.Mask() | TMetadataParts{mpGeneral, mpAttributes, mpCueData}.Mask());
    ioFields.ClearAllCues = true;
}

// Collects the persons whose PMAP_SUBFUNC equals "PERSON_FUNC$" plus iFunction exactly, in
// document order. The result is empty when nobody matches, and repeated names are kept.
QString JoinPersonNames(ISXMLNode* iTake, const QString& iFunction)
{
    QStringList names;
    const TRef<ISXMLNodeList> persons = iTake->SelectNodes(QStringLiteral("TAKE_PERSONS/PERSON"));
    for (int i = 0; persons && i < persons->GetCount(); ++i) {
        const TRef<ISXMLNode> person = persons->GetItem(i);
        if (ChildText(person.Get(), QStringLiteral("PMAP_SUBFUNC")) == QStringLiteral("PERSON_FUNC$") + iFunction)
            names.append(ChildText(person.Get(), QStringLiteral("PERSON_NAME")));
    }
    return names.join(QStringLiteral(", "));
}

// Title and artist are replaced only by text that is not empty, so values ReadOpenRadio took from
// the same document are kept when the take has none.
void ReadTake(ISXMLNode* iTake, TSidecarFields& ioFields)
{
    if (const QString title = ChildText(iTake, QStringLiteral("GENERIC/GENE_TITLE")); !title.isEmpty())
        ioFields.Title = title;
    ioFields.Attributes.append({QStringLiteral("ISRC"), ChildText(iTake, QStringLiteral("GENERIC/GENE_ISRC"))});
    ioFields.Attributes.append({Tr("Album"), ChildText(iTake, QStringLiteral("GENERIC/GENE_ALBUM"))});
    ioFields.Attributes.append({Tr("Label"), ChildText(iTake, QStringLiteral("GENERIC/GENE_LABEL"))});
    ioFields.Attributes.append({Tr("Publisher"), ChildText(iTake, QStringLiteral("GENERIC/GENE_PUBLISHER"))});
    ioFields.Attributes.append({Tr("Track"), ChildText(iTake, QStringLiteral("GENERIC/GENE_TRACK"))});
    // Only a full date and time matches, and its first four digits become the year:
    // "2019-05-03T00:00:00" gives 2019. A bare date or one with a zone suffix adds no Year
    // attribute.
    static const QRegularExpression isoTime(QStringLiteral("^(\\d{4})-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
    const QRegularExpressionMatch time = isoTime.match(ChildText(iTake, QStringLiteral("GENERIC/GENE_PUB_TIME")).trimmed());
    if (time.hasMatch())
        ioFields.Attributes.append({Tr("Year"), time.captured(1)});
    if (const QString artist = JoinPersonNames(iTake, QStringLiteral("PERFORMER#Main Artist")); !artist.isEmpty())
        ioFields.Artist = artist;
    ioFields.Attributes.append({Tr("Composer"), JoinPersonNames(iTake, QStringLiteral("COMPOSER#Composer"))});
    ioFields.ClearedParts =
        TMetadataParts::FromMask(ioFields.ClearedParts.Mask() | TMetadataParts{mpGeneral, mpCueData}.Mask());
}

} // namespace

// Always appends and never replaces, so a type may occur more than once in Cues.
void TSidecarFields::SetCue(TCuePositionType iType, double iSeconds)
{
    Cues.append({iType, iSeconds});
}

// Searches from the back so that the last entry of a type is found first: after ptRamp1 was set to
// 12 and then 11.5, this returns 11.5.
double TSidecarFields::Cue(TCuePositionType iType, double iDefault) const
{
    for (auto it = Cues.crbegin(); it != Cues.crend(); ++it) {
        if (it->first == iType)
            return it->second;
    }
    return iDefault;
}

// Examples: "1:02:03.5" is 3600 + 120 + 3.5 = 3723.5, and "3:25" is 205, the missing hour group
// counting as 0. Minutes and seconds are not limited to 59, so "0:90" is 90.
double SidecarTimeValue(const QString& iText, double iDefault)
{
    static const QRegularExpression clock(QStringLiteral("^(?:(\\d{1,6}):)?(\\d{1,6}):(\\d{1,6}(?:\\.\\d{1,9})?)$"));
    const QString text = iText.trimmed();
    const QRegularExpressionMatch match = clock.match(text);
    if (match.hasMatch())
        return match.captured(1).toDouble() * 3600.0 + match.captured(2).toDouble() * 60.0 + match.captured(3).toDouble();
    try {
        // Text without the clock form, such as a plain number, goes to the general parser. Its
        // conversion error is turned into the default so that one bad field does not lose the
        // whole file.
        return ParseTimeValue(text, iDefault);
    } catch (const EConvertError&) {
        return iDefault;
    }
}

TSidecarFields ReadDBESidecar(const QByteArray& iBytes, double iDuration)
{
    TSidecarFields fields;
    QString line = FirstLine(iBytes);
    // An empty line returns before any part is marked as cleared, so the handler still treats
    // everything as wanted.
    if (line.isEmpty())
        return fields;
    // "[TITLE]Song[PERFORMER]Band": every "[" starts a line, every "]" ends a name.
    line.replace(u'[', u'\n');
    line.replace(u']', u'=');
    QHash<QString, QString> values;
    // The example becomes "TITLE=Song" and "PERFORMER=Band"; the empty piece before the first "["
    // is skipped. The split is at the first "=", so later ones stay in the value, and a piece
    // without a name is dropped.
    for (const QString& entry : line.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals > 0)
            values.insert(entry.left(equals).toUpper(), entry.mid(equals + 1));
    }
    const auto has = [&](const char* iName) { return values.contains(QLatin1String(iName)); };
    const auto value = [&](const char* iName) { return values.value(QLatin1String(iName)); };
    if (has("TITLE"))
        fields.Title = value("TITLE");
    if (has("PERFORMER"))
        fields.Artist = value("PERFORMER");
    // A length that cannot be read falls back to the measured one.
    if (has("LENGTH"))
        fields.Duration = SidecarTimeValue(value("LENGTH"), iDuration);
    if (has("INFO"))
        fields.Comment = value("INFO");
    if (has("RAMPOUT"))
        fields.EndType = value("RAMPOUT");
    if (has("CLASS")) {
        static const QHash<QString, TPlaylistItemType> types{
            {QStringLiteral("Music"), pitMusic},      {QStringLiteral("News"), pitNews},
            {QStringLiteral("Commercial"), pitAdvertising}, {QStringLiteral("Cart"), pitJingle},
            {QStringLiteral("Magazine"), pitShow},    {QStringLiteral("Promotion"), pitPromo}};
        // Field names ignore case but these class values do not. An unknown class leaves ItemType
        // unset.
        if (types.contains(value("CLASS")))
            fields.ItemType = types.value(value("CLASS"));
    }
    // MUSICID has priority; MOTIVE is used only when MUSICID is missing or empty.
    if (!value("MUSICID").isEmpty())
        fields.ExternalID = value("MUSICID");
    else if (!value("MOTIVE").isEmpty())
        fields.ExternalID = value("MOTIVE");
    if (has("PLAYOUTGAIN"))
        fields.Amplification = Number(value("PLAYOUTGAIN"));
    if (has("INTRO"))
        fields.SetCue(ptRamp1, SidecarTimeValue(value("INTRO"), 0.0));
    if (has("INTRO2"))
        fields.SetCue(ptRamp2, SidecarTimeValue(value("INTRO2"), 0.0));
    if (has("MARKIN"))
        fields.SetCue(ptCueIn, SidecarTimeValue(value("MARKIN"), 0.0));
    if (has("MARKOUT"))
        fields.SetCue(ptCueOut, SidecarTimeValue(value("MARKOUT"), 0.0));
    // FADEIN is a length counted from cue in, so MARKIN must have been stored before this: cue in
    // 2 and fade in 1.5 give 3.5. Without MARKIN it counts from 0.
    if (const double fadeIn = SidecarTimeValue(value("FADEIN"), 0.0); fadeIn > 0.0)
        fields.SetCue(ptFadeIn, fields.Cue(ptCueIn) + fadeIn);
    const double cueOut = fields.Cue(ptCueOut);
    // FADEOUT and LINKOUT are lengths counted back from this end, which is cue out if set, else
    // the measured length. With MARKOUT at "3:20" and FADEOUT at 5 the fade starts at 195.
    const double end = cueOut > 0.0 ? cueOut : iDuration;
    if (const double fadeOut = SidecarTimeValue(value("FADEOUT"), 0.0); fadeOut > 0.0)
        fields.SetCue(ptFadeOut, end - fadeOut);
    if (const double link = SidecarTimeValue(value("LINKOUT"), 0.0); link > 0.0)
        fields.SetCue(ptStartNext, end - link);
    fields.Attributes.append({Tr("Album"), value("ALBUM")});
    fields.Attributes.append({QStringLiteral("Correspondent"), value("CORRESPONDENT")});
    // Sets the low eight bits of the part mask whatever fields the line held, so this form claims
    // more than the other readers do.
    fields.ClearedParts = TMetadataParts::FromMask(0xFF);
    fields.ClearAllCues = true;
    return fields;
}

// Maps each child element to a target by its name, which must match in case. Repeated targets are
// not merged: ProductGenre and TrackGenre both append a Genre attribute, in document order.
void ReadILikeMusic(ISXMLNode* iNode, const TSidecarMappings& iMappings, TSidecarFields& ioFields)
{
    static const std::pair<const char*, const char*> defaults[] = {
        {"LMID", "LMID"},
        {"ProductTitle", "*Album"},
        {"ProductArtist", "*Album Artist"},
        {"ProductReleaseYear", "*Album Year"},
        {"ProductGenre", "*Genre"},
        {"ProductLabel", "*Label"},
        {"EAN", "EAN"},
        {"TrackNo", "*Track"},
        {"TrackTitle", "$TITLE"},
        {"TrackArtist", "$ARTIST"},
        {"TrackReleaseYear", "*Year"},
        {"TrackGenre", "*Genre"},
        {"ISRC", "ISRC"},
        {"MusicalWork", "Musical Work"},
        {"Composer", "*Composer"},
        {"Publisher", "*Publisher"},
        {"Tunecode", "Tunecode"},
        {"ISWC", "ISWC"},
        {"MechanicalRightsOwners", "*Copyright"},
        {"PerformingRightsOwners", "Performing Rights Owners"}};
    QHash<QString, QString> defaultTargets;
    for (const auto& [field, target] : defaults) {
        const QString text = QLatin1String(target);
        // A leading "*" marks a name to be translated and is cut off first; names without it, such
        // as "ISRC", stay the same in every language.
        defaultTargets.insert(QLatin1String(field), text.startsWith(u'*') ? Tr(target + 1) : text);
    }
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    for (int i = 0; children && i < children->GetCount(); ++i) {
        const TRef<ISXMLNode> child = children->GetItem(i);
        if (!IsElementNode(*child))
            continue;
        const QString field = child->GetNodeName();
        const QString value = child->GetNodeText();
        // Skipped before the target is chosen, so an empty element never overwrites a title or
        // artist already read.
        if (value.isEmpty())
            continue;
        const QString fallback = defaultTargets.value(field);
        // The callback is asked even for fields without a default, which lets the configuration
        // add new ones. Without a callback such fields have an empty target and are dropped.
        const QString target = iMappings.ILikeMusicTarget ? iMappings.ILikeMusicTarget(field, fallback) : fallback;
        if (target.isEmpty())
            continue;
        if (target == QLatin1String("$ARTIST"))
            ioFields.Artist = value;
        else if (target == QLatin1String("$TITLE"))
            ioFields.Title = value;
        else if (target == QLatin1String("$COMMENT"))
            ioFields.Comment = value;
        else if (target == QLatin1String("$ENDTYPE"))
            ioFields.EndType = value;
        else
            ioFields.Attributes.append({target, value});
    }
    ioFields.ClearedParts = TMetadataParts::FromMask(ioFields.ClearedParts.Mask() | TMetadataParts{mpAttributes}.Mask());
}

// The first three forms are exclusive and return at once. The last three may occur together in one
// document and fill the same fields in turn, the later one overwriting title and artist where it
// has them.
std::optional<TSidecarFields> ReadXMLSidecar(const QByteArray& iBytes, const TSidecarMappings& iMappings)
{
    const TRef<ISXMLDocument> document = ParseXML(iBytes);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    if (!root)
        return std::nullopt;
    TSidecarFields fields;
    TRef<ISXMLNode> node;
    if (root->TrySelectNode(QStringLiteral("//titleContent//title"), node) && node) {
        if (HasChild(node.Get(), QStringLiteral("artist")))
            fields.Artist = ChildText(node.Get(), QStringLiteral("artist"));
        if (HasChild(node.Get(), QStringLiteral("name")))
            fields.Title = ChildText(node.Get(), QStringLiteral("name"));
        if (HasChild(node.Get(), QStringLiteral("itemCode")))
            fields.ExternalID = ChildText(node.Get(), QStringLiteral("itemCode"));
        bool ok = false;
        const qint64 duration = ChildText(node.Get(), QStringLiteral("duration")).trimmed().toLongLong(&ok);
        // Milliseconds, so "215000" gives 215. The duration part is marked only when the number
        // parses; otherwise the handler still has to supply it.
        if (ok) {
            fields.Duration = double(duration) / 1000.0;
            fields.ClearedParts = {mpDuration};
        }
        return fields;
    }
    // Here the fields are attributes of the ROW element.
    if (root->TrySelectNode(QStringLiteral("//DATAPACKET/ROWDATA/ROW"), node) && node) {
        const TRef<IStrings> attributes = MakeRef<TStringsAdapter>();
        node->GetAttributes(attributes.Get());
        QList<QPair<QString, QString>> lines;
        for (int i = 0; i < attributes->GetCount(); ++i)
            lines.append({attributes->GetName(i), attributes->GetValueFromIndex(i)});
        ReadDabisFields(lines, fields);
        return fields;
    }
    // Here the fields are child elements; text and comment nodes between them are skipped.
    if (root->TrySelectNode(QStringLiteral("//dabisxml/titel"), node) && node) {
        QList<QPair<QString, QString>> lines;
        const TRef<ISXMLNodeList> children = node->GetChildNodes();
        for (int i = 0; i < children->GetCount(); ++i) {
            const TRef<ISXMLNode> child = children->GetItem(i);
            if (IsElementNode(*child))
                lines.append({child->GetNodeName().toUpper(), child->GetNodeText()});
        }
        ReadDabisFields(lines, fields);
        return fields;
    }
    bool matched = false;
    if (root->TrySelectNode(QStringLiteral("//OR/Morceau"), node) && node) {
        ReadOpenRadio(node.Get(), iMappings, fields);
        matched = true;
    }
    if (root->TrySelectNode(QStringLiteral("//EXPORT/TAKE"), node) && node) {
        ReadTake(node.Get(), fields);
        matched = true;
    }
    if (root->TrySelectNode(QStringLiteral("//AudioMetadata/SourceFile"), node) && node) {
        ReadILikeMusic(node.Get(), iMappings, fields);
        matched = true;
    }
    if (!matched)
        return std::nullopt;
    return fields;
}

// Raises when there is no root element, where ReadXMLSidecar returns nullopt. Positions are
// decimal seconds, so they go through Number and not Ms.
TSidecarFields ReadPfmdSidecar(const QByteArray& iBytes)
{
    const TRef<ISXMLDocument> document = ParseXML(iBytes);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    TSidecarFields fields;
    if (!root)
        throw EMessage(QStringLiteral("No document element"));
    static const QHash<QString, TCuePositionType> cuePoints{
        {QStringLiteral("cueIn"), ptCueIn},   {QStringLiteral("fullLevel"), ptFadeIn},
        {QStringLiteral("ramp"), ptRamp1},    {QStringLiteral("ramp2"), ptRamp2},
        {QStringLiteral("outro"), ptOutro},   {QStringLiteral("fadeOut"), ptFadeOut},
        {QStringLiteral("next"), ptStartNext}, {QStringLiteral("cueOut"), ptCueOut}};
    if (const TRef<ISXMLNodeList> points = root->SelectNodes(QStringLiteral("/MediaEntry/cuePoints/*"))) {
        for (int i = 0; i < points->GetCount(); ++i) {
            const TRef<ISXMLNode> point = points->GetItem(i);
            const QString name = point->GetNodeName();
            // Unknown cue names are ignored, while a known one with unreadable text is still set,
            // at 0.
            if (cuePoints.contains(name))
                fields.SetCue(cuePoints.value(name), Number(point->GetNodeText()));
        }
    }
    if (const TRef<ISXMLNodeList> others = root->SelectNodes(QStringLiteral("/MediaEntry/otherCuePoints"))) {
        for (int i = 0; i < others->GetCount(); ++i) {
            // The name applies to the siblings after it until the next name, so an element's order
            // matters: cue points that come before "HOOK" are ignored. It starts empty for each
            // otherCuePoints node.
            QString current;
            const TRef<ISXMLNodeList> children = others->GetItem(i)->GetChildNodes();
            for (int j = 0; j < children->GetCount(); ++j) {
                const TRef<ISXMLNode> child = children->GetItem(j);
                const QString name = child->GetNodeName();
                if (name == QLatin1String("name"))
                    current = child->GetNodeText();
                else if (current == QLatin1String("HOOK") && name == QLatin1String("cueIn"))
                    fields.SetCue(ptHookIn, Number(child->GetNodeText()));
                else if (current == QLatin1String("HOOK") && name == QLatin1String("fadeOut"))
                    fields.SetCue(ptHookFade, Number(child->GetNodeText()));
                else if (current == QLatin1String("HOOK") && name == QLatin1String("cueOut"))
                    fields.SetCue(ptHookOut, Number(child->GetNodeText()));
            }
        }
    }
    fields.ClearAllCues = true;
    return fields;
}

// A short line, or general data not being wanted, gives fields with nothing set rather than
// nullopt.
std::optional<TSidecarFields> ReadUkimediaText(const QByteArray& iBytes, bool iGeneralWanted)
{
    const QStringList parts = FirstLine(iBytes).split(u';');
    TSidecarFields fields;
    if (parts.size() < 4 || !iGeneralWanted)
        return fields;
    fields.ExternalID = parts[0];
    fields.Artist = parts[1];
    // The fourth field leads the title: "A12;Band;Mix;Song" gives "Song - Mix".
    fields.Title = parts[3] + QStringLiteral(" - ") + parts[2];
    fields.ClearedParts = {mpGeneral};
    return fields;
}

// Empty fields are kept by the split, so the positions stay fixed. Cues are read even when general
// data is not wanted.
std::optional<TSidecarFields> ReadZenonText(const QByteArray& iBytes, bool iGeneralWanted)
{
    const QStringList parts = FirstLine(iBytes).split(u';');
    if (parts.size() < 11)
        return std::nullopt;
    TSidecarFields fields;
    if (iGeneralWanted) {
        fields.ExternalID = parts[1];
        fields.Artist = parts[2];
        fields.Title = parts[3];
        fields.ClearedParts = {mpGeneral};
    }
    // Outro, next and fade are lengths back from cue out, so it is needed first. With cue out
    // 200000, an outro of 15000 gives 185, next of 2000 gives 198 and a fade of 4000 gives 196.
    const double cueOut = Ms(parts[6]);
    fields.SetCue(ptCueIn, Ms(parts[5]));
    fields.SetCue(ptCueOut, cueOut);
    fields.SetCue(ptRamp1, Ms(parts[7]));
    if (const double outro = Ms(parts[8]); outro > 0.0)
        fields.SetCue(ptOutro, cueOut - outro);
    if (const double next = Ms(parts[9]); next > 0.0)
        fields.SetCue(ptStartNext, cueOut - next);
    // The twelfth field is optional, as the check above only ensures eleven.
    if (parts.size() > 11) {
        if (const double fade = Ms(parts[11]); fade > 0.0)
            fields.SetCue(ptFadeOut, cueOut - fade);
    }
    fields.ClearAllCues = true;
    return fields;
}
