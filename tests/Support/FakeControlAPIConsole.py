#!/usr/bin/env python3
"""A fake console speaking the DHD Control API: JSON messages over a WebSocket.

    FakeControlAPIConsole.py TOKEN

It listens on 127.0.0.1 (one connection at a time) and answers "auth" with
success when the token is TOKEN. Commands, one per line on standard input:
    send JSON     this message to the current connection
    close         ends the current connection
Standard output: "port N" once it listens, then one JSON record per line:
    {"event": "connected", "path": ...}  and {"event": "disconnected"}
    {"event": "message", "data": ...}     every message received
"""

import asyncio
import json
import sys
import threading

import websockets


def record(**fields):
    sys.stdout.write(json.dumps(fields) + "\n")
    sys.stdout.flush()


class Console:
    def __init__(self, token):
        self.token = token
        self.connection = None

    async def handler(self, websocket, path=None):
        self.connection = websocket
        record(event="connected", path=path if path is not None else websocket.path)
        try:
            async for text in websocket:
                message = json.loads(text)
                record(event="message", data=message)
                if message.get("method") == "auth":
                    ok = message.get("token") == self.token
                    answer = {"method": "auth", "success": ok}
                    if not ok:
                        answer["error"] = {"message": "invalid token"}
                    await websocket.send(json.dumps(answer))
        except websockets.ConnectionClosed:
            pass
        finally:
            if self.connection is websocket:
                self.connection = None
            record(event="disconnected")

    async def command(self, line):
        parts = line.split(" ", 1)
        if parts[0] == "send" and self.connection:
            await self.connection.send(parts[1])
        elif parts[0] == "close" and self.connection:
            await self.connection.close()


async def main():
    console = Console(sys.argv[1] if len(sys.argv) > 1 else "")
    loop = asyncio.get_running_loop()
    async with websockets.serve(console.handler, "127.0.0.1", 0) as server:
        port = server.sockets[0].getsockname()[1]
        sys.stdout.write("port %d\n" % port)
        sys.stdout.flush()
        done = loop.create_future()

        def read_input():
            for line in sys.stdin:
                asyncio.run_coroutine_threadsafe(console.command(line.strip()), loop)
            loop.call_soon_threadsafe(done.set_result, None)

        threading.Thread(target=read_input, daemon=True).start()
        await done


if __name__ == "__main__":
    asyncio.run(main())
