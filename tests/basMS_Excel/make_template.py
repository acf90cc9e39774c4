#!/usr/bin/python3
"""Writes a report template the way another program would (xlwt): a bold heading with a fill
merged over A1:D1, a caption row, a wide column A, and a second sheet.

    make_template.py OUTPUT.xls
"""
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("REPORT")
heading = xlwt.easyxf("font: bold on, height 280; pattern: pattern solid, fore_colour light_yellow;"
                      " align: horiz center")
sheet.write_merge(0, 0, 0, 3, "部門銷售金額統計表", heading)
for col, caption in enumerate(["門市", "金額", "比率", "備註"]):
    sheet.write(1, col, caption)
sheet.col(0).width = 256 * 20
notes = book.add_sheet("說明")
notes.write(0, 0, "範本說明")
notes.write(1, 0, 42)
book.save(sys.argv[1])
