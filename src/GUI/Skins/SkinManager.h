#pragma once

// TSkinManager (ISkinManager): reads "skin.ini" of the configuration folder
// into its sections (names with case, in file order, a repeated name
// replacing the earlier block), keeps the table of skin colours per mode
// (built-in defaults, the current mode's entries overridden by the
// "Colors" section) and the custom colours ("CustomColors"), and takes the
// commands "SKIN RELOAD", "DARKMODE ON", "DARKMODE OFF" and
// "DARKMODE ON/OFF" from the remote controller on the "Default" dispatch
// thread. Every reload and mode change sends one MSG_SKIN_CHANGE.
//
// The application's palette follows the mode: after a mode change the
// switch is posted to the GUI thread, after the lock was let go, so a
// command never waits for the GUI thread while it holds the skin's lock.

#include "Classes/Objects/UpdateObject.h"
#include "GUI/Skins/SkinFile.h"
#include "GUI/Skins/SkinManagerIntf.h"

#include <QHash>
#include <QMap>

#include <array>

// The built-in colour of a skin colour in a mode (a system colour stays a
// system colour value).
TColor DefaultSkinColor(TSkinColor iColor, TSkinMode iMode);

// The colour to draw iColor in: through the skin manager in its current
// mode; without one (tests, windows outside an instance) as the light
// mode's defaults give it, unknown colours black.
TColor ResolveSkinColor(const ISkinManager* iSkinManager, const TColorConfig& iColor);
// The font's name, size and style on ioFont (an empty name or a size of 0
// keeps the font's); returns its colour as ResolveSkinColor does.
TColor ApplySkinFont(const ISkinManager* iSkinManager, QFont& ioFont, const TFontConfig& iFont);

class TSkinManager : public TUpdateObject, public virtual ISkinManager
{
    KV_CLASS(TSkinManager, TUpdateObject)

public:
    explicit TSkinManager(IInstanceData* iInstance);

    void Reload() override;
    QString GetFilename() const override { return fFilename; }
    TSkinMode GetMode() const override;
    void SetMode(TSkinMode iMode) override;
    TRef<IConfigValues> GetSectionValues(const QString& iSection) const override;
    TRef<IConfigValues> GetSectionValuesEx(const QStringList& iSections) const override;
    TSkinModeColors GetEffectiveColors(const TColorConfig& iColor) const override;
    TColor GetEffectiveColorForMode(const TColorConfig& iColor, TSkinMode iMode) const override;
    TColor GetEffectiveColor(const TColorConfig& iColor) const override;
    TColor GetEffectiveColorFromString(const QString& iText, TColor iDefault) const override;
    TColor AssignFont(QFont& ioFont, const TFontConfig& iFont) const override;
    int GetFontHeight(const TFontConfig& iFont) const override;
    QList<TCustomColor> GetCustomColors() const override;

protected:
    ~TSkinManager() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    using TSkinColorTable = std::array<TSkinModeColors, 65>;

    // Under the lock.
    void MergeSection(IConfigValues& ioValues, const QString& iSection) const;
    TColor ResolveForMode(const TColorConfig& iColor, TSkinMode iMode, int iDepth) const;

    const QString fFilename;
    TSkinMode fMode = smLight;
    QHash<QString, TRef<IConfigValues>> fSections;
    TSkinColorTable fSkinColors{};
    QMap<QString, TColorConfig> fCustomColors;
};
