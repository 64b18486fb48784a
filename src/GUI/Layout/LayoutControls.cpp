/*
 * Places the named controls of a window from its layout settings and moves them later on command.
 * RegisterControl fills the parallel lists of names and stacking numbers and the map from name to
 * widget; the stacking numbers take effect only once ApplyStackingOrder is called. While a
 * designer is set, presets and stacking go through it, so that its handles stay with the controls.
 * The map holds QPointers, so a control destroyed elsewhere is found as null and passed over.
 */
#include "GUI/Layout/LayoutControls.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/AutoSaveMemIniFile.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "GUI/Layout/DetachedScreenObjectContainerForm.h"
#include "GUI/Layout/LayoutDesignerForm.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Paints the picture at the top left and follows the host's size.
class TLayoutBackground : public QWidget
{
public:
    TLayoutBackground(QWidget* iHost, QImage iImage) : QWidget(iHost), fImage(std::move(iImage))
    {
        setObjectName(QStringLiteral("Background"));
        // Clicks reach the host as if the picture were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        iHost->installEventFilter(this);
        setGeometry(iHost->rect());
    }

protected:
    bool eventFilter(QObject* iObject, QEvent* iEvent) override
    {
        if (iObject == parentWidget() && iEvent->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // False lets the host handle its own resize as well.
        return false;
    }
    void paintEvent(QPaintEvent* /*iEvent*/) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, fImage);
    }

private:
    QImage fImage;
};

} // namespace

QWidget* CreateLayoutBackground(QWidget* iHost, const QString& iFileName, const QString& iFolder)
{
    const QString path = QDir(iFolder).absoluteFilePath(iFileName);
    const QByteArray data = ReadFileBytes(path, cMaxImageBytes);
    QImage image;
    if (!LoadImageFromBytes(image, data, 0))
        throw EMessage(QStringLiteral("%1 is no picture or is too large").arg(path));
    auto* background = new TLayoutBackground(iHost, std::move(image));
    // A child added to a window that is already visible stays hidden until shown; lower then puts
    // it beneath its siblings.
    background->show();
    background->lower();
    return background;
}

TLayoutControls::TLayoutControls(QWidget* iHost, IInstanceData* iInstance)
    : fHost(iHost), fInstance(iInstance)
{
}

TLayoutControls::~TLayoutControls()
{
    // The containers are made without a parent, so Qt's ownership does not free them. One that is
    // already gone reads as null, and deleting null does nothing. A control moved into a container
    // is deleted with it.
    for (const QPointer<QWidget>& container : fContainers)
        delete container.data();
}

QWidget* TLayoutControls::RegisterControl(const QString& iName, const QStringList& iFallbacks, bool iToDesigner,
                                          QWidget* iControl, const QRect& iStart)
{
    IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr;
    const QString category = QString::fromLatin1(cLayoutCategory);
    QWidget* control = iControl;
    // Only a direct child of the host can be detached; a control with another parent stays where
    // it is.
    const bool detached = config && iControl->parentWidget() == fHost &&
                          config->ReadOnOff(category, iName, QStringLiteral("Detached"), false);
    if (detached) {
        auto* container = new TDetachedScreenObjectContainerForm(nullptr, nullptr, fInstance);
        auto* layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        iControl->setParent(container);
        layout->addWidget(iControl);
        iControl->show();
        container->show();
        fContainers.append(container);
        control = container;
    }

    const int index = fNames.size();
    TLayoutEntry entry;
    // For example, the third control registered has index 2 and starts at 40, 40.
    entry.Rect = iStart.isValid() ? iStart : QRect(20 * index, 20 * index, 200, 100);
    entry.ZOrder = index;
    entry.Detached = detached;
    if (config) {
        // The order decides: each read overrides the one before, so a later fallback wins over an
        // earlier one and the control's own section over all of them.
        for (const QString& fallback : iFallbacks)
            if (config->SectionExists(category, fallback))
                ReadLayoutEntry(*config, fallback, entry);
        ReadLayoutEntry(*config, iName, entry);
    }
    control->setGeometry(entry.Rect);

    fNames.append(iName);
    fControls.insert(iName, control);
    if (fDesigner && iToDesigner)
        fDesigner->AddControl(iName, control, detached, entry.ZOrder);
    // Appended in step with fNames, because LoadPreset uses one index for both lists.
    fZOrders.append(TZOrderEntry{control, entry.ZOrder});
    return control;
}

QWidget* TLayoutControls::Find(const QString& iName) const { return fControls.value(iName).data(); }

void TLayoutControls::ApplyStackingOrder()
{
    if (fDesigner) {
        fDesigner->ZOrderChanged();
        return;
    }
    ApplyZOrder(fZOrders);
}

void TLayoutControls::LoadPreset(const QString& iName)
{
    if (fDesigner) {
        fDesigner->LoadPreset(iName);
        return;
    }
    if (!fInstance)
        return;
    const QString fileName = LayoutPresetFileName(fInstance->GetConfigFolder(), iName);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    const TAutoSaveMemIniFile file(fileName);
    for (int i = 0; i < fNames.size(); ++i) {
        QWidget* control = Find(fNames[i]);
        if (!control)
            continue;
        TLayoutEntry entry;
        // The present geometry is the default, so a preset without Left keeps the control's
        // current left edge.
        entry.Rect = control->geometry();
        entry.ZOrder = i;
        ReadLayoutEntry(file, fNames[i], entry, false);
        control->setGeometry(entry.Rect);
        fZOrders[i].ZOrder = entry.ZOrder;
    }
    ApplyStackingOrder();
}

bool TLayoutControls::ExecuteCommand(const QString& iText)
{
    const std::optional<TLayoutCommand> command = ParseLayoutCommand(iText);
    if (!command)
        return false;
    // Handled before the lookup below, because the name here is that of a preset and not of a
    // control.
    if (command->Kind == lckPreset) {
        try {
            LoadPreset(command->Name);
        } catch (const Exception& error) {
            qWarning("LAYOUT PRESET: %s", qUtf8Printable(error.Message()));
        }
        return true;
    }
    QWidget* control = Find(command->Name);
    if (!control)
        return true;
    // How many values count depends on the kind: four for lckSet, two for lckMove and lckResize,
    // none for the others.
    const int* v = command->Values;
    switch (command->Kind) {
    case lckSet:
        control->setGeometry(v[0], v[1], v[2], v[3]);
        break;
    case lckMove:
        control->move(v[0], v[1]);
        break;
    case lckResize:
        control->resize(v[0], v[1]);
        break;
    case lckHide:
        control->hide();
        break;
    case lckShow:
        control->show();
        break;
    case lckBringToFront:
        control->raise();
        break;
    case lckSendToBack:
        control->lower();
        // The control has just gone beneath the picture, which must return to the bottom or it
        // would cover the control.
        if (fBackground)
            fBackground->lower();
        break;
    case lckPreset:
        break;
    }
    if (fDesigner)
        fDesigner->ControlMoved(control);
    return true;
}
