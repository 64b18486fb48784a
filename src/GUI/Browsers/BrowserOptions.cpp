/*
 * Builds the set of browser options, either the built-in defaults or, option by option, the stored
 * on/off value with the default passed as its fallback.
 */
#include "GUI/Browsers/BrowserOptions.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Foundation/EnumHelpers.h"

TBrowserOptions DefaultBrowserOptions()
{
    TBrowserOptions options;
    for (const TBrowserOption member :
         {boVisibleAtStartup, boFileDuration, boDirectoryAutoUpdate, boSearchHistory, boSearchAutoComplete})
        options.Include(member);
    return options;
}

TBrowserOptions ReadBrowserOptions(IConfiguration* iConfig)
{
    const TBrowserOptions defaults = DefaultBrowserOptions();
    if (!iConfig)
        return defaults;
    TBrowserOptions options;
    // The loop relies on the enum values running from 0 without gaps. A new member is then read
    // here by itself, with "off" as its fallback unless DefaultBrowserOptions lists it.
    for (int value = 0; value < EnumTypeInfo<TBrowserOption>().Count(); ++value) {
        const auto member = static_cast<TBrowserOption>(value);
        if (iConfig->ReadOnOff(QStringLiteral("gui"), QStringLiteral("Browser"), TEnum<TBrowserOption>::ToKey(member),
                               defaults.Contains(member)))
            options.Include(member);
    }
    return options;
}
