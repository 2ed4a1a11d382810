# Writes the bare program's page: static markup like the shell's frame, and
# inert text bringing it to the size of the program's scripts and styles.
import glob, os, sys

dist, out = sys.argv[1], sys.argv[2]
size = sum(os.path.getsize(f) for f in glob.glob(os.path.join(dist, "assets", "*.js")) + glob.glob(os.path.join(dist, "assets", "*.css")))
items = "".join(f"<li>Mục {i}</li>" for i in range(8))
head = ('<!doctype html><html lang="vi"><head><meta charset="utf-8"><title>bare</title></head>'
        '<body style="margin:0;font-family:sans-serif">'
        f'<nav style="width:220px;height:100vh;float:left;background:#fff;border-right:1px solid #ddd"><ul>{items}</ul></nav>'
        '<main style="background:#f5f6f8;height:100vh"><h1>Bán hàng</h1></main>')
tail = "</script></body></html>"
pad = max(0, size - len(head.encode()) - len(tail))
with open(out, "w", encoding="utf-8") as f:
    f.write(head + '<script type="text/plain">' + "x" * pad + tail)
