/*
 * Downloads a file to a temporary name and copies it to its destination once the transfer is
 * complete. DoExecute expands the variables, picks the HTTP or FTP path by the URL's scheme and
 * does the final copy; both paths write through WriteTempFile, which turns disk errors into
 * exceptions. Any exception skips the copy, and a guard removes the temporary file on every way
 * out. Credentials set on the action take precedence over those in the URL.
 */
#include "Actions/DownloadFileAction.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FeedEnclosure.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Deletes the temporary file whatever the download's outcome.
class TTempFileGuard
{
public:
    explicit TTempFileGuard(QString iFilename) : fFilename(std::move(iFilename)) {}
    // Runs on normal return and on an exception alike. If the file was never created, remove just
    // returns false.
    ~TTempFileGuard() { QFile::remove(fFilename); }
    // A copy would delete the file at the end of its own life, while the original still needs it.
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;

private:
    QString fFilename;
};

// The scheme as the URL writes it.
QString WrittenScheme(const QString& iURL)
{
    const qsizetype colon = iURL.indexOf(u':');
    return colon < 0 ? QString() : iURL.left(colon);
}

bool IsHTTPScheme(const QString& iScheme)
{
    // Schemes are case-insensitive, so "HTTPS" is accepted as well.
    const QString scheme = iScheme.toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A new, empty file, written with iWrite and checked to be complete on disk.
template <class F>
void WriteTempFile(const QString& iFilename, F&& iWrite)
{
    QFile file(iFilename);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Cannot create %1: %2").arg(iFilename, file.errorString()));
    iWrite(file);
    // QFile buffers its writes, so a full disk may show only when the buffer is flushed. Without
    // this test a truncated file could be copied over the good one.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot write %1: %2").arg(iFilename, file.errorString()));
    file.close();
}

} // namespace

// The names are the keys of the stored action, so they must not change. The "Direct" default
// matches the dtDirect initialiser in the header, and the password has an attribute kind of its
// own.
KV_DEFINE_CLASS(TDownloadFileAction, [](TClassInfoBuilder<TDownloadFileAction>& b) {
    b.Implements<IDownloadFileAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DownloadFile")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Miscellaneous")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Download file")));
    b.Field("fDownloadType", &TDownloadFileAction::fDownloadType,
            PersistentEnumAttribute(QStringLiteral("Type"), QStringLiteral("Direct")));
    b.Field("fURL", &TDownloadFileAction::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString()));
    b.Field("fLocalFilename", &TDownloadFileAction::fLocalFilename,
            PersistentStringAttribute(QStringLiteral("LocalFilename"), QString()));
    b.Field("fUser", &TDownloadFileAction::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &TDownloadFileAction::fPassword,
            PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
})

TDownloadFileAction::TDownloadFileAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TDownloadFileAction::~TDownloadFileAction() = default;

QString TDownloadFileAction::GetCaption() const
{
    // Shows the URL as configured, with its variables unexpanded; the log messages show the
    // expanded one.
    return QStringLiteral("%1: %2").arg(TBaseAction::GetCaption(), RedactURL(GetURL()));
}

TDownloadType TDownloadFileAction::GetDownloadType() const
{
    return LockedRead(fDownloadType);
}

void TDownloadFileAction::SetDownloadType(TDownloadType iValue)
{
    LockedWrite(fDownloadType, iValue);
}

QString TDownloadFileAction::GetURL() const
{
    return LockedRead(fURL);
}

void TDownloadFileAction::SetURL(const QString& iValue)
{
    LockedWrite(fURL, iValue);
}

QString TDownloadFileAction::GetLocalFilename() const
{
    return LockedRead(fLocalFilename);
}

void TDownloadFileAction::SetLocalFilename(const QString& iValue)
{
    LockedWrite(fLocalFilename, iValue);
}

QString TDownloadFileAction::GetUser() const
{
    return LockedRead(fUser);
}

void TDownloadFileAction::SetUser(const QString& iValue)
{
    LockedWrite(fUser, iValue);
}

QString TDownloadFileAction::GetPassword() const
{
    return LockedRead(fPassword);
}

void TDownloadFileAction::SetPassword(const QString& iValue)
{
    LockedWrite(fPassword, iValue);
}

// Writes the text as it comes, so callers must pass URLs through RedactURL first. Without a system
// log nothing is written.
void TDownloadFileAction::LogInfo(const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcInfo, iText);
}

void TDownloadFileAction::DoExecute(int /*iDefaultPlaylist*/, double iTimeOffset)
{
    // Checked before anything is transferred, as there would be nowhere to put the result.
    if (GetLocalFilename().isEmpty())
        throw EMessage(Tr("No local filename was specified."));
    const QString url = ExpandVariables(GetURL(), iTimeOffset, false);
    const QString local = ExpandVariables(GetLocalFilename(), iTimeOffset, false);
    const QString temp = Instance()->GetTempFilename(QStringLiteral(".download"));
    // Set up before the transfer starts, so a download that breaks off half-way is cleaned up too.
    // It lives until the method ends and thus outlasts the copy.
    const TTempFileGuard tempGuard(temp);

    const QString scheme = WrittenScheme(url);
    if (IsHTTPScheme(scheme))
        DownloadHTTP(url, local, temp);
    else if (scheme.toLower() == QLatin1String("ftp"))
        DownloadFTP(url, local, temp);
    else
        throw EMessage(Tr("Protocol not supported: %1").arg(scheme));

    // Reached only if the transfer didn't throw; WriteTempFile has closed the file by then, so its
    // whole content is on disk for the copy.
    CopyFileOrRaise(temp, local, true);
    LogInfo(Tr("Download of %1 finished").arg(RedactURL(url)));
}

void TDownloadFileAction::DownloadHTTP(const QString& iURL, const QString& iLocal, const QString& iTemp) const
{
    // User and password are replaced independently: an action with only a user keeps the URL's
    // password. Both setters take plain text and the encoded form escapes it, so a password "a@b"
    // becomes "a%40b" and can't be mistaken for the start of the host.
    QUrl withCredentials(iURL);
    // The action's own credentials win over those the URL carries.
    if (const QString user = GetUser(); !user.isEmpty())
        withCredentials.setUserName(user);
    if (const QString password = GetPassword(); !password.isEmpty())
        withCredentials.setPassword(password);
    const QString fullURL = withCredentials.toString(QUrl::FullyEncoded);
    LogInfo(Tr("Downloading %1 to %2").arg(RedactURL(iURL), iLocal));

    // The client takes "HTTPTimeout" from the configuration, 10 s without it.
    TIdHTTPEx client(Instance(), true, TIdHTTPEx::cDefaultReadTimeout);
    QString fileURL = fullURL;
    if (GetDownloadType() == dtAtom) {
        // In this mode the configured URL names the feed, which is read into memory first. The
        // credentials were put into the feed's URL only; the enclosure's URL is used as the feed
        // gives it.
        fileURL = FindFeedEnclosureURL(client.Get(fullURL));
        if (fileURL.isEmpty())
            throw EMessage(QStringLiteral("No items found"));
        // An enclosure names an http or https file, never a local one.
        if (!IsHTTPScheme(WrittenScheme(fileURL)))
            throw EMessage(Tr("Protocol not supported: %1").arg(WrittenScheme(fileURL)));
        LogInfo(Tr("Current item is: %1").arg(RedactURL(fileURL)));
    }
    client.SetMaxContentSize(cMaxDownloadSize);
    WriteTempFile(iTemp, [&](QFile& ioFile) { client.Get(fileURL, &ioFile); });
}

// Feeds are refused before any connection is made, as only the HTTP path reads them.
void TDownloadFileAction::DownloadFTP(const QString& iURL, const QString& iLocal, const QString& iTemp) const
{
    if (GetDownloadType() == dtAtom)
        throw EMessage(QStringLiteral("Unsupported format and protocol"));
    const QUrl url(iURL);
    // QUrl reports -1 if the URL names no port; 21 is the standard FTP control port.
    const QString port = url.port() < 0 ? QStringLiteral("21") : QString::number(url.port());
    // Each value falls back to the URL's own part separately. QUrl returns these parts and the
    // path decoded, so "%20" in the path is passed on as a space.
    const QString user = GetUser().isEmpty() ? url.userName() : GetUser();
    const QString password = GetPassword().isEmpty() ? url.password() : GetPassword();
    LogInfo(Tr("Downloading %1 to %2").arg(RedactURL(iURL), iLocal));
    WriteTempFile(iTemp, [&](QFile& ioFile) {
        DownloadFTPFile(Instance(), url.host(), port, url.path(), &ioFile, user, password, cMaxDownloadSize);
    });
}
