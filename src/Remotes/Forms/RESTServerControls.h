#pragma once

// The "REST Server" and "Authentication" groups that the dialogs of the
// REST action and of the REST log output share: host, port (digits only),
// "Use SSL/HTTPS", path, then user, password or token (both masked) and
// "Sign In...", which asks for a user name and password, requests a token
// from the server as the texts name it and puts it into the token edit.
// The dialogs link the edits to their object's fields themselves.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

class IInstanceData;
class QVBoxLayout;
class QWidget;

struct TRESTServerControls
{
    QLineEdit* HostEdit = nullptr;
    QLineEdit* PortEdit = nullptr;
    QCheckBox* UseSSLCheck = nullptr;
    QLineEdit* PathEdit = nullptr;
    QLineEdit* UserEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLineEdit* TokenEdit = nullptr;
    QPushButton* SignInButton = nullptr;

    // Adds both groups to iLayout (of iPage); "Sign In..." reports its
    // errors in a message box over iDialog.
    static TRESTServerControls Build(QWidget* iPage, QVBoxLayout* iLayout, QWidget* iDialog, IInstanceData* iInstance);

    // "https://host:port/path/auth/token" ("http" without SSL) from the texts.
    static QString TokenURL(const QString& iHost, const QString& iPort, bool iUseSSL, const QString& iPath);
    QString TokenURL() const;
};
