#pragma once

// Reads what the system learns about one audio file item before it is
// played: the metadata sidecar, the custom tag, the decoded length and the
// file's own tags (ID3v1 and ID3v2, APE, Vorbis comments, MP4, WMA, RIFF
// INFO, DISP, bext, DigAS and Radiohost), ReplayGain and the cover; and
// writes the sidecar and the custom tag.

#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/EnumTypeInfo.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"
#include "modules/BassAudio/Sources/AudioFileBlocks.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class IFileData;
class TBassDecodeStream;
class TFileDataTagStream;
struct TSidecarFields;
namespace TagLib {
class File;
namespace ID3v1 {
class Tag;
}
namespace ID3v2 {
class Tag;
}
} // namespace TagLib

KV_ENUM(TBassMetadataHandlerState, quint8, hsUninitialized, hsOK, hsError)
KV_ENUM(TTagDataType, quint8, tdtNone, tdtID3v1, tdtID3v2, tdtAPE, tdtDigas, tdtOgg, tdtMP4, tdtWMA, tdtRiffDisp,
        tdtRiffInfo, tdtBEXT, tdtRadiohost)
using TTagDataTypes = TSet<TTagDataType>;
// The other systems whose metadata files are mapped by configuration: the
// key names the section of category "metadata" that maps their fields.
KV_ENUM(TMetadataSource, quint8, msILikeMusic)

using TTagLines = QList<QPair<QString, QString>>;

// A number with "." or "," as decimal separator, optionally followed by
// "dB"; nothing for other text.
std::optional<double> ParseReplayGainValue(const QString& iText);
// The gain in dB the options pick from REPLAYGAIN_* lines; nothing when
// they pick none.
std::optional<double> ReplayGainOf(const TTagLines& iLines, TFileImportOptions iOptions);

class TBassMetadataHandler : public TInstanceObject, public virtual IMetadataHandler
{
    KV_CLASS(TBassMetadataHandler, TInstanceObject)

public:
    explicit TBassMetadataHandler(IInstanceData* iInstance);

    void SetItem(IFilePlaylistItem* iItem) override;
    QString GetTagData(const QString& iTag) override;
    void ReadKMDEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues) override;
    void ReadCustomTagEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues) override;
    void ReadDurationEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues) override;
    void ReadNativeTagsEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues) override;
    bool ReadAlbumArt(QString& oMimeType, QByteArray& oData) override;
    void WriteKMD() override;
    void WriteCustomTag() override;

    // With everything wanted.
    void ReadKMD();
    void ReadDuration();
    void ReadCustomTag();
    void ReadNativeTags();

    TBassMetadataHandlerState State() const { return fState; }
    TTagDataTypes TagDataTypes() const { return fTagDataTypes; }
    // Applies the REPLAYGAIN_* lines to the item's amplification; true when a gain was applied.
    bool ApplyReplayGain(const TTagLines& iLines);

protected:
    ~TBassMetadataHandler() override;

private:
    void OpenAudioFile();
    // The container's tags, by the container and codec OpenAudioFile found.
    void CollectTags();
    void AddTagLines(TTagDataType iType, const TTagLines& iLines);
    void CollectMPEGOrAIFFTags();
    void CollectOggVorbisTags();
    void CollectFLACTags();
    void CollectMP4Tags();
    void CollectASFTags();
    void CollectRiffTags();
    void ReadID3v2Tags(TMetadataParts& ioParts, TCuePositionTypes& ioCues);
    void ReadVorbisLikeTags(TTagDataType iType, TMetadataParts& ioParts);
    void ReadRiffTags(TMetadataParts& ioParts, TCuePositionTypes& ioCues);
    bool LoadItemXML(const QByteArray& iXML);
    // The sidecar files of other playout systems, first match only.
    void ReadForeignSidecar(TMetadataParts& ioParts, TCuePositionTypes& ioCues);
    void ApplySidecarFields(const TSidecarFields& iFields, TMetadataParts& ioParts, TCuePositionTypes& ioCues);

    void SetAttributeValue(const QString& iName, const QString& iValue);
    void SetAttributeList(const QString& iName, const QStringList& iValues);
    void AddAttributeNumber(const QString& iName, qint64 iNumber);
    QString Clean(const QString& iText) const;
    QString TagValue(const QString& iName) const;
    bool IsMPEGOrAIFF() const;

    std::recursive_mutex fLock;
    TBassMetadataHandlerState fState = hsUninitialized;
    TRef<IFilePlaylistItem> fItem;
    TRef<IFileData> fFileData;
    std::unique_ptr<TBassDecodeStream> fStream;
    QString fContainer;
    QString fCodec;
    TFileImportOptions fFileImportOptions;
    double fDuration = 0.0;
    TTagDataTypes fTagDataTypes;
    TTagLines fTagData;
    std::unique_ptr<TFileDataTagStream> fTagStream;
    std::unique_ptr<TagLib::File> fTagFile;
    TagLib::ID3v1::Tag* fTagDataID3v1 = nullptr;
    TagLib::ID3v2::Tag* fTagDataID3v2 = nullptr;
    TRiffBlocks fRiff;
    std::optional<TDigasHeader> fTagDataDigas;
    double fTagDataDigasFrameLength = 0.0;
    std::optional<TRadiohostHead> fTagDataRadiohead;
    QString fPictureMimeType;
    QByteArray fPicture;
};
