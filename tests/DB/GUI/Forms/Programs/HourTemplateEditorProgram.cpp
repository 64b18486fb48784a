// The hour template editor on an X server, for the drag tests: a new
// template of a SQLite library in "Edit Hour Template" on its Items page.
// Lines on standard input ask it:
//   button <ClassID>  "POINT x,y": the screen centre of that new-item button
//   endtop            "POINT x,y": just inside the top of the "End of hour" row
//   blank             "POINT x,y": the grid below its last row
//   hover             "HOVER 1" once a drag has entered the grid
//   items             "ITEMS a|b|...": the template's item class IDs
//   save              OK, stored in the library and read back: "SAVED a|b|..."
//   quit
// It answers "READY" once the dialog is on the screen.

#include "DB/GUI/Forms/Templates/DBAdminTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/DBTemplateTreeView.h"
#include "DB/GUI/Forms/Templates/HourTemplateCommands.h"
#include "DB/Templates/DBTemplateIntf.h"
#include "GUI/Programs/DragHoverFilter.h"
#include "GUI/Programs/StdinCommandReader.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void Answer(const QString& iLine)
{
    std::fputs((iLine + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString PointText(const QPoint& iPoint) { return QStringLiteral("POINT %1,%2").arg(iPoint.x()).arg(iPoint.y()); }

QString ClassIDs(IDBTemplate* iTemplate)
{
    QStringList ids;
    for (int index = 0; index < iTemplate->GetCount(); ++index)
        ids << QueryForced<IUpdateObject>(iTemplate->GetItem(index).Get())->GetObjectClassID();
    return ids.join(u'|');
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TTestProgram program;
    IInstanceData* instance = program.Instance();
    TServedLibrary library(program, seSQLite);
    const TRef<IDBAccess> access = library.Connection().CreateAccess(false);
    const TRef<IDBTemplate> edited = NewHourTemplate(instance);
    TDBAdminTemplateEditForm form(nullptr, false, edited.Get(), access->GetDefaultStation(), access.Get(), nullptr,
                                  instance);
    form.setModal(false);
    form.setGeometry(10, 10, 1000, 740);
    form.NameEdit()->setText(QStringLiteral("Dragged"));
    form.show();
    TEditDBTemplateForm& page = *form.ItemsPage();
    TDBTemplateTreeView& tree = *page.TemplateTree();
    TDragHoverFilter hover;
    tree.viewport()->installEventFilter(&hover);

    TStdinCommandReader reader(application, [&](const QStringList& iWords) {
        const QString command = iWords.first();
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("button") && iWords.size() > 1) {
            for (TNewTemplateItemButton* button : page.NewItemButtons())
                if (button->ClassID() == iWords[1]) {
                    Answer(PointText(button->mapToGlobal(button->rect().center())));
                    return;
                }
            Answer(QStringLiteral("NONE"));
        } else if (command == QLatin1String("endtop") || command == QLatin1String("blank")) {
            const int last = edited->GetCount() - 1;
            const TListTreeNode* node = nullptr;
            for (const auto& row : tree.Model()->Root()->Children)
                if (row->Kind == cItemNodeKind && row->Item.Get() == static_cast<IInterface*>(edited->GetItem(last).Get()))
                    node = row.get();
            if (!node) {
                Answer(QStringLiteral("NONE"));
                return;
            }
            tree.scrollTo(tree.Model()->IndexOf(node, 4));
            const QRect rect = tree.visualRect(tree.Model()->IndexOf(node, 4));
            if (command == QLatin1String("endtop")) {
                Answer(PointText(tree.viewport()->mapToGlobal(QPoint(rect.center().x(), rect.top() + 3))));
                return;
            }
            const int height = tree.viewport()->height();
            if (rect.bottom() + 20 >= height) {
                Answer(QStringLiteral("NONE"));
                return;
            }
            Answer(PointText(tree.viewport()->mapToGlobal(QPoint(rect.center().x(), (rect.bottom() + height) / 2))));
        } else if (command == QLatin1String("hover")) {
            Answer(QStringLiteral("HOVER %1").arg(hover.Hovered ? 1 : 0));
            hover.Hovered = false;
        } else if (command == QLatin1String("items")) {
            Answer(QStringLiteral("ITEMS ") + ClassIDs(edited.Get()));
        } else if (command == QLatin1String("save")) {
            form.btnOkClick();
            if (form.result() != QDialog::Accepted) {
                Answer(QStringLiteral("REFUSED"));
                return;
            }
            SaveHourTemplate(access.Get(), edited.Get());
            Answer(QStringLiteral("SAVED ") + ClassIDs(LoadHourTemplate(instance, access.Get(), edited->GetID()).Get()));
        }
    });
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (form.windowHandle() && form.windowHandle()->isExposed() && tree.isVisible()) {
            ready.stop();
            Answer(QStringLiteral("READY"));
        }
    });
    ready.start(50);
    application.setQuitOnLastWindowClosed(false);
    return application.exec();
}
