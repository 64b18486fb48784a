#pragma once

// The skin manager: the one place the GUI takes colours, fonts and the
// skin values of its controls from. It reads "skin.ini" of the
// configuration folder, keeps the named skin colours for the light and the
// dark mode, resolves every kind of colour configuration and switches the
// program between the two modes. Every change is announced to its observers
// as MSG_SKIN_CHANGE. One per instance, made by the core GUI module
// (ICoreGUIModule::GetSkinManager).
//
// Threads: every call may come from any thread; the tables are read under
// the object's read lock and rebuilt under its update lock. The switch of
// the application's palette is posted to the GUI thread.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/FontConfig.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"
#include "GUI/KestrovaGUITypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QFont;

using TSkinModeColors = std::array<TColor, 2>;

struct TCustomColor
{
    QString Name;
    TColorConfig Value;
};

class ISkinManager : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{6F1C83A2-5B74-4E09-9D2E-8A37C1B4F560}")
public:
    // Reads the skin file again.
    virtual void Reload() = 0;
    // The full path of "skin.ini".
    virtual QString GetFilename() const = 0;
    virtual TSkinMode GetMode() const = 0;
    // Nothing happens when iMode is the current mode.
    virtual void SetMode(TSkinMode iMode) = 0;
    // A new list: the section's values overlaid by those of the section
    // named like it plus "." and the current mode's key ("Waveform.Dark");
    // an empty overlay value removes the key. Section names match with case.
    virtual TRef<IConfigValues> GetSectionValues(const QString& iSection) const = 0;
    // The same over several sections in order; later sections win.
    virtual TRef<IConfigValues> GetSectionValuesEx(const QStringList& iSections) const = 0;
    // Colours are RGB values (no system colour, never clNone unless the
    // configuration is a fixed clNone).
    virtual TSkinModeColors GetEffectiveColors(const TColorConfig& iColor) const = 0;
    virtual TColor GetEffectiveColorForMode(const TColorConfig& iColor, TSkinMode iMode) const = 0;
    virtual TColor GetEffectiveColor(const TColorConfig& iColor) const = 0;
    // Empty text gives iDefault as a fixed colour.
    virtual TColor GetEffectiveColorFromString(const QString& iText, TColor iDefault) const = 0;
    // Name, size and style from the configuration (an empty name or a size
    // of 0 keeps the font's); the colour is returned, as a QFont has none.
    virtual TColor AssignFont(QFont& ioFont, const TFontConfig& iFont) const = 0;
    // The absolute pixel height of the font AssignFont makes.
    virtual int GetFontHeight(const TFontConfig& iFont) const = 0;
    // Sorted by name in natural order.
    virtual QList<TCustomColor> GetCustomColors() const = 0;

protected:
    ~ISkinManager() override = default;
};
