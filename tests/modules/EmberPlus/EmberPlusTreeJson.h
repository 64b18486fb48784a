/*
 * Flattens a Glow tree into a JSON array with one object per element and sorts a provider's dump
 * the same way, so the two can be compared as they stand. Both sorts use TGlowPath's own order. A
 * polling wait with a time limit covers conditions that come true on another thread.
 */
#pragma once

// Our Glow tree in the form the tests' providers dump their own (ordered by
// path), so a test compares the two trees as JSON.

#include "emberplus/GlowTree.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QThread>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

QString Pretty(const QJsonArray& iArray)
{
    return QString::fromUtf8(QJsonDocument(iArray).toJson());
}

// Our tree in the form the provider dumps its own, ordered by path.
QJsonArray TreeAsJson(TGlowTree& iTree)
{
    QList<std::pair<TGlowPath, QJsonObject>> entries;
    // A std::function, because the lambda calls itself for nested nodes. The root gets no entry,
    // as the walk starts with its children.
    std::function<void(TGlowTreeNode*)> walk = [&](TGlowTreeNode* iNode) {
        for (TGlowTreeElement* child : iNode->GetChildren()) {
            QJsonArray path;
            // QJsonValue has no constructor for quint32, so the number is narrowed to int.
            for (quint32 number : child->Path())
                path.append(int(number));
            QJsonObject entry{{"path", path},
                              {"identifierPath", child->IdentifierPath()},
                              {"description", child->Description()}};
            if (auto* node = dynamic_cast<TGlowTreeNode*>(child)) {
                entry.insert("kind", "node");
                entries.append({child->Path(), entry});
                walk(node);
                continue;
            }
            // An element that is neither node, parameter nor matrix is still listed, but without a
            // "kind".
            if (auto* parameter = dynamic_cast<TGlowTreeParameter*>(child)) {
                entry.insert("kind", "parameter");
                entry.insert("type", int(parameter->GetEffectiveParameterType()));
                entry.insert("value", parameter->Value().ToString());
            } else if (auto* matrix = dynamic_cast<TGlowTreeMatrix*>(child)) {
                entry.insert("kind", "matrix");
                QJsonObject connections;
                // JSON keys are strings: target 2 fed by sources 1 and 5 becomes "2": [1, 5].
                for (const auto& [target, sources] : matrix->Connections()) {
                    QJsonArray list;
                    for (qint32 source : sources)
                        list.append(source);
                    connections.insert(QString::number(target), list);
                }
                entry.insert("connections", connections);
            }
            entries.append({child->Path(), entry});
        }
    };
    walk(iTree.RootNode());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray result;
    for (const auto& entry : entries)
        result.append(entry.second);
    return result;
}

QJsonArray Sorted(const QJsonArray& iDump)
{
    QList<QJsonObject> entries;
    for (const QJsonValue& value : iDump)
        entries.append(value.toObject());
    // Rebuilds the path so numbers are not compared as JSON or text; an entry without "path" gets
    // an empty one.
    const auto path = [](const QJsonObject& iEntry) {
        TGlowPath result;
        for (const QJsonValue& number : iEntry.value("path").toArray())
            result.append(quint32(number.toInt()));
        return result;
    };
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return path(a) < path(b); });
    QJsonArray result;
    for (const QJsonObject& entry : entries)
        result.append(entry);
    return result;
}

// Sleeps between checks and runs no events, so iDone must not depend on this thread's event loop.
// It is checked before the deadline, so a condition that already holds succeeds even with a limit
// of 0.
template <class F>
bool WaitUntil(F&& iDone, int iTimeoutMs = 10000)
{
    const QDeadlineTimer deadline(iTimeoutMs);
    while (!iDone()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace
