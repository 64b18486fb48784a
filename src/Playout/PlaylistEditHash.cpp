/*
 * Reduces a stored playlist to one MD5 text by walking its tree recursively and feeding names,
 * values and markers into a single running hash. An object inside an "Items" array loses its
 * "State" on the way; the iEntry argument carries that knowledge down one level. An object
 * {"Items":[{"State":1,"A":2}]} is fed as {Items:[{A:2;},];}.
 */
#include "Playout/PlaylistEditHash.h"

#include "Foundation/PersistentStorage.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {

const QString cItemsKey = QStringLiteral("Items");
const QString cStateKey = QStringLiteral("State");

// Every node in a fixed order, with a marker per kind so that no two trees
// of different shape write the same bytes.
void AddNode(QCryptographicHash& ioHash, const IPersistentStorage& iNode, bool iEntry)
{
    switch (iNode.GetType()) {
    case ptObject: {
        const TRef<IPersistentObject> object = iNode.AsObject();
        QStringList names;
        object->GetNames(names);
        ioHash.addData("{");
        for (const QString& name : names) {
            // Name and value are both left out, so an entry with a play state hashes like one
            // without.
            if (iEntry && name == cStateKey)
                continue;
            ioHash.addData(name.toUtf8());
            ioHash.addData(":");
            const TRef<IPersistentStorage> value = object->GetValue(name);
            // Just the direct elements of this array get iEntry = true; a list inside a container
            // comes through here again.
            if (value && value->GetType() == ptArray && name == cItemsKey) {
                const TRef<IPersistentArray> entries = value->AsArray();
                ioHash.addData("[");
                for (int index = 0; index < entries->GetCount(); ++index) {
                    AddNode(ioHash, *entries->GetItem(index), true);
                    ioHash.addData(",");
                }
                ioHash.addData("]");
            } else if (value) {
                AddNode(ioHash, *value, false);
            }
            ioHash.addData(";");
        }
        ioHash.addData("}");
        break;
    }
    case ptArray: {
        const TRef<IPersistentArray> array = iNode.AsArray();
        ioHash.addData("[");
        for (int index = 0; index < array->GetCount(); ++index) {
            // Elements of arrays under other names are no entries, so a "State" in them counts.
            AddNode(ioHash, *array->GetItem(index), false);
            ioHash.addData(",");
        }
        ioHash.addData("]");
        break;
    }
    default:
        ioHash.addData(iNode.AsJSon(false, true).toUtf8());
        break;
    }
}

} // namespace

QString PlaylistEditHash(const IPersistentStorage& iStoredForm)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The root is no entry either: its own "State" would count.
    AddNode(hash, iStoredForm, false);
    return QString::fromLatin1(hash.result().toHex());
}
