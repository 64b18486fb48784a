#pragma once

// The database icons of the database trees (folder tree, text playlist
// views, template tree, browser, item pages): one image per TDatabaseIcon
// value, at the value's ordinal, named by the lower-cased key and drawn
// from the program's SVG collection as "<prefix>\<key>" (lower case).
// Disabled images are the grey forms.

#include "GUI/KestrovaGUITypes.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class TDatabaseIconImageList : public QObject
{
public:
    TDatabaseIconImageList(QObject* iOwner, int iSize);

    int Size() const { return fSize; }
    int Count() const { return int(fIcons.size()); }
    QIcon Icon(TDatabaseIcon iIcon) const { return fIcons.value(int(iIcon)); }
    QIcon Icon(int iIndex) const { return fIcons.value(iIndex); }
    QString Name(int iIndex) const { return fNames.value(iIndex); }
    int IndexOf(const QString& iName) const { return int(fNames.indexOf(iName)); }
    void Add(const QString& iName, const QIcon& iIcon);

private:
    const int fSize;
    QList<QIcon> fIcons;
    QStringList fNames;
};

// Every caller passes size 16 and the prefix "database". An icon the
// collection lacks stays an empty image, so the indexes keep matching.
TDatabaseIconImageList* CreateDatabaseIconImageList(QObject* iOwner, int iSize, const QString& iPrefix);
