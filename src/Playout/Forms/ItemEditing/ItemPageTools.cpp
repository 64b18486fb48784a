/*
 * Small helpers for the pages of the item properties dialog: text translation, number parsing, a
 * progress window and the storage of the colour dialog's custom colours. LoadCustomColors and
 * SaveCustomColors share the section, the key names and the hexadecimal form, so a change to one
 * needs the same change in the other.
 */
#include "Playout/Forms/ItemEditing/ItemPageTools.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Windows/ProgressForm.h"

#include <QColorDialog>
#include <QCoreApplication>

namespace ItemPages {

namespace {

const QString cPreferences = QStringLiteral("preferences");
const QString cCustomColors = QStringLiteral("CustomColors");
constexpr int cCustomColorCount = 16;

// Index 0 gives "ColorA" and index 15 gives "ColorP".
QString ColorKey(int iIndex) { return QStringLiteral("Color%1").arg(QChar(u'A' + iIndex)); }

} // namespace

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

void LoadCustomColors(IConfiguration* iConfig)
{
    if (!iConfig)
        return;
    for (int index = 0; index < cCustomColorCount && index < QColorDialog::customCount(); ++index) {
        bool ok = false;
        const int value = iConfig->ReadString(cPreferences, cCustomColors, ColorKey(index), QString()).toInt(&ok, 16);
        // An absent or unreadable entry fails the conversion and leaves the dialog's present
        // colour in that slot.
        if (ok)
            QColorDialog::setCustomColor(index, TColorToQColor(value & 0xFFFFFF));
    }
}

void SaveCustomColors(IConfiguration* iConfig)
{
    if (!iConfig)
        return;
    // Colours are written as six upper-case digits with leading zeros; pure red, 0x0000FF in
    // BBGGRR order, becomes "0000FF".
    for (int index = 0; index < cCustomColorCount && index < QColorDialog::customCount(); ++index)
        iConfig->WriteString(cPreferences, cCustomColors, ColorKey(index),
                             QStringLiteral("%1")
                                 .arg(QColorToTColor(QColorDialog::customColor(index)) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                 .toUpper());
}

TRef<IProgressIndicator> MakePageProgress(QWidget* iOwner, IInstanceData* iInstance, const QString& iTitle)
{
    return MakeRef<TProgressFormIndicator>(iOwner, true, acAlways, iTitle, nullptr, iInstance);
}

int IntOfText(const QString& iText, int iDefault)
{
    bool ok = false;
    const int value = iText.trimmed().toInt(&ok);
    // toInt gives 0 on failure, so the flag tells a real "0" from bad text: " 12 " gives 12, while
    // "12a" gives iDefault.
    return ok ? value : iDefault;
}

} // namespace ItemPages
