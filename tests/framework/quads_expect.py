"""Flattens respack's description of quads.bin (quads.json) into lines of integers for the C++
reader's test: B blend-mode count; I resource; R image blend filter x y width height; G parent
visible first-child child-count first-mesh mesh-count; M group region scope layer x y width height
rotation alpha visible (16.16 as the reader resolves them); A tag, attribute count, mesh kind per
attribute, keyframe count, then per keyframe its duration and values."""
import json
import sys

d = json.load(open(sys.argv[1]))
lines = [f"B {d['blend_modes']}"]
lines += [f"I {i['resource']}" for i in d["images"]]
lines += [f"R {r['image']} {r['blend']} {r['filter']} {r['x']} {r['y']} {r['width']} {r['height']}" for r in d["regions"]]
lines += [f"G {g['parent']} {int(g['visible'])} {g['first_child']} {g['child_count']} {g['first_mesh']} {g['mesh_count']}"
          for g in d["groups"]]
for m in d["meshes"]:
    r = m["resolved"]
    lines.append(f"M {m['group']} {m['region']} {m['scope']} {m['layer']} {r['x']} {r['y']} {r['width']} {r['height']} "
                 f"{r['rotation']} {m['alpha']} {int(m['visible'])}")
for a in d["animations"]:
    parts = [str(a["tag"]), str(len(a["attributes"]))]
    parts += [f"{x['mesh']} {x['kind']}" for x in a["attributes"]]
    parts.append(str(len(a["durations"])))
    for ms, values in zip(a["durations"], a["values"]):
        parts += [str(ms)] + [str(v) for v in values]
    lines.append("A " + " ".join(parts))
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
