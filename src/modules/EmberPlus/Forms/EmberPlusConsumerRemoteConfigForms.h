#pragma once

// The forms of the Ember+ consumer remotes.
//
// TBaseEmberPlusConsumerRemoteConfigForm: the connection page adds
// "Keepalive Interval:" and the group "Monitor" ("Enable Monitor" and the
// list of value changes, the newest 100); the page "Commands" edits a copy
// of the remote's rules, written back on save; the page "Parameter Tree"
// shows the provider's tree ("Parameter", "Value"), sorted by identifier.
// While the remote runs the form shares its link: host, port and "Enable
// Monitor" are locked, the monitor is on, and the tree is rebuilt whenever
// the remote reports a new element. Otherwise "Enable Monitor" connects a
// link of the form's own, polled every 10 ms on the GUI thread, which reads
// a node's directory when the node is first expanded. A double click on a
// monitor line or on a parameter of the tree makes a new rule of its path
// and value.
//
// TEmberPlusConsumerRemoteConfigForm: the generic remote's form.
// TLawoEmberPlusConsumerRemoteConfigForm: adds "Product ID:" and, per
// player, "Source name:" and the options, on a copy of the settings record.
//
// GUI objects: create and use them on the GUI thread.

#include "Remotes/Forms/NetworkRemoteConfigForms.h"
#include "emberplus/EmberPlusConsumer.h"
#include "modules/EmberPlus/EmberPlusRemoteIntf.h"
#include "modules/EmberPlus/Forms/EmberPlusCommandConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

class QTcpSocket;
class TVCLMessageQueue;
struct TMessageRec;

class TBaseEmberPlusConsumerRemoteConfigForm : public TBaseTCPRemoteConfigForm
{
    KV_CLASS(TBaseEmberPlusConsumerRemoteConfigForm, TBaseTCPRemoteConfigForm)

public:
    static constexpr int cMonitorLines = 100;
    // The identifier path of a tree item.
    static constexpr int cPathRole = Qt::UserRole + 1;
    // Set on a monitor line once a rule was made of it.
    static constexpr int cAddedRole = Qt::UserRole + 2;
    // True on a tree item of a parameter.
    static constexpr int cParameterRole = Qt::UserRole + 3;
    // True on a node whose directory was asked for.
    static constexpr int cEnumeratedRole = Qt::UserRole + 4;

    using TErrorReporter = std::function<void(QWidget* iOwner, const QString& iMessage)>;

    TBaseEmberPlusConsumerRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseEmberPlusConsumerRemoteConfigForm() override;

    QLineEdit* KeepaliveIntervalEdit() const { return fKeepaliveIntervalEdit; }
    QCheckBox* EnableMonitorCheck() const { return fEnableMonitorCheck; }
    QTreeWidget* MonitorList() const { return fMonitorList; }
    QTreeWidget* ParameterTree() const { return fParameterTree; }
    TEmberPlusCommandListEditor* CommandsEditor() const { return fCommandsEditor; }
    bool SharesRemoteLink() const { return fShared; }
    // The item of an identifier path in the tree; null when not shown.
    QTreeWidgetItem* TreeItem(const QString& iIdentifierPath) const;
    void SetErrorReporter(TErrorReporter iReporter) { fErrorReporter = std::move(iReporter); }

    void AddMonitorLine(const QString& iPath, const QString& iValue);
    // A new rule of the line's path and value; marks the line when added.
    void MonitorLineDoubleClicked(QTreeWidgetItem* iLine);
    void TreeItemDoubleClicked(QTreeWidgetItem* iItem);

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void SetMonitorEnabled(bool iEnabled);
    void StartOwnLink();
    void StopOwnLink();
    void Poll();
    void HandleMessage(const TMessageRec& iMessage);
    void RebuildTree(TGlowTree& iTree);
    QTreeWidgetItem* AddTreeItem(TGlowTreeElement* iElement);
    void NodeExpanded(QTreeWidgetItem* iItem);

    QLineEdit* fKeepaliveIntervalEdit = nullptr;
    QCheckBox* fEnableMonitorCheck = nullptr;
    QTreeWidget* fMonitorList = nullptr;
    QTreeWidget* fParameterTree = nullptr;
    TEmberPlusCommandListEditor* fCommandsEditor = nullptr;
    TErrorReporter fErrorReporter;

    bool fShared = false;
    std::shared_ptr<TEmberPlusConsumer> fSharedLink;
    std::unique_ptr<TVCLMessageQueue> fQueue;
    TRef<IInterface> fObserved;

    std::unique_ptr<TEmberPlusConsumer> fOwnLink;
    std::unique_ptr<QTcpSocket> fSocket;
    QTimer fPollTimer;
    QHash<QString, QTreeWidgetItem*> fTreeItems;
};

class TEmberPlusConsumerRemoteConfigForm : public TBaseEmberPlusConsumerRemoteConfigForm
{
    KV_CLASS(TEmberPlusConsumerRemoteConfigForm, TBaseEmberPlusConsumerRemoteConfigForm)

public:
    using TBaseEmberPlusConsumerRemoteConfigForm::TBaseEmberPlusConsumerRemoteConfigForm;
    ~TEmberPlusConsumerRemoteConfigForm() override;
};

class TLawoEmberPlusConsumerRemoteConfigForm : public TBaseEmberPlusConsumerRemoteConfigForm
{
    KV_CLASS(TLawoEmberPlusConsumerRemoteConfigForm, TBaseEmberPlusConsumerRemoteConfigForm)

public:
    TLawoEmberPlusConsumerRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TLawoEmberPlusConsumerRemoteConfigForm() override;

    QComboBox* ProductIDBox() const { return fProductIDBox; }
    QLineEdit* SourceNameEdit() const { return fSourceNameEdit; }
    QListWidget* OptionsList() const { return fOptionsList; }
    const TLawoEmberPlusConsumerRemoteConfigData& Data() const { return fData; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void StorePlayer();

    TLawoEmberPlusConsumerRemoteConfigData fData;
    QComboBox* fProductIDBox = nullptr;
    QLineEdit* fSourceNameEdit = nullptr;
    QListWidget* fOptionsList = nullptr;
    bool fShowing = false;
};
