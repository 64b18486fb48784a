#include "GUI/Windows/RemoteControlConsoleForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/MessageDialogEx.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cSource = QStringLiteral("Remote Control Console");

} // namespace

KV_DEFINE_CLASS(TRemoteControlConsoleForm, [](TClassInfoBuilder<TRemoteControlConsoleForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RemoteControlConsole")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Remote Control Console")));
})

TRemoteControlConsoleForm::TRemoteControlConsoleForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseHelperWindowForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Remote Control Console"));
    ToolBar()->hide();
    auto* layout = new QVBoxLayout(MainPanel());
    fLog = new QPlainTextEdit(MainPanel());
    fLog->setReadOnly(true);
    fLog->setMaximumBlockCount(cMaxLines);
    fLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(fLog, 1);
    auto* bottom = new QHBoxLayout;
    fCommand = new QComboBox(MainPanel());
    fCommand->setEditable(true);
    fCommand->setMaxVisibleItems(24);
    fCommand->setInsertPolicy(QComboBox::NoInsert);
    fCommand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bottom->addWidget(fCommand, 1);
    fExecute = new QPushButton(Translated("Execute"), MainPanel());
    // Enter in the command box runs the command (eventFilter); as the
    // window's default button Execute would run it once more.
    fExecute->setAutoDefault(false);
    bottom->addWidget(fExecute);
    layout->addLayout(bottom);
    connect(fExecute, &QPushButton::clicked, this, &TRemoteControlConsoleForm::ExecuteClicked);
    fCommand->lineEdit()->installEventFilter(this);
    resize(640, 420);

    if (!iInstance)
        return;
    fController = Query<IObservable>(iInstance->GetRemoteController());
    if (MessageQueue() && fController)
        MessageQueue()->BeginObserve(fController.Get());
    try {
        if (const TRef<IStrings> commands = iInstance->GetCommandList())
            for (int i = 0; i < commands->GetCount(); ++i)
                fCommand->addItem(commands->GetItem(i));
    } catch (const Exception& e) {
        if (ISystemLog* log = iInstance->GetSystemLog())
            log->Log(lcWarning, QStringLiteral("%1: %2").arg(cSource, e.Message()));
    }
    fCommand->setCurrentIndex(-1);
    fCommand->clearEditText();
}

TRemoteControlConsoleForm::~TRemoteControlConsoleForm()
{
    if (MessageQueue() && fController)
        MessageQueue()->EndObserve(fController.Get());
}

QStringList TRemoteControlConsoleForm::Lines() const
{
    QStringList lines = fLog->toPlainText().split(u'\n');
    if (lines.size() == 1 && lines.first().isEmpty())
        return {};
    return lines;
}

QString TRemoteControlConsoleForm::FormatLine(TDateTime iTime, const QString& iCommand)
{
    // One line per command, whatever the command holds.
    QString text = iCommand;
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return FormatDateTimeEx(QStringLiteral("tt.zzz"), false, iTime) + QStringLiteral(": ") + text;
}

void TRemoteControlConsoleForm::AddLine(const QString& iCommand)
{
    // One reading of the clock, so the milliseconds belong to the seconds shown.
    fLog->appendPlainText(FormatLine(TDateTime::Now(), iCommand));
    fLog->verticalScrollBar()->setValue(fLog->verticalScrollBar()->maximum());
}

void TRemoteControlConsoleForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseHelperWindowForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_EXECUTE)
        AddLine(iMessage.Data.value(0).toString());
}

void TRemoteControlConsoleForm::ExecuteClicked()
{
    const QString command = fCommand->currentText().trimmed();
    if (command.isEmpty() || !Instance())
        return;
    IRemoteController* controller = Instance()->GetRemoteController();
    if (!controller)
        return;
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcInfo, QStringLiteral("%1: %2").arg(cSource, command));
    try {
        controller->ExecuteCommandWithPolicy(command, TCommandPolicy{true, cSource});
    } catch (const Exception& e) {
        ShowTaskDialog(Translated("Error"), e.Message(), {Translated("OK")}, tdiError, 0);
    }
}

bool TRemoteControlConsoleForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    if (iWatched == fCommand->lineEdit() && iEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(iEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ExecuteClicked();
            return true;
        }
    }
    return TBaseHelperWindowForm::eventFilter(iWatched, iEvent);
}

void TRemoteControlConsoleForm::closeEvent(QCloseEvent* iEvent)
{
    iEvent->ignore();
    hide();
}
