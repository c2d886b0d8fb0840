"""GL calls per timed frame of each scene, read from `apitrace dump` on stdin.

Arguments: timed frames per scene, comma-separated scene ids (the order
given to --scenes). Used by tools/gl_calls.sh.
"""
import re, statistics, sys

frames, scenes = int(sys.argv[1]), sys.argv[2].split(",")
empty = 10
call = re.compile(r"^\d+ (\w+)\((.*)\)(?: = (\S+))?$", re.S)
text_marker = "Screen-space glyph quad"   # first comment of Resources/Shaders/Text.vs

text_shaders, text_programs = set(), set()
frame_calls = []   # per frame: list of (name, args)
current = []

def records(lines):
    # One record per call; string arguments may run over several lines.
    record = None
    for line in lines:
        if re.match(r"^\d+ \w+\(", line):
            if record:
                yield record
            record = line.rstrip("\n")
        elif record is not None:
            record += "\n" + line.rstrip("\n")
    if record:
        yield record

for record in records(sys.stdin):
    m = call.match(record)
    if not m:
        continue
    name, args, result = m.group(1), m.group(2), m.group(3)
    if name == "glShaderSource":
        shader = int(re.search(r"shader = (\d+)", args).group(1))
        (text_shaders.add if text_marker in args else text_shaders.discard)(shader)
    elif name == "glCreateProgram":
        text_programs.discard(int(result))
    elif name == "glAttachShader":
        program, shader = (int(v) for v in re.findall(r"= (\d+)", args)[:2])
        if shader in text_shaders:
            text_programs.add(program)
    if name.startswith(("glX", "egl")):
        if "SwapBuffers" in name:
            frame_calls.append(current)
            current = []
        continue
    current.append((name, args))

def label_calls(calls):
    # A label draw: glEnable(GL_BLEND), glBlendFunc, the text program made
    # current, ... up to the glDisable(GL_BLEND) that ends it.
    counted, i = 0, 0
    while i < len(calls):
        name, args = calls[i]
        if name == "glUseProgram" and int(args.split("= ")[1]) in text_programs:
            start = i
            while start > 0 and (calls[start - 1][0] == "glBlendFunc" or calls[start - 1] == ("glEnable", "cap = GL_BLEND")):
                start -= 1
            end = i
            while end < len(calls) and calls[end] != ("glDisable", "cap = GL_BLEND"):
                end += 1
            counted += min(end, len(calls) - 1) - start + 1
            i = end + 1
        else:
            i += 1
    return counted

print(f"{'scene':>5} {'calls/frame':>12} {'in labels':>10} {'share':>6}")
for j, scene in enumerate(scenes):
    first = empty + j * (frames + 1) + 1
    timed = frame_calls[first:first + frames]
    if not timed:
        print(f"{scene:>5} {'(no frames)':>12}")
        continue
    total = statistics.median(len(f) for f in timed)
    labels = statistics.median(label_calls(f) for f in timed)
    print(f"{scene:>5} {total:>12g} {labels:>10g} {100.0 * labels / total if total else 0:>5.0f}%")
