/*
 * Maps a string list to consecutively numbered keys of one configuration section and back.
 */
#include "GUI/Config/Pages/Options/NumberedItems.h"

#include "Classes/Config/ConfigurationIntf.h"

namespace {

const QString cItemKey = QStringLiteral("Item%1");
// A hand-edited section cannot make the list grow without end.
constexpr int cMaxNumberedItems = 10000;

} // namespace

QStringList ReadNumberedItems(IConfiguration* iConfig, const QString& iCategory, const QString& iSection)
{
    QStringList items;
    for (int number = 0; number < cMaxNumberedItems; ++number) {
        const QString item = iConfig->ReadString(iCategory, iSection, cItemKey.arg(number), QString());
        // A missing key reads as the empty default, so Item0, Item1 and Item3 give two items.
        if (item.isEmpty())
            break;
        items.append(item);
    }
    return items;
}

void WriteNumberedItems(IConfiguration* iConfig, const QString& iCategory, const QString& iSection,
                        const QStringList& iItems)
{
    // Without this, saving one item over three would leave Item1 and Item2 to be read again.
    iConfig->EraseSection(iCategory, iSection);
    for (int number = 0; number < iItems.size(); ++number)
        iConfig->WriteString(iCategory, iSection, cItemKey.arg(number), iItems[number]);
}
