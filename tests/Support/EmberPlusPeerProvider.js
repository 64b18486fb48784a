#!/usr/bin/env node
// An Ember+ provider on the npm package node-emberplus (its server side),
// the one implementation of the protocol here that is not our own: the
// consumer tests read its tree and set its values to find where our
// library and another one disagree.
//
//     node EmberPlusPeerProvider.js --modules DIR --tree FILE.json [--parameters N]
//
// DIR is the folder the package was installed into (npm --prefix). The
// tree file is the flat list the Python fake provider reads (path, kind,
// identifier, description, type 1..7, value, access, enumeration,
// minimum, maximum; matrices: targets, sources, connections), parents
// before their children (trigger parameters are left out: see nestedTree).
// --parameters N adds a node "Bulk" (number 99)
// with N integer parameters below the root.
//
// Commands, one per line on standard input:
//     dump        prints {"event": "tree", "elements": [...]}, the tree as
//                 the package holds it, in the Python fake's dump form
//     stats       prints {"event": "stats", "clients": [{"keepAliveRequests":
//                 {"rx", "tx"}, "keepAliveResponses": {"rx", "tx"}}]}
//     keepalive   sends a keep-alive request to every client now
//     set ["PATH", VALUE]
//                 sets the parameter of the identifier path ("a/b c/d") to
//                 the value (a JSON number, string or boolean) as the
//                 provider's own change, sent to the subscribed clients;
//                 prints {"event": "changed", "identifierPath"}
//     quit
// Standard output: "port N" once it listens, then one JSON record per line:
// connected, disconnected, request (text), set (path, identifierPath, value),
// error (text).

'use strict';

const fs = require('fs');
const net = require('net');
const path = require('path');
const readline = require('readline');

function argument(name, fallback) {
    const index = process.argv.indexOf(name);
    return index >= 0 && index + 1 < process.argv.length ? process.argv[index + 1] : fallback;
}

const modules = argument('--modules', '');
const treeFile = argument('--tree', '');
const bulk = parseInt(argument('--parameters', '0'), 10) || 0;
const {EmberServer, EmberServerEvent} = require(path.join(modules, 'node_modules', 'node-emberplus'));

function record(fields) {
    process.stdout.write(JSON.stringify(fields) + '\n');
}

const typeNames = {1: 'integer', 2: 'real', 3: 'string', 4: 'boolean', 5: 'trigger', 6: 'enum', 7: 'octets'};
const accessNames = {0: 'none', 1: 'read', 2: 'write', 3: 'readWrite'};

// The flat list as the nested form createTreeFromJSON takes.
function nestedTree(entries) {
    const root = {children: []};
    const byPath = new Map([['', root]]);
    for (const entry of entries) {
        // The package cannot encode a trigger parameter (its encoder raises
        // "Unhandled ParameterType 5" and the connection answers nothing
        // more), so triggers are left out; the Python fake publishes them.
        if (entry.kind === 'parameter' && entry.type === 5)
            continue;
        const parent = byPath.get(entry.path.slice(0, -1).join('.'));
        if (!parent)
            throw new Error(`no parent for ${entry.path.join('.')}`);
        const element = {identifier: entry.identifier, number: entry.path[entry.path.length - 1]};
        if (entry.description !== undefined)
            element.description = entry.description;
        if (entry.kind === 'node') {
            element.children = [];
        } else if (entry.kind === 'parameter') {
            element.type = typeNames[entry.type];
            element.access = accessNames[entry.access === undefined ? 3 : entry.access];
            if (entry.type === 7)
                element.value = Buffer.from(entry.value || '', 'hex');
            else if (entry.value !== undefined)
                element.value = entry.value;
            if (entry.minimum !== undefined)
                element.minimum = entry.minimum;
            if (entry.maximum !== undefined)
                element.maximum = entry.maximum;
            if (entry.enumeration !== undefined)
                element.enumeration = entry.enumeration;
        } else if (entry.kind === 'matrix') {
            element.type = 'nToN';
            element.mode = 'linear';
            element.targetCount = entry.targets;
            element.sourceCount = entry.sources;
            element.connections = Object.entries(entry.connections || {})
                .map(([target, sources]) => ({target: Number(target), sources}));
        }
        parent.children.push(element);
        byPath.set(entry.path.join('.'), element);
    }
    if (bulk > 0) {
        const children = [];
        for (let i = 0; i < bulk; i++)
            children.push({identifier: `P${i}`, number: i, type: 'integer', access: 'readWrite', value: i});
        root.children.push({identifier: 'Bulk', number: 99, children});
    }
    return root.children;
}

// A value as our consumer shows it in text (and the Python fake dumps it).
function valueText(type, value) {
    if (value === undefined || value === null)
        return '';
    switch (type) {
    case 1: return String(value);
    case 2: return Number(value).toPrecision(15).replace(/\.?0+$/, '').replace(/\.?0+e/, 'e');
    case 3: return String(value);
    case 4: return value ? 'true' : 'false';
    case 6: return `<Enum ${value}>`;
    case 7: return '<Octets' + Array.from(Buffer.from(value)).map(b => ' ' + b.toString(16).toUpperCase().padStart(2, '0')).join('') + '>';
    default: return '';
    }
}

function numbersOf(element) {
    return element.getPath().split('.').map(Number);
}

function identifierPath(element) {
    const names = [];
    for (let e = element; e && !e.isRoot(); e = e.getParent())
        names.unshift(e.identifier);
    return names.join('/');
}

function dump(root) {
    const out = [];
    const walk = node => {
        for (const child of node.getChildren() || []) {
            const entry = {path: numbersOf(child), identifierPath: identifierPath(child), description: child.description || ''};
            if (child.isMatrix()) {
                entry.kind = 'matrix';
                const connections = {};
                for (const [target, connection] of Object.entries(child.connections || {}))
                    if (connection.sources && connection.sources.length > 0)
                        connections[String(target)] = connection.sources.slice();
                entry.connections = connections;
            } else if (child.isParameter()) {
                entry.kind = 'parameter';
                entry.type = child.contents.type;
                entry.value = valueText(entry.type, child.contents.value);
            } else {
                entry.kind = 'node';
            }
            out.push(entry);
            if (child.isNode())
                walk(child);
        }
    };
    walk(root);
    return out;
}

// A free port: the package's server reports no port of its own when given 0.
function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.once('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const {port} = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

async function main() {
    const entries = JSON.parse(fs.readFileSync(treeFile, 'utf8'));
    const tree = EmberServer.createTreeFromJSON(nestedTree(entries));
    let server = null;
    for (let attempt = 0; attempt < 20 && !server; attempt++) {
        const port = await freePort();
        const candidate = new EmberServer({host: '127.0.0.1', port, tree});
        candidate.on(EmberServerEvent.ERROR, e => record({event: 'error', text: String(e && e.message || e)}));
        try {
            await candidate.listen();
            server = candidate;
            process.stdout.write(`port ${port}\n`);
        } catch (e) {
            await candidate.closeAsync().catch(() => {});
        }
    }
    if (!server) {
        process.stdout.write('no port\n');
        process.exit(1);
    }
    server.on(EmberServerEvent.CLIENT_ERROR, info => record({event: 'error', text: String(info && info.error && info.error.message || info)}));
    // What the package made of each request (directory, value, matrix), for failure reports.
    server.on(EmberServerEvent.EVENT, e => record({event: 'request', text: String(e)}));
    server.on(EmberServerEvent.CONNECTION, () => record({event: 'connected'}));
    server.on(EmberServerEvent.DISCONNECTED, () => record({event: 'disconnected'}));
    server.on(EmberServerEvent.VALUE_CHANGE, element => {
        if (!element || !element.isParameter || !element.isParameter())
            return;
        const value = element.contents.value;
        record({event: 'set', path: numbersOf(element), identifierPath: identifierPath(element),
                value: Buffer.isBuffer(value) ? value.toString('hex') : value});
    });

    const input = readline.createInterface({input: process.stdin});
    input.on('line', line => {
        const command = line.trim();
        if (command === 'dump') {
            record({event: 'tree', elements: dump(server.tree)});
        } else if (command === 'stats') {
            const clients = server.getConnectedClients().map(client => ({
                keepAliveRequests: {rx: client.stats.keepAliveRequests.rxPackets, tx: client.stats.keepAliveRequests.txPackets},
                keepAliveResponses: {rx: client.stats.keepAliveResponses.rxPackets, tx: client.stats.keepAliveResponses.txPackets},
            }));
            record({event: 'stats', clients});
        } else if (command.startsWith('set ')) {
            const [idPath, value] = JSON.parse(command.slice(4));
            let element = server.tree;
            for (const identifier of idPath.split('/'))
                element = element && (element.getChildren() || []).find(child => child.contents && child.contents.identifier === identifier);
            if (!element || !element.isParameter()) {
                record({event: 'error', text: `no parameter ${idPath}`});
                return;
            }
            server.setValue(element, value);
            record({event: 'changed', identifierPath: idPath});
        } else if (command === 'quit') {
            process.exit(0);
        }
    });
    input.on('close', () => process.exit(0));
}

main().catch(e => {
    process.stdout.write(`failed ${e && e.stack || e}\n`);
    process.exit(1);
});
