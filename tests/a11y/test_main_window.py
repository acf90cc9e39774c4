#!/usr/bin/python3
"""The main window as a screen reader reads it: a named window, every control it can reach named
for what it is, the focus reported at every Tab, and the Alt keys of its buttons."""

import unittest

import krv_atspi as A

program = None


def setUpModule():
    global program
    program = A.start_program()


def tearDownModule():
    if program is not None:
        program.end()


class MainWindow(unittest.TestCase):
    def test_1_window_is_a_named_frame(self):
        self.assertEqual(A.role(program.main), 'frame')
        self.assertEqual(A.name(program.main), '區間產品銷售比較表')

    def test_2_controls_are_named_for_what_they_are(self):
        expected = {
            ('text', '統計日期 起'), ('text', '統計日期 迄'),
            ('text', '基準區間 起'), ('text', '基準區間 迄'),
            ('text', '對比區間 起'), ('text', '對比區間 迄'),
            ('table', '部門'), ('table', '分店'), ('table', '統計結果'), ('table', '統計合計'),
            ('push button', '部門單品統計表(B)'), ('push button', '選擇分店'),
            ('push button', '期間單品銷售比較表'), ('push button', 'Z結束'),
            ('check box', '選擇全部的部門'), ('status bar', 'V.1.0.0'),
        }
        present = {(A.role(n), A.name(n)) for n in A.walk(program.main)}
        self.assertEqual(expected - present, set(), A.describe(program.main))
        # No two fields share a name, and nothing the keyboard reaches goes unnamed.
        fields = [A.name(n) for n in A.find_all(program.main, 'text')]
        self.assertEqual(len(fields), len(set(fields)), fields)
        unnamed = [A.role(n) for n in A.walk(program.main)
                   if 'focusable' in A.states(n) and not A.name(n)]
        self.assertEqual(unnamed, [], A.describe(program.main))

    def test_3_every_tab_stop_is_reported_focused(self):
        program.heard.clear()
        stops = []
        for _ in range(16):
            A.press('Tab')
            event = program.heard.wait('object:state-changed:focused', detail1=1, timeout=5)
            source = event[4]
            self.assertIn('focused', A.states(source), A.name(source))
            stops.append(A.name(source))
            program.heard.clear()
        for control in ('統計日期 起', '統計日期 迄', '部門單品統計表(B)', '選擇全部的部門',
                        '選擇分店', 'Z結束'):
            self.assertIn(control, stops)
        self.assertNotIn('', stops)

    def test_4_alt_keys_press_buttons_whose_captions_stay(self):
        for node in A.find_all(program.main, 'push button'):
            self.assertNotIn('&', A.name(node))
        bindings = {}
        for button in ('部門單品統計表(B)', '部門銷售金額統計表(C)', '部門統計分析表(D)',
                       '單品明細表(E)', '選擇分店', '期間單品銷售比較表'):
            node = A.find(program.main, 'push button', button)
            bindings[button] = A.key_binding(node)
        self.assertEqual(bindings['部門單品統計表(B)'], 'Alt+B')
        self.assertEqual(bindings['單品明細表(E)'], 'Alt+E')
        self.assertEqual(bindings['選擇分店'], 'Alt+S')
        self.assertEqual(bindings['期間單品銷售比較表'], 'Alt+M')
        # Without stores chosen, Alt+E runs report E, which says what is missing.
        A.activate('fmKRV0402')
        program.heard.clear()
        A.press('alt+e')
        program.heard.wait('object:state-changed:showing', 1, 'notification', '請選擇要統計的分店')
        # Alt+S opens the store picker; Esc leaves it.
        A.press('alt+s')
        picker = program.wait_window('選擇分店', 'dialog')
        A.press('Escape')
        program.wait_closed(picker)


if __name__ == '__main__':
    unittest.main(verbosity=2)
