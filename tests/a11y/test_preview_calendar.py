#!/usr/bin/python3
"""The report preview and the calendar as a screen reader reads them: every control named for
what it does (the picture buttons by their tips), and the status messages of a report spoken
as they come."""

import unittest

import krv_atspi as A

program = None


def setUpModule():
    global program
    program = A.start_program()


def tearDownModule():
    if program is not None:
        program.end()


def unnamed_controls(window):
    return [(A.role(n), A.name(n)) for n in A.walk(window)
            if 'focusable' in A.states(n) and not A.name(n)]


class PreviewAndCalendar(unittest.TestCase):
    def test_1_report_preview(self):
        # Every store, by keys: the picker's box is the first stop after the list.
        A.press('alt+s')
        picker = program.wait_window('選擇分店', 'dialog')
        A.press('Tab', 'space', 'Return')
        program.wait_closed(picker)
        A.activate('fmKRV0402')
        program.heard.clear()
        A.press('alt+c')
        preview = program.wait_window('報表預覽畫面', 'dialog', timeout=30)
        toolbar = A.find(preview, 'tool bar', '工具列')
        for button in ('第一頁', '上一頁', '下一頁', '最後一頁', '指定印表機', '存檔CSV',
                       '離開'):
            A.find(toolbar, 'push button', button)
        A.find(toolbar, 'spin button', '頁次')
        # A combo box is named by the text it shows (Qt's choice on Linux); what it sets is its
        # description, and its text field's name.
        zoom = A.find(toolbar, 'combo box')
        self.assertEqual(zoom.get_description(), '顯示比例')
        A.find(zoom, 'text', '顯示比例')
        self.assertEqual(unnamed_controls(preview), [], A.describe(preview))
        program.heard.clear()
        A.activate('報表預覽畫面')
        A.press('Escape')
        program.wait_closed(preview)
        program.heard.wait('object:state-changed:showing', 1, 'notification', '列印完成!!')

    def test_2_calendar(self):
        A.activate('fmKRV0402')
        field = A.find(program.main, 'text', '統計日期 起')
        A.grab_focus(field)
        self.assertTrue(A.wait_until(lambda: 'focused' in A.states(field), 5))
        A.press('F8')
        calendar = program.wait_window('選取日期', 'dialog')
        A.find(calendar, 'push button', '上個月')
        A.find(calendar, 'push button', '下個月')
        A.find(calendar, 'push button', '離開')
        days = A.find(calendar, 'table')
        self.assertRegex(A.name(days), r'^\d+年 \d+月$')
        self.assertEqual(unnamed_controls(calendar), [], A.describe(calendar))
        # The days are read as the month shown, whichever month that is.
        shown = A.name(days)
        A.press_button(A.find(calendar, 'push button', '上個月'))
        A.wait_until(lambda: A.name(days) != shown, 5)
        self.assertNotEqual(A.name(days), shown)
        A.activate('選取日期')
        A.press('Escape')
        program.wait_closed(calendar)


if __name__ == '__main__':
    unittest.main(verbosity=2)
