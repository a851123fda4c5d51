#!/usr/bin/env bash
# ardour-outputs.sh — a pad routed to its own output, heard through Ardour 7 (Debian 12's package
# "ardour", 7.3) headless: the pad must reach the audio track fed by the plug-in's "Pad 1" output
# and be gone from the main output, while a pad left on the main output stays there.
#
#   usage: ardour-outputs.sh /path/to/Tessaro.vst3
#
# Steps (one summary line each, then the warnings Ardour printed, verbatim):
#   1 scan     copy the bundle into ~/.vst3 of a private HOME and let Ardour's own VST3 scanner
#              (/usr/lib/ardour7/ardour-vst3-scanner) index it (ardour7-lua only reads its cache).
#   2 session  new session (ardour-outputs.lua build): MIDI track "Drums" with the plug-in as
#              instrument and strict I/O off, so the track has all 18 of the plug-in's outputs
#              ("Stereo", "Pad 1" .. "Pad 8") and Ardour maps every one, and its panner bypassed
#              (Ardour's VBAP panner would spread each channel over several outputs, the main
#              output's over outputs 9 to 12, and nothing would leave by 1+2); its outputs 3+4 ("Pad 1")
#              go to the inputs of an audio track "Pad 1" and nowhere else, the other outputs to
#              the master bus; the audio track's outputs go nowhere, so the master bus is the main
#              mix. "Sync DAW" off (the plug-in's sequencer silent); a MIDI region with note 36
#              (pad 1) at 0.5 s and 2.5 s and note 38 (pad 3) at 1.5 s and 3.5 s (120 BPM).
#   3 control  the state as the plug-in made it (every pad on the main output): an export of the
#              master bus has all four hits. This shows the checks below can hear pad 1 on the
#              master bus, and it is what a host that leaves the pads' outputs off hears.
#   4 state    the session file's plug-in state (Ardour keeps a VST3 instance's component state as
#              a .vstpreset-style blob: "VST3" header, class id, the "Comp" chunk, the chunk list)
#              is decoded: the chunk is the plug-in's "TESSARO" ValueTree (binary) plus JUCE's
#              private-data trailer; the PAD node with index 0 gets "output"=1, the blob is
#              rebuilt and written back. A new ardour7-lua process loads the session and saves it
#              again: the chunk the reloaded plug-in gives back must still route pad 1.
#   5 main     that process's export of the master bus (the main output and pads 2..8's own
#              outputs, not the audio track): silent up to 1.5 s, pad 3's hits at 1.5 s and 3.5 s,
#              nothing new at 0.5 s or 2.5 s.
#   6 record   the audio track "Pad 1" record-armed, the transport rolled from 0 in real time for
#              5 s on the Dummy backend: the recorded files hold pad 1's hits at 0.5 s and 2.5 s,
#              and nothing new at pad 3's times.
#   7 track    the same track heard by an export: the master bus rewired (in that process only)
#              to hear the audio track alone, monitoring its input: the same hits as step 6.
#   8 fallback the same session with the plug-in insert's pin map cut down to the plug-in's outputs 1
#              and 2 (Ardour then turns the other outputs of the VST3 plug-in off): pad 1 is back
#              on the main output, with pad 3 (the master bus hears the track's outputs 1+2 alone).
# When step 5, 6 or 7 fails, a "where" line follows: the master bus hears the MIDI track's outputs a
# pair at a time (one export each) and the line names the pads heard on each pair.
# When pad 1 is nowhere in step 5, 6 and 7 the host turned the "Pad 1" output on and the pad
# reached its track; when it is on the master bus in step 5 instead, Ardour left that output off
# and the plug-in fell back to the main output (the summary says which).
# Exit status: 0 when every step passed, 1 when one failed, 2 when the run could not start.
#
# Isolation and robustness as in the realhost checks this borrows from: HOME=<temp>/home (fresh
# ~/.vst3, ~/.config/ardour7, ~/.cache/ardour7), DISPLAY set to one no X server listens on when
# empty (JUCE opens a display even without an editor; AOUT_DISPLAY chooses), every Ardour process
# under a time-out (AOUT_TIMEOUT seconds, default 90) with line-buffered output, and a process
# that crashes or hangs before it reports its end is run again, up to 3 times (Ardour 7.3's
# exporter corrupts the heap or deadlocks now and then, also without any plug-in). A crash after
# the run reported its end is a warning. AOUT_KEEP=1 keeps the temporary directory (sessions,
# WAVs, logs); it is kept anyway on failure.
#
# Needs: ardour (Debian 12), sox, python3. The .lua beside this script does the Ardour side.

set -u

bundle=${1:-}
bundle=${bundle%/}
if [ -z "$bundle" ] || [ "${bundle%.vst3}" = "$bundle" ] || [ ! -d "$bundle" ]; then
    echo "usage: $0 /path/to/Tessaro.vst3" >&2
    exit 2
fi
bundle=$(cd "$bundle" && pwd)
name=$(basename "$bundle" .vst3)
if [ ! -f "$bundle/Contents/x86_64-linux/$name.so" ]; then
    echo "no $bundle/Contents/x86_64-linux/$name.so" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
lua="$here/ardour-outputs.lua"
ardour_format="/usr/share/ardour7/export/BWAV 24bit Export.format"
for need in /usr/bin/ardour7-lua /usr/lib/ardour7/ardour-vst3-scanner "$ardour_format" "$lua"; do
    [ -e "$need" ] || { echo "missing $need (apt-get install ardour)" >&2; exit 2; }
done
for tool in sox python3 timeout; do
    command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ardour-outputs.XXXXXX") || exit 2
ahome="$work/home"
log="$work/ardour-outputs.log"
mkdir -p "$ahome/.vst3" "$ahome/.config/ardour7/export" "$work/logs" "$work/wav" "$work/sessions"
: > "$log"
timeout_s=${AOUT_TIMEOUT:-90}

if [ -n "${AOUT_DISPLAY:-}" ]; then
    adisplay=$AOUT_DISPLAY
elif [ -n "${DISPLAY:-}" ]; then
    adisplay=$DISPLAY
else
    n=7000
    while [ -e "/tmp/.X11-unix/X$n" ] && [ $n -lt 7999 ]; do n=$((n + 1)); done
    adisplay=":$n"
fi

# Export format: Ardour's own "BWAV 24bit Export" (24-bit integer at the session rate, no dither,
# no normalising) under a name and id of ours, without the broadcast chunk.
format_uuid=5e0c7d1a-3b84-4f29-9d6a-8a1f2c7e4b03
preset_uuid=c2a9e4f7-6d15-4b38-8e07-1f5a9b3d6c42
sed -e 's/name="BWAV 24bit Export" id="[^"]*"/name="ardour-outputs WAV 24" id="'"$format_uuid"'"/' \
    -e 's/name="BWF"/name="WAV"/' \
    -e 's/name="broadcast-info" value="true"/name="broadcast-info" value="false"/' \
    "$ardour_format" > "$ahome/.config/ardour7/export/ardour-outputs.format"
grep -q "id=\"$format_uuid\"" "$ahome/.config/ardour7/export/ardour-outputs.format" \
    || { echo "cannot make an export format from $ardour_format" >&2; rm -rf "$work"; exit 2; }
cat > "$ahome/.config/ardour7/export/ardour-outputs.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$preset_uuid" name="ardour-outputs WAV 24">
  <ExportFormat id="$format_uuid"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF

failed=0
warnings="$work/warnings.txt"
: > "$warnings"
note() { echo "$*" >> "$log"; }
warn() { echo "$*" >> "$warnings"; }
now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print('%.1f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$1" "$(now)"; }

linebuf=""
command -v stdbuf > /dev/null && linebuf="stdbuf -oL -eL"
# aenv CMD...: run CMD as Ardour sees it here (private HOME, chosen DISPLAY), under the time-out.
aenv() {
    env HOME="$ahome" XDG_CONFIG_HOME="$ahome/.config" XDG_CACHE_HOME="$ahome/.cache" \
        XDG_DATA_HOME="$ahome/.local/share" DISPLAY="$adisplay" \
        timeout -k 10 "$timeout_s" $linebuf "$@"
}

describe_rc() {
    case $1 in
        0) echo "exit 0" ;;
        124|137) echo "HANG (killed after ${timeout_s}s)" ;;
        134) echo "crash: SIGABRT (134)" ;;
        139) echo "crash: SIGSEGV (139)" ;;
        *) if [ "$1" -gt 128 ]; then echo "crash: signal $(($1 - 128))"; else echo "exit $1"; fi ;;
    esac
}

last_words() {
    grep -v -e '^AOUT ' -e '^Butler drops pool trash' -e 'ardour-outputs.sh: line' "$1" | tail -n 2 | tr '\n' ' '
}

# alua TAG MODE SESSION ARGS...: run ardour-outputs.lua; the log of the attempt that counts is
# $work/logs/TAG.log. A run that crashed or hung before "AOUT done MODE" runs again (up to 3
# runs), from a copy of the session as it was before the first run (an export or a recording that
# died half way may have left the session changed).
alua() {
    local tag=$1 mode=$2 sess=$3; shift 3
    local attempt rc out
    if [ "$mode" != build ]; then
        rm -rf "$work/pristine"; cp -a "$sess" "$work/pristine"
    fi
    for attempt in 1 2 3; do
        out="$work/logs/$tag.$attempt.log"
        if [ "$mode" = build ]; then
            rm -rf "$sess"
        elif [ $attempt -gt 1 ]; then
            rm -rf "$sess"; cp -a "$work/pristine" "$sess"
        fi
        aenv ardour7-lua "$lua" "$mode" "$sess" "$@" > "$out" 2>&1
        rc=$?
        cp "$out" "$work/logs/$tag.log"
        note "--- $tag attempt $attempt: $(describe_rc $rc)"
        cat "$out" >> "$log"
        if grep -q "^AOUT done $mode" "$out"; then
            [ $rc -ne 0 ] && warn "$tag: ardour7-lua $(describe_rc $rc) after the run had finished: $(last_words "$out")"
            return 0
        fi
        if [ $rc -le 128 ] && [ $rc -ne 124 ]; then
            return 1 # an error the script reported: running again would say the same
        fi
        warn "$tag: attempt $attempt: ardour7-lua $(describe_rc $rc) before the run finished: $(last_words "$out")"
    done
    return 1
}

# lualine TAG WORD: the first "AOUT WORD ..." line of a run, without the prefix
lualine() { grep -m 1 "^AOUT $2 " "$work/logs/$1.log" 2>/dev/null | sed "s/^AOUT $2 //"; }
luaerror() {
    local e
    e=$(grep -h -m 1 '^AOUT error' "$work/logs/$1.log" 2>/dev/null | sed 's/^AOUT error //')
    echo "${e:-an Ardour run failed (crash or hang, see the warnings)}"
}

# wavtool check FILE OFFSET_S ITEM...: looks at a 16/24/32-bit integer WAV (all channels); the
# file starts at OFFSET_S on the timeline and the times of the items are timeline times:
#   hit:T     a hit at T: the peak of the 50 ms after T above -45 dBFS and 3 dB over the 50 ms before
#   none:T    nothing starts at T: the 50 ms after T below -60 dBFS or no louder than the 50 ms before
#   silent:A-B  the peak between A and B below -80 dBFS
# prints one word per item and "ok=yes|no", then the first sound (above -60 dBFS) and the peak.
wavtool() {
    python3 - "$@" <<'PY'
import array, math, sys, wave

def load(path):
    w = wave.open(path, "rb")
    ch, sw, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
    raw = w.readframes(n)
    w.close()
    if sw == 2:
        a = array.array("h"); a.frombytes(raw); scale = 32768.0
    elif sw == 3:
        buf = bytearray(len(raw) // 3 * 4)
        buf[1::4] = raw[0::3]; buf[2::4] = raw[1::3]; buf[3::4] = raw[2::3]
        a = array.array("i"); a.frombytes(bytes(buf)); scale = 2147483648.0
    elif sw == 4:
        a = array.array("i"); a.frombytes(raw); scale = 2147483648.0
    else:
        raise SystemExit("unsupported sample width %d" % sw)
    if sys.byteorder != "little":
        a.byteswap()
    return a, ch, rate, scale

def db(x):
    return 20.0 * math.log10(x) if x > 0 else -999.0

cmd, path, off = sys.argv[1], sys.argv[2], float(sys.argv[3])
a, ch, rate, scale = load(path)
n = len(a) // ch

def peak(t0, t1):
    i0 = max(0, int(round((t0 - off) * rate))) * ch
    i1 = min(len(a), int(round((t1 - off) * rate)) * ch)
    seg = a[i0:i1]
    return db(max(abs(min(seg)), abs(max(seg))) / scale) if seg else -999.0

ok = True
words = []
for item in sys.argv[4:]:
    kind, arg = item.split(":")
    if kind == "silent":
        t0, t1 = map(float, arg.split("-"))
        p = peak(t0, t1)
        good = p < -80.0
        words.append("silent %s-%ss: peak %.0f dBFS%s" % (arg.split("-")[0], arg.split("-")[1], p, "" if good else "(!)"))
    else:
        t = float(arg)
        before, after = peak(t - 0.05, t), peak(t, t + 0.05)
        if kind == "hit":
            good = after > -45.0 and after >= before + 3.0
        else:
            good = after < -60.0 or after <= before + 1.0
        words.append("%s %.1fs: %.0f>%.0f dBFS%s" % (kind, t, before, after, "" if good else "(!)"))
    ok = ok and good
lim = 10 ** (-60 / 20.0) * scale
first = next((i // ch for i, v in enumerate(a) if v > lim or v < -lim), None)
print("ok=%s; %s; first sound %s, peak %.1f dBFS, %.2f s x %d ch"
      % ("yes" if ok else "no", ", ".join(words),
         "none" if first is None else "%.4fs" % (first / rate + off), peak(off, off + n / rate),
         n / rate, ch))
PY
}

# state MODE SESSION_FILE: the plug-in's chunk in an Ardour session file. "show" prints the pads'
# "output" values; "route" sets "output"=1 on the PAD with index 0 and writes the file back.
state() {
    python3 - "$@" <<'PY'
import base64, re, struct, sys

mode, path = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8").read()
# the <chunk> inside the processor's <vst3> node (after its <Port> values)
chunks = [c for v in re.finditer(r"<vst3\b.*?</vst3>", text, re.S)
          for c in re.finditer(r"(<chunk>)([^<]*)(</chunk>)", text[:v.end()]) if c.start() > v.start()]
if len(chunks) != 1:
    raise SystemExit("found %d VST3 state chunks in %s" % (len(chunks), path))
m = chunks[0]
blob = base64.b64decode(m.group(2))

# Ardour's blob: "VST3", version, 32-character class id, offset of the chunk list; the chunks;
# the list: "List", count, then id, offset, size for each.
if blob[:4] != b"VST3":
    raise SystemExit("the chunk does not start with VST3")
cls = blob[8:40]
list_at = struct.unpack("<q", blob[40:48])[0]
if blob[list_at:list_at + 4] != b"List":
    raise SystemExit("no chunk list")
count = struct.unpack("<i", blob[list_at + 4:list_at + 8])[0]
entries = []
for i in range(count):
    e = list_at + 8 + 20 * i
    cid = blob[e:e + 4]
    o, size = struct.unpack("<qq", blob[e + 4:e + 20])
    entries.append([cid, blob[o:o + size]])
comp = [e for e in entries if e[0] == b"Comp"]
if len(comp) != 1:
    raise SystemExit("no component chunk")
data = comp[0][1]

# juce::ValueTree::writeToStream: type name, property count, (name, var) each, child count, children.
# Integers are OutputStream::writeCompressedInt; a var is its size, a type marker and its bytes.
def cint(pos):
    b = data[pos]
    v = int.from_bytes(data[pos + 1:pos + 1 + (b & 0x7f)], "little")
    return (-v if b & 0x80 else v), pos + 1 + (b & 0x7f)

def wint(v):
    raw = abs(v).to_bytes((abs(v).bit_length() + 7) // 8, "little")
    return bytes([len(raw) | (0x80 if v < 0 else 0)]) + raw

def name(pos):
    end = data.index(b"\0", pos)
    return data[pos:end].decode(), end + 1

def tree(pos):
    kind, pos = name(pos)
    props = []
    n, pos = cint(pos)
    for _ in range(n):
        key, pos = name(pos)
        size, pos = cint(pos)
        props.append([key, data[pos:pos + size]])
        pos += size
    kids = []
    n, pos = cint(pos)
    for _ in range(n):
        kid, pos = tree(pos)
        kids.append(kid)
    return [kind, props, kids], pos

def write(t):
    out = t[0].encode() + b"\0" + wint(len(t[1]))
    for key, raw in t[1]:
        out += key.encode() + b"\0" + wint(len(raw)) + raw
    out += wint(len(t[2]))
    for kid in t[2]:
        out += write(kid)
    return out

def value(raw):
    if raw[:1] == b"\x01": return struct.unpack("<i", raw[1:5])[0]
    if raw[:1] == b"\x04": return struct.unpack("<d", raw[1:9])[0]
    if raw[:1] == b"\x02": return True
    if raw[:1] == b"\x03": return False
    if raw[:1] == b"\x05": return raw[1:-1].decode()
    return None

root, end = tree(0)
if root[0] != "TESSARO" or write(root) != data[:end]:
    raise SystemExit("the component chunk is not a TESSARO tree this decoder rewrites byte for byte")
trailer = data[end:]  # what JUCE's VST3 wrapper appends (its private data, e.g. bypass)
pads = {}
for kid in root[2]:
    if kid[0] == "PAD":
        props = dict(kid[1])
        pads[value(props["index"])] = kid
if sorted(pads) != list(range(8)):
    raise SystemExit("the tree has PAD nodes %s" % sorted(pads))

def outputs():
    return " ".join("pad%d=%s" % (i + 1, value(dict(pads[i][1]).get("output", b"")) if "output" in dict(pads[i][1]) else "-")
                    for i in range(8))

if mode == "show":
    print("bytes=%d trailer=%d outputs: %s" % (len(data), len(trailer), outputs()))
    raise SystemExit
pad = pads[0]
pad[1] = [p for p in pad[1] if p[0] != "output"] + [["output", b"\x01" + struct.pack("<i", 1)]]
new = write(root) + trailer
entries = [[cid, new if cid == b"Comp" else body] for cid, body in entries]
head = bytearray(b"VST3" + struct.pack("<i", 1) + cls + b"\0" * 8)
table = b""
for cid, body in entries:
    table += cid + struct.pack("<qq", len(head), len(body))
    head += body
head[40:48] = struct.pack("<q", len(head))
head += b"List" + struct.pack("<i", len(entries)) + table
text = text[:m.start(2)] + base64.b64encode(bytes(head)).decode() + text[m.end(2):]
open(path, "w", encoding="utf-8").write(text)
print("bytes=%d->%d trailer=%d outputs: %s" % (len(data), len(new), len(trailer), outputs()))
PY
}

result() { # result STEP PASS|FAIL SECONDS TEXT
    local step=$1 verdict=$2 secs=$3; shift 3
    [ "$verdict" = PASS ] || failed=1
    printf 'STEP %s %s (%ss): %s\n' "$step" "$verdict" "$secs" "$*"
}
okof() { sed -n 's/^ok=\([a-z]*\);.*/\1/p' <<< "$1"; }

echo "ardour-outputs: $bundle in $(ardour7-lua --version 2>/dev/null | head -n 1 | sed 's/ *$//') [$(dpkg-query -W -f '${Package} ${Version}' ardour 2>/dev/null)], work dir $work, DISPLAY=$adisplay"

sess="$work/sessions/outputs"
sfile="$sess/outputs.ardour"
secs=5
pad1_times="0.5 2.5"
pad3_times="1.5 3.5"
items() { local k=$1; shift; for t in "$@"; do printf '%s:%s ' "$k" "$t"; done; }

# ---------------------------------------------------------------- 1 scan
t0=$(now)
s1=FAIL
cp -a "$bundle" "$ahome/.vst3/"
ibundle="$ahome/.vst3/$name.vst3"
scan_log="$work/logs/scanner.log"
env LD_LIBRARY_PATH=/usr/lib/ardour7 HOME="$ahome" XDG_CACHE_HOME="$ahome/.cache" DISPLAY="$adisplay" \
    timeout -k 10 "$timeout_s" /usr/lib/ardour7/ardour-vst3-scanner -v -f "$ibundle" > "$scan_log" 2>&1
scan_rc=$?
note "--- ardour-vst3-scanner: $(describe_rc $scan_rc)"; cat "$scan_log" >> "$log"
grep -E '^(\[(Warning|Error|WARNING|ERROR)\]|Error|Warning)' "$scan_log" | sed 's/^/scanner: /' >> "$warnings"
found=$(grep -c '^\[Info\]: Found Plugin' "$scan_log")
info=$(grep -m 1 '<VST3Info ' "$scan_log" | grep -o -E '(name|n_outputs|n_aux_outputs|n_midi_inputs)="[^"]*"' | tr '\n' ' ' | sed 's/ $//')
[ $scan_rc -eq 0 ] && [ "$found" -ge 1 ] && s1=PASS
result 1 $s1 "$(elapsed "$t0")" "ardour-vst3-scanner $(describe_rc $scan_rc), found $found: $info"

# ---------------------------------------------------------------- 2 session
t0=$(now)
s2=FAIL
if [ $s1 = PASS ] && alua build build "$sess" "$ibundle"; then
    s2=PASS
    s2text="$(lualine build plugin); $(lualine build region); $(lualine build instrument); $(grep '^AOUT wiring ' "$work/logs/build.log" | sed 's/^AOUT wiring //' | tr '\n' ';' | sed 's/;$//'); $(lualine build param)"
else
    s2text=$( [ $s1 = PASS ] && luaerror build || echo "needs step 1")
fi
result 2 $s2 "$(elapsed "$t0")" "$s2text"

# ---------------------------------------------------------------- 3 control: every pad on main
t0=$(now)
s3=FAIL
wC="$work/wav/control-master.wav"
if [ $s2 = PASS ] && alua control export "$sess" "$wC" 0-$secs "$preset_uuid"; then
    st=$(state show "$sfile" 2>&1)
    chk=$(wavtool check "$wC" 0 silent:0-0.49 $(items hit $pad1_times $pad3_times))
    [ "$(okof "$chk")" = yes ] && s3=PASS
    s3text="state as the plug-in made it: $st; master bus: $chk"
else
    s3text=$( [ $s2 = PASS ] && luaerror control || echo "needs step 2")
fi
result 3 $s3 "$(elapsed "$t0")" "$s3text"

# ---------------------------------------------------------------- 4 state: pad 1 to its own output
t0=$(now)
s4=FAIL
wM="$work/wav/main-master.wav"
ran5=no
if [ $s2 = PASS ] && edit=$(state route "$sfile" 2>&1); then
    if alua main export "$sess" "$wM" 0-$secs "$preset_uuid" save; then
        ran5=yes
        back=$(state show "$sfile" 2>&1)
        grep -q 'outputs: pad1=1 ' <<< "$back" && ! grep -q 'pad[2-8]=1' <<< "$back" && s4=PASS
        cp "$sfile" "$work/reloaded.ardour"
        s4text="session file edited ($edit); reloaded by a new ardour7-lua process and saved again, its plug-in gives back: $back; $(lualine main instrument)"
    else
        s4text="session file edited ($edit); $(luaerror main)"
    fi
else
    s4text=$( [ $s2 = PASS ] && echo "cannot edit the plug-in's state: ${edit:-}" || echo "needs step 2")
fi
result 4 $s4 "$(elapsed "$t0")" "$s4text"

# ---------------------------------------------------------------- 5 main mix
t0=$(now)
s5=FAIL
if [ $ran5 = yes ]; then
    chk=$(wavtool check "$wM" 0 silent:0-1.49 $(items hit $pad3_times) $(items none $pad1_times))
    [ "$(okof "$chk")" = yes ] && s5=PASS
    fallback=""
    if [ $s5 = FAIL ]; then
        fb=$(wavtool check "$wM" 0 $(items hit $pad1_times))
        [ "$(okof "$fb")" = yes ] && fallback="; pad 1 IS on the master bus: on the main output (Ardour left the pad's own output off, or the plug-in ignored it) or on another output (see the \"where\" line)"
    fi
    s5text="master bus (main output, pads 2..8's own outputs; not the audio track): $chk$fallback"
else
    s5text="needs the run of step 4"
fi
result 5 $s5 "$(elapsed "$t0")" "$s5text"

# ---------------------------------------------------------------- 6 record the audio track
t0=$(now)
s6=FAIL
if [ $ran5 = yes ] && alua record record "$sess" $secs; then
    reg=$(lualine record recorded-region)
    roll=$(lualine record roll)
    # the region's files; the file's first frame sits at position - start on the timeline
    files=""
    while IFS= read -r src; do
        f=$(find "$sess/interchange" -path '*/audiofiles/*' -name "$src" -print -quit 2>/dev/null)
        files="$files${files:+|}${f:-$src}"
    done < <(sed -n 's/.*files=\(.*\)$/\1/p' <<< "$reg" | tr '|' '\n' | grep .)
    if [ -z "$files" ]; then # no names from Ardour: its capture files for the track, left and right
        files=$(find "$sess/interchange" -path '*/audiofiles/*' -name '*Pad 1*%[LR].wav' | sort | tr '\n' '|' | sed 's/|$//')
    fi
    pos=$(sed -n 's/.*position=\([0-9]*\).*/\1/p' <<< "$reg")
    rstart=$(sed -n 's/.* start=\([0-9]*\).*/\1/p' <<< "$reg")
    off=$(python3 -c "import sys; print((int(sys.argv[1]) - int(sys.argv[2])) / 48000.0)" "${pos:-0}" "${rstart:-0}")
    rec="$work/wav/recorded.wav"
    IFS='|' read -r -a parts <<< "$files"
    if [ "${#parts[@]}" -ge 1 ] && [ -f "${parts[0]}" ]; then
        # Ardour records a mono file per channel, in float: to one 24-bit integer file
        if [ "${#parts[@]}" -ge 2 ]; then
            sox -V1 -M "${parts[0]}" "${parts[1]}" -b 24 -e signed-integer -t wavpcm "$rec" 2>> "$warnings"
        else
            sox -V1 "${parts[0]}" -b 24 -e signed-integer -t wavpcm "$rec" 2>> "$warnings"
        fi
        chk=$(wavtool check "$rec" "$off" silent:0-0.49 $(items hit $pad1_times) $(items none $pad3_times))
        [ "$(okof "$chk")" = yes ] && s6=PASS
        s6text="roll: $roll; region $(sed 's/ files=.*//' <<< "$reg") ($(for f in "${parts[@]}"; do basename "$f"; done | tr '\n' ',' | sed 's/,$//')); recording: $chk"
    else
        s6text="roll: $roll; no recorded file (${reg:-no region})"
    fi
else
    s6text=$( [ $ran5 = yes ] && luaerror record || echo "needs the session of step 4")
fi
result 6 $s6 "$(elapsed "$t0")" "$s6text"

# ---------------------------------------------------------------- 7 export of the audio track
t0=$(now)
s7=FAIL
wT="$work/wav/pad1-track.wav"
if [ $ran5 = yes ]; then
    # the audio track now has the recording of step 6 on it: from the session of step 4
    cp "$work/reloaded.ardour" "$sfile"
    if alua track export "$sess" "$wT" 0-$secs "$preset_uuid" track; then
        chk=$(wavtool check "$wT" 0 silent:0-0.49 $(items hit $pad1_times) $(items none $pad3_times))
        [ "$(okof "$chk")" = yes ] && s7=PASS
        s7text="$(lualine track rewired); audio track through the master bus: $chk"
    else
        s7text=$(luaerror track)
    fi
else
    s7text="needs the session of step 4"
fi
result 7 $s7 "$(elapsed "$t0")" "$s7text"

# ---------------------------------------------------------------- 8 fallback: "Pad 1" unconnected
t0=$(now)
s8=FAIL
wF="$work/wav/fallback-master.wav"
if [ $ran5 = yes ]; then
    cp "$work/reloaded.ardour" "$sfile"
    if alua fallback export "$sess" "$wF" 0-$secs "$preset_uuid" main-only only=1-2; then
        chk=$(wavtool check "$wF" 0 silent:0-0.49 $(items hit $pad1_times $pad3_times))
        [ "$(okof "$chk")" = yes ] && s8=PASS
        s8text="pad 1 still routed, the insert's pin map down to the plug-in's outputs 1+2 ($(grep '^AOUT instrument ' "$work/logs/fallback.log" | tail -n 1 | sed 's/.*output-map=/output-map=/')), master bus hearing the track's outputs 1+2 alone: $chk"
    else
        s8text=$(luaerror fallback)
    fi
else
    s8text="needs the session of step 4"
fi
result 8 $s8 "$(elapsed "$t0")" "$s8text"

# ---------------------------------------------------------------- where the pads went
# When pad 1 was not where it belongs, the master bus hears the MIDI track's outputs a pair at a
# time (the routed session of step 4): which outputs carry pad 1 and which pad 3.
if [ $ran5 = yes ] && { [ $s5 = FAIL ] || [ $s6 = FAIL ] || [ $s7 = FAIL ]; }; then
    cp "$work/reloaded.ardour" "$sfile"
    heard=""
    for pair in 1-2 3-4 5-6 7-8 9-10 11-12 13-14 15-16 17-18; do
        wP="$work/wav/outputs-$pair.wav"
        if alua "outputs-$pair" export "$sess" "$wP" 0-$secs "$preset_uuid" only=$pair; then
            p1=$(wavtool check "$wP" 0 $(items hit $pad1_times))
            p3=$(wavtool check "$wP" 0 $(items hit $pad3_times))
            pads=""
            [ "$(okof "$p1")" = yes ] && pads="pad1"
            [ "$(okof "$p3")" = yes ] && pads="${pads:+$pads+}pad3"
            heard="$heard $pair=${pads:-nothing}"
        else
            heard="$heard $pair=(export failed)"
        fi
    done
    echo "where: the MIDI track's outputs, a pair at a time:$heard"
fi

# ---------------------------------------------------------------- warnings, verbatim
grep -h -E '^\[(WARNING|ERROR|FATAL)\]|^Error|error|assert|corrupt|free\(\)|munmap|invalid pointer|Segmentation|terminate' \
    "$work"/logs/*.[0-9].log 2>/dev/null | grep -v -e '^AOUT ' -e 'ardour-outputs.sh: line' >> "$warnings"
if [ -s "$warnings" ]; then
    echo "warnings and errors (count, verbatim):"
    sort "$warnings" | uniq -c | sort -rn | head -n 25
else
    echo "warnings and errors: none"
fi
if [ "$failed" -ne 0 ] || [ "${AOUT_KEEP:-0}" = 1 ]; then
    echo "kept: $work (sessions/, wav/, logs/, ardour-outputs.log)"
else
    rm -rf "$work"
fi
exit $failed
