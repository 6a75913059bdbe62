"""Prints, as JSON, what pypdf reads of a file's document-level settings: the open action,
the document scripts, page layout and mode, viewer preferences, XML metadata, embedded files
(name, file name, bytes as hexadecimal) and optional content groups. Name trees are walked
with their /Kids (bounded)."""
import json
import sys

from pypdf import PdfReader
from pypdf.generic import ArrayObject, DictionaryObject, StreamObject

MAX_NODES = 10000


def resolve(value):
    return value.get_object() if value is not None else None


def text(value):
    value = resolve(value)
    if value is None:
        return None
    if isinstance(value, StreamObject):
        return value.get_data().decode("latin-1")
    return str(value)


def tree_pairs(root):
    pairs, stack, seen = [], [resolve(root)], set()
    while stack and len(seen) < MAX_NODES:
        node = stack.pop()
        if not isinstance(node, DictionaryObject) or id(node) in seen:
            continue
        seen.add(id(node))
        names = resolve(node.get("/Names"))
        if isinstance(names, ArrayObject):
            for i in range(0, len(names) - 1, 2):
                pairs.append((str(resolve(names[i])), resolve(names[i + 1])))
        kids = resolve(node.get("/Kids"))
        if isinstance(kids, ArrayObject):
            stack.extend(resolve(k) for k in reversed(kids))
    return pairs


def main(path):
    reader = PdfReader(path)
    root = reader.trailer["/Root"].get_object()
    out = {}
    action = resolve(root.get("/OpenAction"))
    if isinstance(action, DictionaryObject):
        out["open_action"] = {"S": str(action.get("/S")), "JS": text(action.get("/JS")), "N": text(action.get("/N"))}
        if "/D" in action:
            dest = resolve(action["/D"])
            out["open_action"]["D"] = [reader.get_page_number(dest[0].get_object())] + [str(x) for x in dest[1:]]
    names = resolve(root.get("/Names"))
    scripts, files = {}, []
    if isinstance(names, DictionaryObject):
        for key, value in tree_pairs(names.get("/JavaScript")):
            scripts[key] = text(resolve(value).get("/JS"))
        for key, value in tree_pairs(names.get("/EmbeddedFiles")):
            spec = resolve(value)
            stream = resolve(resolve(spec["/EF"]).get("/F"))
            files.append({"name": key, "file_name": str(spec.get("/UF", spec.get("/F"))),
                          "bytes": stream.get_data().hex(), "subtype": str(stream.get("/Subtype"))})
    out["scripts"] = scripts
    out["files"] = files
    out["page_layout"] = str(root.get("/PageLayout"))
    out["page_mode"] = str(root.get("/PageMode"))
    prefs = resolve(root.get("/ViewerPreferences"))
    out["viewer_preferences"] = {k: str(v) for k, v in prefs.items()} if isinstance(prefs, DictionaryObject) else None
    out["metadata"] = text(root.get("/Metadata"))
    oc = resolve(root.get("/OCProperties"))
    out["groups"] = [str(resolve(g)["/Name"]) for g in resolve(oc["/OCGs"])] if isinstance(oc, DictionaryObject) else []
    out["order"] = len(resolve(resolve(oc["/D"])["/Order"])) if isinstance(oc, DictionaryObject) else 0
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    main(sys.argv[1])
