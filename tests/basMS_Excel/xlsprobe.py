#!/usr/bin/python3
"""Reads an .xls file with independent readers and prints what they see as JSON.

    xlsprobe.py FILE xlrd|gnumeric [CELL ...]

The reader "xlrd" uses python3-xlrd (formatting_info=True); "gnumeric" converts the file with
ssconvert to Gnumeric's XML and reads that. Both give, per sheet: the name, every row's shown
values, the merged ranges, the column widths, and for each CELL named (A1 form, on the first
sheet, or Sheet!A1) its type, value, font, alignment, borders and fill. Gnumeric also gives
each sheet's print settings ("print": orientation, paper, scale or fit, page order, margins,
header and footer, row breaks); xlrd gives the defined names ("names": built-in ones by their
English names, with the sheet they belong to and the areas their formula refers to).
"record_types" lists the record types of the workbook stream (hex). "structure" lists
problems of the record layout (stream positions of BOUNDSHEET, INDEX, DBCELL, EXTSST, record
sizes), read from the workbook stream directly.
"""
import gzip
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

BORDER_NAMES = {0: "none", 1: "thin", 2: "medium", 3: "dashed", 4: "dotted", 5: "thick",
                6: "double", 7: "hair", 8: "medium-dashed", 9: "dash-dot",
                10: "medium-dash-dot", 11: "dash-dot-dot", 12: "medium-dash-dot-dot",
                13: "slanted-dash-dot"}
HALIGN = {0: "general", 1: "left", 2: "center", 3: "right", 4: "fill", 5: "justify",
          6: "center-across", 7: "distributed"}
VALIGN = {0: "top", 1: "center", 2: "bottom", 3: "justify", 4: "distributed"}


def col_letters(col):
    s = ""
    col += 1
    while col:
        col, r = divmod(col - 1, 26)
        s = chr(65 + r) + s
    return s


def parse_ref(ref):
    m = re.fullmatch(r"([A-Z]+)([0-9]+)", ref)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return int(m.group(2)) - 1, col - 1


def split_cell_arg(arg, first_sheet):
    if "!" in arg:
        sheet, ref = arg.split("!", 1)
        return sheet, ref
    return first_sheet, arg


def shown_number(v):
    if v == int(v) and abs(v) < 1e15:
        return str(int(v))
    return repr(v)


# ---------------------------------------------------------------- xlrd
def probe_xlrd(path, cells):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    out = {"sheets": [], "cells": {}}
    for sh in book.sheets():
        rows = []
        for r in range(sh.nrows):
            row = []
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    row.append(shown_number(cell.value))
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    row.append(cell.value)
                else:
                    row.append("")
            while row and row[-1] == "":
                row.pop()
            rows.append(row)
        merged = sorted("%s%d:%s%d" % (col_letters(c1), r1 + 1, col_letters(c2 - 1), r2)
                        for (r1, r2, c1, c2) in sh.merged_cells)
        widths = {col_letters(c): info.width for c, info in sh.colinfo_map.items()}
        out["sheets"].append({"name": sh.name, "rows": rows, "merged": merged,
                              "widths": widths})
    out["names"] = []
    for name in book.name_obj_list:
        areas = []
        if name.result is not None and isinstance(name.result.value, list):
            areas = [list(ref.coords) for ref in name.result.value]
        out["names"].append({"name": name.name, "builtin": bool(name.builtin),
                             "scope": name.scope, "areas": areas})
    first = book.sheet_names()[0]
    for arg in cells:
        sheet_name, ref = split_cell_arg(arg, first)
        sh = book.sheet_by_name(sheet_name)
        r, c = parse_ref(ref)
        if r >= sh.nrows or c >= sh.ncols:
            out["cells"][arg] = None
            continue
        cell = sh.cell(r, c)
        xf = book.xf_list[cell.xf_index]
        font = book.font_list[xf.font_index]
        fmt = book.format_map[xf.format_key].format_str
        b = xf.border

        def border(style, colour):
            return {"style": BORDER_NAMES.get(style, str(style)),
                    "colour": colour_name(book, colour) if style else None}

        bg = xf.background
        fill = None
        if bg.fill_pattern == 1:
            fill = colour_name(book, bg.pattern_colour_index)
        kind = {xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_TEXT: "text",
                xlrd.XL_CELL_BLANK: "blank", xlrd.XL_CELL_EMPTY: "empty"}.get(cell.ctype, "other")
        value = cell.value
        if kind == "number":
            value = shown_number(value)
        diag = "none"
        if b.diag_down or b.diag_up:
            diag = BORDER_NAMES.get(b.diag_line_style, "?")
        out["cells"][arg] = {
            "type": kind, "value": value, "format": fmt,
            "font": font.name, "size": font.height / 20.0, "bold": font.weight >= 700,
            "halign": HALIGN.get(xf.alignment.hor_align), "valign": VALIGN.get(xf.alignment.vert_align),
            "wrap": bool(xf.alignment.text_wrapped),
            "left": border(b.left_line_style, b.left_colour_index),
            "top": border(b.top_line_style, b.top_colour_index),
            "bottom": border(b.bottom_line_style, b.bottom_colour_index),
            "right": border(b.right_line_style, b.right_colour_index),
            "diagonal": diag,
            "fill": fill,
        }
    return out


def colour_name(book, index):
    if index in (64, 0x7FFF, 65, 0x51):
        return "auto"
    rgb = book.colour_map.get(index)
    if rgb is None:
        return "auto"
    return "%02X%02X%02X" % rgb


# ---------------------------------------------------------------- gnumeric
def gnm_colour(text):
    parts = text.split(":")
    return "".join("%02X" % (int(p, 16) >> 8) for p in parts)


def gnm_print(sheet, ns):
    info = sheet.find("gnm:PrintInformation", ns)
    if info is None:
        return {}
    scale = info.find("gnm:Scale", ns)
    margins = info.find("gnm:Margins", ns)
    footer = info.find("gnm:Footer", ns)
    header = info.find("gnm:Header", ns)
    breaks = sheet.find(".//gnm:hPageBreaks", ns)
    return {
        "orientation": info.findtext("gnm:orientation", "", ns),
        "paper": info.findtext("gnm:paper", "", ns),
        "order": info.findtext("gnm:order", "", ns),
        "scale": dict(scale.attrib) if scale is not None else {},
        "margins": {m.tag.split("}")[1]: float(m.get("Points")) for m in margins}
        if margins is not None else {},
        "footer": footer.get("Middle", "") if footer is not None else "",
        "footer_left": footer.get("Left", "") if footer is not None else "",
        "footer_right": footer.get("Right", "") if footer is not None else "",
        "header": header.get("Middle", "") if header is not None else "",
        "row_breaks": [int(b.get("pos")) for b in breaks.findall("gnm:break", ns)]
        if breaks is not None else [],
    }


def probe_gnumeric(path, cells):
    ns = {"gnm": "http://www.gnumeric.org/v10.dtd"}
    with tempfile.TemporaryDirectory() as tmp:
        target = os.path.join(tmp, "book.gnumeric")
        run = subprocess.run(["ssconvert", path, target], capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(target):
            raise SystemExit("ssconvert failed: " + run.stderr)
        with gzip.open(target) as f:
            root = ET.parse(f).getroot()
    out = {"sheets": [], "cells": {}, "warnings": run.stderr.strip()}
    sheets = {}
    for sheet in root.find("gnm:Sheets", ns).findall("gnm:Sheet", ns):
        name = sheet.find("gnm:Name", ns).text
        values = {}
        for cell in sheet.find("gnm:Cells", ns).findall("gnm:Cell", ns):
            r, c = int(cell.get("Row")), int(cell.get("Col"))
            vt = cell.get("ValueType")
            text = cell.text or ""
            if vt == "40":
                text = shown_number(float(text))
            values[(r, c)] = ("number" if vt == "40" else "text", text)
        nrows = max([r for r, _ in values] + [-1]) + 1
        rows = []
        for r in range(nrows):
            row = []
            ncols = max([c for (rr, c) in values if rr == r] + [-1]) + 1
            for c in range(ncols):
                row.append(values.get((r, c), ("", ""))[1])
            rows.append(row)
        merged_el = sheet.find("gnm:MergedRegions", ns)
        merged = sorted(m.text for m in merged_el.findall("gnm:Merge", ns)) if merged_el is not None else []
        widths = {}
        cols = sheet.find("gnm:Cols", ns)
        if cols is not None:
            for ci in cols.findall("gnm:ColInfo", ns):
                for k in range(int(ci.get("Count", "1"))):
                    widths[col_letters(int(ci.get("No")) + k)] = float(ci.get("Unit"))
        regions = sheet.find("gnm:Styles", ns).findall("gnm:StyleRegion", ns)
        sheets[name] = (values, regions)
        out["sheets"].append({"name": name, "rows": rows, "merged": merged, "widths": widths,
                              "print": gnm_print(sheet, ns)})
    first = out["sheets"][0]["name"]
    for arg in cells:
        sheet_name, ref = split_cell_arg(arg, first)
        values, regions = sheets[sheet_name]
        r, c = parse_ref(ref)
        style = None
        for reg in regions:
            if (int(reg.get("startRow")) <= r <= int(reg.get("endRow")) and
                    int(reg.get("startCol")) <= c <= int(reg.get("endCol"))):
                style = reg.find("gnm:Style", ns)
        font = style.find("gnm:Font", ns)
        borders = style.find("gnm:StyleBorder", ns)

        def border(tag):
            el = borders.find("gnm:" + tag, ns) if borders is not None else None
            if el is None or el.get("Style", "0") == "0":
                return {"style": "none", "colour": None}
            colour = el.get("Color")
            return {"style": BORDER_NAMES.get(int(el.get("Style")), el.get("Style")),
                    "colour": "auto" if colour is None else gnm_colour(colour)}

        diag = "none"
        for tag in ("Diagonal", "Rev-Diagonal"):
            if border(tag)["style"] != "none":
                diag = border(tag)["style"]
        kind, value = values.get((r, c), ("blank", ""))
        halign = style.get("HAlign").replace("GNM_HALIGN_", "").lower().replace("_", "-")
        valign = style.get("VAlign").replace("GNM_VALIGN_", "").lower()
        out["cells"][arg] = {
            "type": kind, "value": value, "format": style.get("Format"),
            "font": font.text, "size": float(font.get("Unit")), "bold": font.get("Bold") == "1",
            "halign": halign, "valign": valign, "wrap": style.get("WrapText") == "1",
            "left": border("Left"), "top": border("Top"), "bottom": border("Bottom"),
            "right": border("Right"), "diagonal": diag,
            "fill": gnm_colour(style.get("Back")) if style.get("Shade") == "1" else None,
        }
    return out


# ---------------------------------------------------------------- record layout
def workbook_stream(path):
    from xlrd import compdoc
    with open(path, "rb") as f:
        doc = compdoc.CompDoc(f.read())
    return doc.get_named_stream("Workbook")


def records(stream, start):
    """Yields (pos, type, data) from start to the matching EOF."""
    pos, depth = start, 0
    while pos + 4 <= len(stream):
        rtype, length = struct.unpack_from("<HH", stream, pos)
        data = stream[pos + 4:pos + 4 + length]
        yield pos, rtype, data
        if rtype == 0x0809:
            depth += 1
        elif rtype == 0x000A:
            depth -= 1
            if depth == 0:
                return
        pos += 4 + length


def records_all(stream):
    pos = 0
    while pos + 4 <= len(stream):
        rtype, length = struct.unpack_from("<HH", stream, pos)
        yield pos, rtype, stream[pos + 4:pos + 4 + length]
        pos += 4 + length


def check_structure(path):
    problems = []
    s = workbook_stream(path)
    glob = list(records(s, 0))
    for pos, rtype, data in glob:
        if len(data) > 8224:
            problems.append("record 0x%04X at %d longer than 8224" % (rtype, pos))
    sheets = [(struct.unpack_from("<I", d, 0)[0], d) for _, t, d in glob if t == 0x0085]
    for offset, d in sheets:
        if offset + 8 > len(s) or struct.unpack_from("<HH", s, offset) != (0x0809, 16):
            problems.append("BOUNDSHEET offset %d is no BOF" % offset)
            continue
        check_sheet(s, offset, problems)
    check_sst(glob, problems)
    return problems


def check_sheet(s, offset, problems):
    recs = list(records(s, offset))
    starts = {pos: (t, d) for pos, t, d in recs}
    for pos, rtype, data in recs:
        if len(data) > 8224:
            problems.append("sheet record 0x%04X at %d longer than 8224" % (rtype, pos))
    index = [(p, d) for p, t, d in recs if t == 0x020B]
    dbcells = [(p, d) for p, t, d in recs if t == 0x00D7]
    cell_types = {0x0201, 0x0203, 0x0204, 0x0205, 0x0006, 0x027E, 0x00BD, 0x00BE, 0x00FD, 0x00D6}
    for p, d in dbcells:
        first_row = p - struct.unpack_from("<I", d, 0)[0]
        if starts.get(first_row, (None,))[0] != 0x0208:
            problems.append("DBCELL at %d does not point back to a ROW record" % p)
            continue
        at = first_row + 4 + struct.unpack_from("<H", s, first_row + 2)[0]
        for k in range((len(d) - 4) // 2):
            at += struct.unpack_from("<H", d, 4 + 2 * k)[0]
            if at != p and starts.get(at, (None,))[0] not in cell_types | {0x0208, 0x00D7}:
                problems.append("DBCELL at %d: row %d offset points into a record" % (p, k))
    if index:
        p, d = index[0]
        ib_xf = struct.unpack_from("<I", d, 12)[0]
        if ib_xf and starts.get(ib_xf, (None,))[0] != 0x0055:
            problems.append("INDEX at %d: DEFCOLWIDTH position wrong" % p)
        pointers = [struct.unpack_from("<I", d, 16 + 4 * k)[0] for k in range((len(d) - 16) // 4)]
        if pointers != [q for q, _ in dbcells]:
            problems.append("INDEX at %d: DBCELL positions %s, found %s"
                            % (p, pointers, [q for q, _ in dbcells]))
        rw_mic, rw_mac = struct.unpack_from("<II", d, 4)
        rows = [struct.unpack_from("<H", dd, 0)[0] for _, t, dd in recs if t in cell_types]
        if rows and (rw_mic != min(rows) or rw_mac != max(rows) + 1):
            problems.append("INDEX rows %d..%d, cells %d..%d" % (rw_mic, rw_mac, min(rows), max(rows) + 1))


def check_sst(glob, problems):
    sst_at = [i for i, (_, t, _) in enumerate(glob) if t == 0x00FC]
    if not sst_at:
        return
    i = sst_at[0]
    parts = [(glob[i][0], glob[i][2])]
    j = i + 1
    while j < len(glob) and glob[j][1] == 0x003C:
        parts.append((glob[j][0], glob[j][2]))
        j += 1
    ext = [d for _, t, d in glob if t == 0x00FF]
    # walk the strings, noting where each starts
    unique = struct.unpack_from("<I", parts[0][1], 4)[0]
    part, pos = 0, 8
    starts = []
    for n in range(unique):
        if pos >= len(parts[part][1]):
            part, pos = part + 1, 0
        starts.append((parts[part][0] + 4 + pos, pos + 4))
        cch, flags = struct.unpack_from("<HB", parts[part][1], pos)
        hdr = 3 + (2 if flags & 8 else 0) + (4 if flags & 4 else 0)
        runs = struct.unpack_from("<H", parts[part][1], pos + 3)[0] if flags & 8 else 0
        ext_size = struct.unpack_from("<I", parts[part][1], pos + 3 + (2 if flags & 8 else 0))[0] if flags & 4 else 0
        if pos + hdr + (1 if cch else 0) > len(parts[part][1]):
            problems.append("string %d: header split from its first character" % n)
        pos += hdr
        wide = flags & 1
        left = cch
        while True:
            avail = (len(parts[part][1]) - pos) // (2 if wide else 1)
            take = min(avail, left)
            pos += take * (2 if wide else 1)
            left -= take
            if left == 0:
                break
            part, pos = part + 1, 0
            wide = parts[part][1][0] & 1
            pos = 1
        tail = 4 * runs + ext_size
        while tail:
            if pos == len(parts[part][1]):
                part, pos = part + 1, 0
            take = min(tail, len(parts[part][1]) - pos)
            pos += take
            tail -= take
    if not ext:
        return
    d = ext[0]
    per = struct.unpack_from("<H", d, 0)[0]
    for k in range((len(d) - 2) // 8):
        ib, cb = struct.unpack_from("<IH", d, 2 + 8 * k)
        if k * per >= len(starts) or starts[k * per] != (ib, cb):
            problems.append("EXTSST bucket %d points to %s, string %d starts at %s"
                            % (k, (ib, cb), k * per, starts[k * per] if k * per < len(starts) else None))


def main():
    path, reader = sys.argv[1], sys.argv[2]
    cells = sys.argv[3:]
    result = probe_xlrd(path, cells) if reader == "xlrd" else probe_gnumeric(path, cells)
    result["structure"] = check_structure(path)
    result["record_types"] = sorted({"%04X" % t for _, t, _ in records_all(workbook_stream(path))})
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
