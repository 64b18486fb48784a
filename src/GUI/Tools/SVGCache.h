#pragma once

// The program's SVG icons: named "category\name" in lower case, built in
// (the program's own, GUI/Tools/BuiltInIcons.h, registered at first use,
// and others through RegisterBuiltInSVG) or overridden by "*.svg" files in
// the program folder's "images" folder, one folder per category. Icons render through
// QtSvg; the grey form is the colour form desaturated.
//
// SVG files are outside input: a file larger than cMaxSVGFileSize is not
// read, and icons render at most cMaxSVGRenderSize pixels a side. GUI
// thread only, like the icons it hands out.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

inline constexpr qint64 cMaxSVGFileSize = 1024 * 1024;
inline constexpr int cMaxSVGRenderSize = 1024;


class TSVGCache
{
public:
    // The process's cache.
    static TSVGCache& Instance();

    // Adds or replaces an icon of the collection ("timing\hard").
    void RegisterBuiltInSVG(const QString& iName, const QByteArray& iSource);
    // The sorted names of the built-in icons, then every "*.svg" below
    // iImagesFolder named category\name (exactly one folder deep) replaces
    // or adds the icon of that name; files that do not parse, are too
    // large, or lie at another depth are skipped.
    void LoadCustomImages(const QString& iImagesFolder);
    // The program folder's "images" folder.
    static QString DefaultImagesFolder();
    QStringList BuiltInNames() const { return fBuiltInNames; }
    bool Contains(const QString& iCategory, const QString& iName) const;
    // The icon's source; raises Exception "Invalid SVG: %s\%s" for an
    // icon the collection does not have.
    QByteArray GetSVG(const QString& iCategory, const QString& iName) const;
    // Rendered at iSize x iSize (bounded), grey when asked; cached.
    QImage GetImage(const QString& iCategory, const QString& iName, bool iGrayScale, int iSize);

private:
    static QString Key(const QString& iCategory, const QString& iName);

    QHash<QString, QByteArray> fSources;
    QStringList fBuiltInNames;
    QHash<QString, QImage> fImages[2];
};
