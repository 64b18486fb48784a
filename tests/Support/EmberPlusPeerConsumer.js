#!/usr/bin/env node
// An Ember+ consumer on the npm package node-emberplus (its client side),
// another implementation than ours: the provider tests browse our tree with
// it, watch the values it is sent and write values back.
//
//     node EmberPlusPeerConsumer.js --modules DIR --port N
//
// DIR is the folder the package was installed into (npm --prefix). It
// connects to 127.0.0.1:N and prints "port N" once connected (or "failed
// ..."), then one JSON record per line.
//
// Commands, one per line on standard input:
//     get PATH        walks to the element of the identifier path ("a/b/c"),
//                     reading each directory on the way, and prints
//                     {"event": "element", "identifierPath", "path" (numbers),
//                     "kind", "value", "access"}; later changes of a
//                     parameter's value print {"event": "value",
//                     "identifierPath", "value"}
//     dir PATH        reads the directory of the element and prints
//                     {"event": "directory", "identifierPath", "children":
//                     [{"identifier", "number", "kind"}]}
//     set PATH JSON   sends the value (a JSON number, string or boolean) for
//                     the parameter got before and prints {"event": "sent"}
//     quit
// Failures print {"event": "error", "text"}.

'use strict';

const path = require('path');
const readline = require('readline');

function argument(name, fallback) {
    const index = process.argv.indexOf(name);
    return index >= 0 && index + 1 < process.argv.length ? process.argv[index + 1] : fallback;
}

const modules = argument('--modules', '');
const port = parseInt(argument('--port', '0'), 10);
const {EmberClient} = require(path.join(modules, 'node_modules', 'node-emberplus'));

function record(fields) {
    process.stdout.write(JSON.stringify(fields) + '\n');
}

function kindOf(element) {
    if (element.isParameter && element.isParameter())
        return 'parameter';
    if (element.isMatrix && element.isMatrix())
        return 'matrix';
    return 'node';
}

function identifierPath(element) {
    const names = [];
    for (let e = element; e && e.contents && e.contents.identifier !== undefined; e = e.getParent())
        names.unshift(e.contents.identifier);
    return names.join('/');
}

function plainValue(value) {
    if (Buffer.isBuffer(value))
        return value.toString('hex');
    return value === undefined ? null : value;
}

async function main() {
    const client = new EmberClient({host: '127.0.0.1', port});
    client.on('error', e => record({event: 'error', text: String(e && e.message || e)}));
    client.on('disconnected', () => record({event: 'disconnected'}));
    try {
        await client.connectAsync(5);
    } catch (e) {
        process.stdout.write(`failed ${e && e.message || e}\n`);
        process.exit(1);
    }
    process.stdout.write(`port ${port}\n`);
    const elements = new Map();

    // One command at a time: the package keeps one request open.
    let queue = Promise.resolve();
    const input = readline.createInterface({input: process.stdin});
    input.on('line', line => {
        queue = queue.then(() => run(line.trim())).catch(e => record({event: 'error', text: String(e && e.message || e)}));
    });
    input.on('close', () => process.exit(0));

    async function run(line) {
        const [command, ...rest] = line.split(' ');
        if (command === 'quit')
            process.exit(0);
        if (command === 'get') {
            const idPath = rest.join(' ');
            const element = await client.getElementByPathAsync(idPath, changed => {
                if (changed && changed.isParameter && changed.isParameter())
                    record({event: 'value', identifierPath: idPath, value: plainValue(changed.contents.value)});
            });
            elements.set(idPath, element);
            const contents = element.contents || {};
            record({event: 'element', identifierPath: identifierPath(element),
                    path: element.getPath().split('.').map(Number), kind: kindOf(element),
                    value: plainValue(contents.value), access: contents.access === undefined ? null : String(contents.access)});
        } else if (command === 'dir') {
            const idPath = rest.join(' ');
            const element = idPath === '' ? client.root : await client.getElementByPathAsync(idPath);
            if (idPath === '')
                await client.getDirectoryAsync();
            const children = (element.getChildren() || []).map(child => ({
                identifier: child.contents && child.contents.identifier, number: child.getNumber(), kind: kindOf(child)}));
            record({event: 'directory', identifierPath: idPath, children});
        } else if (command === 'set') {
            const idPath = rest[0];
            const value = JSON.parse(rest.slice(1).join(' '));
            const element = elements.get(idPath);
            if (!element)
                throw new Error(`get ${idPath} first`);
            // Sent past the package's request queue: a provider need not
            // answer a write, and the queue would wait for an answer.
            const {ParameterContents} = require(path.join(modules, 'node_modules', 'node-emberplus', 'lib', 'common', 'parameter-contents'));
            client.socket.sendBERNode(element.setValue(ParameterContents.createParameterContent(value)));
            record({event: 'sent'});
        }
    }
}

main().catch(e => {
    process.stdout.write(`failed ${e && e.stack || e}\n`);
    process.exit(1);
});
