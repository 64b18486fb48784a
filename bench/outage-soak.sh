#!/usr/bin/env bash
# Outage soak in real time: the playout plays a playlist of tones through the
# encoder (local playback to a PulseAudio null sink, a stream to Icecast) and
# logs every item start into PostgreSQL, while the sound server, Icecast and
# PostgreSQL are killed and started again in turn. Everything runs on this
# machine (127.0.0.1 and private sockets) and is started by this script.
#
#   bench/outage-soak.sh [seconds] [build folder]
#
# It records the program (the null sink's monitor) and the stream (a
# listener on the mount), and prints: seconds of silence beyond the
# outages on the program (goal 0; after a sound-server restart under 1 s
# each) and on the stream, transitions heard on each, the reconnects the
# system log reports, and play-log rows against item starts (goal equal).
set -euo pipefail

duration=${1:-1200}
top=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-${KESTROVA_BUILD_DIR:-$top/build}}
program="$build/src/app/kestrova"
[[ -x "$program" ]] || { echo "no program at $program (build it first)" >&2; exit 1; }
for tool in pulseaudio pactl parec icecast2 ffmpeg sox psql python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
pgbin=/usr/lib/postgresql/15/bin
[[ -x "$pgbin/pg_ctl" ]] || { echo "PostgreSQL 15 is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/kestrova-soak.XXXXXX)
chmod 755 "$work"
echo "soak folder: $work"
pids=()
cleanup() {
    set +e
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    [[ -n "${pulse_pid:-}" ]] && kill "$pulse_pid" 2>/dev/null
    [[ -n "${icecast_pid:-}" ]] && kill "$icecast_pid" 2>/dev/null
    [[ -n "${playout_pid:-}" ]] && kill "$playout_pid" 2>/dev/null
    pg stop -m immediate >/dev/null 2>&1
    wait 2>/dev/null
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
now() { date +%s.%N; }
events="$work/events.txt"
note() { echo "$(now) $*" >> "$events"; }

# ---------------------------------------------------------------- sound server
mkdir -p "$work/pulse/home" "$work/pulse/run"
chmod 700 "$work/pulse/run"
export PULSE_SERVER="unix:$work/pulse/run/native"
start_pulse() {
    HOME="$work/pulse/home" XDG_RUNTIME_DIR="$work/pulse/run" PULSE_RUNTIME_PATH="$work/pulse/run/pulse" \
        DBUS_SESSION_BUS_ADDRESS= pulseaudio --daemonize=no --system=false --exit-idle-time=-1 -n --disallow-exit \
        --use-pid-file=false --disable-shm "--load=module-native-protocol-unix socket=$work/pulse/run/native" \
        "--load=module-null-sink sink_name=soak rate=44100 sink_properties=device.description=Soak" \
        >> "$work/pulse.log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "pulseaudio does not answer" >&2; return 1
}

# ---------------------------------------------------------------- Icecast
icecast_port=$(free_port)
mkdir -p "$work/icecast/log"
chmod 777 "$work/icecast/log"
changeowner=""
[[ $(id -u) == 0 ]] && changeowner="<changeowner><user>nobody</user><group>nogroup</group></changeowner>"
cat > "$work/icecast/icecast.xml" <<EOF
<icecast>
  <limits><clients>20</clients><sources>4</sources><queue-size>524288</queue-size>
    <client-timeout>30</client-timeout><header-timeout>15</header-timeout><source-timeout>5</source-timeout>
    <burst-size>65535</burst-size></limits>
  <authentication><source-password>soakSource1</source-password><admin-user>admin</admin-user>
    <admin-password>soakAdmin1</admin-password></authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$icecast_port</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <paths><basedir>/usr/share/icecast2</basedir><logdir>$work/icecast/log</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>
  <security><chroot>0</chroot>$changeowner</security>
</icecast>
EOF
start_icecast() {
    icecast2 -c "$work/icecast/icecast.xml" >> "$work/icecast.out" 2>&1 &
    icecast_pid=$!
    for _ in $(seq 100); do
        curl -s -o /dev/null "http://127.0.0.1:$icecast_port/status-json.xsl" && return 0
        sleep 0.1
    done
    echo "icecast2 does not answer" >&2; return 1
}

# ---------------------------------------------------------------- PostgreSQL
pg_port=$(free_port)
mkdir -p "$work/pg/data"
runas=()
if [[ $(id -u) == 0 ]]; then
    chown -R postgres:postgres "$work/pg"
    runas=(runuser -u postgres --)
fi
"${runas[@]}" "$pgbin/initdb" -D "$work/pg/data" -U kestrova --auth=trust -E UTF8 --no-sync >/dev/null
pg() {
    "${runas[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" \
        -o "-p $pg_port -k $work/pg -c listen_addresses=127.0.0.1 -c fsync=off" "$@"
}
sql() { psql -h 127.0.0.1 -p "$pg_port" -U kestrova -d postgres -At -c "$1"; }

# ---------------------------------------------------------------- the playout's root folder
root="$work/root"
mkdir -p "$root/config" "$work/audio"
# Tones of 20 s, each with its own frequency (so a transition is heard as a
# change of pitch), enough for the whole run.
items=$(( duration / 20 + 10 ))
playlist="<?xml version=\"1.0\"?>
<Playlist>"
for n in $(seq 0 $((items - 1))); do
    frequency=$(( 300 + (n % 12) * 100 ))
    file="$work/audio/tone$n.wav"
    [[ -f "$work/audio/t$frequency.wav" ]] || sox -n -r 44100 -c 2 -b 16 "$work/audio/t$frequency.wav" synth 20 sine "$frequency" vol 0.5
    ln -sf "$work/audio/t$frequency.wav" "$file"
    playlist+="<PlaylistItem Class=\"File\"><Title>Tone $n</Title><Filename>$file</Filename><Duration>20</Duration></PlaylistItem>"
done
playlist+="</Playlist>"
printf '%s' "$playlist" > "$root/config/default0.kvp"
command_port=$(free_port)
printf '[Remote0]\r\nType=TCPServer\r\nBindIP=127.0.0.1\r\nPort=%s\r\n' "$command_port" > "$root/config/remote.ini"
{
    printf '[Playback]\r\nEncoder=WASAPI:soak\r\n'
    for player in 0 1; do printf 'Player0_%s=Encoder\r\n' "$player"; done
} > "$root/config/devices.ini"
printf '[Connection0]\r\nType=Icecast\r\nHostname=127.0.0.1\r\nPort=%s\r\nMount=/soak\r\nPassword=soakSource1\r\nFormat=MP3\r\nBitrate=128\r\nConnectDelay=1\r\nReconnectDelay=2\r\nCountListeners=off\r\n' \
    "$icecast_port" > "$root/config/encoder.ini"
printf '[LogInterface0]\r\nType=Database\r\nURL=DriverID=PG;Server=127.0.0.1;Port=%s;Database=postgres;User_Name=kestrova\r\nStatement=INSERT INTO plays (title) VALUES (%%b)\r\nScope=OnStart\r\n' \
    "$pg_port" > "$root/config/logging.ini"
start=$(date -d '+12 seconds' '+%Y %m %d %H %M %S')
read -r year month day hour minute second <<< "$start"
printf '<EventList><Event><Year>%d</Year><Month>%d</Month><Day>%d</Day><Hour>%d</Hour><Minute>%d</Minute><Second>%d</Second><Description>Start</Description><RunInAssist>true</RunInAssist><ActionList><Action Class="AutomationOn"/><Action Class="AutomationPlay"/></ActionList></Event></EventList>' \
    "$year" "$((10#$month))" "$((10#$day))" "$((10#$hour))" "$((10#$minute))" "$((10#$second))" > "$root/config/events.kve"

# ---------------------------------------------------------------- start everything
start_pulse
start_icecast
pg start -w >/dev/null
sql "CREATE TABLE plays (id serial PRIMARY KEY, title text, at timestamptz DEFAULT now())" >/dev/null
env -u DISPLAY -u WAYLAND_DISPLAY "$program" -mode playout -rootfolder "$root" > "$work/playout.out" 2>&1 &
playout_pid=$!
for _ in $(seq 300); do grep -q "Kestrova playout running on" "$work/playout.out" && break; sleep 0.1; done
send() { python3 - "$command_port" "$1" <<'PY'
import socket, sys
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=5)
s.sendall(sys.argv[2].encode() + b'\r\n')
s.close()
PY
}
send "ENCODER CONNECT"
# The play log reports what goes on air.
send "ON AIR"

# Recorders, each restarted when its server came back; each notes the pid
# of its recording program, so that the end can stop it cleanly.
record_program() {
    local n=0
    while [[ ! -f "$work/stop" ]]; do
        if pactl info >/dev/null 2>&1; then
            echo "$(now) program $n" >> "$work/recordings.txt"
            parec -d soak.monitor --latency-msec=50 --rate=44100 --channels=2 --format=s16le --file-format=wav \
                "$work/program$n.wav" 2>/dev/null &
            echo $! > "$work/program.pid"
            wait $! || true
            n=$((n + 1))
        fi
        sleep 0.05
    done
}
record_stream() {
    local n=0
    while [[ ! -f "$work/stop" ]]; do
        if curl -s -o /dev/null --max-time 1 "http://127.0.0.1:$icecast_port/status-json.xsl"; then
            echo "$(now) stream $n" >> "$work/recordings.txt"
            ffmpeg -nostdin -loglevel error -y -rw_timeout 3000000 -i "http://127.0.0.1:$icecast_port/soak" \
                -ac 2 -ar 44100 "$work/stream$n.wav" 2>/dev/null &
            echo $! > "$work/stream.pid"
            wait $! || true
            n=$((n + 1))
        fi
        sleep 0.2
    done
}
# A playout that starts no item for a minute is stuck: its threads' stacks
# go to hang.txt (once) for whoever looks into it.
watch_hang() {
    local last="" since=$SECONDS
    while [[ ! -f "$work/stop" ]]; do
        sleep 5
        local count
        count=$(grep -ch '"Start: ' "$root"/Log/*.log 2>/dev/null | paste -sd+ | bc)
        if [[ "$count" != "$last" ]]; then last=$count; since=$SECONDS; continue; fi
        if (( SECONDS - since > 60 )) && [[ ! -f "$work/hang.txt" ]] && command -v gdb >/dev/null; then
            note "hang"
            gdb -p "$playout_pid" -batch -ex "thread apply all bt" > "$work/hang.txt" 2>&1 || true
        fi
    done
}
record_program & pids+=($!)
record_stream & pids+=($!)
watch_hang & pids+=($!)
note "run start"

# ---------------------------------------------------------------- the outages
period=$(( duration / 8 ))
outage=8
elapsed=0
turn=0
sleep 30
elapsed=30
while (( elapsed + period <= duration )); do
    sleep $(( period - outage ))
    case $((turn % 3)) in
    0)  note "down pulse"; kill -9 "$pulse_pid" 2>/dev/null || note "pulse had died by itself"
        wait "$pulse_pid" 2>/dev/null || true
        sleep "$outage"; start_pulse; note "up pulse" ;;
    1)  note "down icecast"; kill -9 "$icecast_pid" 2>/dev/null || note "icecast had died by itself"
        wait "$icecast_pid" 2>/dev/null || true
        sleep "$outage"; start_icecast; note "up icecast" ;;
    2)  note "down postgres"; pg stop -m immediate >/dev/null
        sleep "$outage"; pg start -w >/dev/null; note "up postgres" ;;
    esac
    turn=$((turn + 1))
    elapsed=$((elapsed + period))
done
sleep $(( duration - elapsed > 0 ? duration - elapsed : 0 ))
note "run end"
send "QUIT"
for _ in $(seq 300); do kill -0 "$playout_pid" 2>/dev/null || break; sleep 0.1; done
quit_ok=yes
if kill -0 "$playout_pid" 2>/dev/null; then quit_ok=no; kill -9 "$playout_pid"; fi
touch "$work/stop"
for recorder in program stream; do kill -INT "$(cat "$work/$recorder.pid")" 2>/dev/null || true; done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
pids=()

rows=$(sql "SELECT count(*) FROM plays" || echo "?")
cat "$root"/Log/*.log > "$work/system.log" 2>/dev/null || true

python3 - "$work" "$rows" "$quit_ok" <<'PY'
import glob, math, os, re, struct, sys, wave
work, rows, quit_ok = sys.argv[1], sys.argv[2], sys.argv[3]
events = [(float(t), rest) for t, rest in (line.split(' ', 1) for line in open(os.path.join(work, 'events.txt')).read().splitlines())]
run_start = next(t for t, e in events if e == 'run start')
run_end = next(t for t, e in events if e == 'run end')
def outages(kind):
    spans, down = [], None
    for t, e in events:
        if e == 'down ' + kind: down = t
        if e == 'up ' + kind and down is not None: spans.append((down, t)); down = None
    return spans
starts = {}
for line in open(os.path.join(work, 'recordings.txt')).read().splitlines():
    t, kind, n = line.split()
    starts[(kind, int(n))] = float(t)
window = 0.1
def pcm(path):
    """The 16-bit stereo samples of a WAV file, however its header's sizes
    were left by a recorder that was stopped hard."""
    data = open(path, 'rb').read()
    position = 12
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack('<I', data[position + 4:position + 8])[0]
        if chunk == b'data':
            body = data[position + 8:]
            return body[:len(body) // 4 * 4]
        position += 8 + size + (size & 1)
    return b''
def analyse(kind):
    """Per 100 ms window of every recording: wall time, silent, the tone's pitch."""
    frames = []
    for (k, n), t0 in sorted(starts.items(), key=lambda x: x[1]):
        if k != kind: continue
        path = os.path.join(work, '%s%d.wav' % (kind, n))
        if not os.path.exists(path): continue
        body, size = pcm(path), int(44100 * window)
        for index in range(len(body) // (size * 4)):
            samples = struct.unpack('<%dh' % (size * 2), body[index * size * 4:(index + 1) * size * 4])[0::2]
            rms = math.sqrt(sum(s * s for s in samples) / size) / 32768
            crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
            frames.append((t0 + index * window, rms < 0.003, round(crossings / 2 / window / 100)))
    return frames
def report(kind, own_outage):
    frames = [f for f in analyse(kind) if run_start + 20 <= f[0] <= run_end - 2]
    spans = outages(own_outage)
    # The playlist has no gaps: every silent window recorded is unintended.
    silence = sum(window for f in frames if f[1])
    back = []
    for down, up in spans:
        sounding = [f[0] for f in frames if f[0] >= up and not f[1]]
        back.append(sounding[0] - up if sounding else float('nan'))
    pitches, last, run = [], None, 0
    for f in frames:
        if f[1]: continue
        if f[2] == last: run += 1
        else: last, run = f[2], 1
        if run == 3 and (not pitches or pitches[-1] != last): pitches.append(last)
    return silence, back, max(0, len(pitches) - 1)
log = open(os.path.join(work, 'system.log'), errors='replace').read() if os.path.exists(os.path.join(work, 'system.log')) else ''
item_starts = len(re.findall(r'Start: .*tone\d+\.wav', log))
p_silence, p_back, p_transitions = report('program', 'pulse')
s_silence, s_back, s_transitions = report('stream', 'icecast')
print('run: %.0f s, outages: %d sound server, %d Icecast, %d PostgreSQL (8 s each)' % (
    run_end - run_start, len(outages('pulse')), len(outages('icecast')), len(outages('postgres'))))
print('program: %.1f s of silence recorded beyond the outages' % p_silence)
print('program: sound again after each sound-server restart: %s s' % (', '.join('%.1f' % b for b in p_back) or '-'))
print('program: %d transitions heard, %d item starts' % (p_transitions, item_starts))
print('stream:  %.1f s of silence recorded beyond the outages' % s_silence)
print('stream:  sound again after each Icecast restart: %s s' % (', '.join('%.1f' % b for b in s_back) or '-'))
print('stream:  %d transitions heard' % s_transitions)
print('reconnects: encoder %d, sound-server outputs %d, play log back %d' % (
    log.count('Encoder established connection to'), len(re.findall(r'reopened"', log)), log.count('the database is back')))
print('play log: %s rows for %d item starts' % (rows, item_starts))
print('QUIT ended the playout: %s' % quit_ok)
for t, e in events:
    if e.endswith('died by itself'):
        print('note: %s (%.0f s into the run)' % (e, t - run_start))
if os.path.exists(os.path.join(work, 'hang.txt')):
    print('the playout stood still for a minute: stacks in %s' % os.path.join(work, 'hang.txt'))
PY
