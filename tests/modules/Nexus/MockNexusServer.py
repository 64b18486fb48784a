# A stand-in for a Nexus music scheduling server: XML requests posted over
# HTTP on 127.0.0.1, answered from a scenario (JSON) the test hands over on
# standard input ("scenario <json>" replaces it, "merge <json>" updates its
# top-level keys; each is acknowledged with {"ack": n}). Every request is
# checked with xmllint and recorded as one JSON line: command, station,
# token, the Authorization header, whether it was well-formed, the body.
# With the argument "quiet" only the count of requests is kept.
import base64, json, os, subprocess, sys, threading, time
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape, quoteattr

quiet = len(sys.argv) > 1 and sys.argv[1] == "quiet"
parent = os.getppid()
def watch_parent():
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)
threading.Thread(target=watch_parent, daemon=True).start()

lock = threading.Lock()
scenario = {}
state = {"tokenIndex": 0, "rejections": 0}
output = threading.Lock()

def emit(entry):
    with output:
        sys.stdout.write(json.dumps(entry) + "\n")
        sys.stdout.flush()

def read_commands():
    global scenario
    count = 0
    for line in sys.stdin:
        word, _, rest = line.strip().partition(" ")
        with lock:
            if word == "scenario":
                scenario = json.loads(rest)
                state["tokenIndex"] = 0
                state["rejections"] = scenario.get("rejectTokens", 0)
            elif word == "merge":
                scenario.update(json.loads(rest))
                if "rejectTokens" in json.loads(rest):
                    state["rejections"] = scenario["rejectTokens"]
        count += 1
        emit({"ack": count})
threading.Thread(target=read_commands, daemon=True).start()

def well_formed(body):
    result = subprocess.run(["xmllint", "--noout", "--nonet", "-"], input=body, capture_output=True)
    return result.returncode == 0

def song_xml(song_id, fields):
    song = scenario.get("songs", {}).get(song_id)
    if song is None:
        return ""
    parts = ['<song songId=%s cutId=%s>' % (quoteattr(song_id), quoteattr(song.get("cutId", "c" + song_id)))]
    for fid, value in song.get("fields", {}).items():
        if fields is None or fid in fields:
            parts.append('<field id=%s>%s</field>' % (quoteattr(fid), escape(value)))
    parts.append("</song>")
    return "".join(parts)

def reply(contents=None, errors=()):
    out = ['<?xml version="1.0" encoding="utf-8"?><mmReply status=%s>' % quoteattr("error" if errors else "ok")]
    if contents is not None:
        out.append("<contents>%s</contents>" % contents)
    if errors:
        out.append("<errors>%s</errors>" % "".join("<error>%s</error>" % escape(e) for e in errors))
    out.append("</mmReply>")
    return "".join(out).encode("utf-8")

def answer(root):
    command = root.get("command")
    contents = root.find("contents")
    fields_node = contents.find("fields") if contents is not None else None
    fields = None if fields_node is None else [f.get("id") for f in fields_node.findall("field")]
    errors = scenario.get("errors", {})
    if command in errors:
        return reply(None, [errors[command]])
    if command in scenario.get("noContents", []):
        return reply(None)
    if command == "getAuthToken":
        if contents.findtext("username") != scenario.get("user") or contents.findtext("password") != scenario.get("password"):
            return reply(None, ["Invalid login"])
        tokens = scenario.get("tokens", ["token"])
        token = tokens[min(state["tokenIndex"], len(tokens) - 1)]
        state["tokenIndex"] += 1
        return reply("<authToken>%s</authToken>" % escape(token))
    if scenario.get("user"):
        tokens = scenario.get("tokens", ["token"])
        current = tokens[min(state["tokenIndex"] - 1, len(tokens) - 1)] if state["tokenIndex"] else None
        if state["rejections"] > 0 or root.get("authToken") != current:
            state["rejections"] = max(0, state["rejections"] - 1)
            return reply(None, ["Invalid authentication token"])
    if command == "getSchedule":
        start = contents.findtext("startTime")
        elements = scenario.get("schedules", {}).get(start, [])
        out = ["<schedule>"]
        ids = []
        for e in elements:
            attrs = "".join(" %s=%s" % (k, quoteattr(str(v))) for k, v in e.items() if k != "text")
            out.append("<element%s>%s</element>" % (attrs, escape(e.get("text", ""))))
            if e.get("songId") and e["songId"] not in ids:
                ids.append(e["songId"])
        out.append("</schedule><songList>")
        out.extend(song_xml(i, fields) for i in ids)
        out.append("</songList>")
        return reply("".join(out))
    if command == "getSongInfo":
        song_id = contents.find("songList/song").get("songId")
        return reply("<songList>%s</songList>" % song_xml(song_id, fields))
    if command == "getSongsByQuery":
        category = contents.find("query/categories/category")
        if category is None:
            category = contents.find("query/category")
        wanted = None if category is None else category.get("id") or category.get("code")
        ids = [i for i, s in scenario.get("songs", {}).items() if wanted is None or s.get("category") == wanted]
        # "notblank" filters keep the songs whose field is filled.
        for f in contents.findall("query/filters/filter"):
            if f.get("operator") == "notblank":
                ids = [i for i in ids if scenario["songs"][i].get("fields", {}).get(f.get("target"))]
        return reply("<songList>%s</songList>" % "".join(song_xml(i, fields) for i in ids))
    if command == "getSongLists":
        return reply("<songLists>%s</songLists>" % "".join(
            "<songList id=%s name=%s/>" % (quoteattr(l["id"]), quoteattr(l["name"])) for l in scenario.get("songLists", [])))
    if command == "getSongsByList":
        wanted = contents.find("songList").get("id")
        ids = next((l["songs"] for l in scenario.get("songLists", []) if l["id"] == wanted), [])
        return reply("<songList>%s</songList>" % "".join(song_xml(i, fields) for i in ids))
    if command == "getCategoryList":
        return reply("<categories>%s</categories>" % "".join(
            "<category id=%s code=%s name=%s/>" % (quoteattr(c["id"]), quoteattr(c["code"]), quoteattr(c["name"]))
            for c in scenario.get("categories", [])))
    if command == "getStations":
        return reply("<stations>%s</stations>" % "".join(
            "<station><id>%s</id></station>" % escape(s) for s in scenario.get("stations", [])))
    if command == "getFieldList":
        station = root.get("station")
        return reply("<fields>%s</fields>" % "".join(
            "<field id=%s name=%s/>" % (quoteattr(str(f[0])), quoteattr(f[1]))
            for f in scenario.get("fieldLists", {}).get(station, [])))
    return reply("")

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        valid = well_formed(body) if not quiet else True
        entry = {"valid": valid, "authorization": self.headers.get("Authorization", ""),
                 "contentType": self.headers.get("Content-Type", "")}
        with lock:
            try:
                root = ET.fromstring(body)
                entry.update({"command": root.get("command"), "station": root.get("station"),
                              "token": root.get("authToken", "")})
                data = answer(root)
            except Exception as e:
                data = reply(None, ["Bad request: %s" % e])
        if not quiet:
            entry["body"] = base64.b64encode(body).decode("ascii")
            emit(entry)
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever(poll_interval=0.2)
