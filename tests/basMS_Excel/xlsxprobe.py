#!/usr/bin/python3
"""Reads an .xlsx file with an independent reader and prints what it sees as JSON.

    xlsxprobe.py FILE [CELL ...]     openpyxl's view of every sheet, the named cells and charts
    xlsxprobe.py FILE --digest       rows counted and hashed, read in openpyxl's streaming mode

The first form gives, per sheet: the name, every row's shown values, the merged ranges and the
column widths; for each CELL named (A1 form, on the first sheet, or Sheet!A1) its type, value,
number format, font, fill, alignment and borders; the charts, read from the package's drawing
and chart parts with zipfile (openpyxl does not load charts): anchor, kind, title and the
references and names of their series (anchor and anchor_to: the drawing's
top-left and bottom-right cells, zero-based, with offsets in pixels; a chart sheet's chart
has "chartsheet" and its size in pixels, "size"); each worksheet's print settings ("print",
as openpyxl reads them); the chart sheets' names; and whether the sheets store their texts
inline (the library's constant-memory mode does, the normal mode uses the shared string
table).

The digest form gives per sheet the number of rows and the SHA-256 of the rows' shown values,
cells joined by U+001F (trailing empty cells dropped), rows joined by U+001E.
"""
import hashlib
import json
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

NS = {
    "c": "http://schemas.openxmlformats.org/drawingml/2006/chart",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "rel": "http://schemas.openxmlformats.org/package/2006/relationships",
    "s": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
}


def shown(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, (int, float)):
        if value == int(value) and abs(value) < 1e15:
            return str(int(value))
        return repr(value)
    return str(value)


def shown_row(values):
    row = [shown(v) for v in values]
    while row and row[-1] == "":
        row.pop()
    return row


def rgb(color):
    if color is None or color.type != "rgb" or not isinstance(color.rgb, str):
        return ""
    return color.rgb[-6:].upper()


def cell_view(cell):
    return {
        "type": {"s": "text", "n": "number"}.get(cell.data_type, cell.data_type),
        "value": shown(cell.value),
        "format": cell.number_format,
        "font": {"name": cell.font.name, "size": cell.font.sz, "bold": bool(cell.font.b),
                 "color": rgb(cell.font.color)},
        "fill": rgb(cell.fill.fgColor) if cell.fill.fill_type == "solid" else "",
        "halign": cell.alignment.horizontal or "general",
        "valign": cell.alignment.vertical or "bottom",
        "borders": {edge: getattr(cell.border, edge).style or "none"
                    for edge in ("left", "right", "top", "bottom")},
    }


def relations(z, part):
    folder, name = posixpath.split(part)
    rels_part = posixpath.join(folder, "_rels", name + ".rels")
    if rels_part not in z.namelist():
        return {}
    root = ET.fromstring(z.read(rels_part))
    return {r.get("Id"): posixpath.normpath(posixpath.join(folder, r.get("Target")))
            for r in root.findall("rel:Relationship", NS)}


def text_of(element):
    return "".join(t.text or "" for t in element.iter("{%s}t" % NS["a"]))


def chart_view(z, part):
    root = ET.fromstring(z.read(part))
    plot = root.find("c:chart/c:plotArea", NS)
    kinds = [child.tag.split("}")[1] for child in plot if child.tag.endswith("Chart")]
    view = {"part": part, "kinds": kinds, "series": []}
    title = root.find("c:chart/c:title", NS)
    view["title"] = text_of(title) if title is not None else ""
    bar = plot.find("c:barChart", NS)
    if bar is not None:
        view["barDir"] = bar.find("c:barDir", NS).get("val")
        view["grouping"] = bar.find("c:grouping", NS).get("val")
    for ser in plot.iter("{%s}ser" % NS["c"]):
        s = {"name_ref": "", "name": ""}
        tx = ser.find("c:tx", NS)
        if tx is not None:
            ref = tx.find("c:strRef/c:f", NS)
            if ref is not None:
                s["name_ref"] = ref.text
                cached = tx.find("c:strRef/c:strCache/c:pt/c:v", NS)
                s["name"] = cached.text if cached is not None else ""
            else:
                s["name"] = tx.find("c:v", NS).text
        for key, tag in (("categories", "c:cat"), ("values", "c:val")):
            ref = ser.find(tag + "//c:f", NS)
            s[key] = ref.text if ref is not None else ""
            s[key + "_cache"] = [v.text for v in ser.findall(tag + "//c:pt/c:v", NS)]
        view["series"].append(s)
    return view


def corner(element):
    """A drawing anchor's cell (zero-based) and its offset into the cell in pixels."""
    emu_per_pixel = 9525
    return {"col": int(element.find("xdr:col", NS).text),
            "row": int(element.find("xdr:row", NS).text),
            "colOff": int(element.find("xdr:colOff", NS).text) // emu_per_pixel,
            "rowOff": int(element.find("xdr:rowOff", NS).text) // emu_per_pixel}


def charts_of(z, sheet_parts):
    charts = []
    for index, sheet_part in enumerate(sheet_parts):
        for drawing in relations(z, sheet_part).values():
            if "/drawings/" not in drawing:
                continue
            rels = relations(z, drawing)
            root = ET.fromstring(z.read(drawing))
            for anchor in root:
                ref = anchor.find(".//c:chart", NS)
                if ref is None:
                    continue
                view = chart_view(z, rels[ref.get("{%s}id" % NS["r"])])
                view["sheet"] = index
                start = anchor.find("xdr:from", NS)
                if start is not None:
                    view["anchor"] = corner(start)
                end = anchor.find("xdr:to", NS)
                if end is not None:
                    view["anchor_to"] = corner(end)
                ext = anchor.find("xdr:ext", NS)
                if "/chartsheets/" in sheet_part:
                    view["chartsheet"] = True
                if ext is not None:
                    view["size"] = {"width": int(ext.get("cx")) // 9525,
                                    "height": int(ext.get("cy")) // 9525}
                charts.append(view)
    return charts


def sheet_parts_of(z):
    rels = relations(z, "xl/workbook.xml")
    root = ET.fromstring(z.read("xl/workbook.xml"))
    return [rels[s.get("{%s}id" % NS["r"])] for s in root.findall("s:sheets/s:sheet", NS)]


def print_view(ws):
    setup = ws.page_setup
    props = ws.sheet_properties.pageSetUpPr
    margins = ws.page_margins
    return {
        "orientation": setup.orientation or "",
        "paper": int(setup.paperSize) if setup.paperSize is not None else 0,
        "fit": bool(props.fitToPage) if props is not None else False,
        "fit_width": int(setup.fitToWidth) if setup.fitToWidth is not None else 1,
        "fit_height": int(setup.fitToHeight) if setup.fitToHeight is not None else 1,
        "scale": int(setup.scale) if setup.scale is not None else 100,
        "order": setup.pageOrder or "downThenOver",
        "title_rows": ws.print_title_rows or "",
        "title_cols": ws.print_title_cols or "",
        "footer": ws.oddFooter.center.text or "",
        "header": ws.oddHeader.center.text or "",
        "row_breaks": [b.id for b in ws.row_breaks.brk],
        "margins": {"left": margins.left, "right": margins.right, "top": margins.top,
                    "bottom": margins.bottom},
    }


def probe(path, refs):
    import openpyxl
    from openpyxl.utils import get_column_letter
    book = openpyxl.load_workbook(path)
    out = {"sheets": [], "cells": {}}
    for ws in book.worksheets:
        widths = {}
        for key, dim in ws.column_dimensions.items():
            if dim.customWidth:
                for col in range(dim.min or 1, (dim.max or dim.min or 1) + 1):
                    widths[get_column_letter(col)] = dim.width
        out["sheets"].append({
            "name": ws.title,
            "rows": [shown_row(r) for r in ws.iter_rows(values_only=True)],
            "merged": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": widths,
            "print": print_view(ws),
        })
    out["chartsheets"] = [cs.title for cs in book.chartsheets]
    for ref in refs:
        sheet, cell = ref.split("!", 1) if "!" in ref else (book.worksheets[0].title, ref)
        out["cells"][ref] = cell_view(book[sheet][cell])
    with zipfile.ZipFile(path) as z:
        parts = sheet_parts_of(z)
        out["charts"] = charts_of(z, parts)
        out["inline_strings"] = any(b't="inlineStr"' in z.read(p) for p in parts)
        out["shared_strings"] = "xl/sharedStrings.xml" in z.namelist()
    return out


def digest(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    out = {"sheets": []}
    for ws in book.worksheets:
        h = hashlib.sha256()
        count = 0
        for values in ws.iter_rows(values_only=True):
            if count:
                h.update("\x1e".encode())
            h.update("\x1f".join(shown_row(values)).encode())
            count += 1
        out["sheets"].append({"name": ws.title, "row_count": count, "digest": h.hexdigest()})
    book.close()
    return out


def main():
    path = sys.argv[1]
    if sys.argv[2:] == ["--digest"]:
        result = digest(path)
    else:
        result = probe(path, sys.argv[2:])
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
