/*
 * Holds SVG sources under lower-case "category\name" keys and renders them on request into square
 * images kept per size, one table for colour and one for grey. Registration and the custom-image
 * scan write to the same source table, so whichever ran last decides an icon, and both drop the
 * rendered images so that no picture of a replaced source survives. GetImage takes its source
 * through GetSVG; a missing icon raises there and leaves nothing cached.
 */
#include "GUI/Tools/SVGCache.h"

#include "GUI/Tools/BuiltInIcons.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

TSVGCache& TSVGCache::Instance()
{
    // The icons are registered on the local object, since calling Instance() from within this
    // initialiser would re-enter the static's own initialisation.
    static TSVGCache cache = [] {
        TSVGCache icons;
        RegisterBuiltInIcons(icons);
        return icons;
    }();
    return cache;
}

QString TSVGCache::Key(const QString& iCategory, const QString& iName)
{
    return iCategory.toLower() + u'\\' + iName.toLower();
}

void TSVGCache::RegisterBuiltInSVG(const QString& iName, const QByteArray& iSource)
{
    const QString name = iName.toLower();
    fSources.insert(name, iSource);
    if (!fBuiltInNames.contains(name)) {
        fBuiltInNames.append(name);
        std::sort(fBuiltInNames.begin(), fBuiltInNames.end());
    }
    fImages[0].clear();
    fImages[1].clear();
}

QString TSVGCache::DefaultImagesFolder() { return QDir(GetProgramFolder()).filePath(QStringLiteral("images")); }

void TSVGCache::LoadCustomImages(const QString& iImagesFolder)
{
    const QDir root(iImagesFolder);
    if (!root.exists())
        return;
    const TRef<IStrings> files = FindFiles(root.filePath(QStringLiteral("*.svg")), true);
    for (int i = 0; i < files->GetCount(); ++i) {
        const QString path = files->GetItem(i);
        const QString relative = root.relativeFilePath(path);
        const QFileInfo info(relative);
        // For "Timing/Hard.svg" path() is "Timing" and the base name "Hard", giving "timing\hard";
        // a file directly in the root has "." as its path and ends with no separator, so the count
        // below drops it.
        QString name = (info.path() == QLatin1String(".") ? QString() : info.path() + u'/') + info.completeBaseName();
        name = name.toLower().replace(u'/', u'\\');
        if (name.count(u'\\') != 1)
            continue;
        try {
            const QByteArray source = ReadFileBytes(path, cMaxSVGFileSize);
            if (!QSvgRenderer(source).isValid())
                continue;
            fSources.insert(name, source);
        } catch (const Exception&) {
            // A file that cannot be read is skipped.
        }
    }
    fImages[0].clear();
    fImages[1].clear();
}

bool TSVGCache::Contains(const QString& iCategory, const QString& iName) const
{
    return fSources.contains(Key(iCategory, iName));
}

QByteArray TSVGCache::GetSVG(const QString& iCategory, const QString& iName) const
{
    const auto found = fSources.constFind(Key(iCategory, iName));
    if (found == fSources.cend())
        throw Exception(QStringLiteral("Invalid SVG: %1\\%2").arg(iCategory, iName));
    return found.value();
}

QImage TSVGCache::GetImage(const QString& iCategory, const QString& iName, bool iGrayScale, int iSize)
{
    // Clamped before the key is built, so requests for 2000 and 1024 pixels share the entry ending
    // in "@1024", and 0 or a negative size gives one pixel.
    const int size = std::clamp(iSize, 1, cMaxSVGRenderSize);
    const QString key = Key(iCategory, iName) + u'@' + QString::number(size);
    QHash<QString, QImage>& cache = fImages[iGrayScale ? 1 : 0];
    if (const auto found = cache.constFind(key); found != cache.cend())
        return found.value();
    QSvgRenderer renderer(GetSVG(iCategory, iName));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting has to end before the image is read by GrayScaled or copied into the cache.
    painter.end();
    if (iGrayScale)
        image = GrayScaled(image);
    cache.insert(key, image);
    return image;
}
