#include "GUI/Skins/SkinManager.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/PredefinedColor.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "GUI/Skins/SkinFile.h"
#include "GUI/Skins/SkinPalette.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace {

constexpr TColor cBtnFace = clSystemColor | 15;
constexpr TColor cBtnText = clSystemColor | 18;
constexpr TColor cInactiveCaption = clSystemColor | 3;

// Light and dark value of every skin colour, in TSkinColor order.
constexpr std::array<TSkinModeColors, 65> cDefaultSkinColors = {{
    {cBtnFace, 0x4F4737},         // ButtonInactiveBackground
    {cBtnText, 0xFFFFFF},         // ButtonInactiveText
    {0xF0CAA6, 0x3B352A},         // ButtonActiveBackground
    {cBtnText, 0xFFFFFF},         // ButtonActiveText
    {cBtnFace, 0x4F4737},         // ButtonDisabledInactiveBackground
    {cBtnText, 0xFFFFFF},         // ButtonDisabledInactiveText
    {0xF0CAA6, 0x3B352A},         // ButtonDisabledActiveBackground
    {cBtnText, 0xFFFFFF},         // ButtonDisabledActiveText
    {0xC0C0C0, 0x383226},         // ButtonBorder
    {0x000000, 0x808080},         // ButtonBorderHover
    {0xC7C3BD, 0x2E2318},         // WaveformInactive
    {0x808080, 0x808080},         // WaveformInactiveBorder
    {0x2E2318, 0x2E2318},         // WaveformBackground
    {0x60AE27, 0x60AE27},         // WaveformNormal
    {0x71CC2E, 0x71CC2E},         // WaveformFocused
    {0x503E2C, 0x503E2C},         // WaveformCue
    {0x5E4934, 0x5E4934},         // WaveformPlayed
    {0xFFFFFF, 0xFFFFFF},         // WaveformCueData
    {0xC0C0C0, 0xC0C0C0},         // WaveformPosition
    {0x808080, 0x808080},         // WaveformEnvelope
    {0xC0C0C0, 0xC0C0C0},         // WaveformEnvelopeLine
    {0xFFFFFF, 0xFFFFFF},         // WaveformEnvelopeBox
    {0xFFFFFF, 0xFFFFFF},         // WaveformTimeline
    {0x000000, 0x000000},         // WaveformTimelineBackground
    {0x000000, 0x000000},         // WaveformTitleBackground
    {cBtnFace, 0x3B352A},         // WaveformEmptySpace
    {0xFFFFFF, 0xFFFFFF},         // WaveformTimelineDivider
    {0xFFFFFF, 0xFFFFFF},         // WaveformTitleDivider
    {0x000000, 0x000000},         // WaveformWaveformDivider
    {0xC7C3BD, 0x2E2318},         // PeakmeterEmptyBackground
    {0x503E2C, 0x2E2318},         // PeakmeterBackground
    {0x808080, 0x808080},         // PeakmeterInactive
    {0x60AE27, 0x60AE27},         // PeakmeterActive
    {0x129CF3, 0x129CF3},         // PeakmeterHeadroom
    {0x3C4CE7, 0x3C4CE7},         // PeakmeterOverload
    {0x0000FF, 0x0000FF},         // PeakmeterClip
    {0xDA822A, 0xDA822A},         // VolumeFaderBarActive
    {0xA0A0A0, 0x606060},         // VolumeFaderBarInactive
    {0xFFFFFF, 0xF0F0F0},         // VolumeFaderKnob
    {0x646464, 0x1E1E1E},         // VolumeFaderKnobOutline
    {0xD8D8D8, 0xF0F0F0},         // VolumeFaderTick
    {cBtnFace, 0x3B352A},         // ProgressBarIdle
    {0x000000, 0x383226},         // ProgressBarBorder
    {0x808080, 0x808080},         // ProgressBarIdleBorder
    {0xA6A595, 0x2E2318},         // ProgressBarElapsed
    {0x71CC2E, 0x71CC2E},         // ProgressBarRemain
    {0x60AE27, 0x60AE27},         // ProgressBarOutro
    {0x3C4CE7, 0x3C4CE7},         // ProgressBarRamp1
    {0x0066FF, 0x0066FF},         // ProgressBarRamp2
    {0x00FFFF, 0x00FFFF},         // ProgressBarRamp3
    {0x808080, 0x808080},         // ProgressBarElapsedRamp
    {0x3C4CE7, 0x3C4CE7},         // CartwallPlayerActive
    {0xC0C0C0, 0x3B352A},         // CartwallPlayerInactive
    {0x0FC4F1, 0x0FC4F1},         // CartwallPlayerPFL
    {cBtnFace, 0x4F4737},         // CartwallPlayerDisabled
    {0x2B39C0, 0x2B39C0},         // CartwallPlayerSelected
    {cBtnFace, 0x4F4737},         // CartwallBackground
    {cInactiveCaption, 0x503E2C}, // CartwallGrid
    {0x71CC2E, 0x60AE27},         // TemplateItemRandom
    {0xB6599B, 0xAD448E},         // TemplateItemFixed
    {0x0FC4F1, 0x129CF3},         // TemplateItemMusic
    {0xDB9834, 0xB98029},         // TemplateItemMarker
    {0x9CBC1A, 0x85A016},         // TemplateItemAdvertising
    {0x71CC2E, 0x60AE27},         // SelectPlaylistOK
    {0x3C4CE7, 0x2B39C0},         // SelectPlaylistError
}};

const QString cColorsSection = QStringLiteral("Colors");
const QString cCustomColorsSection = QStringLiteral("CustomColors");

// A custom colour that names another custom colour is refused when it is
// stored, so one step is the most a lookup takes; the bound only guards.
constexpr int cMaxColorDepth = 4;

} // namespace

TColor DefaultSkinColor(TSkinColor iColor, TSkinMode iMode)
{
    const auto index = static_cast<std::size_t>(iColor);
    return index < cDefaultSkinColors.size() ? cDefaultSkinColors[index][iMode == smDark ? 1 : 0] : 0;
}

TColor ResolveSkinColor(const ISkinManager* iSkinManager, const TColorConfig& iColor)
{
    if (iSkinManager)
        return iSkinManager->GetEffectiveColor(iColor);
    switch (iColor.Mode) {
    case cmFixed:
        return ResolveSystemColor(iColor.FixedColor, smLight);
    case cmFixedPair:
        return ResolveSystemColor(iColor.FixedColorPair.Light, smLight);
    case cmPredefinedColor:
        return PredefinedColorValue(iColor.PredefinedColor);
    case cmSkinColor:
        return ResolveSystemColor(DefaultSkinColor(iColor.SkinColor, smLight), smLight);
    case cmStyleColor:
        return StyleColorValue(iColor.StyleColor, smLight);
    case cmStyleFont:
        return StyleFontColorValue(iColor.StyleFont, smLight);
    case cmSystemColor:
        return SystemColorValue(iColor.SystemColor, smLight);
    case cmUnknown:
        break;
    }
    return 0;
}

namespace {

void ApplyFontShape(QFont& ioFont, const TFontConfig& iFont)
{
    if (!iFont.Name.isEmpty())
        ioFont.setFamily(iFont.Name);
    if (iFont.Size > 0)
        ioFont.setPointSize(iFont.Size);
    ioFont.setBold(iFont.Style.testFlag(fsBold));
    ioFont.setItalic(iFont.Style.testFlag(fsItalic));
    ioFont.setUnderline(iFont.Style.testFlag(fsUnderline));
    ioFont.setStrikeOut(iFont.Style.testFlag(fsStrikeOut));
}

} // namespace

TColor ApplySkinFont(const ISkinManager* iSkinManager, QFont& ioFont, const TFontConfig& iFont)
{
    if (iSkinManager)
        return iSkinManager->AssignFont(ioFont, iFont);
    ApplyFontShape(ioFont, iFont);
    return ResolveSkinColor(nullptr, iFont.Color);
}

KV_DEFINE_CLASS(TSkinManager, [](TClassInfoBuilder<TSkinManager>& b) {
    b.Implements<ISkinManager>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SkinManager")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ChangeMessageAttribute(MSG_SKIN_CHANGE));
})

TSkinManager::TSkinManager(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
    , fFilename(QDir(iInstance->GetConfigFolder()).filePath(QStringLiteral("skin.ini")))
    , fSkinColors(cDefaultSkinColors)
{
}

TSkinManager::~TSkinManager() = default;

void TSkinManager::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    Reload();
    if (const TRef<IObservable> controller = Query<IObservable>(Instance()->GetRemoteController()))
        MessageQueue()->BeginObserve(controller.Get());
}

void TSkinManager::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_EXECUTE || iMessage.Data.isEmpty())
        return;
    const QString command = iMessage.Data.value(0).toString();
    if (command == QLatin1String("SKIN RELOAD"))
        Reload();
    else if (command == QLatin1String("DARKMODE ON"))
        SetMode(smDark);
    else if (command == QLatin1String("DARKMODE OFF"))
        SetMode(smLight);
    else if (command == QLatin1String("DARKMODE ON/OFF"))
        SetMode(GetMode() == smDark ? smLight : smDark);
}

void TSkinManager::Reload()
{
    // Read outside the lock: a slow disk never holds up the readers.
    QHash<QString, TRef<IConfigValues>> sections;
    try {
        sections = ReadSkinSections(fFilename);
    } catch (const Exception&) {
        // An unreadable skin file is an absent one: the built-in skin applies.
        sections.clear();
    }
    const TUpdateScope<TUpdateObject> update(*this);
    fSections = std::move(sections);
    fSkinColors = cDefaultSkinColors;
    const std::size_t mode = fMode == smDark ? 1 : 0;
    const TRef<IConfigValues> colors = GetSectionValues(cColorsSection);
    const QStringList keys = TEnum<TSkinColor>::GetKeys();
    for (int i = 0; i < keys.size() && i < static_cast<int>(fSkinColors.size()); ++i)
        fSkinColors[i][mode] = colors->ReadColor(keys.at(i), fSkinColors[i][mode]);
    fCustomColors.clear();
    const TRef<IConfigValues> custom = GetSectionValues(cCustomColorsSection);
    for (int i = 0; i < custom->GetCount(); ++i) {
        const QString name = custom->GetName(i);
        if (name.isEmpty())
            continue;
        TColorConfig color;
        if (color.FromString(custom->GetValueFromIndex(i)) && color.Mode != cmUnknown)
            fCustomColors.insert(name, color);
    }
    MarkChanged(0xFFFFFFFF);
}

TSkinMode TSkinManager::GetMode() const { return LockedRead(fMode); }

void TSkinManager::SetMode(TSkinMode iMode)
{
    {
        const TUpdateScope<TUpdateObject> update(*this);
        if (fMode == iMode)
            return;
        fMode = iMode;
        MarkChanged(0xFFFFFFFF);
        Reload();
    }
    // Posted, never waited for: the caller may be a dispatch thread, and the
    // GUI thread may be waiting for this object's lock.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [iMode] { ApplySkinModeToApplication(iMode); }, Qt::QueuedConnection);
}

void TSkinManager::MergeSection(IConfigValues& ioValues, const QString& iSection) const
{
    if (const auto found = fSections.constFind(iSection); found != fSections.cend()) {
        // Into an empty list the section is copied whole: merging line by
        // line looks every name up and costs the square of a long section.
        if (ioValues.GetCount() == 0)
            ioValues.Assign(found.value().Get());
        else
            ioValues.Merge(found.value().Get());
    }
    const QString modeSection = iSection + u'.' + TEnum<TSkinMode>::ToKey(fMode);
    if (const auto found = fSections.constFind(modeSection); found != fSections.cend())
        ioValues.Merge(found.value().Get());
}

TRef<IConfigValues> TSkinManager::GetSectionValues(const QString& iSection) const
{
    return GetSectionValuesEx({iSection});
}

TRef<IConfigValues> TSkinManager::GetSectionValuesEx(const QStringList& iSections) const
{
    const TRef<TConfigStringList> result = MakeRef<TConfigStringList>();
    RunInRead([&] {
        for (const QString& section : iSections)
            MergeSection(*result, section);
    });
    return result;
}

TColor TSkinManager::ResolveForMode(const TColorConfig& iColor, TSkinMode iMode, int iDepth) const
{
    switch (iColor.Mode) {
    case cmFixed:
        return ResolveSystemColor(iColor.FixedColor, iMode);
    case cmFixedPair:
        return ResolveSystemColor(iMode == smDark ? iColor.FixedColorPair.Dark : iColor.FixedColorPair.Light, iMode);
    case cmPredefinedColor:
        return PredefinedColorValue(iColor.PredefinedColor);
    case cmSkinColor: {
        const auto index = static_cast<std::size_t>(iColor.SkinColor);
        if (index >= fSkinColors.size())
            return 0;
        return ResolveSystemColor(fSkinColors[index][iMode == smDark ? 1 : 0], iMode);
    }
    case cmStyleColor:
        return StyleColorValue(iColor.StyleColor, iMode);
    case cmStyleFont:
        return StyleFontColorValue(iColor.StyleFont, iMode);
    case cmSystemColor:
        return SystemColorValue(iColor.SystemColor, iMode);
    case cmUnknown: {
        const auto found = fCustomColors.constFind(iColor.UnknownValue);
        if (found == fCustomColors.cend() || iDepth >= cMaxColorDepth)
            return 0;
        return ResolveForMode(found.value(), iMode, iDepth + 1);
    }
    }
    return 0;
}

TColor TSkinManager::GetEffectiveColorForMode(const TColorConfig& iColor, TSkinMode iMode) const
{
    return RunInRead([&] { return ResolveForMode(iColor, iMode, 0); });
}

TSkinModeColors TSkinManager::GetEffectiveColors(const TColorConfig& iColor) const
{
    return RunInRead([&] { return TSkinModeColors{ResolveForMode(iColor, smLight, 0), ResolveForMode(iColor, smDark, 0)}; });
}

TColor TSkinManager::GetEffectiveColor(const TColorConfig& iColor) const
{
    return RunInRead([&] { return ResolveForMode(iColor, fMode, 0); });
}

TColor TSkinManager::GetEffectiveColorFromString(const QString& iText, TColor iDefault) const
{
    return GetEffectiveColor(TColorConfig::NewFromString(iText, TColorConfig(iDefault)));
}

TColor TSkinManager::AssignFont(QFont& ioFont, const TFontConfig& iFont) const
{
    ApplyFontShape(ioFont, iFont);
    return GetEffectiveColor(iFont.Color);
}

int TSkinManager::GetFontHeight(const TFontConfig& iFont) const
{
    QFont font;
    AssignFont(font, iFont);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::abs(iFont.GetHeight());
    return QFontMetrics(font).height();
}

QList<TCustomColor> TSkinManager::GetCustomColors() const
{
    QList<TCustomColor> colors = RunInRead([&] {
        QList<TCustomColor> result;
        for (auto entry = fCustomColors.cbegin(); entry != fCustomColors.cend(); ++entry)
            result.append({entry.key(), entry.value()});
        return result;
    });
    std::stable_sort(colors.begin(), colors.end(), [](const TCustomColor& iA, const TCustomColor& iB) {
        return CompareTextNatural(iA.Name, iB.Name) < 0;
    });
    return colors;
}
