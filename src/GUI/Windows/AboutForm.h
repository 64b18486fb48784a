#pragma once

// TAboutForm: the About window: the product name, "Version" and the
// program version with its build number, the build time (the executable's
// link time, "yyyy-MM-dd hh:mm:ss"), the program's icon, a "Credits" page
// and a "Localization" page with the active translation. A plain dialog:
// it needs no message queue of its own.
//
// GUI thread only.

#include <QDialog>
#include <QString>

class IInstanceData;
class QLabel;

class TAboutForm : public QDialog
{
public:
    TAboutForm(QWidget* iOwner, IInstanceData* iInstance);

    QString VersionText() const;
    QString BuildTimeText() const;

private:
    QLabel* fVersion = nullptr;
    QLabel* fBuildTime = nullptr;
};
