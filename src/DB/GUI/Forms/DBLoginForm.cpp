/*
 * Asks for a database and the credentials for it. The list rows follow the order of fConnections,
 * so a row number is also the index of its connection. Selecting a row runs DatabaseClicked, which
 * fills or empties both fields, and typing a user name runs UserEdited; both enable OK only when a
 * user name is present. The getters read the controls directly, so they need the dialog to be
 * alive.
 */
#include "DB/GUI/Forms/DBLoginForm.h"

#include "DB/BaseDBConnection.h"
#include "DB/GUI/Forms/DBDialogTools.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

TDBLoginForm::TDBLoginForm(QWidget* iOwner, TDBOption iLoginOption, QList<TRef<TBaseDBConnection>> iConnections,
                           IInstanceData* iInstance)
    : QDialog(iOwner)
    , fLoginOption(iLoginOption)
    , fConnections(std::move(iConnections))
    , fInstance(iInstance)
{
    setObjectName(QStringLiteral("DBLoginForm"));
    setWindowTitle(QStringLiteral("Kestrova ") + Tr("Database Login"));
    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel(QStringLiteral("KestrovaDB"), this);
    QFont font = logo->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    logo->setFont(font);
    layout->addWidget(logo);
    lbDatabases = new QListWidget(this);
    lbDatabases->setObjectName(QStringLiteral("lbDatabases"));
    lbDatabases->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(lbDatabases, 1);
    auto* fields = new QFormLayout;
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    fields->addRow(Tr("User:"), edUser);
    fields->addRow(Tr("Password:"), edPassword);
    layout->addLayout(fields);
    fOkButton = AddOKCancelButtons(this, layout);

    for (const TRef<TBaseDBConnection>& connection : fConnections)
        lbDatabases->addItem(connection->GetCaption());
    // Connected before setCurrentRow(0) below, so that the first selection already runs
    // DatabaseClicked and fills the fields.
    connect(lbDatabases, &QListWidget::currentRowChanged, this, &TDBLoginForm::DatabaseClicked);
    connect(lbDatabases, &QListWidget::itemDoubleClicked, this, [this] {
        if (GetSelectedIndex() >= 0 && fOkButton->isEnabled())
            accept();
    });
    // textEdited, unlike textChanged, is not emitted by setText, so filling in stored credentials
    // does not run UserEdited.
    connect(edUser, &QLineEdit::textEdited, this, &TDBLoginForm::UserEdited);
    edUser->installEventFilter(this);
    edPassword->installEventFilter(this);
    fOkButton->setEnabled(false);
    if (!fConnections.isEmpty())
        lbDatabases->setCurrentRow(0);
}

TDBLoginForm::~TDBLoginForm() = default;

QString TDBLoginForm::GetUser() const { return edUser->text(); }
QString TDBLoginForm::GetPassword() const { return edPassword->text(); }
// Gives -1 when no row is current, which the double-click handler checks for.
int TDBLoginForm::GetSelectedIndex() const { return lbDatabases->currentRow(); }

void TDBLoginForm::DatabaseClicked(int iRow)
{
    if (iRow < 0 || iRow >= fConnections.size())
        return;
    const TBaseDBConnection& connection = *fConnections[iRow];
    const TDBOptions options = connection.GetOptions();
    // The fields are emptied only if the connection has fLoginOption and lacks
    // dboLoginDefaultCredentials. With both options, or without fLoginOption, the connection's own
    // user and password are filled in.
    if (options.Contains(fLoginOption) && !options.Contains(dboLoginDefaultCredentials)) {
        edUser->clear();
        edPassword->clear();
    } else {
        edUser->setText(connection.GetAuthUser());
        edPassword->setText(connection.GetAuthPassword());
    }
    // Only the user name counts; an empty password does not block OK.
    fOkButton->setEnabled(!edUser->text().isEmpty());
}

void TDBLoginForm::UserEdited()
{
    // A password belongs to the user it was typed or stored for.
    edPassword->clear();
    fOkButton->setEnabled(!edUser->text().isEmpty());
}

bool TDBLoginForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    // The filter only watches: the event goes on to the base class, and the delayed selection is
    // dropped if the edit is destroyed first.
    if (iEvent->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(iWatched))
            // After the focus change, which would place the cursor itself.
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    return QDialog::eventFilter(iWatched, iEvent);
}
